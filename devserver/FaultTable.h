#pragma once
// Scripted misbehaviour per path, set by tests: a sequence of statuses (one per
// request, then normal answers), a delay, a hang, an answer held back until
// the test lets it go, a dropped connection, a truncated body, a body that
// trickles in three pieces.

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace ambrel::devserver {

class FaultError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What to do with one request.
struct FaultAction {
    // Answer with this status and `body` instead of the normal answer. A
    // scripted 200 without a body is the normal answer, so "fail twice, then
    // serve the real file" reads [500, 500, 200].
    std::optional<int> status;
    std::string body;
    bool hasBody = false;
    int delayMs = 0;
    bool hang = false;
    bool hold = false; // wait, answering nothing, while the path's fault holds
    bool drop = false;
    long long truncate = -1; // send only this many body bytes (Content-Length stays the full size)
    // Send the body in kTricklePieces pieces with trickleGapMs between them
    // (the head goes out with the first): a slow download that is never silent
    // for as long as one gap.
    bool trickle = false;
    int trickleGapMs = kTrickleGapMs;

    static constexpr int kTricklePieces = 3;
    static constexpr int kTrickleGapMs = 20000;
};

class FaultTable {
public:
    // One fault object or an array of them: {"path", "statuses", "delayMs",
    // "hang", "hold", "drop", "truncate", "trickle", "trickleGapMs", "body"}. A fault replaces any earlier fault of
    // its path. Throws FaultError naming the bad entry; then nothing is changed.
    void set(const nlohmann::json& faults);
    void clear();

    // Consumes the next scripted status of `path` (already lower-cased).
    FaultAction take(const std::string& path);
    // Whether the fault of `path` (already lower-cased) holds its requests.
    bool holds(const std::string& path);

private:
    struct Fault {
        std::deque<int> statuses;
        FaultAction every; // what applies to every request of the path
    };
    static std::pair<std::string, Fault> parse(const nlohmann::json& item);

    std::mutex mutex_;
    std::map<std::string, Fault> faults_;
};

} // namespace ambrel::devserver
