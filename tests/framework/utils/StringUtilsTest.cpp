// The static text operations: every documented case in one table, the inputs
// that used to loop forever, and the absent text as code reaching the class
// by name passes it.
#include "framework/utils/StringUtils.h"

#include "platform/core/ApplicationDomain.h"
#include "platform/core/Record.h"

#include "support/FrameworkTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using com::quillsen::utils::StringUtils;
using SU = StringUtils;

// Each row pairs a call with its expected text, and the table tests hand whole vectors of rows to
// runTable, which makes the calls one by one. Results that are not text go through b, n, list or
// std::to_string first, so a single string comparison serves every row. The fixture further down
// takes the other route: it reaches the same class by name through an application domain, with
// boxed values as arguments.
struct TextCase {
    const char* what;
    // Held as a callable, not as a finished string, so the call happens inside runTable under the
    // row's trace and not while the table is being built.
    std::function<std::string()> actual;
    std::string expected;
};

std::string b(bool v) { return v ? "true" : "false"; }
// std::to_string prints six decimals, so 0.75 becomes "0.750000". Expected values must go through
// n as well, and differences beyond the sixth decimal do not show.
std::string n(double v) { return std::to_string(v); }
// Four pieces "ab.", "cd.", "ef" and "" print as "[ab.|cd.|ef|]", so an empty last piece shows as
// a bar before the bracket. No pieces print as "[]", and so does a single empty piece.
std::string list(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "|" : "") + items[i];
    return out + "]";
}

// All calls finish before this returns, so rows may capture locals of the calling test by
// reference.
void runTable(const std::vector<TextCase>& cases) {
    for (auto& c : cases) {
        // Every mismatch is reported from the same EXPECT_EQ, so the trace is what names the
        // failing row. It lasts for one turn of the loop, and a mismatch does not stop the rows
        // after it.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.actual(), c.expected);
    }
}

// Blanks count as content for isNullOrEmpty and isEmpty, unlike hasText in a later table.
// checkStringLength gives 5 for "ab中" because the ideograph takes three bytes in UTF-8.
TEST(StringUtilsTest, TrimmingTestsAndPathNames) {
    runTable({
        {"trim", [] { return SU::trim("  a b \t\n"); }, "a b"},
        {"trimLeft", [] { return SU::trimLeft(" \ta "); }, "a "},
        {"trimRight", [] { return SU::trimRight(" a \r\n"); }, " a"},
        {"trimAll removes inner spaces, tabs and the private-use blanks",
         [] {
        // The literal is split before "c" and "d" because a hex escape swallows every hex digit
        // that follows it: unsplit, \x95 and the letter c would be read as one escape.
        return SU::trimAll(" a\tb \xEE\x9F\x95"
                           "c\xEF\x83\x98"
                           "d\xEE\x9F\xA5 ");
         },
         "abcd"},
        {"trimAll keeps other characters in order", [] { return SU::trimAll(" 中 文\xEE\x9F\x96!"); }, "中文!"},
        {"isNullOrEmpty of one space", [] { return b(SU::isNullOrEmpty(" ")); }, "false"},
        {"isEmpty of one space", [] { return b(SU::isEmpty(" ")); }, "false"},
        {"checkStringLength counts UTF-8 bytes", [] { return std::to_string(SU::checkStringLength("ab中")); }, "5"},
        {"substrLastFolder", [] { return SU::substrLastFolder("ui/zh_cn/avatar/hero01.bswf"); }, "avatar"},
        {"substrLastFolder without folder", [] { return SU::substrLastFolder("hero01.bswf"); }, ""},
        {"substrBswfName", [] { return SU::substrBswfName("ui/zh_cn/avatar/hero01.bswf"); }, "hero01"},
        {"substrBswfName without .bswf", [] { return SU::substrBswfName("ui/avatar/hero01.png"); }, ""},
        {"substrSwfName", [] { return SU::substrSwfName("ui/es/swf/mainloading.swf"); }, "mainloading"},
    });
}

