/*
 * Keeps name/value pairs in a list, in order and with repeated names allowed, and converts them
 * from and to URL-encoded text. decode() splits the text first and decodes each piece afterwards,
 * so an encoded "&" or "=" stays part of its name or value. toString() encodes the pieces before
 * joining them, for the same reason.
 */
#include "platform/net/URLVariables.h"

#include "platform/core/Errors.h"

#include <curl/curl.h>

#include <algorithm>
#include <climits>

namespace ambrel {

URLVariables::URLVariables(const std::string& source) { decode(source); }

void URLVariables::set(const std::string& name, const std::string& value) {
    auto first = std::find_if(pairs_.begin(), pairs_.end(), [&](const auto& p) { return p.first == name; });
    if (first == pairs_.end()) {
        pairs_.emplace_back(name, value);
        return;
    }
    // The first match keeps its place and later ones go: a=1, b=2, a=3 with a set to 9 becomes
    // a=9, b=2.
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

void URLVariables::decode(const std::string& source) {
    // Pairs are gathered here first, so a throw leaves pairs_ as it was: "a=1&b" adds nothing. On
    // success they are appended to the existing pairs.
    std::vector<std::pair<std::string, std::string>> parsed;
    std::size_t start = 0;
    while (start <= source.size()) {
        auto end = source.find('&', start);
        if (end == std::string::npos) end = source.size();
        std::string part = source.substr(start, end - start);
        // Servers often end with "&" or double it; an empty part says nothing.
        if (!part.empty()) {
            // The first "=" splits: "a=b=c" is a with "b=c", and "a=" has an empty value.
            auto eq = part.find('=');
            if (eq == std::string::npos)
                throw ArgumentError("Error #2101: The String passed to URLVariables.decode() must be a URL-encoded "
                                    "query string containing name/value pairs.",
                                    2101);
            parsed.emplace_back(decodeComponent(part.substr(0, eq)), decodeComponent(part.substr(eq + 1)));
        }
        start = end + 1;
    }
    pairs_.insert(pairs_.end(), parsed.begin(), parsed.end());
}

std::string URLVariables::toString() const {
    std::string out;
    for (auto& [name, value] : pairs_) {
        // Works for an empty name and value too, since each pair writes at least "=".
        if (!out.empty()) out += '&';
        out += encodeComponent(name);
        out += '=';
        out += encodeComponent(value);
    }
    return out;
}

std::string URLVariables::encodeComponent(const std::string& text) {
    if (text.empty()) return {};
    // libcurl takes the length as an int. A space becomes "%20" and a plus "%2B", so
    // decodeComponent() restores both.
    if (text.size() > INT_MAX) throw RangeError("value too long to encode");
    // libcurl keeps exactly the unreserved characters of RFC 3986.
    char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    if (!escaped) throw std::bad_alloc();
    std::string out(escaped);
    curl_free(escaped);
    return out;
}

std::string URLVariables::decodeComponent(const std::string& text) {
    if (text.empty()) return {};
    if (text.size() > INT_MAX) throw RangeError("value too long to decode");
    std::string plusAsSpace = text;
    // Must come before unescaping: "1%2B1+2" gives "1+1 2", while the other order would turn the
    // encoded plus into a space.
    std::replace(plusAsSpace.begin(), plusAsSpace.end(), '+', ' ');
    int length = 0;
    char* raw = curl_easy_unescape(nullptr, plusAsSpace.data(), static_cast<int>(plusAsSpace.size()), &length);
    if (!raw) throw std::bad_alloc();
    // The length is passed on because "%00" decodes to a zero byte, where a C string would end.
    std::string out(raw, static_cast<std::size_t>(length));
    curl_free(raw);
    return out;
}

} // namespace ambrel
