/*
 * Turns a world's game settings and a fresh RSA key into the texts a world is built from. Settings
 * pass from JSON into GameSettings and back, and a new key is exported as PEM plus Base64 public
 * numbers. The configuration template joins both, so its RsaKeyPair must be the one whose PEM is
 * stored, or logins encrypted with it can't be decrypted. No state is kept between calls; bad
 * settings and key failures are thrown as WorldError.
 */
#include "devserver/GameWorld.h"

#include "devserver/Text.h"
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

#include "devserver/WorldError.h"

namespace ambrel::devserver {
namespace {

std::string base64(const std::string& bytes) {
    // Base64 gives 4 characters for each started group of 3 bytes, and EVP_EncodeBlock also writes
    // a NUL, hence the extra 1. The 3 bytes 01 00 01 need 4 * ((3 + 2) / 3) + 1 = 5.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    // The returned count leaves out the NUL, so this cuts it off: 5 becomes 4 and the result is
    // AQAB.
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string bigEndianBase64(EVP_PKEY* key, const char* name) {
    // Starting from null makes OpenSSL allocate the number, which this function then owns and must
    // free.
    BIGNUM* bn = nullptr;
    if (EVP_PKEY_get_bn_param(key, name, &bn) != 1) throw WorldError("cannot read the RSA key");
    // BN_num_bytes counts without leading zero bytes, so a 2048-bit modulus takes 256 bytes and
    // 344 Base64 characters.
    std::string bytes(static_cast<size_t>(BN_num_bytes(bn)), '\0');
    BN_bn2bin(bn, reinterpret_cast<unsigned char*>(bytes.data()));
    BN_free(bn);
    return base64(bytes);
}

// The result refers into v, so it is valid only while that JSON value lives; key just names the
// setting in the error.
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
            s.title = text(value, key);
        } else if (key == "socket" && value.is_object()) {
            for (const auto& [k, v] : value.items()) {
                if (k == "host") {
                    s.socketHost = text(v, "socket.host");
                } else if (k == "port" && v.is_number_integer() && v.get<long long>() >= 0 &&
                           v.get<long long>() <= 65535) {
                    // The range test ran on a long long, so a number too big for int is refused
                    // there and never narrowed here.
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
        } else {
            // Reached by a misspelt key and also by a socket or startup that is not an object,
            // because the type test is part of their conditions.
            throw WorldError("game: unknown key or wrong type: " + key);
        }
    }
    // A missing site keeps the default and passes; this catches an explicit empty text.
    if (s.site.empty()) throw WorldError("game.site: must not be empty");
    return s;
}

// Uses the key names that fromJson accepts, so its output can be read back. A new setting has to
// be added in both, since fromJson refuses a key it doesn't know.
nlohmann::json GameSettings::toJson() const {
    return {{"site", site},
            {"languages", languages},
            {"language", language},
            {"version", version},
            {"title", title},
            {"socket", {{"host", socketHost}, {"port", socketPort}}},
            {"startup", {{"files", startupFiles}, {"pauseMs", startupPauseMs}}}};
}

RsaKeyPair makeRsaKeyPair(int bits) {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(static_cast<unsigned>(bits)), EVP_PKEY_free);
    if (!key) throw WorldError("cannot make an RSA key pair");
    RsaKeyPair pair;
    pair.modulusBase64 = bigEndianBase64(key.get(), OSSL_PKEY_PARAM_RSA_N);
    pair.exponentBase64 = bigEndianBase64(key.get(), OSSL_PKEY_PARAM_RSA_E);
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    // No cipher and no passphrase are given, so the PEM holds the key unencrypted.
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        throw WorldError("cannot write the RSA private key");
    char* data = nullptr;
    // data points into the BIO's own buffer and has no terminating NUL, so it is copied by length
    // while bio is still alive.
    const long size = BIO_get_mem_data(bio.get(), &data);
    pair.privatePem.assign(data, static_cast<size_t>(size));
    return pair;
}

// Setting texts go through xmlEscaped before they enter attributes. The key's numbers go in as
// they are, because the Base64 alphabet needs no escaping in XML.
std::string gameConfigTemplate(const GameSettings& s, const RsaKeyPair& key) {
    std::string startup;
    for (const auto& f : s.startupFiles) startup += "      <FILE value=\"" + xmlEscaped(f) + "\"/>\n";
    // "{BASE}" is the server's own address, filled when the document is served.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<root>\n"
           "  <config>\n"
           "    <LANGUAGE value=\"" +
           xmlEscaped(s.language) +
           "\"/>\n"
           "    <IDIOMAS value=\"" +
           xmlEscaped(s.languages) +
           "\"/>\n"
           "    <VERSION value=\"" +
           xmlEscaped(s.version) +
           "\"/>\n"
           "    <REQUEST_PATH value=\"{BASE}/game/\"/>\n"
           "    <TEMPLATE_PATH value=\"{BASE}/template/\"/>\n"
           "    <ResourcePath value=\"{BASE}/res/\"/>\n"
           "    <Backup_ResourcePath value=\"{BASE}/res/\"/>\n"
           "    <NODE site=\"" +
           xmlEscaped(s.site) +
           "\">\n"
           "      <CLIENT_LOGIN_NAME value=\"" +
           xmlEscaped(s.title) +
           "\"/>\n"
           "      <SITE value=\"{BASE}/site\"/>\n"
           "      <RSAKey PublicKeyModulus=\"" +
           key.modulusBase64 + "\" publicExponent=\"" + key.exponentBase64 +
           "\"/>\n"
           "    </NODE>\n"
           "    <SocktPath value=\"\" SocketPort=\"\"/>\n"
           "    <STARTUP pauseMs=\"" +
           std::to_string(s.startupPauseMs) + "\">\n" + startup +
           "    </STARTUP>\n"
           "    <update>\n"
           "      <version from=\"0\" to=\"1\">\n"
           "        <file value=\"ui/*\"/>\n"
           "      </version>\n"
           "    </update>\n"
           "  </config>\n"
           "</root>\n";
}

std::string gameSitePage(const GameSettings& s) {
    return "<!DOCTYPE html>\n<html>\n<head><meta charset=\"utf-8\"><title>" + xmlEscaped(s.title) +
           "</title></head>\n<body>\n<h1>" + xmlEscaped(s.title) +
           "</h1>\n<p>Sign in again from the application to play.</p>\n</body>\n</html>\n";
}

} // namespace ambrel::devserver
