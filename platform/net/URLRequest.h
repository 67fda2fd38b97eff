#pragma once
// What code asks a loader to fetch: the address, the method, what to send
// (URLVariables, a text or a ByteArray in `data`), its content type and extra
// headers. The loader reads it when load() is called; changing it afterwards
// does not change a request in flight.
#include "platform/core/Value.h"
#include "platform/net/URLRequestHeader.h"

#include <string>
#include <vector>

namespace ambrel {

struct URLRequestMethod {
    static constexpr const char* GET = "GET";
    static constexpr const char* POST = "POST";
};

class URLRequest : public Object {
public:
    static constexpr const char* FORM_CONTENT_TYPE = "application/x-www-form-urlencoded";

    explicit URLRequest(std::string url = {}) : url(std::move(url)) {}

    std::string url;
    std::string method = URLRequestMethod::GET;
    // undefined / null (nothing), a String, a URLVariables or a ByteArray.
    Value data;
    // Type of a text or byte body; URLVariables always go as a form.
    std::string contentType = FORM_CONTENT_TYPE;
    std::vector<URLRequestHeader> requestHeaders;
    // Whether a redirect answer is followed (within the platform's redirect
    // rule, see ARCHITECTURE.md). When false, the 3xx answer itself is the
    // outcome: "complete" with its status and headers.
    bool followRedirects = true;

protected:
    std::string nativeClassName() const override { return "flash.net::URLRequest"; }
};

using URLRequestRef = std::shared_ptr<URLRequest>;

} // namespace ambrel
