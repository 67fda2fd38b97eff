/*
 * Checks JSON parsing and writing: parse gives a value that may be absent, with the reason going
 * to an optional error string, and dump gives compact or indented text. Both directions turn
 * invalid UTF-8 into U+FFFD instead of failing.
 */
#include "platform/util/Json.h"

#include <gtest/gtest.h>

using namespace ambrel::util;

TEST(Json, InvalidUtf8IsReplacedInsteadOfFailingTheParse) {
    auto v = Json::parse("{\"nome\":\"Jo\xE3o\",\"ok\":true}"); // Latin-1 ã, not UTF-8
    ASSERT_TRUE(v);
    EXPECT_EQ((*v)["nome"], "Jo\xEF\xBF\xBDo");
    EXPECT_EQ((*v)["ok"], true);
}

TEST(Json, MalformedTextGivesNoneWithAReason) {
    // The empty text, trailing commas, single quotes, a second value after the first and comments
    // are refused as well as cut-off input.
    const char* cases[] = {"", "{", "[1,]", "{'a':1}", "nul", "1 2", "{\"a\" 1}", "// c\n1"};
    for (const char* text : cases) {
        std::string error;
        EXPECT_FALSE(Json::parse(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    EXPECT_FALSE(Json::parse("[")); // no error text wanted
}

TEST(Json, NestingBeyondTheLimitIsMalformed) {
    // nested(2) gives "[[]]", so depth is the number of arrays open at once.
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(Json::parse(nested(Json::kMaxDepth)));
    std::string error;
    EXPECT_FALSE(Json::parse(nested(Json::kMaxDepth + 1), &error));
    EXPECT_NE(error.find("deeper"), std::string::npos);
    // A million open brackets must come back as an ordinary failure, not exhaust the stack.
    EXPECT_FALSE(Json::parse(std::string(1000000, '[')));
}

TEST(Json, DumpWritesUtf8AsIsAndReplacesInvalidBytes) {
    // The literal is split because "\xFFb" would be read as one longer hex escape.
    nlohmann::json v = {{"bad", std::string("a\xFF"
                                            "b")},
                        {"good", "\xE4\xB8\xAD"}};
    EXPECT_EQ(Json::dump(v), "{\"bad\":\"a\xEF\xBF\xBD"
                             "b\",\"good\":\"\xE4\xB8\xAD\"}");
    EXPECT_EQ(Json::dump(nlohmann::json::array({1, 2}), 2), "[\n  1,\n  2\n]");
}

TEST(Json, ParsedValuesKeepTheirTypes) {
    auto v = Json::parse(R"({"n": 1.5, "i": -3, "s": "x\u00e9", "a": [null, false], "o": {}})");
    ASSERT_TRUE(v);
    EXPECT_DOUBLE_EQ((*v)["n"].get<double>(), 1.5);
    EXPECT_EQ((*v)["i"].get<int>(), -3);
    EXPECT_EQ((*v)["s"], "x\xC3\xA9");
    EXPECT_TRUE((*v)["a"][0].is_null());
    EXPECT_TRUE((*v)["o"].is_object());
}
