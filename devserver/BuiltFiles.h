#pragma once
// Files of a world made from built inputs (`ambrel-world build --inputs DIR`)
// rather than written in the description:
//
//   {"from": "name"}                 the input file as it is ({"build":
//                                    "name"} says the same); a compressed
//                                    movie ("CWS", a code module) is sent
//                                    scrambled unless "scramble": false
//   ... "check": true                behind the md5-tagged header: "wave9",
//                                    the md5 of what follows (32 lower-case
//                                    hexadecimal digits), then the file
//   ... "listed": false              left out of the resource check list
//   {"zlib": "text"}                 the text zlib-compressed (as the
//                                    shell's compressed-text loader reads it)
//   {"bswf": {values}, "from": "m"}  an asset package: the tagged values
//                                    (sizeType, standsPara, walksPara,
//                                    noShadow, showNamePosY, curTotalFrameX,
//                                    offsetY, attackPara, flight), then the
//                                    movie m
//
// Scrambling is the resource server's: a head of 16 bytes that carries
// nothing, the movie from offset 3 + 64, then the 64 bytes that follow its
// "CWS" signature (the signature is not sent).

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace ambrel::devserver {

struct BuiltFile {
    std::string content; // the bytes served
    bool check = false;
    bool listed = true;
    // Of the served bytes; of what follows the header for a check file.
    std::string md5;
};

// Throws WorldError for a bad entry or an input that cannot be read.
BuiltFile buildFile(const std::string& path, const nlohmann::json& entry, const std::filesystem::path& inputsDir);

// A file given as text or generated: served as it is, listed.
BuiltFile plainFile(std::string content);

std::string md5Hex(std::string_view bytes);
std::string sha256Hex(std::string_view bytes);

constexpr std::size_t kScrambleHead = 16;
constexpr std::size_t kScrambleTail = 64;
// Throws WorldError for anything but a compressed movie of 3 + 64 bytes or more.
std::string scrambleModule(std::string_view movie);

} // namespace ambrel::devserver
