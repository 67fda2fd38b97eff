// The HTTP module's entry: the engine and libcurl's URL parser.
#include "platform/net/HttpModule.h"
#include "platform/net/curl/CurlEngine.h"

#include <curl/curl.h>
#include <openssl/rand.h>

#include <memory>

namespace ambrel {

namespace {

struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

std::optional<std::string> part(CURLU* u, CURLUPart which, unsigned flags = 0) {
    char* text = nullptr;
    if (curl_url_get(u, which, &text, flags) != CURLUE_OK || !text) return std::nullopt;
    std::string out(text);
    curl_free(text);
    return out;
}

UrlHandle read(const std::string& url, unsigned flags) {
    UrlHandle u(curl_url());
    if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), flags) != CURLUE_OK) return nullptr;
    return u;
}

class CurlModule final : public HttpModule {
public:
    HttpEngine& engine() override {
        static CurlEngine engine;
        return engine;
    }

    std::optional<ParsedUrl> parse(const std::string& url) override {
        auto u = read(url, 0);
        if (!u) return std::nullopt;
        ParsedUrl p;
        p.scheme = part(u.get(), CURLUPART_SCHEME);
        p.host = part(u.get(), CURLUPART_HOST);
        p.port = part(u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
        p.credentials = part(u.get(), CURLUPART_USER) || part(u.get(), CURLUPART_PASSWORD);
        return p;
    }

    std::optional<std::string> resolve(const std::string& base, const std::string& reference) override {
        auto u = read(base, CURLU_NON_SUPPORT_SCHEME);
        if (!u || curl_url_set(u.get(), CURLUPART_URL, reference.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
            return std::nullopt;
        return part(u.get(), CURLUPART_URL);
    }

    std::optional<std::string> withoutSecrets(const std::string& url) override {
        auto u = read(url, CURLU_NON_SUPPORT_SCHEME);
        if (!u) return std::nullopt;
        for (auto p : {CURLUPART_QUERY, CURLUPART_FRAGMENT, CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_OPTIONS})
            curl_url_set(u.get(), p, nullptr, 0);
        return part(u.get(), CURLUPART_URL);
    }
};

} // namespace

} // namespace ambrel

// Runs on the thread that opens the module, before any other call into
// libcurl: its global set-up (TLS included) is done off the frame loop.
extern "C" __attribute__((visibility("default"))) ambrel::HttpModule* ambrel_open_http_module(std::string* error) {
    static const CURLcode started = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (started != CURLE_OK) {
        *error = std::string("libcurl did not start: ") + curl_easy_strerror(started);
        return nullptr;
    }
    // The first TLS handshake needs OpenSSL's random generator seeded;
    // seeding it here also spares the start's own first use of it (whether
    // the encrypted store could make a key) the work.
    static const int seeded [[maybe_unused]] = RAND_status();
    static ambrel::CurlModule module;
    return &module;
}
