/*
 * Holds built-in game texts per language and the word lists, and turns both into file text, with
 * zlib packing and unpacking beside them. builtInTexts picks a language's row and spreads it over
 * text ids; languageFileText writes such a table line by line. A WordList starts from its
 * defaults, lets JSON replace single lists and gives its text through wordFileText and
 * agentFileText. Failures to read the JSON or compress throw WorldError, while zlibInflate answers
 * nullopt.
 */
#include "devserver/GameTexts.h"

#include <zlib.h>

#include "devserver/WorldError.h"

namespace ambrel::devserver {
namespace {

// Stem of the alert ids; builtInTexts adds an entry of kAlertIds, so the first full id ends in
// "describt01".
constexpr const char* kAlert = "noviceII.node.AddUserNameFrame.describt";

// One game language's texts, in the order the table lists them.
struct LanguageTexts {
    // Compared exactly by languageFor, case included. The zh_cn row carries Portuguese texts.
    const char* code;
    // describt01 (the name panel's first line), 02 (empty name), 03 (too
    // short), 04 (too long), 05 (a forbidden character, word or channel
    // name) and 09 (said after 02, 03 and 04, hence its leading blank).
    const char* alerts[6];
    // The seven channel names, in the word filter's order: current,
    // guild, team, private, small bugle, big bugle, cross-server big bugle.
    const char* channels[7];
    // Has no placeholder, while welcome and server hold "{0}", which builtInTexts passes on
    // unfilled.
    const char* lost;
    const char* welcome;
    const char* server;
};

// Paired with alerts by position: the sixth text goes with "09", as there are no ids 06 to 08.
constexpr const char* kAlertIds[6] = {"01", "02", "03", "04", "05", "09"};
// Paired with channels by position, so a change of order must be made in both.
constexpr const char* kChannelIds[7] = {"brevan.manager.FilterWordManager.Current",
                                        "chatII.datas.getChatChannelName.consortiaChannel",
                                        "chat.datas.getChatChannelName.TEAM",
                                        "chat.view.PrivateChatFrame.title",
                                        "chat.datas.getChatChannelName.SMALLBUGLE",
                                        "chat.datas.getChatChannelName.BIGBUGLE",
                                        "brevan.manager.FilterWordManager.OutAreaBigBugle"};

// The lost-connection text, the welcome and the server line are the stand-in
// client's own (devserver/client/Client.cc), so the game reads the same
// whichever side fills the table.
const LanguageTexts kLanguages[] = {
    {"zh_cn",
     {"Digite o nome do seu personagem.", "Digite um nome.", "Nome curto demais.", "Nome longo demais.",
      "Este nome não é permitido.", " Use de 4 a 12 letras."},
     {"Atual", "Guilda", "Equipe", "Privado", "Corneta", "Trombeta", "Trombeta Global"},
     "A ligação ao servidor foi perdida.",
     "Bem-vindo a Ambrel, {0}!",
     "Servidor do jogo: {0}"},
    {"es",
     {"Escribe el nombre de tu personaje.", "Escribe un nombre.", "El nombre es demasiado corto.",
      "El nombre es demasiado largo.", "Este nombre no está permitido.", " Usa de 4 a 12 letras."},
     {"Actual", "Gremio", "Equipo", "Privado", "Corneta", "Trompeta", "Trompeta Global"},
     "Se perdió la conexión con el servidor.",
     "¡Bienvenido a Ambrel, {0}!",
     "Servidor del juego: {0}"},
    {"tr",
     {"Karakterin için bir ad yaz.", "Lütfen bir ad yaz.", "Ad çok kısa.", "Ad çok uzun.", "Bu ada izin verilmiyor.",
      " 4 ile 12 harf arası kullan."},
     {"Güncel", "Lonca", "Takım", "Özel", "Boru", "Borazan", "Dünya Borazanı"},
     "Sunucu bağlantısı koptu.",
     "Ambrel'e hoş geldin, {0}!",
     "Oyun sunucusu: {0}"},
    {"en",
     {"Type a name for your character.", "Please type a name.", "The name is too short.", "The name is too long.",
      "This name is not allowed.", " Use 4 to 12 letters."},
     {"Current", "Guild", "Team", "Private", "Bugle", "Trumpet", "World Trumpet"},
     "The connection to the server was lost.",
     "Welcome to Ambrel, {0}!",
     "Game server: {0}"},
};

const LanguageTexts& languageFor(const std::string& code) {
    for (const auto& l : kLanguages) {
        if (code == l.code) return l;
    }
    // Unknown codes get the English row. The index counts rows, so a row added before it must move
    // this number too.
    return kLanguages[3];
}

// A list word goes between "|" on one line.
std::vector<std::string> words(const nlohmann::json& v, const std::string& where) {
    if (!v.is_array()) throw WorldError(where + ": expected an array of words");
    std::vector<std::string> out;
    for (const auto& w : v) {
        if (!w.is_string()) throw WorldError(where + ": every word must be a text");
        const auto& s = w.get_ref<const std::string&>();
        // joined puts "|" between words and each list has one line, so "a|b" would read as two
        // words and a line break would push the following lists down.
        if (s.find_first_of("|\n\r") != std::string::npos)
            throw WorldError(where + ": a word may hold no \"|\" and no line break: \"" + s + "\"");
        out.push_back(s);
    }
    return out;
}

// The separator goes before every word but the first: {"a", "b"} gives "a|b", and an empty list
// gives an empty text.
std::string joined(const std::vector<std::string>& list) {
    std::string out;
    for (size_t i = 0; i < list.size(); ++i) out += (i ? "|" : "") + list[i];
    return out;
}

// A text as one line of language.txt: line breaks as the analyzer's escapes.
std::string escapedLine(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            // Writes a backslash and an "n". Since "\r" is dropped, "\r\n" gives one escape, not
            // two.
            out += "\\n";
        } else if (c != '\r') {
            out += c;
        }
    }
    return out;
}

} // namespace

