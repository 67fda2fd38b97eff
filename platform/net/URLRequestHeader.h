#pragma once
// One header a request sends, as code sets it.
#include <string>

namespace ambrel {

struct URLRequestHeader {
    std::string name;
    std::string value;
    bool operator==(const URLRequestHeader&) const = default;
};

} // namespace ambrel
