/*
 * Holds the launch's small calculations, which depend on nothing but their arguments, and a
 * watchdog whose only state is the last value, the time it changed and whether it fired. Times
 * come from the caller, so every feed must use the clock that the constructor was given.
 */
#include "shell/LaunchRules.h"

#include <cmath>
#include <cstring>

namespace shell {

int clampProgress(double value) {
    // NaN fails every comparison below and would reach the integer cast, which is undefined for
    // it.
    if (std::isnan(value)) return 1;
    const double cut = std::trunc(value);
    if (cut <= 0) return 1;
    if (cut >= 100) return 99;
    return static_cast<int>(cut);
}

std::optional<int> clientStageProgress(double totalPro) {
    if (std::isnan(totalPro)) return std::nullopt;
    // The client's own figure is clamped first, then placed after the
    // launch's own 43.75: 44 at the least, 142 at the most.
    return static_cast<int>(std::trunc(43.75 + clampProgress(totalPro)));
}

std::optional<double> downloadRatio(double loaded, double total) {
    if (std::isnan(loaded) || std::isnan(total) || total <= 0) return std::nullopt;
    return loaded / total;
}

double smallScreenProgress(SmallScreenStep step, double ratio) {
    switch (step) {
    case SmallScreenStep::CheckList: return ratio * 50;
    // A ratio of 0.5 gives 75 here and 90 for the background.
    case SmallScreenStep::FirstModule: return 50 + ratio * 50;
    case SmallScreenStep::Background: return 80 + ratio * 20;
    }
    return 0;
}

bool archiveHasHeader(ambrel::util::ByteView data, const std::string& listedMd5) {
    if (listedMd5.size() == 32 && data.size() >= 37 && std::memcmp(data.data() + 5, listedMd5.data(), 32) == 0)
        return true;
    return data.size() > 37 && std::memcmp(data.data(), "wave9", 5) == 0;
}

bool StallWatchdog::feed(int value, double nowMs) {
    if (fired_) return false;
    // last_ starts at 0, so a first feed of 0 counts from construction.
    if (value == last_) {
        if (nowMs - lastChangeMs_ > kStallMs) {
            fired_ = true;
            return true;
        }
    } else {
        lastChangeMs_ = nowMs;
    }
    last_ = value;
    return false;
}

} // namespace shell
