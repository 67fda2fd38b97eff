#pragma once
// Splits a fuzz input into the parts a target reads: at each of the first
// count - 1 newlines, the last part taking the rest (missing parts empty).
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

inline std::vector<std::string> lines(std::string_view text, std::size_t count) {
    std::vector<std::string> parts;
    while (parts.size() + 1 < count) {
        auto nl = text.find('\n');
        if (nl == std::string_view::npos) break;
        parts.emplace_back(text.substr(0, nl));
        text.remove_prefix(nl + 1);
    }
    parts.emplace_back(text);
    parts.resize(count);
    return parts;
}

} // namespace fuzz
