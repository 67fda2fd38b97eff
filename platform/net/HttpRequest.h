#pragma once
// A URLRequest turned into what goes on the wire: the final address (with the
// query of a GET), the body of a POST and the header lines.
#include "platform/net/URLRequest.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ambrel {

struct HttpRequest {
    std::string url;
    bool post = false;
    std::string body;
    std::vector<URLRequestHeader> headers;
    bool followRedirects = true;
    // Most body bytes the answer may bring; past it the transfer fails.
    std::uint64_t maxBodyBytes = kDefaultMaxBodyBytes;

    static constexpr std::uint64_t kDefaultMaxBodyBytes = 64ull << 20;

    // Throws ArgumentError for a method other than GET / POST and for a header
    // that cannot be sent as it is (empty or odd name, line breaks).
    static HttpRequest from(const URLRequest& request);
};

} // namespace ambrel
