#pragma once
// Small named key-value stores kept in the application's storage. There is
// one instance per (name, local path) in the process, so every part of the
// application that opens a store sees the same data, flushed or not.
//
// On disk: app-storage:/#SharedObjects/<path>/<name>.json, both parts made
// safe by safeFileName ("9wave/files" -> "9wave%2Ffiles.json", path "/" ->
// "%2F", the empty path -> "#default"); the text form is StoreCodec's.
// A store whose file is missing or unreadable opens empty.
//
// Size limit: a flush whose stored text (or the minDiskSpace asked for)
// would exceed sizeLimit() bytes (default 10 MiB per store) writes nothing
// and answers "pending"; as no one is there to grant more room, a later frame
// then brings a "netStatus" StatusEvent with code "SharedObject.Flush.Failed".
#include "platform/core/EventDispatcher.h"
#include "platform/core/Record.h"
#include "platform/fs/File.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace ambrel {

class SharedObject;
using SharedObjectRef = std::shared_ptr<SharedObject>;

class SharedObject : public EventDispatcher {
    struct Key {};

public:
    static constexpr const char* FLUSHED = "flushed";
    static constexpr const char* PENDING = "pending";
    static constexpr const char* NET_STATUS = "netStatus";
    static constexpr const char* FLUSH_SUCCESS = "SharedObject.Flush.Success";
    static constexpr const char* FLUSH_FAILED = "SharedObject.Flush.Failed";
    static constexpr std::size_t kDefaultSizeLimitBytes = 10u * 1024 * 1024;

    SharedObject(Key, std::string name, std::string localPath, FileRef file);

    // The process's one instance of the store; ArgumentError for an empty name.
    static SharedObjectRef getLocal(const std::string& name, const std::string& localPath = "");

    const RecordRef& data() const { return data_; }
    // Sets a key; undefined deletes it. (A key of data() set to undefined
    // directly is dropped at the next flush.)
    void setProperty(const std::string& key, const Value& value);

    // FLUSHED after writing the store atomically, PENDING over the size
    // limit; raises ScriptError "Error" (errorID 2130) when the write fails
    // or the data cannot be stored (a record that contains itself).
    std::string flush(std::size_t minDiskSpace = 0);
    // Empties the store and deletes its file.
    void clear();

    const std::string& name() const { return name_; }
    const std::string& localPath() const { return localPath_; }
    const FileRef& file() const { return file_; }

    // Flushes every open store that changed since it was read or written
    // (for the application's exiting notice). Failures do not stop the
    // others; answers whether all were written.
    static bool flushAll();

    static void setSizeLimit(std::size_t bytes);
    static std::size_t sizeLimit();

    // Drops every instance without flushing, as a process restart would.
    static void forgetAllForTests();

protected:
    std::string nativeClassName() const override { return "flash.net::SharedObject"; }

private:
    void load();

    std::string name_;
    std::string localPath_;
    FileRef file_;
    RecordRef data_;
    // The text last read from or written to disk; none when the file was
    // unreadable (so that flushAll replaces it).
    std::optional<std::string> persisted_;
};

} // namespace ambrel
