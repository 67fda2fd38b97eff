#pragma once
// The HTTP module (libambrel_http.so, beside this library): the engine that
// talks to the network and libcurl's URL parser, the one that connects, which
// UrlPolicy asks so that no check reads an address differently from the
// transfer that uses it. libcurl brings some thirty libraries with it (TLS,
// HTTP/2, SSH, LDAP, Kerberos, IDN, ...): loaded before main they delayed
// every start, so the module is opened at run time, on first use or ahead of
// it on a thread of its own while the start builds its first frame.
#include <optional>
#include <string>

namespace ambrel {

class HttpEngine;

// An address as libcurl reads it; a part is absent when the address has
// none (or libcurl cannot give it).
struct ParsedUrl {
    std::optional<std::string> scheme;
    std::optional<std::string> host;
    // With the scheme's default filled in.
    std::optional<std::string> port;
    bool credentials = false; // a user name or password in the address
};

class HttpModule {
public:
    virtual ~HttpModule() = default;

    // The process's engine, made on first use.
    virtual HttpEngine& engine() = 0;
    // None when libcurl cannot read the address.
    virtual std::optional<ParsedUrl> parse(const std::string& url) = 0;
    // `reference` resolved against `base`, any scheme; none when either
    // cannot be read.
    virtual std::optional<std::string> resolve(const std::string& base, const std::string& reference) = 0;
    // The address without its query, fragment, credentials and options.
    virtual std::optional<std::string> withoutSecrets(const std::string& url) = 0;

    // Starts opening the module on a thread of its own and returns at once
    // (nothing when it is open or opening already).
    static void openInBackground();
    // The module, opened now unless it is open already (an opening under
    // way is waited for); null when it cannot be opened, and error() says
    // why. It is opened once and kept for the whole run.
    static HttpModule* get();
    static std::string error();
};

// The module's one exported function: the module, or null with `error`
// saying why.
inline constexpr const char* kHttpModuleName = "libambrel_http.so";
inline constexpr const char* kHttpModuleEntry = "ambrel_open_http_module";
using HttpModuleEntry = HttpModule* (*)(std::string* error);

} // namespace ambrel