WordList WordList::defaults() {
    WordList w;
    // No blank: a name may hold one inside ("ad min" passes when the site
    // does not cut inner blanks).
    w.chars = "~!@#$%^&*()+=[]{}<>|\\/:;\"',.?`";
    w.names = {"admin", "gm", "moderador", "suporte", "sistema"};
    w.chat = {"idiota", "otário", "imbecil"};
    w.agent = {"vendo ouro", "compro conta", "ouro barato"};
    return w;
}

WordList WordList::fromJson(const nlohmann::json& j) {
    if (!j.is_object()) throw WorldError("game.words: expected an object {chars, names, chat, agent}");
    // Keys that are absent keep their defaults, while a given list replaces the default one whole.
    // {"chat": []} empties chat and leaves names, chars and agent alone.
    WordList w = defaults();
    for (const auto& [key, value] : j.items()) {
        if (key == "chars" && value.is_string()) {
            w.chars = value.get<std::string>();
            // chars is the first line of the word file, so a break in it would shift names and
            // chat.
            if (w.chars.find_first_of("\n\r") != std::string::npos)
                throw WorldError("game.words.chars: no line break");
        } else if (key == "names") {
            w.names = words(value, "game.words.names");
        } else if (key == "chat") {
            w.chat = words(value, "game.words.chat");
        } else if (key == "agent") {
            w.agent = words(value, "game.words.agent");
        } else {
            throw WorldError("game.words: unknown key or wrong type: " + key);
        }
    }
    return w;
}

nlohmann::json WordList::toJson() const {
    return {{"chars", chars}, {"names", names}, {"chat", chat}, {"agent", agent}};
}

// Lines are told apart by position alone: characters, names, chat. An empty list still writes its
// line, which keeps the next one in place.
std::string WordList::wordFileText() const { return chars + "\n" + joined(names) + "\n" + joined(chat) + "\n"; }

std::string WordList::agentFileText() const { return joined(agent) + "\n"; }

TextTable builtInTexts(const std::string& code) {
    const LanguageTexts& l = languageFor(code);
    TextTable t;
    for (int i = 0; i < 6; ++i) t[std::string(kAlert) + kAlertIds[i]] = l.alerts[i];
    for (int i = 0; i < 7; ++i) t[kChannelIds[i]] = l.channels[i];
    t["brevan.manager.BaseManager.content01"] = l.lost;
    t["brevan.lunch.Brevan.welcome"] = l.welcome;
    t["brevan.lunch.Brevan.server"] = l.server;
    return t;
}

std::string languageFileText(const std::string& code, const TextTable& table) {
    std::string out = "# Ambrel Online: translation table (" + code + ")\n";
    // Ids and texts are both escaped, so each entry stays on one line.
    for (const auto& [id, text] : table) out += escapedLine(id) + ":" + escapedLine(text) + "\n";
    return out;
}

std::string zlibCompress(std::string_view text) {
    // compressBound gives the largest size the result can have, so the buffer is big enough.
    // compress2 then sets size to the bytes really used, and the resize cuts off the rest.
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
                  static_cast<uLong>(text.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw WorldError("cannot compress a text");
    out.resize(size);
    return out;
}

// Unpacks a zlib stream chunk by chunk, so the unpacked size needn't be known beforehand. Returns
// nullopt for damaged, cut short or too large data; bytes after the stream's end are ignored.
std::optional<std::string> zlibInflate(std::string_view bytes, size_t maxBytes) {
    // avail_in is a 32-bit count in zlib's usual build, so a longer input wouldn't fit the cast
    // below.
    if (bytes.size() > 0xffffffffu) return std::nullopt;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return std::nullopt;
    // Declared only after inflateInit has worked; from here every return frees zlib's state
    // through it.
    struct End {
        z_stream* z;
        ~End() { inflateEnd(z); }
    } end{&z};
    z.next_in = const_cast<Bytef*>(reinterpret_cast<const Bytef*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    std::string out;
    char chunk[16384];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        // Empty input ends here as well, because inflate reports an error when it can make no
        // progress.
        if (rc != Z_OK && rc != Z_STREAM_END) return std::nullopt;
        out.append(chunk, sizeof chunk - z.avail_out);
        // Checked after each chunk, so at most one chunk beyond maxBytes is held before giving up.
        // Exactly maxBytes is still allowed.
        if (out.size() > maxBytes) return std::nullopt;
        // Free room in the chunk shows that no output is waiting, so with the input used up the
        // end can't come. A full chunk may hide more output and gets another round.
        if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) return std::nullopt; // cut short
    }
    return out;
}

} // namespace ambrel::devserver
