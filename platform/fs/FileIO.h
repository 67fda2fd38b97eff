#pragma once
// Whole-file reads and the atomic replace used for everything the system
// rewrites: a crash or a failed write leaves either the old file or the new
// one, never a mix.
#include "platform/util/Bytes.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ambrel {

class File;

// Writes into a temporary file in the same folder, syncs it, renames it over
// path and syncs the folder. Missing parent folders are created. On failure
// the temporary file is removed, the old file is untouched and IOError is
// raised. mode: permission bits of the new file.
void writeFileAtomic(const std::filesystem::path& path, util::ByteView bytes, unsigned mode = 0644);
void writeFileAtomic(const std::filesystem::path& path, std::string_view text, unsigned mode = 0644);
// Refuses files below "app:/".
void writeFileAtomic(const File& file, util::ByteView bytes);
void writeFileAtomic(const File& file, std::string_view text);

// The whole content of a regular file; none when it is missing or unreadable.
std::optional<util::Bytes> readFile(const std::filesystem::path& path);
std::optional<util::Bytes> readFile(const File& file);
std::optional<std::string> readText(const std::filesystem::path& path);
std::optional<std::string> readText(const File& file);

} // namespace ambrel
