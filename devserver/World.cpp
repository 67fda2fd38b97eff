#include "devserver/World.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string_view>

#include "devserver/Accounts.h"
#include "devserver/BuiltFiles.h"
#include "devserver/GameTexts.h"
#include "devserver/GameWorld.h"
#include "devserver/Text.h"
#include "devserver/WorldError.h"

#include <zlib.h>

namespace fs = std::filesystem;

namespace ambrel::devserver {
namespace {

// The limit itself is allowed: 1073741824 bytes pass, one more is refused. Generated content is
// held in memory until it is written.
constexpr unsigned long long kMaxGeneratedBytes = 1ull << 30;

// Survives only when neither "files" nor "game" supplies a config.xml.
constexpr const char* kConfigPlaceholder = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                           "<config>\n"
                                           "  <site name=\"local\"/>\n"
                                           "</config>\n";

constexpr const char* kCriarContaPage = "<!DOCTYPE html>\n"
                                        "<html lang=\"pt\">\n"
                                        "<head><meta charset=\"utf-8\"><title>Criar conta</title></head>\n"
                                        "<body>\n"
                                        "<h1>Criar conta</h1>\n"
                                        "<form method=\"post\" action=\"/criar-conta\">\n"
                                        "<p><label>Login <input name=\"login\"></label></p>\n"
                                        "<p><label>Senha <input name=\"senha\" type=\"password\"></label></p>\n"
                                        "<p><button type=\"submit\">Criar conta</button></p>\n"
                                        "</form>\n"
                                        "</body>\n"
                                        "</html>\n";

// A description path as a safe relative path in lower case ("a/b.txt").
std::string normalisedPath(const std::string& given) {
    if (given.find('\0') != std::string::npos) throw WorldError("files: NUL byte in path");
    std::stringstream in(asciiLower(given));
    std::string segment, out;
    while (std::getline(in, segment, '/')) {
        // "/Res//./UI/a.PNG" comes out as "res/ui/a.png". Every map in the builder uses this form
        // as its key, so two spellings of one file meet in the same entry.
        if (segment.empty() || segment == ".") continue;
        if (segment == "..") throw WorldError("files: path leaves www: " + given);
        if (!out.empty()) out += '/';
        out += segment;
    }
    // Paths such as "/" or "." have no segment left and would name www itself.
    if (out.empty()) throw WorldError("files: empty path: \"" + given + "\"");
    return out;
}

void writeFile(const fs::path& file, const std::string& content) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) throw WorldError("cannot create " + file.parent_path().string() + ": " + ec.message());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // Closing flushes the buffer, so the check below also catches a write that fails only then. A
    // failed open ends up there too, because the stream stays in its failed state.
    out.close();
    if (!out) throw WorldError("cannot write " + file.string());
}

constexpr const char* kResourceFolder = "res/";
constexpr const char* kCheckListPath = "res/resouececheck.sq";
constexpr const char* kPreloadPath = "android/precarga.json";
constexpr const char* kWordListPath = "template/zip_dirty.txt";
constexpr const char* kAgentWordListPath = "template/proxy_dirty.txt";

