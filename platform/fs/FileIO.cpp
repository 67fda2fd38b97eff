/*
 * Reads whole files and replaces them in one step. A write goes to a temporary file beside the
 * target, which gets its permissions and is synced before rename puts it in place; the folder is
 * synced last. The File overloads add the root checks and then use the path versions. Failed
 * writes raise IOError, while failed reads give an empty optional.
 */
#include "platform/fs/FileIO.h"

#include "platform/core/Errors.h"
#include "platform/fs/File.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ambrel {

namespace {

// write() may take fewer bytes than asked, so the loop goes on from where it stopped; a call
// interrupted by a signal is repeated.
bool writeAll(int fd, const std::uint8_t* data, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

void syncFolder(const fs::path& dir) {
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return; // the rename already happened; durability is best effort here
    ::fsync(dfd);
    ::close(dfd);
}

} // namespace

void writeFileAtomic(const fs::path& path, util::ByteView bytes, unsigned mode) {
    fs::path dir = path.parent_path();
    if (dir.empty()) dir = ".";
    std::error_code ec;
    fs::create_directories(dir, ec); // a failure shows in mkstemp below

    // The temporary file must be in the target's folder, because rename works only within one file
    // system.
    std::string tmp = (dir / ".atomic-XXXXXX").string();
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) throw IOError("Error #2038: cannot write " + path.string() + ": " + std::strerror(errno), 2038);

    // Names the first step that failed. Each later step runs only while it is null, so rename
    // never puts an incomplete or unsynced file in place.
    const char* step = nullptr;
    if (!writeAll(fd, bytes.data(), bytes.size())) step = "write";
    else if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) step = "chmod";
    else if (::fsync(fd) != 0) step = "sync";
    // Taken before close and unlink, which may overwrite errno.
    int err = errno;
    if (::close(fd) != 0 && !step) {
        step = "close";
        err = errno;
    }
    if (!step && ::rename(tmp.c_str(), path.c_str()) != 0) {
        step = "rename";
        err = errno;
    }
    if (step) {
        ::unlink(tmp.c_str());
        throw IOError("Error #2038: cannot write " + path.string() + " (" + step + "): " + std::strerror(err), 2038);
    }
    syncFolder(dir);
}

void writeFileAtomic(const fs::path& path, std::string_view text, unsigned mode) {
    writeFileAtomic(path, util::asBytes(text), mode);
}

void writeFileAtomic(const File& file, util::ByteView bytes) {
    file.requireWritable();
    writeFileAtomic(file.path(), bytes);
}

void writeFileAtomic(const File& file, std::string_view text) { writeFileAtomic(file, util::asBytes(text)); }

std::optional<util::Bytes> readFile(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    util::Bytes out;
    // The size is only a hint for the allocation. The loop reads until read() returns 0, so a file
    // that grows or shrinks meanwhile still works.
    out.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t buf[65536];
    for (;;) {
        ssize_t r = ::read(fd, buf, sizeof buf);
        if (r < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (r == 0) break;
        out.insert(out.end(), buf, buf + r);
    }
    ::close(fd);
    return out;
}

std::optional<util::Bytes> readFile(const File& file) {
    try {
        return readFile(file.path());
    } catch (const IOError&) {
        return std::nullopt; // a path that now leads outside its root reads as missing
    }
}

std::optional<std::string> readText(const fs::path& path) {
    auto b = readFile(path);
    if (!b) return std::nullopt;
    return std::string(b->begin(), b->end());
}

std::optional<std::string> readText(const File& file) {
    auto b = readFile(file);
    if (!b) return std::nullopt;
    return std::string(b->begin(), b->end());
}

} // namespace ambrel
