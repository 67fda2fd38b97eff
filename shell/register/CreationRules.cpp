#include "shell/register/CreationRules.h"

#include "framework/ui/text/FilterFrameText.h"
#include "framework/utils/StringUtils.h"
#include "platform/core/Value.h"
#include "platform/net/UrlPolicy.h"

#include <cmath>
#include <map>

namespace register_ {

using com::quillsen::utils::StringUtils;

std::optional<RoleValues> roleValues(int roleIndex) {
    // Icons of the roles 1 to 6, left to right.
    static const int icons[6] = {1, 4, 3, 6, 2, 5};
    if (roleIndex < 1 || roleIndex > 6) return std::nullopt;
    return RoleValues{roleIndex % 2 == 0 ? 0 : 1, icons[roleIndex - 1]};
}

const std::vector<int>& defaultPositions() {
    static const std::vector<int> positions{1, 3, 5};
    return positions;
}

std::optional<int> defaultPosition(double r, const std::vector<bool>& built) {
    std::vector<int> candidates;
    for (int p : defaultPositions())
        if (p < static_cast<int>(built.size()) && built[static_cast<std::size_t>(p)]) candidates.push_back(p);
    if (candidates.empty()) return std::nullopt;
    if (!(r >= 0)) r = 0; // NaN too
    auto k = static_cast<std::size_t>(std::floor(r * static_cast<double>(candidates.size())));
    return candidates[std::min(k, candidates.size() - 1)];
}

LiveLimit liveLimit(const std::string& fieldText, const std::string& lastAccepted) {
    std::string t = StringUtils::trim(fieldText);
    if (StringUtils::checkStringLength(t) > kMaxNameBytes) return {true, lastAccepted};
    return {false, std::move(t)};
}

NameCheck checkName(const std::string& fieldText, const WordFilter& filter) {
    std::string name = fieldText;
    if (auto cr = name.find('\r'); cr != std::string::npos) name.erase(cr, 1);
    name = StringUtils::trim(name);
    const std::int32_t n = StringUtils::checkStringLength(name);
    NameCheck out{NameVerdict::Passed, name};
    if (name.empty()) out.verdict = NameVerdict::Empty;
    else if (n < kMinNameBytes) out.verdict = NameVerdict::TooShort;
    else if (n > kMaxNameBytes) out.verdict = NameVerdict::TooLong;
    else if ((filter.containUnableChar && filter.containUnableChar(name)) ||
             (filter.filterWrod && filter.filterWrod(name) != name))
        out.verdict = NameVerdict::Forbidden;
    return out;
}

std::vector<std::string> alertIds(NameVerdict verdict) {
    switch (verdict) {
    case NameVerdict::Empty: return {kDescribt02, kDescribt09};
    case NameVerdict::TooShort: return {kDescribt03, kDescribt09};
    case NameVerdict::TooLong: return {kDescribt04, kDescribt09};
    case NameVerdict::Forbidden: return {kDescribt05};
    case NameVerdict::Passed: break;
    }
    return {};
}

std::string englishAlert(const std::string& id) {
    static const std::map<std::string, std::string> texts = {
        {kDescribt01, "Choose a name for your hero."},
        {kDescribt02, "Please enter a name."},
        {kDescribt03, "This name is too short."},
        {kDescribt04, "This name is too long."},
        {kDescribt05, "This name cannot be used."},
        {kDescribt09, " Use 4 to 12 letters; an accented letter counts as 2."},
    };
    auto it = texts.find(id);
    return it == texts.end() ? std::string() : it->second;
}

CreationAnswer classifyAnswer(const std::optional<std::string>& body) {
    if (!body || body->empty() || body->size() > kMaxAnswerBytes) return {};
    try {
        auto doc = ambrel::util::Xml::parse(*body);
        auto root = doc.root();
        if (!root) return {};
        const std::string value = root.attribute("value").value_or("");
        const auto typeText = root.attribute("type");
        const int type = typeText ? ambrel::Value(*typeText).toInt32() : 0;
        CreationAnswer answer;
        answer.success = value == "true" && (type == 0 || type == 3);
        if (!answer.success)
            answer.message = com::quillsen::ui::text::FilterFrameText::cutAtCharacter(
                root.attribute("message").value_or(""), kMaxMessageUnits);
        return answer;
    } catch (const std::exception&) {
        return {};
    }
}

std::optional<std::string> partnerNotifyAddress(const ambrel::util::XmlElement& config, const std::string& site) {
    const auto bar = site.find('_');
    if (site.substr(0, bar) != "kelvia" || !config) return std::nullopt;
    int k = 0;
    if (bar != std::string::npos) {
        const double n = ambrel::Value(site.substr(bar + 1)).toNumber();
        k = std::isfinite(n) ? ambrel::Value(n).toInt32() : 0;
    }
    auto partners = config.child("PARTNER_NOTIFY");
    if (!partners) return std::nullopt;
    for (const auto& item : partners.children("Item")) {
        if (ambrel::Value(item.attribute("k").value_or("")).toInt32() != k) continue;
        const std::string base = item.attribute("value").value_or("");
        if (base.empty() || !ambrel::UrlPolicy::secureOrLoopback(base)) return std::nullopt;
        return base + "playerNotify";
    }
    return std::nullopt;
}

} // namespace register_
