#pragma once
// The tutorial progress: its milestones, the two questions the game client
// asks of a progress value, and the save ("updateplayernovice"), posted
// straight to the game's web services. The game client, in the shell's code
// domain, reaches the class by name.
//
// A save always ends: its call-back runs once, with the completion event or
// an "ioError" event naming the status, the transport error or the time-out
// (10000 ms), so whoever waits for it goes on either way.
#include "platform/core/ClassDef.h"
#include "platform/core/Function.h"
#include "platform/core/Object.h"

#include <cstdint>
#include <string>

namespace register_ {

class NewbieSPHelper {
public:
    static constexpr const char* kClassName = "register.NewbieSPHelper";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static constexpr std::int32_t NEWBIE_SELECT_ROLE = 15000;
    static constexpr std::int32_t NEWBIE_START_CAMPAIGN = 16000;
    static constexpr std::int32_t NEWBIE_GOTOCASTLE = 19000;
    static constexpr const char* SERVICE = "updateplayernovice";
    static constexpr double kTimeoutMs = 10000;
    static constexpr std::uint64_t kMaxAnswerBytes = 64 * 1024;

    NewbieSPHelper() = delete;

    // Writes the value into the record's `noviceProcess` and posts it with
    // the record's `userId` and `key`; the call-back, when given, gets the
    // outcome (above).
    static void saveNoviceProcess(const ambrel::ObjectRef& userInfo, std::int32_t value,
                                  const ambrel::FunctionRef& callBack = nullptr);
    static bool checkIsEnterSP(std::int32_t progress) { return progress < NEWBIE_SELECT_ROLE; }
    static bool checkIsEnterSelectRole(std::int32_t progress) { return progress == NEWBIE_SELECT_ROLE; }

    // Saves still waiting for their outcome (tests).
    static std::size_t pending();
};

} // namespace register_
