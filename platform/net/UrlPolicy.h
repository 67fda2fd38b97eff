#pragma once
// Which addresses the HTTP layer may fetch and where a redirect may lead, and
// how an address may appear in an error text (never with its query, fragment
// or credentials: they carry tokens and passwords). Every answer here comes
// from libcurl's URL parser, the one that connects, so a check cannot read
// an address differently from the transfer that uses it.
#include <optional>
#include <string>

namespace ambrel {

struct UrlPolicy {
    // How an address travels: over TLS; as plain http to this machine
    // (127.0.0.0/8, localhost, [::1], without credentials in the address);
    // as plain http elsewhere; or not an http(s) address libcurl can read.
    enum class Transport { None, Http, LoopbackHttp, Https };

    // The scheme of an absolute address in lower case ("" when there is none).
    static std::string scheme(const std::string& url);
    static bool allowedScheme(const std::string& scheme) { return scheme == "http" || scheme == "https"; }
    static Transport transport(const std::string& url);
    // https, or plain http to this machine: what may carry credentials.
    static bool secureOrLoopback(const std::string& url);
    // May a redirect lead from `from` to `to` (both absolute)? To https
    // always; to plain http only from plain http of the same kind (to this
    // machine from this machine, elsewhere from elsewhere): never from https
    // back to http, and never from outside onto this machine's services.
    static bool redirectAllowed(const std::string& from, const std::string& to);
    // "scheme://host:port" with the default port filled in; none when the
    // address cannot be read.
    static std::optional<std::string> origin(const std::string& url);
    // `reference` (absolute or relative, as a Location header gives it)
    // resolved against `base`; none when either cannot be parsed.
    static std::optional<std::string> resolve(const std::string& base, const std::string& reference);
    // scheme://host[:port]/path of an address, for error texts.
    static std::string redacted(const std::string& url);
};

} // namespace ambrel
