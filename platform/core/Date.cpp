/*
 * Splits a time value into local calendar parts and builds one from such parts, both by the C
 * library's time zone rules. The getters convert anew on each call, so setTime has no cached parts
 * to refresh.
 */
#include "platform/core/Date.h"

#include <cmath>
#include <ctime>

namespace ambrel {

namespace {
bool localParts(double timeMs, std::tm& out, double& ms) {
    if (!std::isfinite(timeMs)) return false;
    // Rounding down instead of toward zero keeps the remainder from going negative before the
    // epoch: -1 ms gives second -1 and 999 ms.
    double secs = std::floor(timeMs / 1000.0);
    ms = timeMs - secs * 1000.0;
    std::time_t t = static_cast<std::time_t>(secs);
    return localtime_r(&t, &out) != nullptr;
}

double part(double timeMs, int which) {
    std::tm tm{};
    double ms = 0;
    if (!localParts(timeMs, tm, ms)) return std::nan("");
    switch (which) {
    case 0: return tm.tm_year + 1900.0;
    case 1: return tm.tm_mon;
    case 2: return tm.tm_mday;
    case 3: return tm.tm_hour;
    case 4: return tm.tm_min;
    case 5: return tm.tm_sec;
    default: return ms;
    }
}
} // namespace

std::shared_ptr<Date> Date::fromLocal(int year, int month, int day, int hours, int minutes, int seconds,
                                      int milliseconds) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month;
    tm.tm_mday = day;
    tm.tm_hour = hours;
    tm.tm_min = minutes;
    tm.tm_sec = seconds;
    // A negative value lets mktime work out whether daylight saving applies.
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    // The result -1 is both mktime's failure value and the second before the epoch, so it counts
    // as a time only when the parts name 31 December 1969.
    if (t == static_cast<std::time_t>(-1) && !(year == 1969 && month == 11 && day == 31))
        return std::make_shared<Date>(std::nan(""));
    return std::make_shared<Date>(static_cast<double>(t) * 1000.0 + milliseconds);
}

bool Date::valid() const { return std::isfinite(time_); }
double Date::fullYear() const { return part(time_, 0); }
double Date::month() const { return part(time_, 1); }
double Date::date() const { return part(time_, 2); }
double Date::hours() const { return part(time_, 3); }
double Date::minutes() const { return part(time_, 4); }
double Date::seconds() const { return part(time_, 5); }
double Date::milliseconds() const { return part(time_, 6); }

} // namespace ambrel
