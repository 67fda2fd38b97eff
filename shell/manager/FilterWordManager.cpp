#include "shell/manager/FilterWordManager.h"

#include "framework/loader/DataAnalyzer.h"
#include "framework/loader/FilterWordAnalyzer.h"
#include "framework/utils/StringUtils.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Record.h"
#include "platform/core/Runtime.h"
#include "platform/util/Random.h"
#include "platform/util/Text.h"
#include "platform/util/Trace.h"
#include "platform/util/Utf8.h"
#include "shell/manager/AgentFilterManager.h"
#include "shell/manager/LanguageMgr.h"

#include <algorithm>
#include <cmath>

namespace manager {

using namespace ambrel;
using com::quillsen::loader::DataAnalyzer;
using com::quillsen::loader::FilterWordAnalyzer;
using com::quillsen::utils::StringUtils;

namespace {

constexpr std::u16string_view kFiller = u"~!@#$@#$%~!@#$@#%^&@~!@#$@##$%*~!@#$$@#%^&@~!@#$@#@#";
static_assert(kFiller.size() == 52);

struct State {
    bool filterTrim = false;
    std::string unableChar;
    std::vector<char32_t> unableSet; // sorted code points of unableChar
    bool hasSetup = false;
    std::vector<std::string> nickAddWords;
    std::vector<std::string> words;
};
State& state() {
    static State s;
    return s;
}

std::vector<char32_t> codePoints(std::string_view text) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        i += util::decodeUtf8(text, i, cp);
        out.push_back(cp == util::kIllFormed ? util::kReplacementChar : cp);
    }
    return out;
}

std::vector<char32_t> sortedSet(std::string_view chars) {
    auto set = codePoints(chars);
    std::sort(set.begin(), set.end());
    set.erase(std::unique(set.begin(), set.end()), set.end());
    return set;
}

bool anyIn(std::string_view text, const std::vector<char32_t>& set) {
    if (set.empty()) return false;
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        i += util::decodeUtf8(text, i, cp);
        if (cp == util::kIllFormed) cp = util::kReplacementChar;
        if (std::binary_search(set.begin(), set.end(), cp)) return true;
    }
    return false;
}

// The list without its empty words, at most DataAnalyzer::kMaxWords of them.
std::vector<std::string> keptWords(std::vector<std::string> list, std::string_view what) {
    std::erase_if(list, [](const std::string& w) { return w.empty(); });
    if (list.size() > DataAnalyzer::kMaxWords) {
        util::trace(std::string(what) + ": more than " + std::to_string(DataAnalyzer::kMaxWords) +
                    " words, the rest are dropped");
        list.resize(DataAnalyzer::kMaxWords);
    }
    for (auto& w : list) w = util::sanitizeUtf8(w);
    return list;
}

std::u16string mask(std::size_t length) {
    // 0 to 13, the filler's length over 4, the two ends half as likely.
    const auto start = static_cast<std::size_t>(std::floor(util::Random::global().random() * 13 + 0.5));
    return std::u16string(kFiller.substr(start, length));
}

// A text being masked: the output as the runtime indexes it, and the
// lower-cased working copy the words are searched in, which stays UTF-8 for
// the search. Both hold the same characters but for their case, so a UTF-16
// position means the same place in each. A mask goes into the output as the
// filler's characters and into the working copy as bytes that no valid UTF-8
// holds, so no word, not even one made of the filler's characters, is ever
// found inside a mask or across its edge: the search for a word goes on after
// the mask it just placed and never looks into one.
class Masking {
public:
    explicit Masking(std::string_view text) : output_(util::toUtf16(text)), work_(util::toLower(text)) {}

