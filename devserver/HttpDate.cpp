/*
 * Converts between time_t and the fixed GMT date text of HTTP headers, with its own English name
 * tables so the two directions agree.
 */
#include "devserver/HttpDate.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace ambrel::devserver {
namespace {

// Order follows tm_wday, where 0 is Sunday; kMonths likewise follows tm_mon, where 0 is January.
constexpr std::array<const char*, 7> kDays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

} // namespace

std::string formatHttpDate(std::time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday], tm.tm_mday,
                  kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

std::optional<std::time_t> parseHttpDate(std::string_view text) {
    std::string s(text);
    char day[4] = {}, month[4] = {}, zone[4] = {};
    int mday = 0, year = 0, hour = 0, minute = 0, second = 0, used = 0;
    // %n stores how far the scan got without adding to the count of 8, so comparing used with the
    // length rejects trailing text.
    if (std::sscanf(s.c_str(), "%3s, %2d %3s %4d %2d:%2d:%2d %3s%n", day, &mday, month, &year, &hour, &minute, &second,
                    zone, &used) != 8 ||
        static_cast<size_t>(used) != s.size() || std::strcmp(zone, "GMT") != 0) {
        return std::nullopt;
    }
    int mon = -1;
    for (int i = 0; i < 12; ++i) {
        if (std::strcmp(month, kMonths[i]) == 0) mon = i;
    }
    // Second 60 is let through for leap seconds; timegm carries it into the next minute.
    if (mon < 0 || mday < 1 || mday > 31 || hour > 23 || minute > 59 || second > 60) return std::nullopt;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = mon;
    tm.tm_mday = mday;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return timegm(&tm);
}

} // namespace ambrel::devserver
