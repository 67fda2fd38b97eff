#pragma once
// The pure rules of the client launch: what the loading view is given, when
// the style archive carries the md5-tagged header, and the stall watchdog.
#include "platform/util/Bytes.h"

#include <cstdint>
#include <optional>
#include <string>

namespace shell {

// A progress value for the view: cut toward zero, 0 or less gives 1, 100 or
// more 99, so the view never shows "done" before the client reports it.
int clampProgress(double value);
// The view's value for the client's own stage: 43.75 + totalPro clamped as
// above, cut to a whole number (totalPro 0 gives 44, 56 gives 99, 200 gives
// 142); none when totalPro is not a number.
std::optional<int> clientStageProgress(double totalPro);
// The ratio of one download, none when its total is unknown or 0.
std::optional<double> downloadRatio(double loaded, double total);

// The downloads of the normal start path the small loading screen shows, and
// the span of its percentage each one fills: the check list 0 to 50, the
// first UI module 50 to 100, the loading background 80 to 100.
enum class SmallScreenStep { CheckList, FirstModule, Background };
double smallScreenProgress(SmallScreenStep step, double ratio);

// Whether the archive starts with the 37-byte header "wave9" + md5: when its
// md5 is listed and bytes 5 to 36 equal it, or when it is longer than 37
// bytes and starts with "wave9".
bool archiveHasHeader(ambrel::util::ByteView data, const std::string& listedMd5);

// Calls its action once when the same value stood for more than 300000 ms.
class StallWatchdog {
public:
    static constexpr double kStallMs = 300000;
    explicit StallWatchdog(double nowMs) : lastChangeMs_(nowMs) {}
    // True exactly once: on the feed that finds the stall.
    bool feed(int value, double nowMs);
    bool fired() const { return fired_; }

private:
    int last_ = 0;
    double lastChangeMs_;
    bool fired_ = false;
};

} // namespace shell
