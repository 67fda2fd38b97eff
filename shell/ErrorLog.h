#pragma once
// Reports a failure of the client start to the game server ("logReuest").
// The answer is read and ignored.
#include "platform/util/Xml.h"

#include <cstdint>
#include <string>

namespace shell {

class ErrorLog {
public:
    static void sendLog(std::int64_t userId, const std::string& message, const ambrel::util::XmlElement& config);
    static std::string reportText(std::int64_t userId, const std::string& message) {
        return "UserId:" + std::to_string(userId) + "  " + message;
    }
};

} // namespace shell
