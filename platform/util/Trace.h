#pragma once
// The trace channel: diagnostic lines of the running code, one UTF-8 line per
// call, written to stderr unless a test captures them.
#include <string>
#include <string_view>
#include <vector>

namespace ambrel::util {

// Invalid UTF-8 in the line is written as U+FFFD.
void trace(std::string_view line);

// While alive, trace lines go to this capture instead of stderr (the
// innermost one when captures nest).
class TraceCapture {
public:
    TraceCapture();
    ~TraceCapture();
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    std::vector<std::string> lines() const;

private:
    friend void trace(std::string_view line);
    std::vector<std::string> lines_;
};

} // namespace ambrel::util
