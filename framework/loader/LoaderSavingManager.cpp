#include "framework/loader/LoaderSavingManager.h"

#include "platform/core/Event.h"
#include "platform/core/Events.h"
#include "platform/core/Function.h"
#include "platform/util/Errors.h"
#include "platform/util/Regex.h"
#include "platform/util/Trace.h"
#include "platform/util/XmlObject.h"

#include <charconv>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace com::quillsen::loader {

using ambrel::Args;
using ambrel::Event;
using ambrel::SharedObject;
using ambrel::Value;

namespace {

struct State {
    ambrel::SharedObjectRef index;
    // The same record the open index holds under "data", so an edit here is part of the next flush
    // without being copied.
    ambrel::RecordRef files;
    // Mirrors the record's "version" entry; -1 after an update that could not be read.
    std::int32_t version = 0;
    // Set by edits that should be saved, cleared when the saver's flush finishes or when saving is
    // forbidden after setup.
    bool changed = false;
    bool cacheAble = false;
    bool isSaving = false;
    std::int32_t retryCount = 0;
    bool isSetup = false;
    ambrel::DispatcherRef events;
    // Receives the frame notices while the saver runs.
    ambrel::DispatcherRef ticker;
    // Both listeners are kept because removing one needs the same reference that was added.
    ambrel::FunctionRef onFrame;
    ambrel::FunctionRef onStatus;
};

State& state() {
    static State s;
    return s;
}

// Store errors are part of normal life here (a full disk, a refused flush):
// the cache then simply keeps its changes in memory. One place reports them.
void ignoredStoreError(std::string_view where, const std::exception& e) {
    ambrel::util::trace("LoaderSavingManager." + std::string(where) + ": " + e.what());
}

void send(const char* type) { LoaderSavingManager::eventDispatcher()->dispatchEvent(std::make_shared<Event>(type)); }

void emptyIndex() {
    auto& s = state();
    s.files = std::make_shared<ambrel::Record>();
    // The new record must be linked into the index again, or the next flush would write the old
    // one. The new record has no "version" entry and s.version is left as it was, so applyUpdate
    // sets both afterwards.
    if (s.index) s.index->data()->set("data", Value(s.files));
}

// The two forms of an entry without a known md5: a plain true, or the marker that urlMd5 gives for
// unlisted files.
bool isUnversioned(const Value& entry) {
    return (entry.isBoolean() && entry.toBoolean()) || (entry.isString() && entry.stringRef() == "9wave");
}

std::optional<std::int32_t> wholeNumber(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::string_view t = *text;
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    std::int32_t n = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    // from_chars skips neither blanks nor a plus sign, hence the trimming above, and it stops
    // quietly at the first odd character, hence the end check. " +12 " gives 12; "12a", an empty
    // text and a number too big for 32 bits give nothing.
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return n;
}

// A pattern key as a regular expression: every character literal except the
// first "*", which stands for one or more word characters.
std::string keyPattern(std::string_view key) {
    static constexpr std::string_view special = "\\^$.|?*+()[]{}-/#&~";
    std::string out;
    bool wildcardUsed = false;
    for (char c : key) {
        if (c == '*' && !wildcardUsed) {
            out += "\\w+";
            wildcardUsed = true;
        } else if (special.find(c) != std::string_view::npos) {
            out += '\\';
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

void stopSaver() {
    auto& s = state();
    // The checks let this run before a saver was ever started, as resetForTests may do.
    if (s.ticker && s.onFrame) s.ticker->removeEventListener(Event::ENTER_FRAME, s.onFrame);
    s.isSaving = false;
}

void saverFrame() {
    auto& s = state();
    // Flushing refused (two failures in a row, or the owner said so): stop
    // here instead of asking the store again every frame.
    if (!s.cacheAble || !s.index) {
        stopSaver();
        return;
    }
    try {
        // The listener stays in place, so the next frame flushes again, with any edits made
        // meanwhile.
        if (s.index->flush() == SharedObject::PENDING) return; // again on the next frame
        s.changed = false;
        stopSaver();
    } catch (const std::exception& e) {
        ignoredStoreError("save", e);
        // changed stays true here, so a later saveFilesToLocal can start the saver again.
        stopSaver();
    }
}

void onIndexStatus(const ambrel::StatusEvent& e) {
    auto& s = state();
    if (e.code == SharedObject::FLUSH_FAILED) {
        // The first failure is answered with one more flush and the count goes to 1. A second
        // failure in a row forbids saving and sends SO_FAILED. Success or any other status code
        // sets the count back to 0.
        if (s.retryCount == 0) {
            ++s.retryCount;
            try {
                if (s.index) s.index->flush();
            } catch (const std::exception& err) {
                ignoredStoreError("retry", err);
            }
        } else {
            // Still counted: a later failure must not retry (and fail) again.
            LoaderSavingManager::setCacheAble(false);
            send(LoaderSavingManager::SO_FAILED);
        }
    } else if (e.code == SharedObject::FLUSH_SUCCESS) {
        s.retryCount = 0;
        // A successful flush allows saving again, even if setCacheAble(false) or an earlier
        // failure had forbidden it.
        s.cacheAble = true;
        send(LoaderSavingManager::SO_SUCCESS);
    } else {
        s.retryCount = 0;
    }
}

void openIndex() {
    auto& s = state();
    // Opening twice would add a second status listener, and one failure would then be counted as
    // two.
    if (s.index) return;
    s.index = SharedObject::getLocal(LoaderSavingManager::INDEX_NAME, LoaderSavingManager::STORE_PATH);
    s.onStatus = ambrel::listener<ambrel::StatusEvent>([](ambrel::StatusEvent& e) { onIndexStatus(e); });
    s.index->addEventListener(SharedObject::NET_STATUS, s.onStatus);
}

} // namespace

// Turns a URL into an index key: the query and the scheme with its host are cut, then each ':',
// '|', '.' and '/' becomes '-'. "ui/icon.png?v=2" gives "ui-icon-png", so all query variants of a
// file share one entry. Letter case is kept, so "UI/icon.png" is a different key.
std::string LoaderSavingManager::getPath(std::string_view url) {
    static const ambrel::util::Regex host("https?:\\/\\/[\\w|.:]+\\/", ambrel::util::Regex::IgnoreCase);
    static const ambrel::util::Regex separators("[:|./]", ambrel::util::Regex::Global);
    std::string_view path = url.substr(0, url.find('?'));
    return separators.replace(host.replace(path, ""), "-");
}

void LoaderSavingManager::setup() {
    auto& s = state();
    // Cleared first, so that saving stays forbidden if loading the index throws before it is read.
    s.cacheAble = false;
    loadFilesInLocal(false);
    s.isSetup = true;
}

void LoaderSavingManager::loadFilesInLocal(bool open) {
    auto& s = state();
    try {
        openIndex();
        auto data = s.index->data()->get("data").as<ambrel::Record>();
        if (!data) {
            // No index yet, or not an object: start an empty one.
            emptyIndex();
            // A new index may not be saved until a flush has gone through: below when open is set,
            // in checkCloseShardObject, or by a success status.
            s.cacheAble = false;
        } else {
            s.files = data;
            Value v = data->get("version");
            // An index without a usable number counts as version 0, so a step from 1 or higher
            // empties it.
            s.version = v.isNumeric() ? v.toInt32() : 0;
            s.cacheAble = true;
        }
        if (open) {
            // A pending flush is announced with SO_OPEN and its outcome arrives later in
            // onIndexStatus.
            if (s.index->flush() == SharedObject::PENDING) send(SO_OPEN);
            else s.cacheAble = true;
        }
    } catch (const std::exception& e) {
        ignoredStoreError("loadFilesInLocal", e);
    }
}

namespace {

struct VersionStep {
    std::optional<std::int32_t> from, to;
    std::vector<std::string> patterns;
};
using UpdateSteps = std::vector<VersionStep>;

// The version steps below `top`, one list per update element, read in one
// walk: an element is looked at once however the steps and updates nest.
// With `topIsUpdate` every step below `top` belongs to it; otherwise each
// outermost update element below `top` has its own list.
std::vector<UpdateSteps> readUpdates(const ambrel::util::XmlElement& top, bool topIsUpdate) {
    std::vector<UpdateSteps> updates;
    if (topIsUpdate) updates.emplace_back();
    std::size_t updateDepth = 0; // of the open outermost update element; 0 while none is open
    struct OpenStep {
        std::size_t depth, index;
    };
    std::vector<OpenStep> steps;
    top.walk([&](const ambrel::util::XmlElement& element, std::size_t depth) {
        while (!steps.empty() && steps.back().depth >= depth) steps.pop_back();
        if (updateDepth >= depth) updateDepth = 0;
        const std::string name = element.name();
        if (!topIsUpdate && updateDepth == 0) {
            if (name == "update") {
                updateDepth = depth;
                updates.emplace_back();
            }
            return;
        }
        UpdateSteps& current = updates.back();
        if (name == "version") {
            current.push_back({wholeNumber(element.attribute("from")), wholeNumber(element.attribute("to")), {}});
            steps.push_back({depth, current.size() - 1});
        } else if (name == "file" && !steps.empty()) {
            if (auto value = element.attribute("value")) current[steps.back().index].patterns.push_back(*value);
        }
    });
    return updates;
}

bool applyUpdates(const std::vector<UpdateSteps>& updates) {
    auto& s = state();
    for (const auto& steps : updates) {
        try {
            for (const auto& step : steps) {
                if (!step.from || !step.to)
                    throw ambrel::util::XmlError("version step without whole-number from and to");
                LoaderSavingManager::applyUpdate(*step.from, *step.to, step.patterns);
            }
        } catch (const std::exception& e) {
            ambrel::util::trace(std::string("LoaderSavingManager.parseUpdate: ") + e.what());
            s.version = -1;
            if (s.index) emptyIndex();
            s.changed = true;
        }
    }
    LoaderSavingManager::saveFilesToLocal();
    return s.changed;
}

} // namespace

bool LoaderSavingManager::parseUpdate(const ambrel::util::XmlElement& update) {
    return applyUpdates(readUpdates(update, true));
}

bool LoaderSavingManager::parseUpdates(const ambrel::util::XmlElement& config) {
    const auto updates = readUpdates(config, false);
    if (updates.empty()) return false;
    return applyUpdates(updates);
}

void LoaderSavingManager::applyUpdate(std::int32_t from, std::int32_t to, const std::vector<std::string>& patterns) {
    auto& s = state();
    // A step is skipped when it does not go forward or its target is already reached: at version
    // 5, the step 3 to 5 does nothing.
    if (to <= from || s.version >= to) return;
    // The index is older than the step's start, so the changes in between are unknown and no entry
    // can be kept. At version 6, a step 7 to 8 empties the index, while a step 5 to 8 only removes
    // the files its patterns name.
    if (s.version < from) {
        emptyIndex();
    } else if (s.files) {
        for (auto& pattern : patterns) {
            std::string key = getPath(pattern);
            // An empty key would become an empty expression, which could match every entry.
            if (key.empty()) continue;
            ambrel::util::Regex re(keyPattern(key));
            for (auto& k : s.files->keys()) {
                // "version" lives among the file keys, and a wide pattern must not remove it.
                if (k == "version" || !re.test(k)) continue;
                s.files->remove(k);
                ambrel::util::trace("clear cache:" + k);
            }
        }
    }
    s.version = to;
    if (!s.files) emptyIndex();
    // The number goes into the record as well, because that is where loadFilesInLocal reads it on
    // the next start.
    s.files->set("version", Value(to));
    s.changed = true;
}

void LoaderSavingManager::updateVersionToMD5(const com::quillsen::ui::Md5Table& md5ByUrl) {
    auto& s = state();
    if (!s.files) return;
    for (auto& [url, md5] : md5ByUrl) {
        std::string key = getPath(url);
        if (key.empty()) continue;
        Value entry = s.files->get(key);
        if (!isUnversioned(entry)) continue;
        if (entry.isString() && entry.stringRef() == md5) continue;
        s.files->set(key, Value(std::string(md5)));
        s.changed = true;
    }
}

void LoaderSavingManager::clearFiles(std::string_view url) {
    // Removes the index entry only. The file's own shared object is not touched, but
    // loadCachedFile no longer reaches it.
    if (auto& files = state().files) files->remove(getPath(url));
}

ambrel::ByteArrayRef LoaderSavingManager::loadCachedFile(std::string_view url, bool, std::string_view md5) {
    auto& s = state();
    if (!s.files) return nullptr;
    std::string key = getPath(url);
    if (key.empty()) return nullptr;
    Value entry = s.files->get(key);
    // A plain true never matches, as it names no md5. The marker for unlisted files matches only a
    // caller that passes the same marker.
    const bool matches = entry.isString() && !entry.stringRef().empty() && entry.stringRef() == md5;
    if (!matches) {
        // A copy with another md5 is out of date, so its entry goes and later calls miss without
        // comparing again.
        s.files->remove(key);
        return nullptr;
    }
    ambrel::ByteArrayRef bytes;
    try {
        // getLocal turns the key into a safe file name of its own folder.
        bytes = SharedObject::getLocal(key, STORE_PATH)->data()->get("data").as<ambrel::ByteArray>();
    } catch (const std::exception& e) {
        ignoredStoreError("loadCachedFile", e);
    }
    // The index promised a file whose bytes are gone, unreadable or not a byte array; dropping the
    // entry makes checkIsCached agree.
    if (!bytes) s.files->remove(key);
    return bytes;
}

void LoaderSavingManager::cacheFile(std::string_view, const ambrel::ByteArrayRef&, bool, std::string_view) {}

bool LoaderSavingManager::checkIsCached(std::string_view url) {
    auto& s = state();
    if (!s.files) return false;
    Value entry = s.files->get(getPath(url));
    // Looks at the index alone, without comparing an md5 or opening the file, so true does not
    // promise that loadCachedFile will succeed.
    return entry.isString() ? !entry.stringRef().empty() : entry.toBoolean();
}

bool LoaderSavingManager::hasFileToSave() { return state().cacheAble && state().changed; }
bool LoaderSavingManager::cacheAble() { return state().cacheAble; }

void LoaderSavingManager::setCacheAble(bool allowed) {
    auto& s = state();
    s.cacheAble = allowed;
    // Forbidding saving after setup also gives up the unsaved mark, so allowing it again does not
    // by itself bring hasFileToSave back. The edits stay in the record in memory.
    if (!allowed && s.isSetup) s.changed = false;
}

void LoaderSavingManager::saveFilesToLocal() {
    auto& s = state();
    // The isSaving check keeps a second call from starting another saver; the running one flushes
    // the live record and so picks up newer edits.
    if (!s.index || !s.changed || !s.cacheAble || s.isSaving) return;
    try {
        if (!s.ticker) s.ticker = std::make_shared<ambrel::EventDispatcher>();
        if (!s.onFrame) s.onFrame = ambrel::Function::make([] { saverFrame(); }, "LoaderSavingManager.save");
        s.isSaving = true;
        s.ticker->addEventListener(Event::ENTER_FRAME, s.onFrame);
    } catch (const std::exception& e) {
        ignoredStoreError("saveFilesToLocal", e);
        // Without this reset a failed start would block every later save.
        s.isSaving = false;
    }
}

// Flushes at once and answers 2 when done, 1 when the store is still pending, 0 when it threw. The
// last two are also sent as SO_OPEN and SO_FAILED; only 2 allows saving here.
std::int32_t LoaderSavingManager::checkCloseShardObject() {
    auto& s = state();
    try {
        openIndex();
        if (s.index->flush() == SharedObject::PENDING) {
            send(SO_OPEN);
            return 1;
        }
        s.cacheAble = true;
        return 2;
    } catch (const std::exception& e) {
        ignoredStoreError("checkCloseShardObject", e);
        send(SO_FAILED);
        return 0;
    }
}

void LoaderSavingManager::cleanTempSaveFile() {
    auto& s = state();
    emptyIndex();
    try {
        if (s.index) s.index->flush();
    } catch (const std::exception& e) {
        ignoredStoreError("cleanTempSaveFile", e);
    }
    // Set whatever the flush did, so the emptied index still counts as unsaved and a later
    // saveFilesToLocal writes it once saving is allowed.
    s.changed = true;
}

const ambrel::DispatcherRef& LoaderSavingManager::eventDispatcher() {
    auto& s = state();
    // Made on demand, so listeners can be added before setup.
    if (!s.events) s.events = std::make_shared<ambrel::EventDispatcher>();
    return s.events;
}

std::int32_t LoaderSavingManager::version() { return state().version; }
bool LoaderSavingManager::changed() { return state().changed; }
bool LoaderSavingManager::isSaving() { return state().isSaving; }
bool LoaderSavingManager::isSetup() { return state().isSetup; }
ambrel::RecordRef LoaderSavingManager::files() { return state().files; }

void LoaderSavingManager::resetForTests() {
    auto& s = state();
    // The saver and the status listener must be detached while the old state still holds their
    // references; a listener left on the old index would report into the new state.
    stopSaver();
    if (s.index && s.onStatus) s.index->removeEventListener(SharedObject::NET_STATUS, s.onStatus);
    s = State{};
}

ambrel::ClassRef LoaderSavingManager::declareClass(ambrel::ApplicationDomain& domain) {
    using LSM = LoaderSavingManager;
    auto text = [](const Args& a, std::size_t i) {
        const Value& v = ambrel::argAt(a, i);
        return v.isNullish() ? std::string() : v.toString();
    };
    return ambrel::ClassBuilder<LoaderSavingManager>(kClassName)
        .staticConstant("SO_OPEN", Value(SO_OPEN))
        .staticConstant("SO_FAILED", Value(SO_FAILED))
        .staticConstant("SO_SUCCESS", Value(SO_SUCCESS))
        .staticProperty(
            "eventDispatcher", +[] { return LSM::eventDispatcher(); })
        .staticProperty("cacheAble", &LSM::cacheAble, &LSM::setCacheAble)
        .staticProperty("hasFileToSave", &LSM::hasFileToSave)
        .staticProperty("isSetup", &LSM::isSetup)
        .staticMethod("setup", &LSM::setup)
        .staticMethodRaw(
            "loadFilesInLocal",
            [](const Args& a) {
        loadFilesInLocal(ambrel::argAt(a, 0).toBoolean());
        return Value();
            })
        .staticMethodRaw("parseUpdate",
                         [](const Args& a) { return Value(parseUpdate(ambrel::xmlFromValue(ambrel::argAt(a, 0)))); })
        .staticMethodRaw(
            "applyUpdate",
            [](const Args& a) {
        std::vector<std::string> patterns;
        if (auto list = ambrel::argAt(a, 2).as<ambrel::Array>())
            for (auto& p : list->items()) patterns.push_back(p.isNullish() ? "" : p.toString());
        applyUpdate(ambrel::argAt(a, 0).toInt32(), ambrel::argAt(a, 1).toInt32(), patterns);
        return Value();
            })
        .staticMethodRaw(
            "updateVersionToMD5",
            [](const Args& a) {
        com::quillsen::ui::Md5Table table;
        if (auto rec = ambrel::argAt(a, 0).as<ambrel::Record>())
            for (auto& [k, v] : rec->entries()) table[k] = v.isNullish() ? std::string() : v.toString();
        updateVersionToMD5(table);
        return Value();
            })
        .staticMethodRaw(
            "clearFiles",
            [text](const Args& a) {
        clearFiles(text(a, 0));
        return Value();
            })
        .staticMethodRaw(
            "loadCachedFile",
            [text](const Args& a) {
        return Value(loadCachedFile(text(a, 0), ambrel::argAt(a, 1).toBoolean(), text(a, 2)));
            })
        .staticMethodRaw("cacheFile", [](const Args&) { return Value(); })
        .staticMethodRaw("checkIsCached", [text](const Args& a) { return Value(checkIsCached(text(a, 0))); })
        .staticMethod("saveFilesToLocal", &LSM::saveFilesToLocal)
        .staticMethod("checkCloseShardObject", &LSM::checkCloseShardObject)
        .staticMethod("cleanTempSaveFile", &LSM::cleanTempSaveFile)
        .registerIn(domain);
}

} // namespace com::quillsen::loader
