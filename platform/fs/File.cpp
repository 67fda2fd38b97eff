/*
 * Turns application addresses into files below one of two roots, and answers questions about them
 * or changes them on disk. An address loses its scheme, query and fragment, is percent-decoded,
 * and goes to resolvePath, which normalises it and tests it against the root; folder entries
 * become Files the same way. A File keeps its root and relative path but no finished disk path, so
 * the operations ask path() for a freshly checked one each time they run. Operations that change
 * something call requireWritable first, and their errors go through fail, which adds the error id
 * and the address.
 */
#include "platform/fs/File.h"

#include "platform/core/Errors.h"
#include "platform/fs/Paths.h"
#include "platform/fs/SafePath.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <system_error>

namespace fs = std::filesystem;

namespace ambrel {

namespace {

[[noreturn]] void fail(const File& f, const std::string& what, int id = 3001) {
    throw IOError("Error #" + std::to_string(id) + ": " + what + ": " + f.url(), id);
}

// Works on bytes, not characters: "ä" in UTF-8 is C3 A4 and becomes %C3%A4. "/" stays plain
// because it separates the folders in rel_, while "%", "?" and "#" are escaped, since fromUrl
// would otherwise cut or decode them.
std::string percentEncodePath(std::string_view s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: with a signed char, a byte from 0x80 up would give a negative
    // index into hex.
    for (unsigned char c : s) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percentDecode(std::string_view s, std::string_view url) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // Both digits must lie inside the string. In "a%4" the "%" is at 1 and 1 + 2 is not below
        // 3, so the address is refused. "%2F" gives 2 * 16 + 15 = 47, which is "/".
        int hi = i + 2 < s.size() ? hexValue(s[i + 1]) : -1;
        int lo = i + 2 < s.size() ? hexValue(s[i + 2]) : -1;
        if (hi < 0 || lo < 0) throw IOError("Error #3001: malformed address: " + std::string(url), 3001);
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

} // namespace

File::File(Key, Root root, fs::path base, std::string rel)
    : root_(root), base_(std::move(base)), rel_(std::move(rel)) {}

FileRef File::applicationDirectory() {
    return std::make_shared<File>(Key{}, Root::Application, Paths::applicationDirectory(), "");
}

FileRef File::applicationStorageDirectory() {
    return std::make_shared<File>(Key{}, Root::Storage, Paths::storageDirectory(), "");
}

FileRef File::fromUrl(std::string_view url) {
    FileRef root;
    std::string_view rest;
    if (startsWith(url, Paths::STORAGE_SCHEME)) {
        root = applicationStorageDirectory();
        rest = url.substr(std::string_view(Paths::STORAGE_SCHEME).size());
    } else if (startsWith(url, Paths::APP_SCHEME)) {
        root = applicationDirectory();
        rest = url.substr(std::string_view(Paths::APP_SCHEME).size());
    } else {
        throw IOError("Error #3001: not an application address: " + std::string(url.substr(0, 200)), 3001);
    }
    // The cut comes before decoding, so an escaped %3F or %23 stays part of the name. "/a/b?x#y"
    // becomes "/a/b", and the loop below leaves "a/b", because resolvePath refuses a leading
    // slash.
    rest = rest.substr(0, rest.find_first_of("?#"));
    while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    return root->resolvePath(percentDecode(rest, url));
}

FileRef File::resolvePath(std::string_view rel) const {
    std::string joined = rel_.empty() ? std::string(rel) : rel_ + "/" + std::string(rel);
    if (!rel.empty() && rel.front() == '/') joined = std::string(rel); // refused below as absolute
    std::string clean = normalizeRelativePath(joined);
    // Called only for its check; the joined path is dropped, and path() builds it again at each
    // use.
    safeJoin(base_, clean);
    return std::make_shared<File>(Key{}, root_, base_, std::move(clean));
}

fs::path File::path() const { return safeJoin(base_, rel_); }

std::string File::url() const {
    return std::string(root_ == Root::Application ? Paths::APP_SCHEME : Paths::STORAGE_SCHEME) + "/" +
           percentEncodePath(rel_);
}

std::string File::name() const {
    if (rel_.empty()) return base_.filename().string();
    auto slash = rel_.rfind('/');
    return slash == std::string::npos ? rel_ : rel_.substr(slash + 1);
}

std::string File::extension() const {
    auto n = name();
    auto dot = n.rfind('.');
    return dot == std::string::npos ? std::string() : n.substr(dot + 1);
}

FileRef File::parent() const {
    if (rel_.empty()) return nullptr;
    auto slash = rel_.rfind('/');
    // rel_ is already normalised, so a shortened copy needs no new check: "a/b/c" gives "a/b", and
    // "a" gives "", the root.
    return std::make_shared<File>(Key{}, root_, base_,
                                  slash == std::string::npos ? std::string() : rel_.substr(0, slash));
}

bool File::exists() const {
    std::error_code ec;
    // The error code keeps exists() from throwing, so a file that cannot be examined counts as
    // absent. A refusal by path() still comes through as IOError.
    return fs::exists(path(), ec);
}

bool File::isDirectory() const {
    std::error_code ec;
    return fs::is_directory(path(), ec);
}

std::uint64_t File::size() const {
    struct stat st {};
    if (::stat(path().c_str(), &st) != 0) fail(*this, "File or directory does not exist", 3003);
    return S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
}

double File::modificationDate() const {
    struct stat st {};
    if (::stat(path().c_str(), &st) != 0) fail(*this, "File or directory does not exist", 3003);
    // The integer division drops the part below a millisecond: 1 s and 234567890 ns give 1000 +
    // 234 = 1234.
    return static_cast<double>(st.st_mtim.tv_sec) * 1000.0 + static_cast<double>(st.st_mtim.tv_nsec / 1000000);
}

std::vector<FileRef> File::getDirectoryListing() const {
    auto dir = path();
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) fail(*this, "Not a readable folder", 3003);
    std::vector<std::string> names;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) fail(*this, "Folder listing failed", 3003);
        names.push_back(it->path().filename().string());
    }
    // The file system returns entries in no fixed order; sorting compares bytes, so "B" comes
    // before "a".
    std::sort(names.begin(), names.end());
    std::vector<FileRef> out;
    for (auto& n : names) {
        try {
            out.push_back(resolvePath(n));
        } catch (const IOError&) {
            // A link leading out of the root is not part of it.
        }
    }
    return out;
}

