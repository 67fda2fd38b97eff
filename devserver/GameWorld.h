#pragma once
// The game side of a world: the description's "game" block, the site's RSA
// key pair and the configuration document made from them.
//
//   "game": {"site": "local", "languages": "zh_cn,es,tr,en", "language": "zh_cn",
//            "version": "1.0.0", "title": "Ambrel Online",
//            "socket": {"host": "127.0.0.1", "port": 9},
//            "startup": {"files": ["startup/a.bin"], "pauseMs": 200},
//            "sites": ["kelvia_12"], "filterTrim": false,
//            "partners": {"12": "{BASE}/parceiro/12/"},
//            "words": {"chars": "...", "names": [...], "chat": [...], "agent": [...]},
//            "texts": {"zh_cn": {"id": "text"}}}
//
// The builder writes OUTDIR/game.json (these settings), OUTDIR/game-key.pem
// (the private key, outside www/) and, unless the description gives them,
// www/config.xml, www/site.html, the word lists below www/template/ and a
// translation table per game language (devserver/GameTexts.h).

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "devserver/GameTexts.h"

namespace ambrel::devserver {

struct GameSettings {
    std::string site = "local";
    std::string languages = "zh_cn,es,tr,en";
    std::string language = "zh_cn";
    std::string version = "1.0.0";
    std::string title = "Ambrel Online";
    // Where the configuration says the game socket is; nothing listens there.
    std::string socketHost = "127.0.0.1";
    int socketPort = 9;
    // What the stand-in game client fetches while it starts, below the
    // resource path, and how long it waits after each file.
    std::vector<std::string> startupFiles;
    int startupPauseMs = 0;
    // Further site nodes besides `site`, each with the same key and
    // switches; the login services take any of them.
    std::vector<std::string> sites;
    // FILTER_TRIM of every site node's SWITCHS: whether the client's word
    // filter also cuts the blanks inside a text.
    bool filterTrim = false;
    // The partner portals' notification bases by number k (the second part
    // of a site "kelvia_k"), each ending in "/"; "{BASE}" is this server.
    std::map<long long, std::string> partners;
    WordList words = WordList::defaults();
    // Texts added to (or replacing those of) the built-in translation table
    // of a language code.
    std::map<std::string, TextTable> texts;

    // The site itself or one of the further sites.
    bool servesSite(const std::string& name) const;
    // The codes that get a translation table: the languages and the language.
    std::vector<std::string> languageCodes() const;

    // Throws WorldError for unknown keys or wrong types.
    static GameSettings fromJson(const nlohmann::json& j);
    nlohmann::json toJson() const;
    // OUTDIR/game.json; none when the world has no game block.
    static std::filesystem::path fileIn(const std::filesystem::path& worldDir) { return worldDir / "game.json"; }
};

struct RsaKeyPair {
    std::string privatePem;
    // Base64 of the numbers' big-endian bytes, as the configuration carries them.
    std::string modulusBase64;
    std::string exponentBase64;
};

// A fresh key pair from the system's random source; throws WorldError.
RsaKeyPair makeRsaKeyPair(int bits = 2048);
inline std::filesystem::path privateKeyFileIn(const std::filesystem::path& worldDir) {
    return worldDir / "game-key.pem";
}

// The configuration document with "{BASE}" left for the server to fill.
std::string gameConfigTemplate(const GameSettings& settings, const RsaKeyPair& key);
// The site's page (where the shell sends the player after a refusal).
std::string gameSitePage(const GameSettings& settings);

} // namespace ambrel::devserver