    // For each channel name, its first occurrence is masked when it stands
    // right between "[" and "]" (the name, not the brackets).
    void maskChannels(const std::vector<std::string>& names) {
        std::u16string plain = output_; // the output with its masks hidden
        for (const auto& name : names) {
            if (name.empty()) continue;
            const std::u16string n = util::toUtf16(name);
            const std::size_t at = plain.find(n);
            if (at == std::u16string::npos) continue;
            const std::size_t after = at + n.size();
            if (at == 0 || plain[at - 1] != u'[' || after >= plain.size() || plain[after] != u']') continue;
            const std::size_t byteAt = workOffset(at);
            const std::size_t placed = place(at, n.size(), byteAt, workOffset(after) - byteAt);
            plain.replace(at, n.size(), placed, kHiddenUnit);
        }
    }

    // Every occurrence of each non-empty word of the list.
    void maskWords(const std::vector<std::string>& list) {
        for (const auto& word : list) {
            if (word.empty()) continue;
            std::size_t units = 0;
            for (std::size_t from = 0;;) {
                const std::size_t at = work_.find(word, from);
                if (at == std::string::npos) break;
                if (units == 0) units = util::utf16Length(word);
                from = at + place(unitsBefore(at), units, at, word.size());
            }
        }
    }

    bool masked() const { return masked_; }
    bool empty() const { return output_.empty(); }
    std::string text() const { return util::toUtf8(output_); }

private:
    static constexpr char kHiddenByte = '\xFF';     // never in valid UTF-8
    static constexpr char16_t kHiddenUnit = 0xDFFF; // a lone surrogate: never in converted text

    // One mask over `units` UTF-16 units of the output at `unitAt`, which are
    // `bytes` bytes of the working copy at `byteAt`; answers the mask's
    // length, in units and, the filler being ASCII, in bytes.
    std::size_t place(std::size_t unitAt, std::size_t units, std::size_t byteAt, std::size_t bytes) {
        const std::u16string m = mask(units);
        output_.replace(unitAt, units, m);
        work_.replace(byteAt, bytes, m.size(), kHiddenByte);
        masked_ = true;
        return m.size();
    }

    static std::size_t unitsOf(unsigned char b) {
        if (b == static_cast<unsigned char>(kHiddenByte)) return 1;
        if ((b & 0xC0) == 0x80) return 0;
        return b >= 0xF0 ? 2 : 1;
    }
    // The UTF-16 units of the working copy's first `bytes` bytes.
    std::size_t unitsBefore(std::size_t bytes) const {
        std::size_t units = 0;
        for (std::size_t i = 0; i < bytes; ++i) units += unitsOf(static_cast<unsigned char>(work_[i]));
        return units;
    }
    // The byte offset of a UTF-16 position of the working copy.
    std::size_t workOffset(std::size_t units) const {
        std::size_t i = 0, seen = 0;
        while (i < work_.size() && seen < units) {
            seen += unitsOf(static_cast<unsigned char>(work_[i]));
            ++i;
            while (i < work_.size() && unitsOf(static_cast<unsigned char>(work_[i])) == 0) ++i;
        }
        return i;
    }

    std::u16string output_;
    std::string work_;
    bool masked_ = false;
};

} // namespace

const std::vector<std::string>& FilterWordManager::channelIds() {
    static const std::vector<std::string> ids{
        "brevan.manager.FilterWordManager.Current",
        "chatII.datas.getChatChannelName.consortiaChannel",
        "chat.datas.getChatChannelName.TEAM",
        "chat.view.PrivateChatFrame.title",
        "chat.datas.getChatChannelName.SMALLBUGLE",
        "chat.datas.getChatChannelName.BIGBUGLE",
        "brevan.manager.FilterWordManager.OutAreaBigBugle",
    };
    return ids;
}

bool FilterWordManager::filterTrim() { return state().filterTrim; }
void FilterWordManager::setFilterTrim(bool on) { state().filterTrim = on; }
const std::string& FilterWordManager::unableChar() { return state().unableChar; }
void FilterWordManager::setUnableChar(std::string_view chars) {
    state().unableChar = util::sanitizeUtf8(chars);
    state().unableSet = sortedSet(state().unableChar);
}
bool FilterWordManager::hasSetup() { return state().hasSetup; }

