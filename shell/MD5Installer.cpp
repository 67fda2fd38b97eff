#include "shell/MD5Installer.h"

#include "framework/core/ComponentSetting.h"
#include "framework/loader/LoaderManagerII.h"
#include "framework/loader/LoaderSavingManager.h"
#include "platform/core/Function.h"
#include "platform/net/URLVariables.h"
#include "platform/util/Trace.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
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
// Waiting callbacks are dropped uncalled, and the tables in ComponentSetting keep their entries.
void MD5Installer::reset() { state() = State{}; }

void MD5Installer::setup(const util::XmlElement& config, Done complete, Progress progress) {
    auto& s = state();
    if (s.completed) {
        if (complete) complete();
        return;
    }
    // Stored before the started check, so a call made while the list is on its way takes over the
    // completion and sends no second request.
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
// The stored form of a key: back slashes become slashes and ASCII letters
// lower case; other bytes (UTF-8 included) stay as they are, whatever the
// process's locale. `out` takes part.size() bytes. Eight bytes at a time: a
// long list's keys are mostly this.
void storedForm(char* out, std::string_view part) {
    constexpr std::uint64_t ones = 0x0101010101010101ull, high = 0x80 * ones, low7 = 0x7f * ones;
    auto word = [&](const char* in, char* to) {
        std::uint64_t w;
        std::memcpy(&w, in, 8);
        // Per byte, with no carry between bytes: its low seven bits plus a
        // bias set its high bit from 'A' on, and from past 'Z' on; a byte
        // whose own high bit is set is no letter.
        const std::uint64_t seven = w & low7;
        const std::uint64_t upper = (seven + (0x80 - 'A') * ones) & ~(seven + (0x80 - 'Z' - 1) * ones) & ~w & high;
        w |= upper >> 2; // 0x20
        // A back slash is a zero byte of x: a byte's seven low bits plus
        // 0x7f, or the byte itself, leave the high bit clear only for zero.
        const std::uint64_t x = w ^ ('\\' * ones);
        const std::uint64_t backSlash = ~(((x & low7) + low7) | x) & high;
        w ^= (backSlash >> 7) * ('\\' ^ '/');
        std::memcpy(to, &w, 8);
    };
    const char* in = part.data();
    const std::size_t n = part.size();
    if (n >= 8) {
        for (std::size_t at = 0; at + 8 <= n; at += 8) word(in + at, out + at);
        // The last eight bytes again, read from the name: a byte's form
        // depends on that byte alone, so those written twice agree.
        word(in + n - 8, out + n - 8);
        return;
    }
    for (std::size_t at = 0; at < n; ++at) {
        char c = in[at];
        if (c == '\\') c = '/';
        else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        out[at] = c;
    }
}

// The stored form of `part`, appended to `out`.
void appendKeyPart(std::string& out, std::string_view part) {
    const std::size_t from = out.size();
    out.resize(from + part.size());
    storedForm(out.data() + from, part);
}

// Every list item's md5 is checked, eight characters at a time with no
// branch per character: per byte, as in storedForm, biased sums set the high
// bit of a digit and of a letter a-f (A-F with 0x20 set); a byte whose own
// high bit is set is neither.
bool isMd5View(std::string_view md5) {
    if (md5.size() != 32) return false;
    constexpr std::uint64_t ones = 0x0101010101010101ull, high = 0x80 * ones, low7 = 0x7f * ones;
    std::uint64_t all = high;
    for (std::size_t at = 0; at < 32; at += 8) {
        std::uint64_t w;
        std::memcpy(&w, md5.data() + at, 8);
        const std::uint64_t seven = w & low7, lower = seven | 0x20 * ones;
        const std::uint64_t digit = (seven + (0x80 - '0') * ones) & ~(seven + (0x80 - '9' - 1) * ones);
        const std::uint64_t letter = (lower + (0x80 - 'a') * ones) & ~(lower + (0x80 - 'f' - 1) * ones);
        all &= (digit | letter) & ~w;
    }
    return all == high;
}

using ListItem = std::pair<std::string_view, std::string_view>;
using com::quillsen::ui::Md5Table;

// Sets items' keys to their md5 in one or two tables, in the order the items
// are added. A key is built, then hashed one item later (when its bytes have
// left the store buffer), and its slots fetched then, a few items before it
// is set: a long list's probes would otherwise each wait on memory. The
// items' texts must stay alive until they are set (finish).
class TableFiller {
public:
    TableFiller(const std::string& keyHead, Md5Table& first, Md5Table* second = nullptr)
        : tables_{&first, second}, head_(keyHead.size()) {
        // Each key of the ring starts with the head, written once; a key
        // only grows, and its length is kept beside it.
        keys_.fill(keyHead);
    }
    void add(std::string_view name, std::string_view md5) {
        if (pending_ == kAhead) setOldest();
        const std::size_t at = (first_ + pending_) % kAhead;
        std::string& key = keys_[at];
        lengths_[at] = head_ + name.size();
        if (key.size() < lengths_[at]) key.resize(lengths_[at]);
        storedForm(key.data() + head_, name);
        values_[at] = md5;
        ++pending_;
        if (pending_ > 1) hashAt((at + kAhead - 1) % kAhead);
    }
    void finish() {
        if (pending_ > 0) hashAt((first_ + pending_ - 1) % kAhead);
        while (pending_ > 0) setOldest();
    }

private:
    std::string_view keyAt(std::size_t at) const { return {keys_[at].data(), lengths_[at]}; }
    void hashAt(std::size_t at) {
        hashes_[at] = Md5Table::hash(keyAt(at));
        for (Md5Table* table : tables_)
            if (table) table->prefetch(hashes_[at]);
    }
    // The oldest item is hashed: a newer one is pending, or finish hashed it.
    void setOldest() {
        for (Md5Table* table : tables_)
            if (table) table->set(keyAt(first_), values_[first_], hashes_[first_]);
        first_ = (first_ + 1) % kAhead;
        --pending_;
    }

    static constexpr std::size_t kAhead = 8;
    std::array<Md5Table*, 2> tables_;
    std::size_t head_;
    std::array<std::string, kAhead> keys_;
    std::array<std::size_t, kAhead> lengths_{};
    std::array<std::uint64_t, kAhead> hashes_{};
    std::array<std::string_view, kAhead> values_{};
    std::size_t first_ = 0, pending_ = 0;
};

// The room md5Dic is given before a list is read: an item that fills a table
// takes at least this many bytes of text ("<Item name='a' md5='...'/>"), so
// a list of such items fills it without a rebuild of its index. It is a
// hint, bounded so that a large text of anything else reserves little more
// than a list of its size would fill.
constexpr std::size_t kSmallestItemBytes = 48;
constexpr std::size_t kMostItemsReserved = std::size_t{1} << 20;

} // namespace

