#pragma once
// Reading and writing one file. open() works synchronously and raises
// IOError. openAsync() returns at once: the file is opened, read ahead and
// written by the frame loop in later frames, with "progress" / "complete"
// for the read-ahead, "ioError" on failure and "close" once close() has
// finished the pending writes. The asynchronous work belongs to the code
// that started it: once that context stops, it ends (queued writes are
// still written) and no event is delivered.
//
// In asynchronous read and update modes the whole file is read ahead from
// its start; reads take from what has arrived (bytesAvailable).
#include "platform/core/EventDispatcher.h"
#include "platform/core/ExecutionContext.h"
#include "platform/fs/File.h"
#include "platform/util/Bytes.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

namespace ambrel {

// read: the file must exist. write: created or emptied. append: created when
// missing, every write goes to the end. update: read and write, created when
// missing, never emptied. Writing modes create missing parent folders and
// are refused below "app:/".
enum class FileMode { Read, Write, Append, Update };

class FileStream : public EventDispatcher {
public:
    static constexpr std::size_t kChunkBytes = 256 * 1024; // read ahead per frame
    static constexpr int kEofErrorId = 2030;

    FileStream() = default;
    ~FileStream() override;

    void open(const FileRef& file, FileMode mode);
    void openAsync(const FileRef& file, FileMode mode);
    void close();

    bool isOpen() const { return open_; }
    bool isAsync() const { return async_; }

    // length 0 reads everything available; asking for more than is
    // available raises IOError (errorID 2030) and consumes nothing.
    util::Bytes readBytes(std::size_t length = 0);
    std::string readUTFBytes(std::size_t length);
    void writeBytes(util::ByteView bytes);
    void writeUTFBytes(std::string_view text);

    std::uint64_t bytesAvailable() const;
    std::uint64_t position() const { return position_; }
    void setPosition(std::uint64_t pos);

    // --- used by the frame loop's file pump ---
    void pumpStep();
    bool hasPendingWork() const;

protected:
    std::string nativeClassName() const override { return "flash.filesystem::FileStream"; }

private:
    struct PendingWrite {
        std::uint64_t offset;
        util::Bytes bytes;
    };

    void requireOpen() const;
    void prepare(const FileRef& file, FileMode mode);
    int openDescriptor();
    bool writeOut(const PendingWrite& w);
    bool dispatchAsync(EventRef ev, std::uint64_t generation);
    void failAsync(const std::string& why);
    void endAsync();
    void cancelAsync();
    void closeDescriptor();
    void activate();

    FileRef file_;
    FileMode mode_ = FileMode::Read;
    int fd_ = -1;
    bool open_ = false;
    bool async_ = false;
    std::uint64_t position_ = 0;
    std::uint64_t generation_ = 0;

    // asynchronous state
    ContextRef ctx_;
    std::uint64_t stopToken_ = 0;
    bool openPending_ = false;
    bool reading_ = false;
    bool closePending_ = false;
    std::uint64_t total_ = 0;
    util::Bytes buffer_;
    std::deque<PendingWrite> writes_;
};

using FileStreamRef = std::shared_ptr<FileStream>;

} // namespace ambrel