std::vector<std::string> FilterWordManager::CHANNEL_WORDS() {
    std::vector<std::string> names;
    names.reserve(channelIds().size());
    for (const auto& id : channelIds()) names.push_back(LanguageMgr::GetTranslation(id));
    return names;
}

const std::vector<std::string>& FilterWordManager::NICKADDWORDS() { return state().nickAddWords; }
void FilterWordManager::setNICKADDWORDS(std::vector<std::string> words) {
    state().nickAddWords = keptWords(std::move(words), "FilterWordManager.NICKADDWORDS");
}
const std::vector<std::string>& FilterWordManager::WORDS() { return state().words; }
void FilterWordManager::setWORDS(std::vector<std::string> words) {
    state().words = keptWords(std::move(words), "FilterWordManager.WORDS");
}

void FilterWordManager::setup(const FilterWordAnalyzer& analyzer) {
    setNICKADDWORDS(analyzer.nickNames);
    setWORDS(analyzer.words);
    setUnableChar(analyzer.unableChar);
    state().hasSetup = true;
}

void FilterWordManager::setup(const Value& analyzer) {
    if (auto own = analyzer.as<FilterWordAnalyzer>()) return setup(*own);
    const ObjectRef o = analyzer.toObject();
    if (!o) throw TypeError("FilterWordManager.setup: the analyzer is " + analyzer.typeName(), 1009);
    setNICKADDWORDS(com::quillsen::loader::wordsFromValue(getMember(o, "nickNames")));
    setWORDS(com::quillsen::loader::wordsFromValue(getMember(o, "words")));
    const Value chars = getMember(o, "unableChar");
    setUnableChar(chars.isNullish() ? std::string() : chars.toString());
    state().hasSetup = true;
}

bool FilterWordManager::containUnableChar(std::string_view text) { return anyIn(text, state().unableSet); }

bool FilterWordManager::containSpecificChar(std::string_view text, std::string_view chars) {
    return anyIn(text, sortedSet(chars));
}

bool FilterWordManager::isGotForbiddenWords(std::string_view text, std::string_view level) {
    const std::string t = util::toLower(checkFilterTrim(text));
    auto containsAny = [&t](const std::vector<std::string>& list) {
        return std::any_of(list.begin(), list.end(),
                           [&t](const std::string& w) { return !w.empty() && t.find(w) != std::string::npos; });
    };
    if (level == "chat")
        return containsAny(state().words) || containsAny(AgentFilterManager::Instance()->agentFilter());
    if (level == "name") return containsAny(state().nickAddWords);
    return false;
}

std::string FilterWordManager::checkFilterTrim(std::string_view text) {
    return state().filterTrim ? StringUtils::trimAll(text) : StringUtils::trim(text);
}

std::optional<std::string> FilterWordManager::formatChannelWords(std::string_view text) {
    Masking m(util::sanitizeUtf8(text));
    m.maskChannels(CHANNEL_WORDS());
    if (!m.masked()) return std::nullopt;
    return m.text();
}

std::optional<std::string> FilterWordManager::formatForbiddenWords(std::string_view text,
                                                                   const std::vector<std::string>& words) {
    // The output is trimmed as the working copy is, so that one position
    // means the same place in both.
    Masking m(util::sanitizeUtf8(checkFilterTrim(text)));
    std::vector<std::string> list;
    list.reserve(words.size());
    for (const auto& w : words) list.push_back(util::sanitizeUtf8(w));
    m.maskWords(list);
    if (!m.masked() || m.empty()) return std::nullopt;
    return m.text();
}

std::string FilterWordManager::getXXX(std::int32_t n) { return util::toUtf8(mask(n > 0 ? n : 0)); }

std::string FilterWordManager::filterWrod(std::string_view text) {
    const int started = getTimer();
    // The channels, the chat words, the agent words and the name words, each
    // searched in the text the ones before left.
    Masking m(util::sanitizeUtf8(checkFilterTrim(text)));
    m.maskChannels(CHANNEL_WORDS());
    m.maskWords(state().words);
    m.maskWords(AgentFilterManager::Instance()->agentFilter());
    m.maskWords(state().nickAddWords);
    util::trace("filterWrod cost time:" + std::to_string(getTimer() - started));
    if (m.masked() && !m.empty()) return m.text();
    return std::string(text);
}

