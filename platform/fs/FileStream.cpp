/*
 * Byte-level file access with two modes of working behind one set of calls. A synchronous stream
 * acts on its descriptor at once, while an asynchronous one records flags and queued writes that a
 * frame pump carries out step by step, reporting through events. In asynchronous reading the file
 * is gathered from offset 0 into a buffer, so the stream position is also the buffer index. Each
 * opening gets a new generation number, which lets a step notice that an event handler has
 * reopened the stream. Both ways of opening go through the same preparation, which first ends
 * whatever the stream was doing.
 */
#include "platform/fs/FileStream.h"

#include "platform/core/Errors.h"
#include "platform/core/Events.h"
#include "platform/core/Runtime.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ambrel {

namespace {

// Drives every asynchronous stream with work pending; registered with the
// frame loop only while there is some, so busy() is exact.
class AsyncFilePump : public FramePump {
public:
    static AsyncFilePump& instance() {
        static AsyncFilePump pump;
        return pump;
    }

    // The list holds strong references, so a stream with work left lives on even if its user has
    // dropped it. The search keeps a stream from being stepped twice in one poll.
    void add(FileStreamRef s) {
        if (std::find(active_.begin(), active_.end(), s) == active_.end()) active_.push_back(std::move(s));
        Runtime::instance().addPump(this);
    }

    void poll() override {
        // Steps run on a copy because event handlers may open or write to streams, which adds to
        // active_ and would invalidate the iteration. A stream added meanwhile gets its first step
        // in the next poll.
        auto list = active_;
        for (auto& s : list) s->pumpStep();
        active_.erase(
            std::remove_if(active_.begin(), active_.end(), [](const FileStreamRef& s) { return !s->hasPendingWork(); }),
            active_.end());
        if (active_.empty()) Runtime::instance().removePump(this);
    }

    bool busy() const override {
        return std::any_of(active_.begin(), active_.end(), [](const FileStreamRef& s) { return s->hasPendingWork(); });
    }

private:
    std::vector<FileStreamRef> active_;
};

// Puts the number into the text as well as the error: raise("x", 2029) gives "Error #2029: x".
[[noreturn]] void raise(const std::string& what, int id = 3001) {
    throw IOError("Error #" + std::to_string(id) + ": " + what, id);
}

[[noreturn]] void raiseEof() { raise("End of file was encountered.", FileStream::kEofErrorId); }

bool readsFile(FileMode m) { return m == FileMode::Read || m == FileMode::Update; }

// The text already carries its error number, so it is thrown or dispatched directly and not passed
// through raise(), which would add a second one.
std::string describeErrno(int err, const FileRef& file) {
    if (err == ENOENT) return "Error #3003: File or directory does not exist: " + file->url();
    return "Error #3001: cannot open " + file->url() + ": " + std::strerror(err);
}

bool preadAll(int fd, std::uint8_t* out, std::size_t n, std::uint64_t offset) {
    while (n > 0) {
        ssize_t r = ::pread(fd, out, n, static_cast<off_t>(offset));
        if (r < 0 && errno == EINTR) continue;
        // Zero means end of file before n bytes arrived; it counts as failure, so a caller never
        // gets a partly filled block.
        if (r <= 0) return false;
        out += r;
        n -= static_cast<std::size_t>(r);
        offset += static_cast<std::uint64_t>(r);
    }
    return true;
}

} // namespace

FileStream::~FileStream() {
    closeDescriptor();
    if (ctx_ && stopToken_) ctx_->cancelOnStop(stopToken_);
}

void FileStream::requireOpen() const {
    if (!open_) raise("The stream is not open.", 2029);
}

// Common start of open() and openAsync(). The old opening is ended before the checks, so when the
// new file is refused the stream is left closed, not on its former file.
void FileStream::prepare(const FileRef& file, FileMode mode) {
    if (!file) throw ArgumentError("Error #2007: Parameter file must be non-null.", 2007);
    if (async_) cancelAsync();
    closeDescriptor();
    open_ = false;
    if (!readsFile(mode) || mode == FileMode::Update) file->requireWritable();
    file->path(); // refuses a path that now leads outside its root
    file_ = file;
    mode_ = mode;
    position_ = 0;
    buffer_.clear();
    total_ = 0;
    ++generation_;
}

// Returns 0 or an errno value, so both the throwing and the event-sending callers can word the
// failure. Only success sets fd_.
int FileStream::openDescriptor() {
    fs::path p;
    try {
        p = file_->path();
    } catch (const IOError&) {
        // The path is resolved again here since an asynchronous open may run much later than
        // prepare(); a refusal becomes an errno value like the other failures.
        return EACCES;
    }
    int flags = O_CLOEXEC;
    switch (mode_) {
    case FileMode::Read: flags |= O_RDONLY; break;
    case FileMode::Write: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case FileMode::Append: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
    case FileMode::Update: flags |= O_RDWR | O_CREAT; break;
    }
    if (mode_ != FileMode::Read) {
        std::error_code ec;
        fs::create_directories(p.parent_path(), ec); // a failure shows in open below
    }
    int fd = ::open(p.c_str(), flags, 0644);
    if (fd < 0) return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return EISDIR;
    }
    fd_ = fd;
    // total_ is the size at opening, after any truncation, and is the target the asynchronous
    // reading works towards.
    if (mode_ == FileMode::Append) position_ = static_cast<std::uint64_t>(st.st_size);
    total_ = static_cast<std::uint64_t>(st.st_size);
    return 0;
}

