#pragma once
// The message of the error a call raises, for tests that check what an
// error says; "(nothing raised)" when the call returns.
#include <exception>
#include <functional>
#include <string>

namespace ambrel::testsupport {

inline std::string raisedBy(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(nothing raised)";
}

} // namespace ambrel::testsupport