std::string MD5Installer::tableKey(const std::string& resourcePath, const std::string& name) {
    std::string k;
    k.reserve(resourcePath.size() + name.size());
    appendKeyPart(k, resourcePath);
    appendKeyPart(k, name);
    return k;
}

bool MD5Installer::isMd5Text(std::string_view md5) { return isMd5View(md5); }

void MD5Installer::fillTables(const std::string& listText, const std::string& resourcePath) {
    if (listText.empty()) return;
    auto doc = util::Xml::parse(listText);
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
    // The resource path in its stored form, once: each key starts with it.
    std::string keyHead;
    appendKeyPart(keyHead, resourcePath);
    auto& md5Dic = ComponentSetting::md5Dic;
    auto& checkMD5 = ComponentSetting::checkMD5;
    md5Dic.reserve(md5Dic.size() + std::min(listText.size() / kSmallestItemBytes, kMostItemsReserved));
    // The version part's items fill md5Dic as the walk meets them; the check
    // part's wait, as views into the document (alive until the end).
    TableFiller listed(keyHead, md5Dic);
    std::vector<ListItem> checked;
    doc.root().scan({"name", "md5"}, [&](const util::XmlScanned& element) {
        while (!open.empty() && open.back().depth >= element.depth) {
            --(open.back().check ? checks : versions);
            open.pop_back();
        }
        if (!element.isNamed("Item")) {
            const bool check = element.isNamed("check");
            if (check || element.isNamed("version")) {
                open.push_back({element.depth, check});
                ++(check ? checks : versions);
            }
            return;
        }
        if (versions == 0 && checks == 0) return;
        const std::string_view name = element.attributes[0].value_or(std::string_view());
        const std::string_view md5 = element.attributes[1].value_or(std::string_view());
        if (name.empty() || !isMd5View(md5)) {
            util::trace("MD5Installer: skipped a check-list item without a name or md5: " + std::string(name));
            return;
        }
        if (versions > 0) listed.add(name, md5);
        if (checks > 0) checked.emplace_back(name, md5);
    });
    listed.finish();
    md5Dic.reserve(md5Dic.size() + checked.size());
    checkMD5.reserve(checkMD5.size() + checked.size());
    ComponentSetting::MD5_OBJECT.reserve(ComponentSetting::MD5_OBJECT.size() + checked.size());
    TableFiller both(keyHead, md5Dic, &checkMD5);
    for (const auto& [name, md5] : checked) both.add(name, md5);
    both.finish();
    for (const auto& item : checked) ComponentSetting::MD5_OBJECT.emplace_back(item.second);
}

} // namespace shell
