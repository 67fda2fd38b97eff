#pragma once
// Files below the disk cache's folder, reached from the folder the start
// checked: each folder of the path is opened from its parent without
// following links (openat with O_NOFOLLOW), so a link planted in the folder
// reads as a missing file, and nothing resolves the whole path again per
// call. The key's alphabet (a-z, 0-9, "_" and "/") already keeps a path
// below the folder; "." and ".." parts are refused all the same.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace launcher {

// The content of a regular file of at most `max` bytes; none when it is
// missing, not a regular file, larger or unreadable.
std::optional<std::string> leArquivoDaPasta(const std::string& pasta, std::string_view rel, std::size_t max);

// The size of a regular file; none when it is missing or not one.
std::optional<std::uint64_t> tamanhoNaPasta(const std::string& pasta, std::string_view rel);

} // namespace launcher
