/*
 * Pins the launch rules with small tables of input and expected result: progress figures, download
 * ratios, the small screen's spans, the archive header and the stall watchdog. The rules are
 * called directly, with no screen or network. The watchdog alone carries state from call to call,
 * so its feeds have to stay in their written order.
 */
#include "shell/LaunchRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace shell;

// Fractions are dropped, not rounded: 98.99 gives 98. Infinity gives 99, so the limit has to apply
// while the figure is still a double; converting infinity to int is undefined.
TEST(LaunchRules, ProgressIsCutAndKeptBetween1And99) {
    struct Case {
        double in;
        int out;
    } cases[] = {{-5, 1},     {0, 1},   {0.9, 1},  {1, 1},    {43.75, 43},
                 {98.99, 98}, {99, 99}, {100, 99}, {142, 99}, {std::numeric_limits<double>::infinity(), 99}};
    for (auto c : cases) EXPECT_EQ(clampProgress(c.in), c.out) << c.in;
}

// The figure is cut before 43.75 is added: 12.9 becomes 12, and 55.75 shows as 55, where adding
// first would show 56.
TEST(LaunchRules, TheClientStageAdds4375ToTheClampedFigureAndIgnoresANonNumber) {
    const struct {
        double totalPro;
        int shown;
    } cases[] = {{0, 44},  {0.5, 44},   {-100, 44}, {1, 44},    {12.9, 55},
                 {56, 99}, {98.9, 141}, {100, 142}, {200, 142}, {std::numeric_limits<double>::infinity(), 142}};
    for (auto c : cases) EXPECT_EQ(clientStageProgress(c.totalPro), c.shown) << c.totalPro;
    EXPECT_EQ(clientStageProgress(std::nan("")), std::nullopt);
}

TEST(LaunchRules, ADownloadWithoutATotalGivesNoRatio) {
    EXPECT_EQ(downloadRatio(5, 0), std::nullopt);
    EXPECT_EQ(downloadRatio(5, std::nan("")), std::nullopt);
    EXPECT_DOUBLE_EQ(*downloadRatio(5, 10), 0.5);
}

TEST(LaunchRules, TheSmallScreenGivesEachDownloadItsSpan) {
    const struct {
        SmallScreenStep step;
        double ratio, shown;
    } cases[] = {
        {SmallScreenStep::CheckList, 0, 0},      {SmallScreenStep::CheckList, 0.5, 25},
        {SmallScreenStep::CheckList, 1, 50},     {SmallScreenStep::FirstModule, 0, 50},
        {SmallScreenStep::FirstModule, 0.5, 75}, {SmallScreenStep::FirstModule, 1, 100},
        {SmallScreenStep::Background, 0, 80},    {SmallScreenStep::Background, 0.5, 90},
        {SmallScreenStep::Background, 1, 100},
    };
    for (auto c : cases)
        EXPECT_DOUBLE_EQ(smallScreenProgress(c.step, c.ratio), c.shown) << static_cast<int>(c.step) << " " << c.ratio;
}

TEST(LaunchRules, ArchiveHeaderRule) {
    const std::string md5 = "0123456789abcdef0123456789abcdef";
    auto bytes = [](const std::string& s) { return ambrel::util::toBytes(s); };
    // The escape \x04 ends at the r because r is no hex digit; a text starting with a to f would
    // be swallowed by it.
    const std::string zip = "PK\x03\x04rest";
    struct Case {
        const char* what;
        std::string data, listed;
        bool header;
    } cases[] = {
        {"listed md5 in bytes 5..36", "xxxxx" + md5 + zip, md5, true},
        {"wave9 without a listed md5", "wave9" + md5 + zip, "", true},
        {"wave9 whose md5 does not match", "wave9" + std::string(32, 'f') + zip, md5, true},
        {"plain ZIP", zip + std::string(40, 'z'), md5, false},
        {"wave9 of exactly 37 bytes", "wave9" + md5, "", false},
        {"shorter than the header", "wave9", md5, false},
    };
    for (const auto& c : cases) {
        auto b = bytes(c.data);
        EXPECT_EQ(archiveHasHeader(ambrel::util::ByteView(b), c.listed), c.header) << c.what;
    }
}

TEST(LaunchRules, TheStallWatchdogFiresOnceAfter300000msWithoutAChange) {
    StallWatchdog w(1000000); // the shell ran long before the launch
    EXPECT_FALSE(w.feed(0, 1000001));
    // The change to 5 restarts the count at 1000002. Exactly 300000 ms later is still quiet; one
    // more fires.
    EXPECT_FALSE(w.feed(5, 1000002));
    EXPECT_FALSE(w.feed(5, 1300002));
    EXPECT_TRUE(w.feed(5, 1300003));
    EXPECT_FALSE(w.feed(5, 2000000));
    EXPECT_TRUE(w.fired());
}
