#pragma once
// Runs a clean-up when the scope it is declared in ends, however it ends,
// unless it was dismissed first. The clean-up of a step that may throw sits
// beside the thing it cleans up, and every exit takes it:
//
//     ScopeGuard undo([&] { dispose(built); });
//     fill(built);     // throws: `built` is disposed, the caller gets the error
//     undo.dismiss();  // filled: it stays
//
// On a normal exit an error of the clean-up reaches the caller, as from any
// other call. While an error is already on its way out it stays the one the
// caller gets: a clean-up that fails then too is reported on the current
// context's uncaught-error channel instead of ending the process.
#include "platform/core/ExecutionContext.h"

#include <exception>
#include <utility>

namespace ambrel {

template <class F> class ScopeGuard {
public:
    explicit ScopeGuard(F onExit) : onExit_(std::move(onExit)), errorsAtStart_(std::uncaught_exceptions()) {}
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;

    ~ScopeGuard() noexcept(false) {
        if (!active_) return;
        if (std::uncaught_exceptions() <= errorsAtStart_) {
            onExit_();
            return;
        }
        try {
            onExit_();
        } catch (...) {
            ExecutionContext::current()->reportUncaught(std::current_exception());
        }
    }

    // The scope's work is kept: the clean-up does not run.
    void dismiss() noexcept { active_ = false; }

private:
    F onExit_;
    int errorsAtStart_;
    bool active_ = true;
};

} // namespace ambrel