// The resource check list of the files below res/: a version part with the
// md5 of every listed file, a check part with the files that carry the
// md5-tagged header; zlib-compressed XML. Empty when nothing is below res/.
std::string resourceCheckList(const std::map<std::string, BuiltFile>& listing) {
    std::string version, check;
    bool any = false;
    // The map is sorted by path, so the same set of files gives the same XML each time.
    for (const auto& [path, file] : listing) {
        if (path.rfind(kResourceFolder, 0) != 0) continue;
        // Set before the listed test, so a world whose res/ files are all unlisted still gets a
        // check list, with empty parts.
        any = true;
        if (!file.listed) continue;
        // Names are relative to res/: "res/ui/a.swf" is listed as "ui/a.swf".
        const std::string item = "    <Item name=\"" + xmlEscaped(path.substr(std::strlen(kResourceFolder))) +
                                 "\" md5=\"" + file.md5 + "\"/>\n";
        version += item;
        if (file.check) check += item;
    }
    if (!any) return {};
    const std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resource>\n  <version>\n" + version +
                            "  </version>\n  <check>\n" + check + "  </check>\n</resource>\n";
    // compressBound() gives the worst-case size. compress2() then puts the real length in size,
    // and the buffer is cut to it afterwards.
    uLongf size = compressBound(static_cast<uLong>(xml.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(xml.data()),
                  static_cast<uLong>(xml.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw WorldError("cannot compress the resource check list");
    out.resize(size);
    return out;
}

// A built game file as the resource server sends it: code and UI modules
// scrambled behind the md5-tagged header, style archives behind the header.
BuiltFile gameFile(const std::string& name, std::string bytes) {
    // Both signatures mark a movie and earn it the header, but only "CWS" content is scrambled
    // below. The size test leaves files shorter than three bytes out.
    const bool movie = bytes.size() >= 3 && (bytes.compare(0, 3, "CWS") == 0 || bytes.compare(0, 3, "FWS") == 0);
    // Without a slash rfind() gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    const std::string base = name.substr(name.rfind('/') + 1);
    BuiltFile f;
    if (movie && bytes.compare(0, 3, "CWS") == 0 && bytes.size() >= 3 + kScrambleTail) bytes = scrambleModule(bytes);
    f.check = movie || base == "xml.png";
    // Taken after scrambling and before the header is added, so it is the md5 of the bytes that
    // follow the header, not of the whole file.
    f.md5 = md5Hex(bytes);
    // The header is the five letters and the 32 hex digits of the md5, so the content is 37 bytes
    // longer than the bytes it describes.
    f.content = f.check ? "wave9" + f.md5 + bytes : std::move(bytes);
    return f;
}

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw WorldError("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The preload list as the launcher reads it (format 2): the listed world
// files in the given order, each [path, md5, size] with the md5 the resource
// check list gives it (so a preloaded copy is the one the shell asks for),
// and a signature that changes whenever an item does. One list serves every
// game language.
std::string preloadFile(const nlohmann::json& preload, const std::map<std::string, std::string>& files,
                        const std::map<std::string, BuiltFile>& listing) {
    if (!preload.is_array()) throw WorldError("preload: expected an array of world file paths");
    nlohmann::json items = nlohmann::json::array();
    std::map<std::string, std::string> seen;
    for (const auto& entry : preload) {
        if (!entry.is_string()) throw WorldError("preload: every entry must be the path of a world file");
        const std::string given = entry.get<std::string>();
        const std::string path = normalisedPath(given);
        // Compared in normalised form, so "A.txt" and "./a.txt" count as the same entry.
        if (seen.count(path)) throw WorldError("preload: \"" + given + "\" is listed twice");
        seen[path] = given;
        const auto file = files.find(path);
        if (file == files.end()) throw WorldError("preload: \"" + given + "\" is no file of the world");
        const auto listed = listing.find(path);
        // For a file with the header this differs from the md5 of its content, as the listed one
        // leaves the header out. The size below is still that of the full content.
        const std::string md5 =
            listed != listing.end() && !listed->second.md5.empty() ? listed->second.md5 : md5Hex(file->second);
        items.push_back({path, md5, file->second.size()});
    }
    // The signature covers the whole array as text, so a change in the order of the items alters
    // it as well.
    const std::string itemsJson = items.dump();
    return nlohmann::json{{"formato", 2}, {"itens", items}, {"assinatura", sha256Hex(itemsJson)}}.dump(1) + "\n";
}

// The update manifest as served: when its package is a file of this world
// below "android/", the size and SHA-256 are those of that file, so the two
// never disagree.
std::string manifestFile(nlohmann::json manifest, const std::map<std::string, std::string>& files) {
    if (manifest.is_object() && manifest.contains("arquivo") && manifest["arquivo"].is_string()) {
        // A name that is no path of the world (as a test of bad manifests
        // gives) names no file: the manifest stays as written.
        std::string path;
        try {
            // Names are looked up below android/ only: "App.apk" finds "android/app.apk", while
            // "../app.apk" makes normalisedPath() throw and ends in the catch.
            path = normalisedPath("android/" + manifest["arquivo"].get<std::string>());
        } catch (const WorldError&) {
            path.clear();
        }
        auto package = files.find(path);
        if (!path.empty() && package != files.end()) {
            manifest["tamanho"] = package->second.size();
            manifest["sha256"] = sha256Hex(package->second);
        }
    }
    return manifest.dump(2) + "\n";
}

} // namespace

std::string generatedContent(const std::string& path, size_t size) {
    // Printable lines, so that a generated file reads sensibly in a log.
    unsigned long long state = 1469598103934665603ull;
    // The path alone sets the starting state, so equal paths give equal bytes. Unsigned arithmetic
    // wraps on overflow, which this relies on.
    for (unsigned char c : path) state = (state ^ c) * 1099511628211ull;
    std::string out(size, '\n');
    for (size_t i = 0; i < size; ++i) {
        // The buffer starts full of newlines and every 64th place is left alone, giving lines of
        // 63 letters. For size 130 the newlines sit at 63 and 127, and the last two letters have
        // none after them.
        if (i % 64 == 63) continue;
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The size plays no part in the state, so a shorter file is a prefix of a longer one with
        // the same path.
        out[i] = static_cast<char>('a' + (state >> 33) % 26);
    }
    return out;
}

nlohmann::json readJsonFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw WorldError("cannot read " + file.string());
    // Parse errors come back as a discarded value rather than an exception, so the message below
    // can name the file.
    auto j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded()) throw WorldError(file.string() + ": not valid JSON");
    return j;
}

void buildWorld(const nlohmann::json& description, const fs::path& outDir, const fs::path& inputsDir,
                const fs::path& gameDir) {
    if (!description.is_object()) throw WorldError("a world description must be a JSON object");
    for (const auto& [key, value] : description.items()) {
        if (key != "accounts" && key != "manifest" && key != "files" && key != "game" && key != "preload")
            throw WorldError("unknown key: " + key);
    }

    // Everything is checked before anything is written.
    const Accounts accounts =
        Accounts::fromJson(description.contains("accounts") ? description["accounts"] : nlohmann::json::array());
    std::map<std::string, std::string> files;
    files["config.xml"] = kConfigPlaceholder;
    files["criar-conta.html"] = kCriarContaPage;
    std::map<std::string, std::string> given; // normalised -> as written in the description
    std::map<std::string, BuiltFile> listing; // what the resource check list says of each file
    auto addGiven = [&](const std::string& original, BuiltFile file) {
        const std::string path = normalisedPath(original);
        if (given.count(path))
            throw WorldError("files: \"" + original + "\" names the same file as \"" + given[path] + "\"");
        given[path] = original;
        files[path] = file.content;
        file.content.clear();
        listing[path] = std::move(file);
    };
    if (description.contains("manifest"))
        addGiven("android/versao.json", plainFile(description["manifest"].dump(2) + "\n"));
    if (description.contains("files")) {
        const auto& list = description["files"];
        if (!list.is_object()) throw WorldError("files: expected an object of path -> content");
        for (const auto& [path, value] : list.items()) {
            if (value.is_string()) {
                addGiven(path, plainFile(value.get<std::string>()));
            } else if (value.is_number_unsigned() && value.get<unsigned long long>() <= kMaxGeneratedBytes) {
                addGiven(path, plainFile(generatedContent(normalisedPath(path), value.get<size_t>())));
            } else if (value.is_object()) {
                addGiven(path, buildFile(path, value, inputsDir));
            } else {
                throw WorldError("files: \"" + path + "\" must be a text, a size in bytes up to 1 GiB or a built file");
            }
        }
    }
    std::optional<GameSettings> game;
    std::optional<RsaKeyPair> key;
    if (description.contains("game")) {
        game = GameSettings::fromJson(description["game"]);
        key = makeRsaKeyPair();
        if (!given.count("config.xml")) files["config.xml"] = gameConfigTemplate(*game, *key);
        if (!given.count("site.html")) files["site.html"] = gameSitePage(*game);
    }
    if (!gameDir.empty()) {
        std::error_code walkError;
        if (!fs::is_directory(gameDir, walkError)) throw WorldError("the game folder is missing: " + gameDir.string());
        for (fs::recursive_directory_iterator it(gameDir, walkError), end; !walkError && it != end;
             it.increment(walkError)) {
            if (!it->is_regular_file()) continue;
            const std::string relative = fs::relative(it->path(), gameDir).generic_string();
            const std::string path = normalisedPath(std::string(kResourceFolder) + relative);
            if (given.count(path)) continue;
            BuiltFile file = gameFile(path, readAll(it->path()));
            files[path] = std::move(file.content);
            file.content.clear();
            listing[path] = std::move(file);
        }
        if (walkError) throw WorldError("cannot read the game folder: " + walkError.message());
    }
    if (game) {
        // The game's text files, unless the description or the game folder gives them.
        auto addText = [&](const std::string& path, std::string content) {
            if (files.count(path)) return;
            BuiltFile file = plainFile(std::move(content));
            files[path] = std::move(file.content);
            file.content.clear();
            listing[path] = std::move(file);
        };
        addText(kWordListPath, zlibCompress(game->words.wordFileText()));
        addText(kAgentWordListPath, game->words.agentFileText());
        for (const auto& code : game->languageCodes()) {
            TextTable table = builtInTexts(code);
            if (auto extra = game->texts.find(code); extra != game->texts.end()) {
                for (const auto& [id, text] : extra->second) table[id] = text;
            }
            addText(normalisedPath(std::string(kResourceFolder) + "ui/" + code + "/language.txt"),
                    zlibCompress(languageFileText(code, table)));
        }
    }
    if (description.contains("manifest")) files["android/versao.json"] = manifestFile(description["manifest"], files);
    if (description.contains("preload")) {
        if (given.count(kPreloadPath)) throw WorldError("files: \"" + given[kPreloadPath] + "\" is the preload list");
        files[kPreloadPath] = preloadFile(description["preload"], files, listing);
    }
    if (!files.count(kCheckListPath)) {
        if (auto list = resourceCheckList(listing); !list.empty()) files[kCheckListPath] = std::move(list);
    }
    for (const auto& [path, content] : files) {
        // "a" as a file and "a/b" below it cannot both exist.
        for (auto slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
            if (files.count(path.substr(0, slash))) {
                throw WorldError("files: \"" + path.substr(0, slash) + "\" is both a file and a folder");
            }
        }
    }

    std::error_code ec;
    fs::create_directories(outDir, ec);
    if (ec) throw WorldError("cannot create " + outDir.string() + ": " + ec.message());
    fs::remove_all(outDir / "www", ec);
    if (ec) throw WorldError("cannot clear " + (outDir / "www").string() + ": " + ec.message());
    writeFile(outDir / "accounts.json", accounts.toJson().dump(2) + "\n");
    fs::remove(GameSettings::fileIn(outDir), ec);
    fs::remove(privateKeyFileIn(outDir), ec);
    if (game) {
        writeFile(GameSettings::fileIn(outDir), game->toJson().dump(2) + "\n");
        writeFile(privateKeyFileIn(outDir), key->privatePem);
        fs::permissions(privateKeyFileIn(outDir), fs::perms::owner_read | fs::perms::owner_write, ec);
    }
    for (const auto& [path, content] : files) writeFile(outDir / "www" / path, content);
}

} // namespace ambrel::devserver
