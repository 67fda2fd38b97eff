#include "shell/MD5Installer.h"

#include "framework/core/ComponentSetting.h"
#include "framework/loader/LoaderManagerII.h"
#include "framework/loader/LoaderSavingManager.h"
#include "platform/core/Function.h"
#include "platform/net/URLVariables.h"
#include "platform/util/Trace.h"

#include <array>
#include <string_view>
#include <utility>
#include <vector>

namespace shell {

using namespace ambrel;
using com::quillsen::loader::LoaderManagerII;
using com::quillsen::loader::LoaderSavingManager;
using com::quillsen::loader::data::LoaderInfo;
using com::quillsen::ui::ComponentSetting;

namespace {
struct State {
    bool started = false;
    bool completed = false;
    util::XmlElement config;
    MD5Installer::Done complete;
    MD5Installer::Progress progress;
};
State& state() {
    static State s;
    return s;
}
} // namespace

bool MD5Installer::completed() { return state().completed; }
void MD5Installer::reset() { state() = State{}; }

void MD5Installer::setup(const util::XmlElement& config, Done complete, Progress progress) {
    auto& s = state();
    if (s.completed) {
        if (complete) complete();
        return;
    }
    s.config = config;
    s.complete = std::move(complete);
    s.progress = std::move(progress);
    if (s.started) return;
    s.started = true;
    auto vars = std::make_shared<URLVariables>();
    vars->set("rnd", numberToString(ComponentSetting::LOGIN_RND));
    auto done = Function::make([](const Args& a) -> Value {
        onList(argAt(a, 1));
        return Value();
    });
    auto onProgress = Function::make([](const Args& a) -> Value {
        auto& st = state();
        if (st.progress)
            if (auto info = argAt(a, 0).as<LoaderInfo>()) st.progress(info);
        return Value();
    });
    LoaderManagerII::instance()->load(ComponentSetting::RESOURCE_PATH + ComponentSetting::MD5_FILE_NAME,
                                      LoaderInfo::COMPRESS_TEXT_LOADER, 8, done, onProgress, nullptr, Value(), vars,
                                      "GET", false, {kMaxListDownloadBytes, kMaxListBytes});
}

void MD5Installer::onList(const Value& content) {
    auto& s = state();
    // A second delivery (the queue answers each record once, but a caller's
    // mistake must not run the completion twice).
    if (s.completed) return;
    const bool changed = s.config && LoaderSavingManager::parseUpdates(s.config);
    // The queue answers a list past its caps with no data.
    if (content.isString()) {
        try {
            fillTables(content.stringRef(), ComponentSetting::RESOURCE_PATH);
            if (changed) LoaderSavingManager::updateVersionToMD5(ComponentSetting::md5Dic);
        } catch (const std::exception& e) {
            util::trace(std::string("MD5Installer: the check list stops reading: ") + e.what());
        }
    }
    s.completed = true;
    // Taken and cleared before the call: a setup made inside it is answered at once.
    Done complete = std::move(s.complete);
    s.complete = nullptr;
    s.progress = nullptr;
    s.config = util::XmlElement();
    if (complete) complete();
}

namespace {
// The stored form of a key, appended to `out`: back slashes become slashes
// and ASCII letters lower case; other bytes (UTF-8 included) stay as they
// are, whatever the process's locale.
void appendKeyPart(std::string& out, std::string_view part) {
    const std::size_t from = out.size();
    out.append(part);
    for (std::size_t i = from; i < out.size(); ++i) {
        char& c = out[i];
        if (c == '\\') c = '/';
        else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
}

// Every list item's md5 is checked: a table and no early exit keep the
// 32-character test free of a branch per character.
constexpr std::array<bool, 256> kHexDigit = [] {
    std::array<bool, 256> t{};
    for (int c = '0'; c <= '9'; ++c) t[static_cast<std::size_t>(c)] = true;
    for (int c = 'a'; c <= 'f'; ++c) t[static_cast<std::size_t>(c)] = t[static_cast<std::size_t>(c - 'a' + 'A')] = true;
    return t;
}();

bool isMd5View(std::string_view md5) {
    if (md5.size() != 32) return false;
    bool all = true;
    for (char c : md5) all &= kHexDigit[static_cast<unsigned char>(c)];
    return all;
}

// How many items the list may hold, to size the tables once: no more than
// it writes "<Item", and no more than its length allows for items with a
// name and a 32-digit md5 (a list of empty Items reserves nothing for them).
std::size_t itemsAtMost(std::string_view text) {
    constexpr std::size_t kShortestItem = sizeof("<Item name='x' md5='0123456789abcdef0123456789abcdef'/>") - 1;
    const std::size_t room = text.size() / kShortestItem;
    std::size_t n = 0;
    for (std::size_t at = text.find("<Item"); at != std::string_view::npos && n < room; at = text.find("<Item", at + 5))
        ++n;
    return n;
}
} // namespace

std::string MD5Installer::tableKey(const std::string& resourcePath, const std::string& name) {
    std::string k;
    k.reserve(resourcePath.size() + name.size());
    appendKeyPart(k, resourcePath);
    appendKeyPart(k, name);
    return k;
}

bool MD5Installer::isMd5Text(const std::string& md5) { return isMd5View(md5); }

void MD5Installer::fillTables(const std::string& listText, const std::string& resourcePath) {
    if (listText.empty()) return;
    auto doc = util::Xml::parse(listText);
    const std::size_t items = itemsAtMost(listText);
    ComponentSetting::md5Dic.reserve(ComponentSetting::md5Dic.size() + items);
    // The resource path in its stored form, once: each key starts with it.
    std::string keyHead;
    appendKeyPart(keyHead, resourcePath);
    auto read = [&](const util::XmlElement& item, std::string_view& name, std::string_view& md5) {
        name = item.attributeView("name").value_or(std::string_view());
        md5 = item.attributeView("md5").value_or(std::string_view());
        if (name.empty() || !isMd5View(md5)) {
            util::trace("MD5Installer: skipped a check-list item without a name or md5: " + std::string(name));
            return false;
        }
        return true;
    };
    std::string key;
    auto keyOf = [&](std::string_view name) -> const std::string& {
        key.assign(keyHead);
        appendKeyPart(key, name);
        return key;
    };
    // One walk: an Item belongs to the version part when a <version> below
    // the root encloses it and to the check part when a <check> does, once
    // each however deeply the parts nest. The check part is filled after the
    // whole version part, so its md5 wins for an item listed in both.
    struct Part {
        std::size_t depth;
        bool check;
    };
    std::vector<Part> open;
    std::size_t versions = 0, checks = 0;
    // The check part's items, as views into the document (alive until the
    // end): name and md5.
    std::vector<std::pair<std::string_view, std::string_view>> checked;
    std::string_view name, md5;
    doc.root().walk([&](const util::XmlElement& element, std::size_t depth) {
        while (!open.empty() && open.back().depth >= depth) {
            --(open.back().check ? checks : versions);
            open.pop_back();
        }
        const std::string_view tag = element.nameView();
        if (tag == "version" || tag == "check") {
            open.push_back({depth, tag == "check"});
            ++(tag == "check" ? checks : versions);
        }
        if (tag != "Item" || (versions == 0 && checks == 0) || !read(element, name, md5)) return;
        if (versions > 0) ComponentSetting::md5Dic[keyOf(name)].assign(md5);
        if (checks > 0) checked.emplace_back(name, md5);
    });
    ComponentSetting::checkMD5.reserve(ComponentSetting::checkMD5.size() + checked.size());
    ComponentSetting::MD5_OBJECT.reserve(ComponentSetting::MD5_OBJECT.size() + checked.size());
    for (auto [itemName, itemMd5] : checked) {
        const std::string& itemKey = keyOf(itemName);
        ComponentSetting::md5Dic[itemKey].assign(itemMd5);
        ComponentSetting::checkMD5[itemKey].assign(itemMd5);
        ComponentSetting::MD5_OBJECT.emplace_back(itemMd5);
    }
}

} // namespace shell
