/*
 * Exceptions that carry a name and a number beside the message. The derived structs only fix the
 * name and a default number, so a handler can catch one kind by its type, or all of them as
 * ScriptError.
 */
#pragma once
// Errors that code can catch by kind, as the runtime raises them.
#include <stdexcept>
#include <string>

namespace ambrel {

class ScriptError : public std::runtime_error {
public:
    ScriptError(std::string name, const std::string& message, int errorID = 0)
        : std::runtime_error(message), name_(std::move(name)), errorID_(errorID) {}
    const std::string& name() const { return name_; }
    int errorID() const { return errorID_; }

private:
    std::string name_;
    int errorID_;
};

struct ReferenceError : ScriptError {
    explicit ReferenceError(const std::string& m, int id = 1065) : ScriptError("ReferenceError", m, id) {}
};
struct TypeError : ScriptError {
    // The default number gives way to one passed in: addEventListener throws this type with 2007
    // for a null listener.
    explicit TypeError(const std::string& m, int id = 1034) : ScriptError("TypeError", m, id) {}
};
struct ArgumentError : ScriptError {
    explicit ArgumentError(const std::string& m, int id = 2004) : ScriptError("ArgumentError", m, id) {}
};
struct RangeError : ScriptError {
    explicit RangeError(const std::string& m, int id = 2006) : ScriptError("RangeError", m, id) {}
};
struct IOError : ScriptError {
    explicit IOError(const std::string& m, int id = 2038) : ScriptError("IOError", m, id) {}
};
struct SecurityError : ScriptError {
    explicit SecurityError(const std::string& m, int id = 2048) : ScriptError("SecurityError", m, id) {}
};

} // namespace ambrel
