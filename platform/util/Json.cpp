/*
 * Parses and writes JSON through nlohmann::json; parse repairs the text first, limits nesting
 * through a parser callback and turns the library's exceptions into an empty result.
 */
#include "platform/util/Json.h"

#include "platform/util/Text.h"

namespace ambrel::util {

std::optional<nlohmann::json> Json::parse(std::string_view text, std::string* error) {
    const std::string clean = sanitizeUtf8(text);
    bool tooDeep = false;
    nlohmann::json::parser_callback_t limitDepth =
        [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        // The outermost container reports depth 0, so 512 levels pass and the 513th sets the flag.
        if ((event == nlohmann::json::parse_event_t::object_start ||
             event == nlohmann::json::parse_event_t::array_start) &&
            depth >= kMaxDepth)
            tooDeep = true;
        return !tooDeep;
    };
    try {
        nlohmann::json value = nlohmann::json::parse(clean, limitDepth);
        // Returning false from the callback only discards values and does not end the parse, so
        // the flag has to be checked here.
        if (tooDeep) {
            if (error) *error = "JSON nested deeper than " + std::to_string(kMaxDepth) + " levels";
            return std::nullopt;
        }
        return value;
    } catch (const nlohmann::json::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

std::string Json::dump(const nlohmann::json& value, int indent) {
    return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace ambrel::util
