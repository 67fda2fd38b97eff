#pragma once
// HTTP dates (IMF-fixdate, "Sun, 06 Nov 1994 08:49:37 GMT") for Last-Modified
// and If-Modified-Since, formatted and parsed without the C locale's help.

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace ambrel::devserver {

std::string formatHttpDate(std::time_t t);

// Accepts IMF-fixdate only (what every current client sends); anything else is
// "no date", which makes the condition not apply.
std::optional<std::time_t> parseHttpDate(std::string_view text);

} // namespace ambrel::devserver
