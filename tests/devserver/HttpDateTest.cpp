/*
 * Checks the text form of HTTP dates in both directions: known pairs, round trips through
 * formatting and parsing, and texts the parser must turn down.
 */
#include <gtest/gtest.h>

#include "devserver/HttpDate.h"

namespace {

using ambrel::devserver::formatHttpDate;
using ambrel::devserver::parseHttpDate;

TEST(HttpDate, FormatsAndParsesImfFixdate) {
    EXPECT_EQ(formatHttpDate(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(parseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);
    EXPECT_EQ(formatHttpDate(0), "Thu, 01 Jan 1970 00:00:00 GMT");
    // The first value is 29 February 2000 at midnight, the second the last second of 2099.
    for (std::time_t t : {std::time_t{951782400}, std::time_t{4102444799}})
        EXPECT_EQ(parseHttpDate(formatHttpDate(t)), t);
}

TEST(HttpDate, OtherFormsAreNoDate) {
    for (const char* text : {"", "yesterday", "Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994",
                             "Sun, 06 Nov 1994 08:49:37 PST", "Sun, 06 Foo 1994 08:49:37 GMT",
                             "Sun, 06 Nov 1994 25:49:37 GMT", "Sun, 06 Nov 1994 08:49:37 GMT trailing"}) {
        EXPECT_FALSE(parseHttpDate(text)) << text;
    }
}

} // namespace
