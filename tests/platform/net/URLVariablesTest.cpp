/*
 * Checks how URLVariables turns name and value pairs into query text and back. The tests escape
 * single values, print pairs after add and set, parse text with odd separators and escapes, and at
 * the end send awkward pairs through toString and the parsing constructor and compare both lists.
 */
#include "platform/net/URLVariables.h"
#include "platform/core/Errors.h"

#include <gtest/gtest.h>

using namespace ambrel;

namespace {

TEST(URLVariablesTest, EncodingKeepsOnlyUnreservedCharacters) {
    struct Case {
        std::string value;
        std::string encoded;
    };
    for (const Case& c : std::vector<Case>{{"abc-XYZ_0.9~", "abc-XYZ_0.9~"},
                                           {"a b", "a%20b"},
                                           {"a+b", "a%2Bb"},
                                           {"&=?#/%", "%26%3D%3F%23%2F%25"},
                                           {"\xc3\xa9", "%C3%A9"},
                                           {"", ""},
                                           {std::string("a\0b", 3), "a%00b"}}) {
        EXPECT_EQ(URLVariables::encodeComponent(c.value), c.encoded) << c.value;
    }
}

TEST(URLVariablesTest, ToStringKeepsOrderAndRepeatedNames) {
    URLVariables v;
    v.add("z", "1");
    v.add("a", "x y");
    v.add("z", "2");
    EXPECT_EQ(v.toString(), "z=1&a=x%20y&z=2");
    // Setting a repeated name overwrites its first pair in place and drops the later ones, so z
    // stays ahead of a.
    v.set("z", "3");
    EXPECT_EQ(v.toString(), "z=3&a=x%20y");
}

TEST(URLVariablesTest, DecodeReadsPlusAsSpaceAndPercentEscapes) {
    // Empty pieces from && and the trailing & are skipped, a malformed escape such as %zz stays as
    // text, and only the first = splits a pair.
    URLVariables v("a=1&b=x+y%20z&c=%2B&d=&e=%zz&&f=a=b&");
    EXPECT_EQ(v.pairs(), (std::vector<std::pair<std::string, std::string>>{
                             {"a", "1"}, {"b", "x y z"}, {"c", "+"}, {"d", ""}, {"e", "%zz"}, {"f", "a=b"}}));
}

TEST(URLVariablesTest, DecodeOfTextWithoutPairsFailsAndAddsNothing) {
    URLVariables v;
    v.add("kept", "1");
    try {
        // The valid a=1 comes before the bad piece, so this also shows that no half of a failed
        // decode is kept.
        v.decode("a=1&garbage");
        FAIL() << "no error";
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.errorID(), 2101);
    }
    EXPECT_EQ(v.toString(), "kept=1");
}

TEST(URLVariablesTest, EncodeThenDecodeGivesTheSamePairs) {
    URLVariables v;
    v.add("n a+m&e", "v=a l%u+e \xe2\x82\xac");
    v.add("", "empty name");
    URLVariables back(v.toString());
    EXPECT_EQ(back.pairs(), v.pairs());
}

} // namespace
