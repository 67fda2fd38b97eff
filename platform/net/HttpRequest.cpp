/*
 * Builds an HttpRequest from a URLRequest in one pass: the method is checked first, then the data
 * becomes the query of a GET or the body of a POST, then the headers are checked and copied in
 * their order. A bad method or header throws, so the caller gets no half-built result.
 * maxBodyBytes keeps its default here; URLLoader::load() sets it afterwards.
 */
#include "platform/net/HttpRequest.h"

#include "platform/core/ByteArray.h"
#include "platform/core/Errors.h"
#include "platform/net/URLVariables.h"

#include <algorithm>
#include <cctype>

namespace ambrel {

namespace {

// Lengths must match too, as std::equal gets both ends. The cast keeps negative chars away from
// tolower(), which is undefined for them.
bool sameName(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// A header name is an HTTP token; a value may not break the line. The error
// names neither: both may be secrets.
void checkHeader(const URLRequestHeader& h) {
    static const std::string tokenExtras = "!#$%&'*+-.^_`|~";
    bool nameOk = !h.name.empty() && std::all_of(h.name.begin(), h.name.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return std::isalnum(u) || tokenExtras.find(c) != std::string::npos;
    });
    // The length 3 is given because the NUL would otherwise end the string early and not be
    // searched for.
    bool valueOk = h.value.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
    if (!nameOk || !valueOk) throw ArgumentError("Error #2096: The HTTP request header cannot be set.", 2096);
}

// Appends a query to an address, before any fragment.
std::string withQuery(const std::string& url, const std::string& query) {
    // "/p" with "a=2" gives "/p?a=2", and "/p?x=1#top" gives "/p?x=1&a=2": the fragment is cut off
    // and not put back.
    if (query.empty()) return url;
    auto hash = url.find('#');
    std::string base = url.substr(0, hash);
    if (base.find('?') == std::string::npos) base += '?';
    else if (base.back() != '?' && base.back() != '&') base += '&';
    return base + query;
}

} // namespace

HttpRequest HttpRequest::from(const URLRequest& request) {
    HttpRequest out;
    std::string method = request.method;
    std::transform(method.begin(), method.end(), method.begin(), [](unsigned char c) { return std::toupper(c); });
    if (method != URLRequestMethod::GET && method != URLRequestMethod::POST)
        throw ArgumentError("Error #2008: Parameter method must be one of the accepted values.", 2008);
    out.post = method == URLRequestMethod::POST;
    out.followRedirects = request.followRedirects;

    auto vars = request.data.as<URLVariables>();
    auto bytes = request.data.as<ByteArray>();
    std::string contentType = request.contentType.empty() ? URLRequest::FORM_CONTENT_TYPE : request.contentType;

    if (!out.post) {
        // A GET sends its data as the query; bytes have no place there.
        std::string query = vars                      ? vars->toString()
                            : request.data.isString() ? request.data.stringRef()
                                                      : std::string();
        out.url = withQuery(request.url, query);
    } else {
        out.url = request.url;
        if (vars) {
            out.body = vars->toString();
            contentType = URLRequest::FORM_CONTENT_TYPE;
        } else if (bytes) {
            out.body.assign(bytes->bytes.begin(), bytes->bytes.end());
        } else if (!request.data.isNullish()) {
            // Null or undefined data leaves the body empty; the POST still goes out.
            out.body = request.data.toString();
        }
    }

    bool typeGiven = false;
    for (auto& h : request.requestHeaders) {
        checkHeader(h);
        if (sameName(h.name, "Content-Type")) typeGiven = true;
        out.headers.push_back(h);
    }
    // A Content-Type among the request's own headers wins, even over the form type set for
    // URLVariables. A GET gets none added.
    if (out.post && !typeGiven) out.headers.insert(out.headers.begin(), {"Content-Type", contentType});
    return out;
}

} // namespace ambrel
