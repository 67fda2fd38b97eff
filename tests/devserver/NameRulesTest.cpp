// The creation service's name check: the word list as the client's analyzer
// reads it, the client's trim, and the refusals in their order.

#include <gtest/gtest.h>

#include "devserver/NameRules.h"

namespace {

using ambrel::devserver::NameRules;

TEST(NameRules, ReadsLinesOneAndTwoOfTheWordListLowerCasedAndDropsEmptyWords) {
    const struct {
        const char* what;
        const char* text;
        std::u32string chars;
        std::vector<std::string> words;
    } cases[] = {
        {"three lines and more", "~!@#\nAdmin|GM||x\nchat|words\nfurther", U"~!@#", {"admin", "gm", "x"}},
        {"one line", "AB", U"ab", {}},
        {"nothing", "", U"", {}},
        {"a CR before the LF stays", "a\r\nb|c\r\nz", U"a\r", {"b", "c\r"}},
        {"capitals beyond ASCII", "ÉΔ\nÇAMA|Ёж", U"éδ", {"çama", "ёж"}},
        {"bytes that are no UTF-8 in line 1", "a\xff\nw", U"a\uFFFD", {"w"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto rules = NameRules::fromWordList(c.text);
        EXPECT_EQ(rules.chars(), c.chars);
        EXPECT_EQ(rules.words(), c.words);
    }
}

TEST(NameRules, TrimsTheBlanksTheClientTrimsAndNothingElse) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{" Aurelia ", "Aurelia"},
                 {"\t\r\n\v\fab c\t", "ab c"},
                 {"   ", ""},
                 {"", ""},
                 {"ad min", "ad min"},
                 {"\xc2\xa0x\xc2\xa0", "\xc2\xa0x\xc2\xa0"}, // no-break spaces stay
                 {"\xe3\x80\x80nome", "\xe3\x80\x80nome"}};   // so does the ideographic space
    for (const auto& c : cases) EXPECT_EQ(NameRules::trimmed(c.in), c.out) << c.in;
}

TEST(NameRules, LowerCasesLettersOfTheCommonScripts) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"ADMIN gm", "admin gm"}, {"ÀÉÎÕÜÞ", "àéîõüþ"}, {"×÷", "×÷"},      {"ŁÓDŹ ĄĘ", "łódź ąę"},
                 {"ΑΒΓΩ", "αβγω"},         {"ДЖЁЄ", "джёє"},   {"İz", "iz"},       {"Ÿ", "ÿ"},
                 {"中文", "中文"},         {"a\xff" "B", "a\xff" "b"}};
    for (const auto& c : cases) EXPECT_EQ(NameRules::lowerCased(c.in), c.out) << c.in;
    EXPECT_EQ(NameRules::lowerCased("a\xff" "B", true), "a\xef\xbf\xbd" "b");
}

TEST(NameRules, RefusesInTheOrderOfItsChecks) {
    const auto rules = NameRules::fromWordList("~#é\nadmin|gm|ção\nchatword");
    const struct {
        const char* name;
        const char* refusal; // empty: passes
    } cases[] = {
        {"", NameRules::kEmpty},
        {"a\xff" "bcd", NameRules::kNotUtf8},
        {"\xe4\xb8", NameRules::kNotUtf8},          // cut inside a character
        {"\xc0\xaf" "abc", NameRules::kNotUtf8},   // an overlong "/"
        {"\xed\xa0\x80" "ab", NameRules::kNotUtf8}, // a surrogate
        {"abc", NameRules::kTooShort},
        {"ab~", NameRules::kTooShort}, // the length comes first
        {"abcd", ""},
        {"abcdefghijkl", ""},
        {"abcdefghijklm", NameRules::kTooLong},
        {"中中中中a", NameRules::kTooLong}, // 13 bytes in 5 characters
        {"中文名字", ""},                   // 12 bytes
        {"ab~cd", NameRules::kForbiddenChar},
        {"abc#", NameRules::kForbiddenChar},
        {"café", NameRules::kForbiddenChar},
        {"CAFÉ", ""}, // the characters are compared as typed, as the client compares them
        {"xAdMiNx", NameRules::kForbiddenWord},
        {"Sigmund", NameRules::kForbiddenWord}, // "gm" inside
        {"EDIÇÃO", NameRules::kForbiddenWord},
        {"ad min", ""},
        {"chatword", ""}, // chat words do not concern names
    };
    for (const auto& c : cases) EXPECT_EQ(rules.refusal(c.name), c.refusal) << c.name;
    EXPECT_EQ(NameRules().refusal("admin"), "") << "without a word list only the length counts";
    EXPECT_EQ(NameRules().refusal("abc"), NameRules::kTooShort);
}

} // namespace
