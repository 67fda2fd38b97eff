#pragma once
// Turning outside input (a relative path, a store or item name) into a place
// on disk that cannot leave its folder. Every path the file layer builds from
// such input goes through here.
#include <filesystem>
#include <string>
#include <string_view>

namespace ambrel {

// Joins a relative path below base. Refused with IOError: absolute paths, a
// ".." that climbs above base, NUL bytes, and a symbolic link on the way that
// points outside base or nowhere. "a/../b" stays inside and is allowed.
// The result is base joined with the normalised relative path.
std::filesystem::path safeJoin(const std::filesystem::path& base, std::string_view rel);

// The normalised form of a relative path ("a/./b/../c" -> "a/c", "" for the
// base itself); refused as safeJoin refuses, without looking at the disk.
std::string normalizeRelativePath(std::string_view rel);

// One file-name component for any name: bytes outside [A-Za-z0-9._-] become
// %XX, so "9wave/files" -> "9wave%2Ffiles" and distinct names never share a
// file. "." and ".." are encoded too. Very long names keep a prefix and a
// SHA-256 of the whole name after "~" (a byte the encoding never leaves bare),
// so the component stays under the file-system limit without colliding.
std::string safeFileName(std::string_view name);

} // namespace ambrel