bool FilterWordManager::IsNullorEmpty(std::string_view text) { return StringUtils::trim(text).empty(); }

void FilterWordManager::reset() { state() = State{}; }

namespace {
// A text argument of a by-name call: none stays none.
std::optional<std::string> textArg(const Args& a, std::size_t i) {
    const Value& v = argAt(a, i);
    if (v.isNullish()) return std::nullopt;
    return v.toString();
}
Value optionalText(const std::optional<std::string>& t) { return t ? Value(*t) : Value::null(); }
} // namespace

ClassRef FilterWordManager::declareClass(ApplicationDomain& domain) {
    using F = FilterWordManager;
    using com::quillsen::loader::wordsFromValue;
    using com::quillsen::loader::wordsToValue;
    return ClassBuilder<Object>(kClassName)
        .staticProperty("filterTrim", &F::filterTrim, &F::setFilterTrim)
        .staticProperty(
            "unableChar", +[]() { return F::unableChar(); }, +[](std::string chars) { F::setUnableChar(chars); })
        .staticConstant("REPLACEWORD", Value(REPLACEWORD))
        .staticProperty("_hasSetup", &F::hasSetup)
        .staticProperty("hasSetup", &F::hasSetup)
        .staticProperty(
            "CHANNEL_WORDS", +[]() { return wordsToValue(F::CHANNEL_WORDS()); })
        .staticProperty(
            "NICKADDWORDS", +[]() { return wordsToValue(F::NICKADDWORDS()); },
            +[](Value list) { F::setNICKADDWORDS(wordsFromValue(list)); })
        .staticProperty(
            "WORDS", +[]() { return wordsToValue(F::WORDS()); }, +[](Value list) { F::setWORDS(wordsFromValue(list)); })
        .staticMethodRaw(
            "setup",
            [](const Args& a) {
        F::setup(argAt(a, 0));
        return Value();
            })
        .staticMethodRaw(
            "containUnableChar",
            [](const Args& a) {
        auto t = textArg(a, 0);
        return Value(t && F::containUnableChar(*t));
            })
        .staticMethodRaw(
            "containSpecificChar",
            [](const Args& a) {
        auto t = textArg(a, 0);
        auto chars = textArg(a, 1);
        return Value(t && chars && F::containSpecificChar(*t, *chars));
            })
        .staticMethodRaw(
            "isGotForbiddenWords",
            [](const Args& a) {
        auto t = textArg(a, 0);
        const Value& level = argAt(a, 1);
        return Value(F::isGotForbiddenWords(t.value_or(""), level.isUndefined() ? "chat" : level.toString()));
            })
        .staticMethodRaw(
            "filterWrod",
            [](const Args& a) {
        auto t = textArg(a, 0);
        return t ? Value(F::filterWrod(*t)) : argAt(a, 0);
            })
        .staticMethodRaw(
            "IsNullorEmpty",
            [](const Args& a) {
        auto t = textArg(a, 0);
        return Value(!t || F::IsNullorEmpty(*t));
            })
        .staticMethodRaw("checkFilterTrim",
                         [](const Args& a) { return Value(F::checkFilterTrim(textArg(a, 0).value_or(""))); })
        .staticMethodRaw("formatChannelWords",
                         [](const Args& a) { return optionalText(F::formatChannelWords(textArg(a, 0).value_or(""))); })
        .staticMethodRaw(
            "formatForbiddenWords",
            [](const Args& a) {
        return optionalText(F::formatForbiddenWords(textArg(a, 0).value_or(""), wordsFromValue(argAt(a, 1))));
            })
        .staticMethodRaw("getXXX", [](const Args& a) { return Value(F::getXXX(argAt(a, 0).toInt32())); })
        .registerIn(domain);
}

} // namespace manager