void FileStream::closeDescriptor() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void FileStream::open(const FileRef& file, FileMode mode) {
    prepare(file, mode);
    async_ = false;
    if (int err = openDescriptor()) {
        auto text = describeErrno(err, file);
        throw IOError(text, err == ENOENT ? 3003 : 3001);
    }
    open_ = true;
}

void FileStream::openAsync(const FileRef& file, FileMode mode) {
    prepare(file, mode);
    async_ = true;
    open_ = true;
    openPending_ = true;
    reading_ = readsFile(mode);
    ctx_ = ExecutionContext::current();
    auto weak = weakSelf<FileStream>();
    auto gen = generation_;
    // The callback holds the stream weakly, so registering it does not keep the stream alive, and
    // the generation check makes it ignore a later opening.
    stopToken_ = ctx_->onStop([weak, gen] {
        if (auto s = weak.lock(); s && s->generation_ == gen) s->cancelAsync();
    });
    activate();
}

void FileStream::activate() { AsyncFilePump::instance().add(self<FileStream>()); }

// An asynchronous close refuses further calls at once but lets queued writes go out first; the
// CLOSE event follows from the pump. Activating again matters because the pump drops streams that
// have gone idle.
void FileStream::close() {
    if (!open_) return;
    open_ = false;
    if (!async_) {
        closeDescriptor();
        return;
    }
    reading_ = false;
    closePending_ = true;
    activate();
}

std::uint64_t FileStream::bytesAvailable() const {
    if (!open_ || !readsFile(mode_)) return 0;
    if (async_) return buffer_.size() > position_ ? buffer_.size() - position_ : 0;
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 0;
    auto size = static_cast<std::uint64_t>(st.st_size);
    // The comparison keeps the unsigned subtraction from wrapping: size 10 at position 4 gives 6,
    // at position 12 gives 0.
    return size > position_ ? size - position_ : 0;
}

void FileStream::setPosition(std::uint64_t pos) {
    requireOpen();
    position_ = pos;
}

util::Bytes FileStream::readBytes(std::size_t length) {
    requireOpen();
    if (!readsFile(mode_)) raise("The stream was not opened for reading.", 3001);
    auto avail = bytesAvailable();
    // Length 0 asks for everything available from the position on.
    if (length == 0) length = static_cast<std::size_t>(avail);
    if (length > avail) raiseEof();
    util::Bytes out(length);
    if (async_) {
        std::copy_n(buffer_.begin() + static_cast<std::ptrdiff_t>(position_), length, out.begin());
    } else if (!preadAll(fd_, out.data(), length, position_)) {
        raiseEof(); // the file shrank under us
    }
    position_ += length;
    return out;
}

std::string FileStream::readUTFBytes(std::size_t length) {
    // Must return here, since readBytes() would take 0 as "all that is left".
    if (length == 0) return {};
    auto b = readBytes(length);
    return std::string(b.begin(), b.end());
}

// Loops because one call may write fewer bytes than asked. In Append mode the system places the
// data at the end of the file and the recorded offset is not used.
bool FileStream::writeOut(const PendingWrite& w) {
    const std::uint8_t* data = w.bytes.data();
    std::size_t n = w.bytes.size();
    std::uint64_t offset = w.offset;
    while (n > 0) {
        ssize_t r =
            mode_ == FileMode::Append ? ::write(fd_, data, n) : ::pwrite(fd_, data, n, static_cast<off_t>(offset));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        data += r;
        n -= static_cast<std::size_t>(r);
        offset += static_cast<std::uint64_t>(r);
    }
    return true;
}

void FileStream::writeBytes(util::ByteView bytes) {
    requireOpen();
    if (mode_ == FileMode::Read) raise("The stream was not opened for writing.", 3001);
    if (bytes.empty()) return;
    // Takes a copy of the bytes, as a queued write runs after the caller's view may have ended.
    PendingWrite w{position_, util::Bytes(bytes.begin(), bytes.end())};
    if (!async_) {
        if (!writeOut(w)) raise("cannot write " + file_->url() + ": " + std::strerror(errno), 2038);
        if (mode_ == FileMode::Append) {
            struct stat st {};
            if (::fstat(fd_, &st) == 0) position_ = static_cast<std::uint64_t>(st.st_size);
        } else {
            position_ += bytes.size();
        }
        return;
    }
    // Reads that follow see what was written over the part already read;
    // the rest is read from disk after this write has gone out.
    if (mode_ == FileMode::Update && position_ < buffer_.size()) {
        // With 100 bytes buffered and position 90, a write of 20 patches only the last 10 buffered
        // bytes.
        auto n = std::min<std::uint64_t>(bytes.size(), buffer_.size() - position_);
        std::copy_n(bytes.begin(), n, buffer_.begin() + static_cast<std::ptrdiff_t>(position_));
    }
    position_ += bytes.size();
    writes_.push_back(std::move(w));
    activate();
}

