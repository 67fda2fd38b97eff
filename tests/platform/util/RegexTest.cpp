/*
 * Pins down how the Regex wrapper matches, replaces and splits UTF-8 text, with ECMAScript-like
 * rules for empty matches, split and character classes. Positions are byte offsets into the
 * subject, yet matching moves by whole characters. Patterns that do not compile, and matches that
 * backtrack too far, surface as RegexError.
 */
#include "platform/util/Regex.h"

#include "platform/util/Errors.h"

#include <gtest/gtest.h>

using namespace ambrel::util;

TEST(Regex, ReplacementTextIsTakenLiterally) {
    Regex re("(\\w+)@(\\w+)", Regex::Global);
    EXPECT_EQ(re.replace("ana@x bob@y", "$2:$1 $& $$"), "$2:$1 $& $$ $2:$1 $& $$");
    EXPECT_EQ(Regex("a").replace("banana", "$1"), "b$1nana"); // not global: first only
}

TEST(Regex, CallbackReplacementSeesGroupsAndPositions) {
    Regex re("(\\d)(x)?", Regex::Global);
    std::vector<std::size_t> positions;
    // The matches are "1x" at 0, "2" at 2 and "3" at 4. The callback's result replaces each one,
    // while the "-" between them is copied through. Group 2 is unset for the last two, so it must
    // be tested before it is dereferenced.
    const std::string out = re.replace("1x2-3", [&](const Regex::Match& m) {
        positions.push_back(m.index);
        return "[" + *m.groups[1] + (m.groups[2] ? "+" : "-") + "]";
    });
    EXPECT_EQ(out, "[1+][2-]-[3-]");
    EXPECT_EQ(positions, (std::vector<std::size_t>{0, 2, 4}));
}

TEST(Regex, EmptyMatchesAdvanceOneCharacterWithoutSkippingAny) {
    struct Case {
        const char* pattern;
        std::string subject, replaced;
    };
    // For b* on "abc" there is an empty match at 0, "b" at 1, an empty match at 2 right after it
    // and another at the end, which gives "-a--c-".
    const Case cases[] = {
        {"x*", "abc", "-a-b-c-"},
        {"b*", "abc", "-a--c-"},
        {"", "", "-"},
        {"", "\xE4\xB8\xAD\xF0\x9F\x98\x80", "-\xE4\xB8\xAD-\xF0\x9F\x98\x80-"}, // never inside a character
        {"$", "ab", "ab-"},
        {"\\b", "hi there", "-hi- -there-"},
        {"a*?", "aa", "-a-a-"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Regex(c.pattern, Regex::Global).replace(c.subject, "-"), c.replaced) << c.pattern;
    }
    std::vector<std::size_t> starts;
    // The é fills bytes 1 and 2, so offset 2 is not a valid place for an empty match.
    for (const auto& m : Regex("").matchAll("a\xC3\xA9z")) starts.push_back(m.index);
    EXPECT_EQ(starts, (std::vector<std::size_t>{0, 1, 3, 4}));
}

