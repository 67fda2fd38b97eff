#pragma once
// One game login: sends a try, reads the answer and, while the service keeps
// the player queued, sends the next try after the delay the position asks
// for. A try that fails at the network while queued is sent again after the
// current delay, at most 5 times in a row; other network failures are
// reported at once. Success and refusal end it.
#include "shell/TextRequest.h"
#include "shell/queue/LoginAnswer.h"

#include "platform/core/Timer.h"
#include "platform/net/URLVariables.h"

#include <functional>
#include <memory>
#include <string>

namespace queue {

class LoginQueue : public std::enable_shared_from_this<LoginQueue> {
public:
    static constexpr int kMaxFailedTriesInARow = 5;
    // Answers past this are taken as a network failure.
    static constexpr std::uint64_t kMaxAnswerBytes = 64u * 1024;

    // (answer root element)
    std::function<void(const ambrel::util::XmlElement&)> backCall;
    // (text, kind, time, position, total); kind 0 a refusal, 1 a queue answer.
    std::function<void(const std::string&, int, std::int64_t, int, int)> errorCall;
    // A try that failed at the network (after the retries while queued).
    std::function<void(const std::string&)> networkFailure;

    LoginQueue(std::string address, ambrel::URLVariablesRef vars, std::string site = {}, std::string p = {});
    ~LoginQueue();

    void load();
    void stop();
    int tries() const { return tries_; }

private:
    void onAnswer(const std::string& text);
    void onFailure(const std::string& reason);
    void later(int delayMs);

    std::string address_;
    ambrel::URLVariablesRef vars_;
    std::string site_, p_;
    shell::TextRequestRef request_;
    std::shared_ptr<ambrel::Timer> timer_;
    int delayMs_ = 0; // the current queue delay; 0 before any queue answer
    int failedInARow_ = 0;
    int tries_ = 0;
    bool ended_ = false;
};

using LoginQueueRef = std::shared_ptr<LoginQueue>;

} // namespace queue
