/*
 * Checks where trace lines go: to the innermost living TraceCapture, or to standard error when
 * there is none.
 */
#include "platform/util/Trace.h"

#include <gtest/gtest.h>

using namespace ambrel::util;

TEST(Trace, CaptureCollectsLinesInOrderAndTheInnermostWins) {
    TraceCapture outer;
    trace("one");
    {
        TraceCapture inner;
        trace("two");
        EXPECT_EQ(inner.lines(), (std::vector<std::string>{"two"}));
    }
    // The inner capture ended with its scope, so lines reach the outer one again, with invalid
    // UTF-8 replaced.
    trace("three \xFF");
    EXPECT_EQ(outer.lines(), (std::vector<std::string>{"one", "three \xEF\xBF\xBD"}));
}

TEST(Trace, WithoutACaptureLinesGoToStandardError) {
    testing::internal::CaptureStderr();
    trace("to stderr");
    // An empty message still writes its newline.
    trace("");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "to stderr\n\n");
}