TEST(Regex, SplitFollowsTheRuntimesRules) {
    struct Case {
        const char* pattern;
        std::string subject;
        std::vector<std::string> pieces;
    };
    // An empty subject gives one empty piece when the pattern does not match it and no pieces when
    // it does. Captured groups are inserted between the pieces, as in "(,)".
    const Case cases[] = {
        {",", "a,b,,c,", {"a", "b", "", "c", ""}},
        {",", "", {""}},
        {"", "", {}},
        {"", "abc", {"a", "b", "c"}},
        {"", "\xE4\xB8\xAD\xF0\x9F\x98\x80", {"\xE4\xB8\xAD", "\xF0\x9F\x98\x80"}},
        {"x*", "axb", {"a", "b"}},
        {"(,)", "a,b", {"a", ",", "b"}},
        {"(a)|b", "xby", {"x", "", "y"}}, // a group that took no part
        {"\\s+", " lead and trail ", {"", "lead", "and", "trail", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(Regex(c.pattern).split(c.subject), c.pieces) << c.pattern;
}

TEST(Regex, WordClassesStayAscii) {
    std::vector<std::string> words;
    for (const auto& m : Regex("\\w+").matchAll("caf\xC3\xA9_1 na\xC3\xAFve")) words.push_back(m.text());
    EXPECT_EQ(words, (std::vector<std::string>{"caf", "_1", "na", "ve"}));
    EXPECT_FALSE(Regex("^\\d$").test("\xD9\xA3")); // Arabic-Indic three
    EXPECT_TRUE(Regex("^.$").test("\xC3\xA9"));    // but a character is one character
}

TEST(Regex, FlagsChangeCaseAndLineMatching) {
    EXPECT_FALSE(Regex("abc").test("xABCx"));
    EXPECT_TRUE(Regex("abc", Regex::IgnoreCase).test("xABCx"));
    EXPECT_TRUE(Regex("\xC3\xA9", Regex::IgnoreCase).test("\xC3\x89")); // é vs É

    EXPECT_FALSE(Regex("^b").test("a\nb"));
    EXPECT_TRUE(Regex("^b", Regex::Multiline).test("a\nb"));
    EXPECT_FALSE(Regex("a$").test("a\n")); // $ is only the very end
    // Both \r and \n end a line, so $ matches before the \r and both characters survive the
    // replacement.
    EXPECT_EQ(Regex("^\\w+$", Regex::Multiline | Regex::Global).replace("one\r\ntwo", "#"), "#\r\n#");
}

TEST(Regex, ExecReportsByteOffsetAndGroups) {
    Regex re("(\\d+)(?:-(\\d+))?");
    // The search starts at byte 5, past "12", so the first match is "34-56" at byte 6.
    auto m = re.exec("ab 12 34-56", 5);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->index, 6u);
    EXPECT_EQ(m->text(), "34-56");
    EXPECT_EQ(m->groups.size(), 3u);
    EXPECT_EQ(m->groups[2], "56");

    m = re.exec("ab 12");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->groups[2], std::nullopt);
    // Offset 5 is the end of the subject and 99 lies beyond it; both mean no match, not an
    // exception.
    EXPECT_FALSE(re.exec("ab 12", 5));
    EXPECT_FALSE(re.exec("ab 12", 99));
    EXPECT_TRUE(Regex("\\u00e9").test("\xC3\xA9"));
    EXPECT_TRUE(Regex("(a)?\\1b").test("b")); // an unset group matches nothing
}

TEST(Regex, InvalidUtf8InTheSubjectIsSteppedOverNotAnError) {
    // Index 2 shows that offsets refer to the caller's bytes: the bad byte counts as one, not as a
    // three-byte replacement.
    EXPECT_EQ(Regex("b")
                  .exec("a\xFF"
                        "b")
                  ->index,
              2u);
    EXPECT_EQ(Regex("", Regex::Global).replace("\xFF\xFE", "-"), "-\xFF-\xFE-");
    // A dot does not match the bad byte, which is copied to the output unchanged.
    EXPECT_EQ(Regex(".", Regex::Global).replace("a\xFF", "-"), "-\xFF");
}

TEST(Regex, BadPatternsThrowWithTheReason) {
    for (const char* p : {"(", "[a", "a{2,1}", "*", "\\", "(?<n>a)(?<n>b)"}) {
        try {
            Regex re(p);
            ADD_FAILURE() << "compiled: " << p;
        } catch (const RegexError& e) {
            // The message has to quote the pattern, so a failure can be traced to it.
            EXPECT_NE(std::string(e.what()).find(p), std::string::npos) << e.what();
        }
    }
}

TEST(Regex, RunawayBacktrackingIsAnErrorNotAHang) {
    // Each "a" can match in two ways, so 40 of them give 2^40 paths to try before the final "b"
    // defeats the $.
    Regex re("(a|a)+$");
    EXPECT_THROW(re.test(std::string(40, 'a') + "b"), RegexError);
}