// endsWith reads its second argument as a regular expression, while countOf and remove take theirs
// literally. The substr rows show that the character reaching the limit is still kept: in "ab中文"
// with limit 3, a and b make 2, 中 brings it to 4 and stays, and 文 is dropped. In the same way
// limit 0 still yields one character.
TEST(StringUtilsTest, SearchingAndSlicing) {
    runTable({
        {"afterFirst", [] { return SU::afterFirst("a.b.c", "."); }, "b.c"},
        {"afterLast", [] { return SU::afterLast("a.b.c", "."); }, "c"},
        {"beforeFirst", [] { return SU::beforeFirst("a.b.c", "."); }, "a"},
        {"beforeLast", [] { return SU::beforeLast("a.b.c", "."); }, "a.b"},
        {"afterFirst of a missing text", [] { return SU::afterFirst("abc", "x"); }, ""},
        {"between", [] { return SU::between("x[a]y[b]", "[", "]"); }, "a"},
        {"between with a missing end", [] { return SU::between("x[a", "[", "]"); }, ""},
        {"beginsWith an empty text", [] { return b(SU::beginsWith("abc", "")); }, "true"},
        {"endsWith a pattern", [] { return b(SU::endsWith("file.png", "\\.pn[g]")); }, "true"},
        {"endsWith an invalid pattern", [] { return b(SU::endsWith("a(", "(")); }, "false"},
        {"contains", [] { return b(SU::contains("abc", "bc")); }, "true"},
        {"countOf", [] { return std::to_string(SU::countOf("a.b.c", ".")); }, "2"},
        {"countOf without case", [] { return std::to_string(SU::countOf("Aa", "a", false)); }, "2"},
        {"countOf with case", [] { return std::to_string(SU::countOf("Aa", "a")); }, "1"},
        {"countOf takes brackets and + literally", [] { return std::to_string(SU::countOf("(a+)(a+)aa", "(a+)")); },
         "2"},
        {"remove", [] { return SU::remove("a(b)c(b)", "(b)"); }, "ac"},
        {"remove without case", [] { return SU::remove("xAxa", "a", false); }, "xx"},
        {"block", [] { return list(SU::block("ab.cd.ef", 4)); }, "[ab.|cd.|ef|]"},
        {"block of a text without delim", [] { return list(SU::block("no delim", 3)); }, "[]"},
        {"substr with limit 3", [] { return SU::substr("abcdef", 3); }, "abc"},
        {"substr counts ideographs twice", [] { return SU::substr("ab中文", 3); }, "ab中"},
        {"substr with limit 0", [] { return SU::substr("abc", 0); }, "a"},
        {"substr of an empty text", [] { return SU::substr("", 3); }, ""},
    });
}

// ljust pads with the first character of its pad only, while padLeft repeats the whole fill until
// the width is reached: "5" grows to "ab5", still short of 4, then to "abab5". An odd remainder in
// center goes to the right, so 5 spare places split into 2 and 3. For truncate the dots count
// towards len: 10 leaves 7 characters, "The qui", which ends inside a word and falls back to
// "The".
TEST(StringUtilsTest, CaseLayoutAndTests) {
    runTable({
        {"capitalize", [] { return SU::capitalize("  hello"); }, "Hello"},
        {"capitalize a digit first", [] { return SU::capitalize(" 1abc"); }, "1abc"},
        {"capitalize with the flag", [] { return SU::capitalize("éa", true); }, "Éa"},
        {"capitalize without the flag", [] { return SU::capitalize("éa"); }, "éa"},
        {"properCase", [] { return SU::properCase("HELLO world. i am"); }, "Hello world. I am"},
        {"swapCase", [] { return SU::swapCase("aB"); }, "AB"},
        {"swapCase leaves a digit", [] { return SU::swapCase("1aB"); }, "1aB"},
        {"ljust", [] { return SU::ljust("ab", 4, "-x"); }, "ab--"},
        {"rjust", [] { return SU::rjust("ab", 4, "-"); }, "--ab"},
        {"ljust with an empty pad", [] { return SU::ljust("ab", 4, ""); }, "ab"},
        {"center with width 7", [] { return SU::center("ab", 7, "*"); }, "**ab***"},
        {"center with width 6", [] { return SU::center("ab", 6, "*"); }, "**ab**"},
        {"padLeft", [] { return SU::padLeft("5", "0", 3); }, "005"},
        {"padLeft overshoots with a long fill", [] { return SU::padLeft("5", "ab", 4); }, "abab5"},
        {"padRight", [] { return SU::padRight("5", "0", 3); }, "500"},
        {"repeat", [] { return SU::repeat("ab", 3); }, "ababab"},
        {"repeat 0", [] { return SU::repeat("ab", 0); }, ""},
        {"quote", [] { return SU::quote("a\"b\\c\r\n"); }, "\"a\\\"b\\\\c\\r\\n\""},
        {"stripTags", [] { return SU::stripTags("<B>bold</b> <br/>x<p\nclass=a>"); }, "bold x"},
        {"removeExtraWhitespace", [] { return SU::removeExtraWhitespace("  a \t\n b  "); }, "a b"},
        {"reverse keeps characters whole", [] { return SU::reverse("ab中😀"); }, "😀中ba"},
        {"reverseWords", [] { return SU::reverseWords("one two  three"); }, "threetwoone"},
        {"truncate never ends inside a word", [] { return SU::truncate("The quick brown fox!", 10); }, "The..."},
        {"truncate with len 2 returns the text", [] { return SU::truncate("The quick brown fox!", 2); },
         "The quick brown fox!"},
        {"truncate before white space keeps the word", [] { return SU::truncate("abc def", 6); }, "abc..."},
        {"wordCount", [] { return std::to_string(SU::wordCount("Hello, big world_1!")); }, "3"},
        {"hasText of blanks", [] { return b(SU::hasText(" \t ")); }, "false"},
        {"isNumeric with exponent", [] { return b(SU::isNumeric("-1.5e10")); }, "true"},
        {"isNumeric of .5", [] { return b(SU::isNumeric(".5")); }, "true"},
        {"isNumeric of 5.", [] { return b(SU::isNumeric("5.")); }, "false"},
        {"isNumeric with a space", [] { return b(SU::isNumeric("1 ")); }, "false"},
        {"isNumeric of an empty text", [] { return b(SU::isNumeric("")); }, "false"},
        {"converBoolean of True", [] { return b(SU::converBoolean("True")); }, "false"},
        {"converBoolean of 1", [] { return b(SU::converBoolean("1")); }, "false"},
        {"converBoolean of true", [] { return b(SU::converBoolean("true")); }, "true"},
    });
}

