#pragma once
// The small JSON description ambrel-movie packs a movie from:
//
// {
//   "width": 1600, "height": 720, "frameRate": 24, "version": 44, "compressed": true,
//   "documentClass": "pkg.Main",
//   "code":   [ { "name": "main", "module": "main.so", "flags": 1 } ],
//   "images": [ { "id": 1, "file": "logo.png", "class": "pkg.Logo" } ],
//   "clips":  [ { "id": 2, "class": "pkg.Panel", "frames": [
//                 { "labels": ["open"], "remove": [3],
//                   "place": [ { "depth": 1, "symbol": 1, "name": "logo", "matrix": [1, 0, 0, 1, 10, 20] } ] } ] } ],
//   "timeline": [ frames of the main timeline, as a clip's ]
// }
//
// File paths are relative to the manifest's folder.
#include "platform/movie/Movie.h"
#include "platform/movie/MovieContents.h"

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace ambrel::tool {

struct PackInput {
    Movie header;           // frame rectangle, rate, version, compression; no tags
    MovieContents contents; // code blocks hold the raw module bytes, unsigned
};

// The whole file; std::runtime_error naming it when it cannot be read.
util::Bytes readInputFile(const std::filesystem::path& file);

// Throws std::runtime_error with the member that is wrong. moduleOverrides
// maps a code block's name to the module file to use instead of "module".
PackInput readManifest(const std::filesystem::path& file, const std::map<std::string, std::string>& moduleOverrides);

// The manifest for unpacked contents (files named by the caller).
nlohmann::json manifestFor(const Movie& movie, const MovieContents& contents,
                           const std::map<std::string, std::string>& moduleFiles,
                           const std::map<std::uint16_t, std::string>& imageFiles);

} // namespace ambrel::tool
