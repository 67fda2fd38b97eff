#pragma once
// The launcher's one way to run a step whose failure must not stop what
// comes after it (a start step, a store read or write, closing a request):
// the step runs, and when it throws, what was being done and why it failed
// go to the trace channel. The caller learns whether the step completed and
// decides what that means for its feature; nothing fails unseen.
#include <exception>
#include <stdexcept>
#include <string_view>

namespace launcher {

// A failure the launcher has already reported once, in one place, and
// expects again (every write while the storage takes none): the step fails
// without a trace line of its own.
struct FalhaJaRelatada : std::runtime_error {
    using std::runtime_error::runtime_error;
};

namespace detail {
void relataFalha(std::string_view oQue, std::string_view motivo);
} // namespace detail

// True when `passo` ran to its end; false (and one trace line, none for a
// FalhaJaRelatada) when it threw.
template <class F> bool tentaPasso(std::string_view oQue, F&& passo) {
    try {
        passo();
        return true;
    } catch (const FalhaJaRelatada&) {
        // Reported where it was found; the caller still learns the step failed.
    } catch (const std::exception& e) {
        detail::relataFalha(oQue, e.what());
    } catch (...) {
        detail::relataFalha(oQue, "an exception that is not a std::exception");
    }
    return false;
}

} // namespace launcher