// The similarity of "abcd" and "abcf" is one edit over four characters, 1 - 1/4 = 0.75. In
// relativePath each folder left behind costs one "../": from a/b/c to a/d/e only "a" is shared, so
// b and c give two steps up before d/e.
TEST(StringUtilsTest, MeasuresEncodingsAndTemplates) {
    ambrel::Record record{{"name", ambrel::Value("x")}};
    runTable({
        {"editDistance", [] { return std::to_string(SU::editDistance("kitten", "sitting")); }, "3"},
        {"editDistance to empty", [] { return std::to_string(SU::editDistance("", "abc")); }, "3"},
        {"similarity of equal texts", [] { return n(SU::similarity("abc", "abc")); }, n(1)},
        {"similarity of two empty texts", [] { return n(SU::similarity("", "")); }, n(1)},
        {"similarity", [] { return n(SU::similarity("abcd", "abcf")); }, n(0.75)},
        {"base64Encode of two characters", [] { return SU::base64Encode("ab"); }, "YWI="},
        {"base64Encode of one character", [] { return SU::base64Encode("a"); }, "YQ=="},
        {"base64Encode takes the low 8 bits", [] { return SU::base64Encode("\xC4\x81"); }, "AQ=="},
        {"supplant with a record", [&] { return SU::supplant("{name} and {name}", record); }, "x and x"},
        {"supplant with values",
         [] {
        // The explicit vector type selects the overload that fills numbered placeholders. Two
        // values cover {0} and {1}; {2} has no value and must stay in the text as it is.
        return SU::supplant("{0}-{1}-{2}", std::vector<std::string>{"a", "b"});
         },
         "a-b-{2}"},
        {"relativePath up and down", [] { return SU::relativePath("a/b/c", "a/d/e"); }, "../../d/e"},
        {"relativePath below", [] { return SU::relativePath("a/b", "a/b/c"); }, "./c"},
        {"relativePath compares without case", [] { return SU::relativePath("A/b/", "a/c"); }, "../c"},
        {"relativePath with nothing shared", [] { return SU::relativePath("x/y", "a/b"); }, "a/b"},
    });
}

