#pragma once
// JSON texts to and from nlohmann::json, on the terms of outside input:
// malformed text is an answer, not an exception, and bad UTF-8 never stops a
// parse or a dump.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace ambrel::util {

struct Json {
    // Deeper nesting is treated as malformed, so that no later recursive walk
    // over a hostile document can exhaust the stack.
    static constexpr int kMaxDepth = 512;

    // Invalid UTF-8 is replaced by U+FFFD first. Malformed text gives none,
    // with the reason in *error when given.
    static std::optional<nlohmann::json> parse(std::string_view text, std::string* error = nullptr);
    // Compact without indent (-1); invalid UTF-8 in strings is written as U+FFFD.
    static std::string dump(const nlohmann::json& value, int indent = -1);
};

} // namespace ambrel::util
