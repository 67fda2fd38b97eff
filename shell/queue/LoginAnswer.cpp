/*
 * Translates between the login service's text formats and plain values, without state or input and
 * output. Outgoing credentials are escaped and joined with bars; an incoming root element is
 * sorted into queued, success or refused, with wholeOrZero reading its numbers. Malformed numbers
 * become 0 rather than errors, and the classification relies on that.
 */
#include "shell/queue/LoginAnswer.h"

#include <charconv>
#include <cstdio>
#include <limits>

namespace queue {

std::string encodeLoginName(const std::string& name) {
    static const std::string kept = "@*_+-./";
    std::string out;
    // Unsigned, so that a byte such as 0xC3 prints as "%C3"; a sign-extended negative value would
    // print more digits.
    for (unsigned char c : name) {
        const bool ascii = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (ascii || kept.find(static_cast<char>(c)) != std::string::npos) {
            out += static_cast<char>(c);
        } else {
            // Room for "%", two digits and the closing zero.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

std::string packLoginText(const std::string& user, const std::string& token, const std::string& tempPassword,
                          std::int64_t userId) {
    return encodeLoginName(user) + "|" + token + "|" + tempPassword + "|" + std::to_string(userId);
}

std::int32_t wholeOrZero(const std::string& text) {
    std::size_t b = text.find_first_not_of(" \t\r\n");
    std::size_t e = text.find_last_not_of(" \t\r\n");
    // Empty or blank text; e is also npos then and must not be used.
    if (b == std::string::npos) return 0;
    const char* first = text.data() + b;
    const char* last = text.data() + e + 1;
    // from_chars does not accept a leading plus sign.
    if (*first == '+') ++first;
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(first, last, v);
    // Stopping before the end means trailing characters, so "12a" gives 0 and not 12.
    if (ec != std::errc() || p != last) return 0;
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return 0;
    return static_cast<std::int32_t>(v);
}

// The limits are exclusive: position 100 waits 5 seconds, 101 waits 10.
int QueueForm::delayMs() const {
    if (position > 300) return 30000;
    if (position > 200) return 20000;
    if (position > 100) return 10000;
    return 5000;
}

std::int64_t QueueForm::timeShown() const {
    if (wait == -2) return -2;
    const std::int64_t seconds = wait / 1000; // toward zero
    // A wait of 90000 is 90 seconds, 90 / 60 + 1 = 2 minutes; a wait of 0 shows 1.
    return seconds / 60 + 1;
}

bool isQueueForm(const std::string& message) { return message.find('|') != std::string::npos; }

// "120|90000|450" gives position 120, wait 90000 and total 450. Fields that are missing stay empty
// and read as 0; text after a third bar is ignored.
QueueForm parseQueueForm(const std::string& message) {
    std::string fields[3];
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        std::size_t bar = message.find('|', start);
        fields[i] = message.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return {wholeOrZero(fields[0]), wholeOrZero(fields[1]), wholeOrZero(fields[2])};
}

LoginAnswer classifyLoginAnswer(const ambrel::util::XmlElement& root) {
    LoginAnswer a;
    a.message = root.attribute("message").value_or("");
    // Tested first: a bar in the message makes the answer a queue form, whatever userId and value
    // say.
    if (isQueueForm(a.message)) {
        a.kind = AnswerKind::Queued;
        a.queue = parseQueueForm(a.message);
        return a;
    }
    a.userId = wholeOrZero(root.attribute("userId").value_or(""));
    const bool refused = root.attribute("value").value_or("") == "false";
    // Success needs a userId other than 0, and a missing value attribute does not count as a
    // refusal.
    a.kind = (a.userId != 0 && !refused) ? AnswerKind::Success : AnswerKind::Refused;
    return a;
}

} // namespace queue