void File::requireWritable() const {
    if (isReadOnly()) fail(*this, "The application package is read-only");
}

void File::createDirectory() const {
    requireWritable();
    auto p = path();
    std::error_code ec;
    fs::create_directories(p, ec);
    if (ec || !fs::is_directory(p)) fail(*this, "Cannot create folder (" + ec.message() + ")");
}

void File::deleteFile() const {
    requireWritable();
    auto p = path();
    std::error_code ec;
    // symlink_status looks at the link itself, so a link to a folder is not taken for a folder and
    // only the link is removed.
    auto st = fs::symlink_status(p, ec);
    if (ec || !fs::exists(st)) fail(*this, "File or directory does not exist", 3003);
    if (fs::is_directory(st)) fail(*this, "Is a folder");
    if (!fs::remove(p, ec) || ec) fail(*this, "Cannot delete (" + ec.message() + ")");
}

void File::deleteDirectory(bool deleteContents) const {
    requireWritable();
    if (rel_.empty()) fail(*this, "The storage root cannot be deleted");
    auto p = path();
    std::error_code ec;
    auto st = fs::symlink_status(p, ec);
    if (ec || !fs::exists(st)) fail(*this, "File or directory does not exist", 3003);
    if (!fs::is_directory(st)) fail(*this, "Not a folder");
    // Tested before remove_all, which would delete the contents without asking.
    if (!deleteContents && !fs::is_empty(p, ec)) fail(*this, "Folder is not empty");
    fs::remove_all(p, ec); // removes links, never follows them
    if (ec) fail(*this, "Cannot delete (" + ec.message() + ")");
}

void File::moveTo(const File& dest, bool overwrite) const {
    requireWritable();
    dest.requireWritable();
    // Comparing root_ alone would not do, because the rename works on paths built from base_.
    if (dest.root_ != root_ || dest.base_ != base_) fail(dest, "Cannot move a file to another root");
    if (rel_.empty()) fail(*this, "The storage root cannot be moved");
    auto from = path();
    auto to = dest.path();
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(from, ec))) fail(*this, "File or directory does not exist", 3003);
    // The link itself is examined here, so even a link with a missing target counts as an existing
    // destination and needs overwrite.
    auto there = fs::symlink_status(to, ec);
    if (fs::exists(there)) {
        if (!overwrite) fail(dest, "The destination already exists");
        // rename() replaces a file in one step but a folder only when empty;
        // a folder in the way is refused rather than emptied.
        if (fs::is_directory(there)) fail(dest, "The destination is a folder");
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
        // Saved at once, because building the message makes further calls that may change errno.
        int err = errno;
        fail(dest, std::string("Cannot move ") + url() + " (" + std::strerror(err) + ")");
    }
}

} // namespace ambrel
