/*
 * Turns one "files" entry of a world description into the bytes to serve and their md5. buildFile
 * first decides which form the entry has, then refuses keys that do not belong to that form, reads
 * the input if there is one, and packs, scrambles or prefixes it. The order matters at the end:
 * the md5 is taken after scrambling, but before the check header that carries it is added. Errors
 * in an entry are thrown as WorldError and name the file's path in the world.
 */
#include "devserver/BuiltFiles.h"

#include <openssl/evp.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>

#include "devserver/GameTexts.h"
#include "devserver/WorldError.h"

namespace fs = std::filesystem;

namespace ambrel::devserver {
namespace {

// Writes the first `take` bytes of the digest as two lower-case digits each, high half first: byte
// 0x3f becomes "3f". The digest's real length also limits the loop.
std::string digestHex(std::string_view bytes, const EVP_MD* md, std::size_t take) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, md, nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < take && i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

bool isCompressedMovie(std::string_view b) { return b.size() >= 3 && b.substr(0, 3) == "CWS"; }

std::string readInput(const std::string& path, const char* key, const nlohmann::json& from, const fs::path& inputsDir) {
    if (!from.is_string() || from.get<std::string>().empty())
        throw WorldError("files: \"" + path + "\": \"" + key + "\" must name a built file");
    if (inputsDir.empty()) throw WorldError("files: \"" + path + "\" is made from a built file: give --inputs DIR");
    const fs::path name = from.get<std::string>();
    for (const auto& part : name) {
        // Joining an absolute path to inputsDir would discard inputsDir, so such names are
        // refused. Any ".." part is refused too, even in "a/../b", which would end up inside the
        // folder.
        if (part == ".." || name.is_absolute())
            throw WorldError("files: \"" + path + "\": \"" + key + "\" must stay inside the inputs folder");
    }
    std::ifstream in(inputsDir / name, std::ios::binary);
    if (!in) throw WorldError("files: \"" + path + "\": cannot read " + (inputsDir / name).string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool flag(const std::string& path, const nlohmann::json& entry, const char* key, bool fallback) {
    // Must come before the lookups below: indexing a const JSON object with a key it lacks is
    // undefined.
    if (!entry.contains(key)) return fallback;
    if (!entry[key].is_boolean()) throw WorldError("files: \"" + path + "\": \"" + key + "\" must be true or false");
    return entry[key].get<bool>();
}

// Appends four bytes, highest first: 258 becomes 00 00 01 02. The unsigned copy lets negative
// values shift as plain bit patterns, so -2 becomes ff ff ff fe.
void put32(std::string& out, std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((u >> s) & 0xff);
}

// The tagged values of an asset package, in tag order, then its movie.
std::string assetPackage(const std::string& path, const nlohmann::json& values, const std::string& movie) {
    if (!values.is_object()) throw WorldError("files: \"" + path + "\": \"bswf\" must be an object of header values");
    struct Key {
        const char* name;
        int tag;
        char kind; // b int8, i int32, t text, f flag
    };
    static const Key keys[] = {{"sizeType", 1, 'b'}, {"standsPara", 2, 't'},   {"walksPara", 3, 't'},
                               {"noShadow", 4, 'f'}, {"showNamePosY", 5, 'i'}, {"curTotalFrameX", 6, 'b'},
                               {"offsetY", 7, 'i'},  {"attackPara", 8, 't'},   {"flight", 9, 'i'}};
    // The writing loop below looks up only the names in the table, so without this pass a
    // misspelled name would be dropped silently.
    for (const auto& [k, v] : values.items()) {
        bool known = false;
        for (const auto& key : keys) known = known || k == key.name;
        if (!known) throw WorldError("files: \"" + path + "\": unknown header value " + k);
    }
    std::string out;
    // Follows the table and not the JSON object, whose keys come in alphabetical order, so tags go
    // out in rising order. A value that is absent leaves no bytes at all. For example, sizeType 2
    // with noShadow true gives 01 02 04 01.
    for (const auto& key : keys) {
        if (!values.contains(key.name)) continue;
        const auto& v = values[key.name];
        const std::string where = "files: \"" + path + "\": " + key.name;
        out += static_cast<char>(key.tag);
        switch (key.kind) {
        case 'b':
            if (!v.is_number_integer() || v.get<long long>() < -128 || v.get<long long>() > 127)
                throw WorldError(where + " must be a whole number from -128 to 127");
            out += static_cast<char>(static_cast<std::int8_t>(v.get<int>()));
            break;
        case 'i':
            if (!v.is_number_integer() || v.get<long long>() < std::numeric_limits<std::int32_t>::min() ||
                v.get<long long>() > std::numeric_limits<std::int32_t>::max())
                throw WorldError(where + " must be a 32-bit whole number");
            put32(out, static_cast<std::int32_t>(v.get<long long>()));
            break;
        case 'f':
            if (!v.is_boolean()) throw WorldError(where + " must be true or false");
            out += static_cast<char>(v.get<bool>() ? 1 : 0);
            break;
        case 't': {
            if (!v.is_string() || v.get<std::string>().size() > 0xffff)
                throw WorldError(where + " must be a text of at most 65535 bytes");
            const auto s = v.get<std::string>();
            // The length goes first in two bytes, high byte first, and counts bytes, not
            // characters: 300 becomes 01 2c. This is why the text may not exceed 65535 bytes.
            out += static_cast<char>(s.size() >> 8);
            out += static_cast<char>(s.size() & 0xff);
            out += s;
            break;
        }
        }
    }
    // The movie comes last under tag 16, with a four-byte length in front of it. It is packed as
    // read, without scrambling.
    out += static_cast<char>(16);
    put32(out, static_cast<std::int32_t>(movie.size()));
    out += movie;
    return out;
}

} // namespace

std::string md5Hex(std::string_view bytes) { return digestHex(bytes, EVP_md5(), 16); }
std::string sha256Hex(std::string_view bytes) { return digestHex(bytes, EVP_sha256(), 32); }

// The result is 13 bytes longer than the movie, as 16 head bytes replace the 3 of the signature. A
// movie of 100 bytes gives 16 + 33 + 64 = 113; one of exactly 67 has an empty middle part.
std::string scrambleModule(std::string_view movie) {
    if (!isCompressedMovie(movie) || movie.size() < 3 + kScrambleTail)
        throw WorldError("only a compressed movie of at least 67 bytes can be scrambled");
    // A head derived from the movie keeps builds reproducible; it must not
    // read as a signature.
    std::string out;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(movie.data(), movie.size(), digest, &length, EVP_sha256(), nullptr);
    out.assign(reinterpret_cast<const char*>(digest), kScrambleHead);
    // Flipping the top bit of the first byte turns "C" (0x43) into 0xC3, which is enough to break
    // the signature.
    if (out.substr(0, 3) == "CWS") out[0] = static_cast<char>(out[0] ^ 0x80);
    out.append(movie.substr(3 + kScrambleTail));
    out.append(movie.substr(3, kScrambleTail));
    return out;
}

BuiltFile plainFile(std::string content) {
    BuiltFile f;
    // Has to run before the next line, which moves the text out of `content`.
    f.md5 = md5Hex(content);
    f.content = std::move(content);
    return f;
}

BuiltFile buildFile(const std::string& path, const nlohmann::json& entry, const fs::path& inputsDir) {
    // A "zlib" entry needs no inputs folder, and "from" or "build" beside it is refused as an
    // unknown key.
    if (entry.contains("zlib")) {
        for (const auto& [k, v] : entry.items()) {
            if (k != "zlib" && k != "listed") throw WorldError("files: \"" + path + "\": unknown key " + k);
        }
        if (!entry["zlib"].is_string()) throw WorldError("files: \"" + path + "\": \"zlib\" must be a text");
        BuiltFile f = plainFile(zlibCompress(entry["zlib"].get<std::string>()));
        f.listed = flag(path, entry, "listed", true);
        return f;
    }
    // Selects the allowed keys: "check" and "scramble" are refused in an asset package, and "bswf"
    // makes an entry one.
    const bool package = entry.contains("bswf");
    for (const auto& [k, v] : entry.items()) {
        const bool allowed =
            k == "from" || k == "build" || k == "listed" || (package ? k == "bswf" : (k == "check" || k == "scramble"));
        if (!allowed) throw WorldError("files: \"" + path + "\": unknown key " + k);
    }
    // "build" names a build output of the inputs folder, as "from" does.
    if (entry.contains("from") && entry.contains("build"))
        throw WorldError("files: \"" + path + "\": give \"from\" or \"build\", not both");
    const char* source = entry.contains("build") ? "build" : "from";
    if (!entry.contains(source)) throw WorldError("files: \"" + path + "\": \"from\" is missing");
    std::string input = readInput(path, source, entry[source], inputsDir);

    BuiltFile f;
    f.listed = flag(path, entry, "listed", true);
    if (package) {
        f.content = assetPackage(path, entry["bswf"], input);
        f.md5 = md5Hex(f.content);
        return f;
    }
    // Separates a scramble that was asked for from the default. With "scramble": true, an input
    // that is not a compressed movie is an error; with the key left out, the same input is served
    // as it is.
    const bool explicitScramble = entry.contains("scramble") && flag(path, entry, "scramble", false);
    if (explicitScramble && !isCompressedMovie(input))
        throw WorldError("files: \"" + path + "\": only a compressed movie can be scrambled");
    // A compressed movie is scrambled unless the entry says false. One shorter than 67 bytes makes
    // scrambleModule throw.
    if (flag(path, entry, "scramble", true) && isCompressedMovie(input)) input = scrambleModule(input);
    f.check = flag(path, entry, "check", false);
    f.md5 = md5Hex(input);
    // The header adds 5 + 32 = 37 bytes that the md5 does not cover, so for a check file the md5
    // differs from that of the whole content.
    f.content = f.check ? "wave9" + f.md5 + input : std::move(input);
    return f;
}

} // namespace ambrel::devserver
