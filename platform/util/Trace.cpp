/*
 * Hands each line to the newest living capture, or to stderr when there is none. One mutex guards
 * the capture stack, the captured lines and the write, so lines traced by different threads do not
 * mix.
 */
#include "platform/util/Trace.h"

#include "platform/util/Text.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace ambrel::util {

namespace {

// Library threads may trace too; the channel is the one shared resource.
std::mutex& channelMutex() {
    static std::mutex m;
    return m;
}

std::vector<TraceCapture*>& captures() {
    static std::vector<TraceCapture*> stack;
    return stack;
}

} // namespace

void trace(std::string_view line) {
    // Done before locking, so other threads do not wait for the conversion.
    std::string text = sanitizeUtf8(line);
    std::lock_guard lock(channelMutex());
    if (!captures().empty()) {
        captures().back()->lines_.push_back(std::move(text));
        return;
    }
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

TraceCapture::TraceCapture() {
    std::lock_guard lock(channelMutex());
    captures().push_back(this);
}

TraceCapture::~TraceCapture() {
    std::lock_guard lock(channelMutex());
    auto& stack = captures();
    // Removes by identity rather than popping the top, so captures may end in any order.
    stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
}

std::vector<std::string> TraceCapture::lines() const {
    std::lock_guard lock(channelMutex());
    return lines_;
}

} // namespace ambrel::util