void FileStream::writeUTFBytes(std::string_view text) { writeBytes(util::asBytes(text)); }

bool FileStream::hasPendingWork() const {
    return async_ && ctx_ && (openPending_ || !writes_.empty() || reading_ || closePending_);
}

// Returns true only if the stream is still in the same opening after the handlers ran. A handler
// may have ended it (ctx_ changes), reopened it (generation_ changes) or stopped the context; the
// caller must then touch nothing more.
bool FileStream::dispatchAsync(EventRef ev, std::uint64_t generation) {
    auto ctx = ctx_;
    if (!ctx) return false;
    ctx->invoke([&] { dispatchEvent(std::move(ev)); });
    return ctx_ == ctx && ctx->alive() && generation_ == generation;
}

void FileStream::endAsync() {
    closeDescriptor();
    writes_.clear();
    openPending_ = reading_ = closePending_ = false;
    open_ = false;
    if (ctx_ && stopToken_) ctx_->cancelOnStop(stopToken_);
    stopToken_ = 0;
    ctx_.reset();
}

// The context is kept in a local because endAsync() clears ctx_. Ending first means handlers see a
// closed stream and may open it again.
void FileStream::failAsync(const std::string& why) {
    auto ctx = ctx_;
    endAsync();
    if (ctx) ctx->invoke([&] { dispatchEvent(std::make_shared<IOErrorEvent>(why)); });
}

// If the pump has not yet opened the file, it is opened here just to get the queued writes out.
// Failures are dropped silently, as no event is sent any more.
void FileStream::cancelAsync() {
    // The data handed over is still written; only the notices stop.
    if (!writes_.empty() && (fd_ >= 0 || (openPending_ && openDescriptor() == 0)))
        for (auto& w : writes_)
            if (!writeOut(w)) break;
    endAsync();
}

// One turn of an asynchronous stream, in fixed order: open, all queued writes, at most one chunk
// of reading, close. Writing before reading lets the chunk contain what was just written.
void FileStream::pumpStep() {
    // Handlers may release the last outside reference; this one keeps the object valid until the
    // step returns.
    auto keep = self<FileStream>();
    if (!hasPendingWork()) return;
    if (!ctx_->alive()) {
        cancelAsync();
        return;
    }
    auto gen = generation_;
    if (openPending_) {
        openPending_ = false;
        // A stream closed before its first step with nothing written never opens the file, so
        // Write mode neither creates nor truncates it; CLOSE is still sent.
        bool closedUntouched = closePending_ && writes_.empty();
        if (!closedUntouched) {
            if (int err = openDescriptor()) {
                failAsync(describeErrno(err, file_));
                return;
            }
        }
    }
    while (!writes_.empty()) {
        if (!writeOut(writes_.front())) {
            failAsync("Error #2038: cannot write " + file_->url() + ": " + std::strerror(errno));
            return;
        }
        writes_.pop_front();
    }
    if (reading_) {
        auto loaded = buffer_.size();
        auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunkBytes, total_ - loaded));
        if (want > 0) {
            buffer_.resize(loaded + want);
            ssize_t r;
            do r = ::pread(fd_, buffer_.data() + loaded, want, static_cast<off_t>(loaded));
            while (r < 0 && errno == EINTR);
            if (r < 0) {
                failAsync("Error #2038: cannot read " + file_->url() + ": " + std::strerror(errno));
                return;
            }
            // Trims the buffer to what really arrived, since a read may be short; the next poll
            // continues from there.
            buffer_.resize(loaded + static_cast<std::size_t>(r));
            if (r == 0) total_ = buffer_.size(); // the file shrank under us
            else if (!dispatchAsync(std::make_shared<ProgressEvent>(ProgressEvent::PROGRESS, double(buffer_.size()),
                                                                    double(total_)),
                                    gen))
                return;
        }
        // reading_ is tested again because a progress handler may have called close(), which
        // clears it without changing the generation. An empty file comes here directly and gets
        // COMPLETE without any PROGRESS.
        if (reading_ && buffer_.size() >= total_) {
            reading_ = false;
            if (!dispatchAsync(std::make_shared<Event>(Event::COMPLETE), gen)) return;
        }
    }
    if (closePending_ && writes_.empty()) {
        // Copied before endAsync() resets ctx_, as the CLOSE event still has to run in that
        // context.
        auto ctx = ctx_;
        endAsync();
        ctx->invoke([&] { dispatchEvent(std::make_shared<Event>(Event::CLOSE)); });
    }
}

} // namespace ambrel
