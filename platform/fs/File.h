#pragma once
// A file or folder below one of the two address roots ("app:/" or
// "app-storage:/"). A File is a root plus a normalised relative path; the
// path on disk is checked again (safeJoin) at every operation, so a link
// planted after the File was made still cannot lead outside the root.
// Files below "app:/" are read-only: every change is refused with IOError.
#include "platform/core/Object.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel {

class File;
using FileRef = std::shared_ptr<File>;

class File : public Object {
    struct Key {};

public:
    enum class Root { Application, Storage };

    File(Key, Root root, std::filesystem::path base, std::string rel);

    static FileRef applicationDirectory();
    static FileRef applicationStorageDirectory();
    // "app:/a/b" or "app-storage:/a/b" (percent-encoded, query and fragment
    // ignored). Any other scheme, or a path leaving the root: IOError.
    static FileRef fromUrl(std::string_view url);

    // A path relative to this one ("..", absolute paths and escaping links
    // refused with IOError).
    FileRef resolvePath(std::string_view rel) const;

    Root root() const { return root_; }
    bool isReadOnly() const { return root_ == Root::Application; }
    // The path below the root, "" for the root itself.
    const std::string& relativePath() const { return rel_; }

    std::filesystem::path path() const;
    std::string nativePath() const { return path().string(); }
    std::string url() const;
    std::string name() const;
    // What follows the last "." of the name; "" when there is none.
    std::string extension() const;
    // nullptr for the root.
    FileRef parent() const;

    bool exists() const;
    bool isDirectory() const;
    // Bytes of a file, 0 for a folder; IOError when missing.
    std::uint64_t size() const;
    // Milliseconds since 1970; IOError when missing.
    double modificationDate() const;
    // Entries in name order; entries whose links leave the root are left out.
    // IOError when this is not a folder.
    std::vector<FileRef> getDirectoryListing() const;

    // Creates the folder and any missing parents; nothing when it exists.
    void createDirectory() const;
    // Removes a file (or a link); IOError when missing or a folder.
    void deleteFile() const;
    // Removes a folder; without deleteContents only an empty one. Links
    // inside are removed, never followed. The root itself cannot be deleted.
    void deleteDirectory(bool deleteContents = false) const;
    // Renames this file or folder to dest, below the same root, in one step:
    // whoever opens dest finds the old file or the moved one, never a mix,
    // and a process that ends meanwhile leaves one of the two. With
    // overwrite a file at dest is replaced; without it an existing dest is
    // an IOError. dest's folder must exist. The move makes no content more
    // durable than it was: callers that need it on disk sync it first.
    void moveTo(const File& dest, bool overwrite = false) const;

    // IOError unless the file may be changed.
    void requireWritable() const;

protected:
    std::string nativeClassName() const override { return "flash.filesystem::File"; }

private:
    Root root_;
    std::filesystem::path base_;
    std::string rel_;
};

} // namespace ambrel
