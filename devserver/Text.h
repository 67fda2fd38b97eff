#pragma once
// Small text helpers of the development server. The world stores every path in
// lower case, so lookups fold ASCII only: locale-independent and byte-exact for
// anything outside A-Z.
#include "platform/util/XmlEscape.h"

#include <string>
#include <string_view>

namespace ambrel::devserver {

inline std::string asciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

inline bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && asciiLower(a) == asciiLower(b);
}

// A text as an XML attribute value or element text.
using ambrel::util::xmlEscaped;

} // namespace ambrel::devserver
