/*
 * Checks when a ScopeGuard runs its clean-up and where an error thrown by that clean-up goes. A
 * table covers normal, dismissed and failing exits, and two further tests let the clean-up itself
 * throw, with and without another error under way.
 */
#include "platform/core/ExecutionContext.h"
#include "platform/core/ScopeGuard.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace ambrel;

namespace {

// One scope: the guard's clean-up counts its runs (and throws when asked),
// then the scope's work throws or not, and is kept (dismissed) or not.
struct Exit {
    const char* name;
    bool workThrows;
    bool dismissed;
    int cleanups; // runs of the clean-up
};

TEST(ScopeGuard, TheCleanUpRunsOnEveryExitThatWasNotDismissed) {
    const Exit cases[] = {
        {"normal exit", false, false, 1},
        {"normal exit, dismissed", false, true, 0},
        {"error before the dismissal", true, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int cleanups = 0;
        bool reachedCaller = false;
        try {
            ScopeGuard guard([&] { ++cleanups; });
            // Thrown before the dismissal is reached, so the clean-up still runs during unwinding.
            if (c.workThrows) throw std::runtime_error("work failed");
            if (c.dismissed) guard.dismiss();
        } catch (const std::runtime_error& e) {
            reachedCaller = std::string(e.what()) == "work failed";
        }
        EXPECT_EQ(cleanups, c.cleanups);
        EXPECT_EQ(reachedCaller, c.workThrows);
    }
}

// The guard runs its clean-up on leaving the block, so its destructor must be allowed to throw.
// Under the default noexcept the program would terminate instead.
TEST(ScopeGuard, ACleanUpThatFailsOnANormalExitReachesTheCaller) {
    EXPECT_THROW(
        {
            ScopeGuard guard([] { throw std::runtime_error("clean-up failed"); });
        },
        std::runtime_error);
}

TEST(ScopeGuard, WhileAnErrorIsOnItsWayTheCleanUpsOwnFailureIsReportedAndTheFirstErrorGoesOn) {
    auto movie = std::make_shared<ExecutionContext>("movie", ExecutionContext::root());
    std::vector<std::string> reported;
    movie->setErrorSink([&](std::exception_ptr, const std::string& m) { reported.push_back(m); });
    std::string caught;
    {
        ExecutionContext::Scope scope(movie);
        try {
            // In C++ an exception that leaves a destructor during unwinding ends the program, so
            // the guard has to catch this one and report it to the current context.
            ScopeGuard guard([] { throw std::runtime_error("clean-up failed"); });
            throw std::runtime_error("work failed");
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
    }
    EXPECT_EQ(caught, "work failed");
    EXPECT_EQ(reported, std::vector<std::string>{"clean-up failed"});
}

} // namespace
