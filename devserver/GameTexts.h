#pragma once
// The game's text files that the world builder writes for a game world: the
// word lists below template/ and the translation table of each game
// language below res/ui/<code>/.
//
//   template/zip_dirty.txt   zlib-compressed; line 1 the characters no name
//                            may hold, line 2 the words no name may hold,
//                            line 3 the chat words, each list joined by "|"
//   template/proxy_dirty.txt plain; line 1 the agent words joined by "|"
//   res/ui/<code>/language.txt  zlib-compressed "id:text" lines ("#" starts a
//                            comment; a line break in a text is written "\n")
//
// Both word files come from one description entry, "game.words":
//   {"chars": "~!@#...", "names": ["admin", "gm"], "chat": [...], "agent": [...]}
// and the server's own name check reads the word list it serves
// (devserver/NameRules.h).

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace ambrel::devserver {

struct WordList {
    std::string chars;
    std::vector<std::string> names, chat, agent;

    // The lists of a world that gives none.
    static WordList defaults();
    // Missing keys keep the defaults; throws WorldError for unknown keys,
    // wrong types, or a word holding "|" or a line break.
    static WordList fromJson(const nlohmann::json& j);
    nlohmann::json toJson() const;

    // "template/zip_dirty.txt" before compression, and "template/proxy_dirty.txt".
    std::string wordFileText() const;
    std::string agentFileText() const;
};

// Texts of one game language, id -> text.
using TextTable = std::map<std::string, std::string>;

// The translation table the builder writes for a language code: the
// creation screen's alerts (noviceII.node.AddUserNameFrame.describt01 to 05
// and 09), the seven chat channel names the word filter masks, the
// lost-connection text and the stand-in client's welcome and server line.
// "zh_cn" carries Portuguese; a code without texts of its own gets English.
TextTable builtInTexts(const std::string& code);
// "language.txt" of a table, before compression.
std::string languageFileText(const std::string& code, const TextTable& table);

// zlib (RFC 1950) as the shell's compressed-text loader reads it. Throws
// WorldError when zlib fails.
std::string zlibCompress(std::string_view text);
// None when the bytes are not zlib data or inflate past maxBytes.
std::optional<std::string> zlibInflate(std::string_view bytes, size_t maxBytes);

} // namespace ambrel::devserver
