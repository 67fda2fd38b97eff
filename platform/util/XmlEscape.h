#pragma once
// A text as an XML attribute value or element text: the four characters
// that could end or open markup as entities, everything else as it is.
// Header-only, so code that does not link the platform (the development
// server) writes its XML with the same escape.
#include <string>
#include <string_view>

namespace ambrel::util {

inline std::string xmlEscaped(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace ambrel::util
