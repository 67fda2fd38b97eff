/*
 * Turns the description's "game" block into checked settings and renders the configuration XML and
 * the site page from them. fromJson starts from the member defaults and overwrites only the keys
 * it meets, so a partial block is accepted, while a key it does not know ends in WorldError.
 * toJson writes the same key names and shapes back. makeRsaKeyPair yields one key in two forms:
 * the public numbers that gameConfigTemplate repeats in every site node, and the private PEM. The
 * functions return their results as values, touch no files and keep no state between calls.
 */
#include "devserver/GameWorld.h"

#include "devserver/Text.h"
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <memory>

#include "devserver/WorldError.h"

namespace ambrel::devserver {
namespace {

// EVP_EncodeBlock writes 4 characters for every 3 bytes begun and then a NUL, hence the extra byte
// that the resize cuts off again. The exponent bytes 01 00 01 need 4 * 1 + 1 = 5 bytes of room and
// leave "AQAB".
std::string base64(const std::string& bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string bigEndianBase64(EVP_PKEY* key, const char* name) {
    // Must start as null: OpenSSL then allocates the number itself, and it is ours to free.
    BIGNUM* bn = nullptr;
    if (EVP_PKEY_get_bn_param(key, name, &bn) != 1) throw WorldError("cannot read the RSA key");
    // BN_num_bytes counts no leading zero byte, so a 2048-bit modulus gives exactly 256 bytes,
    // without the sign byte a DER integer would carry.
    std::string bytes(static_cast<size_t>(BN_num_bytes(bn)), '\0');
    BN_bn2bin(bn, reinterpret_cast<unsigned char*>(bytes.data()));
    BN_free(bn);
    return base64(bytes);
}

// The result refers into `v`, so it lasts only as long as that JSON value does; `key` serves the
// error message alone, as in "game.socket.host: expected a text".
const std::string& text(const nlohmann::json& v, const std::string& key) {
    if (!v.is_string()) throw WorldError("game." + key + ": expected a text");
    return v.get_ref<const std::string&>();
}

} // namespace

GameSettings GameSettings::fromJson(const nlohmann::json& j) {
    if (!j.is_object()) throw WorldError("game: expected an object");
    GameSettings s;
    for (const auto& [key, value] : j.items()) {
        if (key == "site") {
            s.site = text(value, key);
        } else if (key == "languages") {
            s.languages = text(value, key);
        } else if (key == "language") {
            s.language = text(value, key);
        } else if (key == "version") {
            s.version = text(value, key);
        } else if (key == "title") {
            // The type test is part of the condition here and for the other structured keys.
            // "socket": 9 therefore falls through to the last branch, which is why its message
            // names both causes.
            s.title = text(value, key);
        } else if (key == "socket" && value.is_object()) {
            for (const auto& [k, v] : value.items()) {
                if (k == "host") {
                    s.socketHost = text(v, "socket.host");
                } else if (k == "port" && v.is_number_integer() && v.get<long long>() >= 0 &&
                           v.get<long long>() <= 65535) {
                    // The range was checked as long long before this narrowing, so 70000 is
                    // refused and not cut to fit; 9.0 is refused too, being no JSON integer.
                    s.socketPort = v.get<int>();
                } else {
                    throw WorldError("game.socket: unknown key or wrong type: " + k);
                }
            }
        } else if (key == "startup" && value.is_object()) {
            for (const auto& [k, v] : value.items()) {
                if (k == "files" && v.is_array()) {
                    for (const auto& f : v) s.startupFiles.push_back(text(f, "startup.files[]"));
                } else if (k == "pauseMs" && v.is_number_integer() && v.get<long long>() >= 0 &&
                           v.get<long long>() <= 60000) {
                    s.startupPauseMs = v.get<int>();
                } else {
                    throw WorldError("game.startup: unknown key or wrong type: " + k);
                }
            }
        } else if (key == "sites" && value.is_array()) {
            for (const auto& v : value) s.sites.push_back(text(v, "sites[]"));
        } else if (key == "filterTrim" && value.is_boolean()) {
            s.filterTrim = value.get<bool>();
        } else if (key == "partners" && value.is_object()) {
            for (const auto& [k, v] : value.items()) {
                const std::string& base = text(v, "partners." + k);
                // At most 9 digits and no sign keep std::stoll below from throwing or overflowing.
                // "012" and "12" both become 12, and the one visited later replaces the other.
                if (k.empty() || k.size() > 9 || k.find_first_not_of("0123456789") != std::string::npos)
                    throw WorldError("game.partners: \"" + k + "\" is not a whole number of at most 9 digits");
                // Emptiness is tested first because back() on an empty string is undefined.
                if (base.empty() || base.back() != '/')
                    throw WorldError("game.partners." + k + ": the base address must end in \"/\"");
                s.partners[std::stoll(k)] = base;
            }
        } else if (key == "words") {
            s.words = WordList::fromJson(value);
        } else if (key == "texts" && value.is_object()) {
            // An entry in `texts` appears only with its first id, so a code given with an empty
            // table leaves nothing behind.
            for (const auto& [code, table] : value.items()) {
                if (!table.is_object()) throw WorldError("game.texts." + code + ": expected an object of id -> text");
                for (const auto& [id, t] : table.items()) {
                    // An id is written before the ":" of an "id:text" line, so a colon or line
                    // break in it would split the line wrongly and a leading "#" would turn it
                    // into a comment. The text itself has no such limit.
                    if (id.empty() || id.find_first_of(":\n\r") != std::string::npos || id[0] == '#')
                        throw WorldError("game.texts." + code + ": \"" + id + "\" cannot be an id of language.txt");
                    s.texts[code][id] = text(t, "texts." + code + "." + id);
                }
            }
        } else {
            throw WorldError("game: unknown key or wrong type: " + key);
        }
    }
    // These checks wait for the end of the loop because they need the final site, which may be the
    // default: "sites": ["local"] without a "site" is refused.
    if (s.site.empty()) throw WorldError("game.site: must not be empty");
    for (const auto& other : s.sites) {
        if (other.empty()) throw WorldError("game.sites: a site must not be empty");
        if (other == s.site) throw WorldError("game.sites: \"" + other + "\" is the site itself");
    }
    return s;
}

// An exact comparison, case included.
bool GameSettings::servesSite(const std::string& name) const {
    if (name == site) return true;
    for (const auto& other : sites) {
        if (name == other) return true;
    }
    return false;
}

// Keeps the order of first appearance and drops empty and repeated codes: "es,,tr,es" with
// language "en" gives es, tr, en. Blanks are not cut, so they count as part of a code.
std::vector<std::string> GameSettings::languageCodes() const {
    std::vector<std::string> codes;
    auto add = [&codes](const std::string& code) {
        if (!code.empty() && std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
    };
    size_t from = 0;
    while (from <= languages.size()) {
        // The clamp turns "not found" into the end of the text. The last piece then sets `from` to
        // size + 1, which ends the loop; npos + 1 would wrap to 0 and start over.
        const size_t comma = std::min(languages.find(',', from), languages.size());
        add(languages.substr(from, comma - from));
        from = comma + 1;
    }
    // Added last, so the language gets its table even when the list does not name it.
    add(language);
    return codes;
}

nlohmann::json GameSettings::toJson() const {
    return {{"site", site},
            {"languages", languages},
            {"language", language},
            {"version", version},
            {"title", title},
            {"socket", {{"host", socketHost}, {"port", socketPort}}},
            {"startup", {{"files", startupFiles}, {"pauseMs", startupPauseMs}}},
            {"sites", sites},
            {"filterTrim", filterTrim},
            {"partners",
             [this] {
                 // JSON keys are texts, so the numbers are converted by hand; the library would
                 // turn a map with number keys into an array of pairs. Starting from object()
                 // makes an empty map "{}" and not null, which fromJson would refuse.
                 nlohmann::json out = nlohmann::json::object();
                 for (const auto& [k, base] : partners) out[std::to_string(k)] = base;
                 return out;
             }()},
            {"words", words.toJson()},
            {"texts", texts}};
}

// The smart pointers release the key and the buffer on every way out, the throws included.
RsaKeyPair makeRsaKeyPair(int bits) {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(static_cast<unsigned>(bits)), EVP_PKEY_free);
    if (!key) throw WorldError("cannot make an RSA key pair");
    RsaKeyPair pair;
    pair.modulusBase64 = bigEndianBase64(key.get(), OSSL_PKEY_PARAM_RSA_N);
    pair.exponentBase64 = bigEndianBase64(key.get(), OSSL_PKEY_PARAM_RSA_E);
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    // Without a cipher or a passphrase callback the PEM is written unencrypted, so reading it back
    // needs no passphrase.
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        throw WorldError("cannot write the RSA private key");
    // `data` points into the BIO's own buffer, so the bytes must be copied before `bio` is
    // released.
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    pair.privatePem.assign(data, static_cast<size_t>(size));
    return pair;
}

std::string gameConfigTemplate(const GameSettings& s, const RsaKeyPair& key) {
    std::string startup;
    // Keeps the order of the description's list.
    for (const auto& f : s.startupFiles) startup += "      <FILE value=\"" + xmlEscaped(f) + "\"/>\n";
    // Every site node carries the same key and switches.
    std::string nodes;
    // The main site comes first, then the further ones in their given order.
    std::vector<std::string> sites{s.site};
    sites.insert(sites.end(), s.sites.begin(), s.sites.end());
    for (const auto& site : sites) {
        // The key's numbers go in unescaped because Base64 uses only letters, digits, "+", "/" and
        // "=", none of which is special in an XML attribute.
        nodes += "    <NODE site=\"" + xmlEscaped(site) + "\">\n" +
                 "      <CLIENT_LOGIN_NAME value=\"" + xmlEscaped(s.title) + "\"/>\n" +
                 "      <SITE value=\"{BASE}/site\"/>\n" +
                 "      <RSAKey PublicKeyModulus=\"" + key.modulusBase64 + "\" publicExponent=\"" +
                 key.exponentBase64 + "\"/>\n" +
                 "      <SWITCHS FILTER_TRIM=\"" + (s.filterTrim ? "true" : "false") + "\"/>\n" + "    </NODE>\n";
    }
    std::string partners;
    // The map is ordered by number, so partner 2 comes before partner 12.
    for (const auto& [k, base] : s.partners)
        partners += "      <Item k=\"" + std::to_string(k) + "\" value=\"" + xmlEscaped(base) + "\"/>\n";
    // "{BASE}" is the server's own address, filled when the document is served.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<root>\n"
           "  <config>\n"
           "    <LANGUAGE value=\"" + xmlEscaped(s.language) + "\"/>\n" +
           "    <IDIOMAS value=\"" + xmlEscaped(s.languages) + "\"/>\n" +
           "    <VERSION value=\"" + xmlEscaped(s.version) + "\"/>\n" +
           "    <REQUEST_PATH value=\"{BASE}/game/\"/>\n"
           "    <TEMPLATE_PATH value=\"{BASE}/template/\"/>\n"
           "    <ResourcePath value=\"{BASE}/res/\"/>\n"
           "    <Backup_ResourcePath value=\"{BASE}/res/\"/>\n" +
           nodes +
           "    <PARTNER_NOTIFY>\n" + partners + "    </PARTNER_NOTIFY>\n" +
           "    <SocktPath value=\"\" SocketPort=\"\"/>\n"
           "    <STARTUP pauseMs=\"" + std::to_string(s.startupPauseMs) + "\">\n" + startup +
           "    </STARTUP>\n"
           "    <update>\n"
           "      <version from=\"0\" to=\"1\">\n"
           "        <file value=\"ui/*\"/>\n"
           "      </version>\n"
           "    </update>\n"
           "  </config>\n"
           "</root>\n";
}

// The title is the only setting used here; it is free text from the description, so it is escaped
// in both places.
std::string gameSitePage(const GameSettings& s) {
    return "<!DOCTYPE html>\n<html>\n<head><meta charset=\"utf-8\"><title>" + xmlEscaped(s.title) +
           "</title></head>\n<body>\n<h1>" + xmlEscaped(s.title) +
           "</h1>\n<p>Sign in again from the application to play.</p>\n</body>\n</html>\n";
}

} // namespace ambrel::devserver
