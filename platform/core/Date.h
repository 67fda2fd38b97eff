#pragma once
// A point in time as code sees it: milliseconds since the epoch, read and
// built in the machine's local time. An invalid date holds NaN.
#include "platform/core/Convert.h"
#include "platform/core/Object.h"

#include <memory>

namespace ambrel {

class Date : public Object {
public:
    static constexpr const char* kClassName = "Date";

    explicit Date(double timeMs = 0) : time_(timeMs) {}
    // Local time; month from 0. Out-of-range parts carry over (month 12 is
    // January of the next year).
    static std::shared_ptr<Date> fromLocal(int year, int month, int day, int hours = 0, int minutes = 0,
                                           int seconds = 0, int milliseconds = 0);

    double time() const { return time_; }
    void setTime(double ms) { time_ = ms; }
    bool valid() const;

    // Local-time parts (NaN for an invalid date).
    double fullYear() const;
    double month() const;
    double date() const;
    double hours() const;
    double minutes() const;
    double seconds() const;
    double milliseconds() const;

protected:
    std::string nativeClassName() const override { return kClassName; }

private:
    double time_;
};

using DateRef = std::shared_ptr<Date>;

// Reflection reports a date-typed member as "Date".
template <> struct Coerce<std::shared_ptr<Date>> {
    static std::shared_ptr<Date> from(const Value& v) { return v.as<Date>(); }
    static Value to(std::shared_ptr<Date> d) { return Value(std::move(d)); }
    static const char* typeName() { return "Date"; }
};

} // namespace ambrel
