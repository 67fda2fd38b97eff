#pragma once
// The pure rules of the game login: the packed credentials, the queue form of
// an answer and what an answer means. LoginQueue and Loading act on them.
#include "platform/util/Xml.h"

#include <cstdint>
#include <string>

namespace queue {

// The login name for the packed text: ASCII letters, digits and "@*_+-./"
// stay, every other UTF-8 byte becomes "%" and two upper-case hex digits, so
// a "|" in a name never splits the text.
std::string encodeLoginName(const std::string& name);
// name | token | tempPassword | userId.
std::string packLoginText(const std::string& user, const std::string& token, const std::string& tempPassword,
                          std::int64_t userId);

// A field of an answer as a whole number: text that is not one, or one
// outside 32 bits, counts as 0.
std::int32_t wholeOrZero(const std::string& text);

struct QueueForm {
    std::int32_t position = 0;
    std::int32_t wait = 0; // milliseconds; -2: the server cannot tell
    std::int32_t total = 0;
    int delayMs() const;
    // Minutes shown: -2 ("Calculating...") or whole minutes of the wait plus 1.
    std::int64_t timeShown() const;
};
// True when `message` holds the queue form "position|wait|total".
bool isQueueForm(const std::string& message);
QueueForm parseQueueForm(const std::string& message);

enum class AnswerKind { Queued, Success, Refused };
struct LoginAnswer {
    AnswerKind kind = AnswerKind::Refused;
    std::string message;
    std::int32_t userId = 0;
    QueueForm queue;
};
// Reads the root's `message`, `userId` and `value`.
LoginAnswer classifyLoginAnswer(const ambrel::util::XmlElement& root);

} // namespace queue
