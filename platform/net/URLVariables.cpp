/*
 * Keeps name/value pairs in a vector and converts them to and from form encoding. decode() cuts
 * text at "&" and "=" and appends the unescaped pairs; toString() escapes and joins them again in
 * the same order. Names are stored unescaped and compared byte for byte, and get() scans from the
 * front, so the first of several equal names wins.
 */
#include "platform/net/URLVariables.h"

#include "platform/core/Errors.h"

#include <algorithm>

namespace ambrel {

URLVariables::URLVariables(const std::string& source) { decode(source); }

void URLVariables::set(const std::string& name, const std::string& value) {
    auto first = std::find_if(pairs_.begin(), pairs_.end(), [&](const auto& p) { return p.first == name; });
    if (first == pairs_.end()) {
        pairs_.emplace_back(name, value);
        return;
    }
    // The first pair keeps its place: setting a to 9 in a=1, b=2, a=3 leaves a=9, b=2.
    first->second = value;
    pairs_.erase(std::remove_if(first + 1, pairs_.end(), [&](const auto& p) { return p.first == name; }), pairs_.end());
}

void URLVariables::add(const std::string& name, const std::string& value) { pairs_.emplace_back(name, value); }

std::optional<std::string> URLVariables::get(const std::string& name) const {
    for (auto& [n, v] : pairs_)
        if (n == name) return v;
    return std::nullopt;
}

void URLVariables::remove(const std::string& name) {
    pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(), [&](const auto& p) { return p.first == name; }),
                 pairs_.end());
}

// Pairs collect in a local vector and join pairs_ only after the whole text has parsed, so a throw
// midway changes nothing. Existing pairs stay, and a repeated name adds another.
void URLVariables::decode(const std::string& source) {
    std::vector<std::pair<std::string, std::string>> parsed;
    std::size_t start = 0;
    while (start <= source.size()) {
        auto end = source.find('&', start);
        if (end == std::string::npos) end = source.size();
        std::string part = source.substr(start, end - start);
        // Servers often end with "&" or double it; an empty part says nothing.
        if (!part.empty()) {
            auto eq = part.find('=');
            if (eq == std::string::npos)
                throw ArgumentError("Error #2101: The String passed to URLVariables.decode() must be a URL-encoded "
                                    "query string containing name/value pairs.",
                                    2101);
            // Split at the first "=" and before unescaping: "a=b=c" gives a and b=c, and an
            // escaped %3D never separates.
            parsed.emplace_back(decodeComponent(part.substr(0, eq)), decodeComponent(part.substr(eq + 1)));
        }
        start = end + 1;
    }
    pairs_.insert(pairs_.end(), parsed.begin(), parsed.end());
}

std::string URLVariables::toString() const {
    std::string out;
    for (auto& [name, value] : pairs_) {
        // Works as a first-pair test because each pair writes at least its "=".
        if (!out.empty()) out += '&';
        out += encodeComponent(name);
        out += '=';
        out += encodeComponent(value);
    }
    return out;
}

namespace {

// RFC 3986's unreserved characters, the ones an escaped text keeps as they
// are.
bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

std::string URLVariables::encodeComponent(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Unsigned, so that a byte such as 0xC3 splits into 12 and 3 and becomes %C3; a negative
        // char would index outside kHex.
        auto c = static_cast<unsigned char>(ch);
        if (unreserved(c)) {
            out += ch;
            continue;
        }
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
    return out;
}

std::string URLVariables::decodeComponent(const std::string& text) {
    // "+" is a space in a query; "%" with two hex digits (either case) is
    // the byte they name; anything else, a stray "%" included, stays.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
            continue;
        }
        // Needs both digits inside the text, so a closing "%4" stays as it is. "%2B" gives 2 * 16
        // + 11 = 43, a plus sign, which is not read again as a space.
        if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
            continue;
        }
        out += c;
    }
    return out;
}

} // namespace ambrel
