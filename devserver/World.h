#pragma once
// The world builder: turns a small JSON description into the folder the
// development server serves.
//
// Description: {
//   "accounts": [{"login", "senha", "blocked"?, "erro"?}, ...],
//   "manifest": <any JSON>         -> www/android/versao.json (omitted: no manifest);
//                                     an "arquivo" that is a file of "files" below
//                                     "android/" gets its "tamanho" and "sha256"
//   "files": {"path": "text" | size in bytes | {"from": built file, ...} | {"zlib": "text"}, ...}
//            extra files below www/ (built files: devserver/BuiltFiles.h)
//   "game": {...}                  the game login service and its
//                                  configuration (devserver/GameWorld.h)
//   "preload": ["path", ...]       world files -> www/android/precarga.json, the
//                                  launcher's preload list (format 2: items
//                                  [path, md5, size], "assinatura" the SHA-256
//                                  of the items' JSON)
// }
// With a game folder (the built game files), every file in it is served
// below res/: movies scrambled (when compressed) behind the md5-tagged
// header, "xml.png" style archives behind the header too, the rest as they
// are; a file the description gives wins.
// Output: OUTDIR/accounts.json and OUTDIR/www/... with every path in lower
// case; www/config.xml and www/criar-conta.html get placeholders unless
// "files" gives them. A game world also gets its word lists below
// template/ and a translation table per game language below res/ui/
// (devserver/GameTexts.h) unless "files" or the game folder gives them.

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace ambrel::devserver {

// Replaces OUTDIR/accounts.json and OUTDIR/www entirely. Throws WorldError
// for a bad description (nothing is written then) or a failed write. Built
// files ("from") are read from inputsDir.
void buildWorld(const nlohmann::json& description, const std::filesystem::path& outDir,
                const std::filesystem::path& inputsDir = {}, const std::filesystem::path& gameDir = {});

// Reads a JSON file (a description, a faults file); throws WorldError when it
// is missing or not JSON.
nlohmann::json readJsonFile(const std::filesystem::path& file);

// The bytes written for a file given by size: deterministic, different per path.
std::string generatedContent(const std::string& path, size_t size);

} // namespace ambrel::devserver
