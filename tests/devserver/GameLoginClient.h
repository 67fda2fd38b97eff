#pragma once
// The game login as a test client makes it: the configuration's public key,
// the RSA-encrypted packet, the form, and the XML answer's attributes.

#include "devserver/BuiltFiles.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

#include <cctype>
#include <memory>
#include <regex>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/devserver/Answers.h"

namespace ambrel::devserver::test {

inline std::string base64(const std::string& bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

inline std::string unbase64(const std::string& text) {
    std::string out(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return {};
    out.resize(static_cast<size_t>(n) - (text.size() > 1 && text[text.size() - 1] == '=') -
               (text.size() > 2 && text[text.size() - 2] == '='));
    return out;
}

inline std::string formEncode(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

inline std::string attribute(const std::string& xml, const std::string& element, const std::string& name) {
    std::smatch m;
    const std::regex re("<" + element + "\\b[^>]*\\b" + name + "=\"([^\"]*)\"");
    return std::regex_search(xml, m, re) ? m[1].str() : std::string("<none>");
}

// The public key of the served configuration, as the shell would make it.
class PublicKey {
public:
    PublicKey(const std::string& modulusBase64, const std::string& exponentBase64) {
        const std::string n = unbase64(modulusBase64), e = unbase64(exponentBase64);
        modulusBits_ = static_cast<int>(n.size() * 8);
        BIGNUM* bn = BN_bin2bn(reinterpret_cast<const unsigned char*>(n.data()), static_cast<int>(n.size()), nullptr);
        BIGNUM* be = BN_bin2bn(reinterpret_cast<const unsigned char*>(e.data()), static_cast<int>(e.size()), nullptr);
        oddModulus_ = BN_is_odd(bn);
        exponent_ = BN_get_word(be);
        OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
        OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_N, bn);
        OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_E, be);
        OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(bld);
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
        EVP_PKEY_fromdata_init(ctx);
        EVP_PKEY_fromdata(ctx, &key_, EVP_PKEY_PUBLIC_KEY, params);
        EVP_PKEY_CTX_free(ctx);
        OSSL_PARAM_free(params);
        OSSL_PARAM_BLD_free(bld);
        BN_free(bn);
        BN_free(be);
    }
    ~PublicKey() { EVP_PKEY_free(key_); }
    bool valid() const { return key_ != nullptr; }
    int modulusBits() const { return modulusBits_; }
    bool oddModulus() const { return oddModulus_; }
    unsigned long exponent() const { return exponent_; }

    // PKCS #1 v1.5 blocks of at most (modulus bytes - 11), joined, Base64.
    std::string encrypt(const std::string& text) const {
        const size_t block = static_cast<size_t>(EVP_PKEY_get_size(key_));
        std::string cipher;
        for (size_t at = 0; at < text.size(); at += block - 11) {
            const std::string piece = text.substr(at, block - 11);
            EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key_, nullptr);
            EVP_PKEY_encrypt_init(ctx);
            EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING);
            std::string out(block, '\0');
            size_t size = out.size();
            EVP_PKEY_encrypt(ctx, reinterpret_cast<unsigned char*>(out.data()), &size,
                             reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
            EVP_PKEY_CTX_free(ctx);
            cipher.append(out.data(), size);
        }
        return base64(cipher);
    }

private:
    EVP_PKEY* key_ = nullptr;
    int modulusBits_ = 0;
    bool oddModulus_ = false;
    unsigned long exponent_ = 0;
};

// Signs an account in and logs it into the game until the login succeeds
// (through its queue), so that the server knows the session's tempPassword;
// `key` is then what the creation and tutorial services expect.
class GameSession {
public:
    GameSession(httplib::Client& client, const std::string& login, const std::string& senha, long long userId,
                const std::string& tempPassword, const std::string& site = "local")
        : tempPassword(tempPassword) {
        auto config = client.Get("/config.xml");
        const std::string xml = config ? config->body : std::string();
        PublicKey key(attribute(xml, "RSAKey", "PublicKeyModulus"), attribute(xml, "RSAKey", "publicExponent"));
        auto signIn = client.Post("/api/launcher", nlohmann::json{{"login", login}, {"senha", senha}}.dump(),
                                  "application/json");
        const auto body = jsonBody(signIn);
        const std::string token = body.is_object() && body.contains("ficha") ? body["ficha"].get<std::string>() : "";
        const std::string packed = login + "|" + token + "|" + tempPassword + "|" + std::to_string(userId);
        for (int i = 0; i < 10 && message != "Login Succeed"; ++i) {
            auto res = client.Post("/game/login", "p=" + formEncode(key.encrypt(packed)) + "&site=" + site,
                                   "application/x-www-form-urlencoded");
            message = res ? attribute(res->body, "Result", "message") : "no answer";
        }
        EXPECT_EQ(message, "Login Succeed") << login;
        this->key = md5Hex(tempPassword);
    }

    static std::string md5Hex(const std::string& text) { return ambrel::devserver::md5Hex(text); }

    std::string tempPassword;
    std::string key;
    std::string message;
};

} // namespace ambrel::devserver::test