// Each of these used to loop forever or grow without end.
TEST(StringUtilsTest, OperationsTerminateOnDegenerateInput) {
    // The value contains its own placeholder, so replacing again in the result would double it
    // each time: one {a}, then two, then four.
    ambrel::Record selfReferring{{"a", ambrel::Value("{a}{a}")}};
    // An empty search text or fill adds no length, so a loop that advances or grows by that length
    // would never end. The table sets no time limit, so a regression here shows as a hanging test
    // and not as a failed comparison. In block, a window without the delimiter gives its text and
    // then an empty piece: with len 1, "a.b" becomes "a", "", ".", "b", "".
    runTable({
        {"countOf of an empty text", [] { return std::to_string(SU::countOf("abc", "")); }, "0"},
        {"countOf in an empty text", [] { return std::to_string(SU::countOf("", "a")); }, "0"},
        {"remove of an empty text", [] { return SU::remove("abc", ""); }, "abc"},
        {"supplant is one pass with a record", [&] { return SU::supplant("<{a}>", selfReferring); }, "<{a}{a}>"},
        {"supplant is one pass with values",
         [] {
        // The values name each other's placeholders. A single pass puts {1} where {0} stood and
        // {0} where {1} stood; scanning the result again would keep exchanging them.
        return SU::supplant("{0}{1}", std::vector<std::string>{"{1}", "{0}"});
         },
         "{1}{0}"},
        {"padLeft with an empty fill", [] { return SU::padLeft("ab", "", 10); }, "ab"},
        {"padRight with an empty fill", [] { return SU::padRight("ab", "", 10); }, "ab"},
        {"block with len 0", [] { return list(SU::block("a.b", 0)); }, "[]"},
        {"block with a negative len", [] { return list(SU::block("a.b", -1)); }, "[]"},
        {"block with len 1", [] { return list(SU::block("a.b", 1)); }, "[a||.|b|]"},
        {"block with an empty delim", [] { return list(SU::block("abc", 2, "")); }, "[ab|c]"},
    });
}

// Arguments and results travel as ambrel::Value here, which lets a test pass null or a value of
// another type where the direct C++ calls above pass text.
class StringUtilsByNameTest : public ambrel::testsupport::FrameworkTest {
protected:
    ambrel::Value call(const std::string& name, ambrel::Args args) {
        // The definition is used at once, so the class must already be registered under kClassName
        // in a domain that this lookup reaches.
        return domain->getDefinition(SU::kClassName)->callStatic(name, args);
    }
};

// An absent text is not treated as an empty one by the tests: contains finds "" in "a" but not in
// null, and beginsWith with "" is true for "abc" but false for an absent text. trim still answers
// with an empty text.
TEST_F(StringUtilsByNameTest, TheAbsentTextAnswersAsDocumented) {
    using ambrel::Value;
    EXPECT_EQ(call("trim", {Value::null()}).toString(), "");
    EXPECT_FALSE(call("contains", {Value::null(), Value("")}).toBoolean());
    EXPECT_TRUE(call("contains", {Value("a"), Value("")}).toBoolean());
    EXPECT_FALSE(call("beginsWith", {Value(), Value("")}).toBoolean());
    EXPECT_FALSE(call("isNumeric", {Value::null()}).toBoolean());
    EXPECT_EQ(call("countOf", {Value::null(), Value("a")}).toInt32(), 0);
    EXPECT_TRUE(call("isNullOrEmpty", {Value::null()}).toBoolean());
    // A boolean true is not the text "true", so even this value answers false.
    EXPECT_FALSE(call("converBoolean", {Value(true)}).toBoolean());
}

TEST_F(StringUtilsByNameTest, DefaultsAndTemplatesByName) {
    using ambrel::Value;
    EXPECT_EQ(call("truncate", {Value("The quick brown fox!"), Value(10)}).toString(), "The...");
    // The pad is left out, so the default blank fills the 4 spare places, two on each side.
    EXPECT_EQ(call("center", {Value("ab"), Value(6)}).toString(), "  ab  ");
    // Loose arguments after the template are numbered from 0, whereas the single record passed
    // below is looked up by name.
    EXPECT_EQ(call("supplant", {Value("{0}+{1}"), Value("a"), Value("b")}).toString(), "a+b");
    auto rec = ambrel::makeRecord({{"who", Value("me")}});
    EXPECT_EQ(call("supplant", {Value("hi {who}"), Value(rec)}).toString(), "hi me");
    auto pieces = call("block", {Value("ab.cd"), Value(3)}).as<ambrel::Array>();
    // ASSERT ends the test here when the result is not an array, because the next check
    // dereferences it.
    ASSERT_TRUE(pieces);
    EXPECT_EQ(pieces->length(), 3u); // "ab.", "cd" and the empty piece after a window without "."
    // This lookup starts from the current domain and not from the fixture's own, so the class has
    // to be reachable there too. Only the length of the constant is checked, not its characters.
    EXPECT_EQ(
        ambrel::ApplicationDomain::current()->getDefinition(SU::kClassName)->getStatic("BASE64").toString().size(),
        64u);
}

} // namespace
