/*
 * Keeps named records in memory and mirrors them to JSON files, with a process-wide registry that
 * owns each opened store. getLocal returns the registered instance or builds, loads and registers
 * a new one. Edits touch only the in-memory record until flush encodes and writes it. load, flush
 * and clear keep persisted_ as the comparison text, which lets flushAll skip stores whose encoding
 * has not changed.
 */
#include "platform/fs/SharedObject.h"

#include "platform/core/Errors.h"
#include "platform/core/Events.h"
#include "platform/core/Runtime.h"
#include "platform/fs/FileIO.h"
#include "platform/fs/SafePath.h"
#include "platform/fs/StoreCodec.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

namespace ambrel {

namespace {

using Registry = std::map<std::pair<std::string, std::string>, SharedObjectRef>;

Registry& registry() {
    static Registry r;
    return r;
}

std::size_t& limitBytes() {
    static std::size_t limit = SharedObject::kDefaultSizeLimitBytes;
    return limit;
}

const char* kFolder = "#SharedObjects";
const char* kDefaultPathFolder = "#default"; // "#" never survives safeFileName, so no path maps here

} // namespace

SharedObject::SharedObject(Key, std::string name, std::string localPath, FileRef file)
    : name_(std::move(name)), localPath_(std::move(localPath)), file_(std::move(file)),
      data_(std::make_shared<Record>()) {}

SharedObjectRef SharedObject::getLocal(const std::string& name, const std::string& localPath) {
    if (name.empty()) throw ArgumentError("Error #2004: a store needs a name", 2004);
    auto& reg = registry();
    auto key = std::make_pair(name, localPath);
    if (auto it = reg.find(key); it != reg.end()) return it->second;
    std::string folder = localPath.empty() ? std::string(kDefaultPathFolder) : safeFileName(localPath);
    auto file = File::applicationStorageDirectory()->resolvePath(std::string(kFolder) + "/" + folder + "/" +
                                                                 safeFileName(name) + ".json");
    auto so = std::make_shared<SharedObject>(Key{}, name, localPath, std::move(file));
    so->load();
    // Registered only after load returns, so an exception there leaves no half-loaded store
    // behind.
    reg.emplace(key, so);
    return so;
}

void SharedObject::load() {
    auto text = readText(*file_);
    if (!text) {
        // The empty record's encoding becomes the baseline, so flushAll creates no file for a
        // store that stays empty.
        persisted_ = StoreCodec::encode(*data_);
        return;
    }
    if (auto rec = StoreCodec::decode(*text)) {
        data_ = std::move(rec);
        persisted_ = std::move(text);
    } else {
        persisted_.reset(); // unreadable: opens empty, replaced at the next flush
    }
}

void SharedObject::setProperty(const std::string& key, const Value& value) {
    if (value.isUndefined()) data_->remove(key);
    else data_->set(key, value);
}

std::string SharedObject::flush(std::size_t minDiskSpace) {
    for (auto& k : data_->keys())
        if (data_->get(k).isUndefined()) data_->remove(k);
    std::string text = StoreCodec::encode(*data_);
    // The larger figure decides: with the 10 MiB default, a 2 KB text and a minDiskSpace of 20 MiB
    // gives PENDING. Exactly the limit still passes.
    if (std::max(text.size(), minDiskSpace) > sizeLimit()) {
        // A weak reference keeps the queued event from prolonging the store's life.
        auto weak = weakSelf<SharedObject>();
        Runtime::instance().post([weak] {
            if (auto so = weak.lock())
                so->dispatchEvent(std::make_shared<StatusEvent>(NET_STATUS, FLUSH_FAILED, "error"));
        });
        return PENDING;
    }
    try {
        writeFileAtomic(*file_, text);
    } catch (const IOError& e) {
        throw ScriptError("Error", std::string("Error #2130: Unable to flush SharedObject: ") + e.what(), 2130);
    }
    // Reached only after a successful write; a failed one keeps the old baseline, so flushAll
    // tries again.
    persisted_ = std::move(text);
    return FLUSHED;
}

void SharedObject::clear() {
    // Emptied in place, so code already holding data() sees the change.
    data_->clear();
    std::error_code ec;
    try {
        std::filesystem::remove(file_->path(), ec);
    } catch (const IOError&) {
        // the path now leads outside storage: there is nothing of ours to delete
    }
    persisted_ = StoreCodec::encode(*data_);
}

bool SharedObject::flushAll() {
    bool allWritten = true;
    for (auto& [key, so] : registry()) {
        try {
            // Without a baseline the store goes straight to flush. An encode that throws here
            // counts as a failure for this store alone.
            if (so->persisted_ && *so->persisted_ == StoreCodec::encode(*so->data_)) continue;
            if (so->flush() != FLUSHED) allWritten = false;
        } catch (const std::exception&) {
            allWritten = false;
        }
    }
    return allWritten;
}

// Applies to stores already open too, since each flush reads the limit afresh.
void SharedObject::setSizeLimit(std::size_t bytes) { limitBytes() = bytes; }
std::size_t SharedObject::sizeLimit() { return limitBytes(); }

void SharedObject::forgetAllForTests() { registry().clear(); }

} // namespace ambrel
