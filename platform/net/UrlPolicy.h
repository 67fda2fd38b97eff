#pragma once
// Which addresses the HTTP layer may fetch, and how an address may appear in
// an error text (never with its query, fragment or credentials: they carry
// tokens and passwords).
#include <optional>
#include <string>

namespace ambrel {

struct UrlPolicy {
    // The scheme of an absolute address in lower case ("" when there is none).
    static std::string scheme(const std::string& url);
    static bool allowedScheme(const std::string& scheme) { return scheme == "http" || scheme == "https"; }
    // `reference` (absolute or relative, as a Location header gives it)
    // resolved against `base`; none when either cannot be parsed.
    static std::optional<std::string> resolve(const std::string& base, const std::string& reference);
    // scheme://host[:port]/path of an address, for error texts.
    static std::string redacted(const std::string& url);
};

} // namespace ambrel
