#include "platform/net/UrlPolicy.h"

#include "platform/net/HttpModule.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cctype>
#include <cstring>

namespace ambrel {

namespace {

// libcurl's reading of the address, from the HTTP module; none when the
// module cannot be opened, so every check refuses.
std::optional<ParsedUrl> parsed(const std::string& url) {
    auto* module = HttpModule::get();
    return module ? module->parse(url) : std::nullopt;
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
    if (!u || !u->scheme || !u->host || u->host->empty()) return Transport::None;
    if (*u->scheme == "https") return Transport::Https;
    if (*u->scheme != "http") return Transport::None;
    // "http://name@127.0.0.1" is refused as this machine: credentials in an
    // address are a disguise more often than a need.
    return !u->credentials && isLoopbackHost(*u->host) ? Transport::LoopbackHttp : Transport::Http;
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
    if (!u || !u->scheme || !u->host || !u->port) return std::nullopt;
    std::string out = *u->scheme + "://";
    for (char c : *u->host) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    out += ":" + *u->port;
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
    auto* module = HttpModule::get();
    return module ? module->resolve(base, reference) : std::nullopt;
}

std::string UrlPolicy::redacted(const std::string& url) {
    auto* module = HttpModule::get();
    auto shown = module ? module->withoutSecrets(url) : std::nullopt;
    return shown.value_or("(unreadable address)");
}

} // namespace ambrel
