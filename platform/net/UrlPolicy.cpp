/*
 * Reads addresses through short-lived libcurl URL handles and keeps no state between calls.
 * transport sorts an address by scheme, host and credentials, and the credential and redirect
 * checks only compare its results. Parsing comes in two strengths: transport and origin accept
 * just the schemes libcurl supports, while resolve and redacted take unknown ones too. An address
 * from resolve therefore still has to pass transport or redirectAllowed before it is fetched.
 */
#include "platform/net/UrlPolicy.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>

#include <cctype>
#include <cstring>
#include <memory>

namespace ambrel {

namespace {

struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

// Copies the text out and frees libcurl's allocation, so callers own nothing. A part the address
// does not have makes curl_url_get return an error, which becomes nullopt here.
std::optional<std::string> part(CURLU* u, CURLUPart which) {
    char* text = nullptr;
    if (curl_url_get(u, which, &text, 0) != CURLUE_OK || !text) return std::nullopt;
    std::string out(text);
    curl_free(text);
    return out;
}

UrlHandle parsed(const std::string& url) {
    UrlHandle u(curl_url());
    // With no flags libcurl refuses an address without a scheme instead of guessing one.
    if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return nullptr;
    return u;
}

bool isLoopbackHost(std::string host) {
    for (auto& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (host == "localhost") return true;
    // libcurl keeps the brackets around an IPv6 host but inet_pton wants them gone. Comparing the
    // binary form lets longer spellings of ::1 match as well.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        in6_addr a6{};
        return inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), &a6) == 1 &&
               std::memcmp(&a6, &in6addr_loopback, sizeof a6) == 0;
    }
    // libcurl has already written any numeric IPv4 form as dotted decimal,
    // which is what it connects to.
    in_addr a4{};
    return inet_pton(AF_INET, host.c_str(), &a4) == 1 && (ntohl(a4.s_addr) >> 24) == 127;
}

} // namespace

UrlPolicy::Transport UrlPolicy::transport(const std::string& url) {
    auto u = parsed(url);
    if (!u) return Transport::None;
    auto s = part(u.get(), CURLUPART_SCHEME);
    auto host = part(u.get(), CURLUPART_HOST);
    if (!s || !host || host->empty()) return Transport::None;
    if (*s == "https") return Transport::Https;
    if (*s != "http") return Transport::None;
    // "http://name@127.0.0.1" is refused as this machine: credentials in an
    // address are a disguise more often than a need.
    bool credentials = part(u.get(), CURLUPART_USER) || part(u.get(), CURLUPART_PASSWORD);
    return !credentials && isLoopbackHost(*host) ? Transport::LoopbackHttp : Transport::Http;
}

bool UrlPolicy::secureOrLoopback(const std::string& url) {
    auto t = transport(url);
    return t == Transport::Https || t == Transport::LoopbackHttp;
}

bool UrlPolicy::redirectAllowed(const std::string& from, const std::string& to) {
    auto target = transport(to);
    if (target == Transport::Https) return true;
    // Has to come before the comparison below: two unreadable addresses would both be None and
    // count as equal.
    if (target == Transport::None) return false;
    return transport(from) == target;
}

std::optional<std::string> UrlPolicy::origin(const std::string& url) {
    auto u = parsed(url);
    if (!u) return std::nullopt;
    auto s = part(u.get(), CURLUPART_SCHEME);
    auto host = part(u.get(), CURLUPART_HOST);
    char* port = nullptr;
    // part() passes no flags and would miss a port that is not spelled out. The port is asked for
    // last, so an earlier failure leaves nothing to free.
    if (!s || !host || curl_url_get(u.get(), CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) != CURLUE_OK || !port)
        return std::nullopt;
    std::string out = *s + "://";
    for (char c : *host) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    out += ":" + std::string(port);
    curl_free(port);
    return out;
}

std::string UrlPolicy::scheme(const std::string& url) {
    // RFC 3986: ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"
    if (url.empty() || !std::isalpha(static_cast<unsigned char>(url[0]))) return {};
    std::string out;
    for (char c : url) {
        if (c == ':') return out;
        auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return {};
        out += static_cast<char>(std::tolower(u));
    }
    return {};
}

std::optional<std::string> UrlPolicy::resolve(const std::string& base, const std::string& reference) {
    UrlHandle u(curl_url());
    if (!u) return std::nullopt;
    if (curl_url_set(u.get(), CURLUPART_URL, base.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) return std::nullopt;
    if (curl_url_set(u.get(), CURLUPART_URL, reference.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    return part(u.get(), CURLUPART_URL);
}

std::string UrlPolicy::redacted(const std::string& url) {
    UrlHandle u(curl_url());
    if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return "(unreadable address)";
    // Setting a part to null removes it from the handle, so the address rebuilt below no longer
    // contains it.
    for (auto p : {CURLUPART_QUERY, CURLUPART_FRAGMENT, CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_OPTIONS})
        curl_url_set(u.get(), p, nullptr, 0);
    return part(u.get(), CURLUPART_URL).value_or("(unreadable address)");
}

} // namespace ambrel
