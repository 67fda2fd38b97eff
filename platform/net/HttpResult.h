#pragma once
// What the HTTP engine hands over of an answer: the final answer's status
// line and headers, and the outcome.
#include <string>
#include <utility>
#include <vector>

namespace ambrel {

struct HttpResponseHead {
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string url; // after redirects
};

struct HttpResult {
    enum class Kind { Complete, IoError, SecurityError };
    Kind kind = Kind::Complete;
    int status = 0;
    // The body of a completed answer, and of an answer with status >= 400.
    std::string body;
    std::string message;
    int errorID = 0;
};

} // namespace ambrel
