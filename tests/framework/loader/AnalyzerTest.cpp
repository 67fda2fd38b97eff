// The text and list analyzers: the translation text, the word list and the
// UI size list, each parsed by its format, with its caps and its errors, and
// reached by name as the game client reaches them.
#include "framework/loader/DataAnalyzer.h"
#include "framework/loader/FilterWordAnalyzer.h"
#include "framework/loader/LanguageAnalyzer.h"
#include "framework/loader/UiConfigAnalyzer.h"

#include "platform/core/ByteArray.h"
#include "platform/core/Record.h"
#include "platform/util/Trace.h"
#include "platform/util/Xml.h"
#include "platform/util/XmlObject.h"
#include "support/CaseName.h"
#include "support/FrameworkTest.h"
#include "support/RaisedBy.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace ambrel;
using namespace com::quillsen::loader;
using testsupport::raisedBy;

namespace {

// Counts the completion calls and keeps the analyzer each one received.
struct Completions {
    // Holding the received analyzers as references lets a test compare identity, and the length of
    // the list doubles as the number of calls.
    std::vector<ObjectRef> received;
    int extraCalls = 0;
    int errorCalls = 0;
    // Made to be passed to an analyzer's constructor. The function captures this object by its
    // address, so the object must stay in place for as long as the analyzer may call back.
    FunctionRef callback() {
        return Function::make([this](const Args& a) {
            received.push_back(argAt(a, 0).toObject());
            return Value();
        });
    }
    // Sets the two callbacks that are plain members of the analyzer and independent of the one
    // given to the constructor, so a test can tell which of the three were called.
    void watch(DataAnalyzer& analyzer) {
        analyzer.analyzeCompleteCall = Function::make([this](const Args&) {
            ++extraCalls;
            return Value();
        });
        analyzer.analyzeErrorCall = Function::make([this](const Args&) {
            ++errorCalls;
            return Value();
        });
    }
};

class AnalyzerTest : public testsupport::FrameworkTest {
protected:
    Completions done;
};

// Copies the record into a sorted map, so comparisons ignore the order of the keys. Where order
// matters, entries() is examined directly.
std::map<std::string, std::string> tableOf(const RecordRef& r) {
    std::map<std::string, std::string> out;
    for (const auto& [k, v] : r->entries()) out[k] = v.toString();
    return out;
}

// --- the translation text ---

struct LanguageCase {
    const char* name;
    std::string text;
    std::map<std::string, std::string> table;
};

class LanguageFormat : public AnalyzerTest, public ::testing::WithParamInterface<LanguageCase> {};

// One successful analysis calls both completion callbacks once, the constructor's and the
// member's, and leaves the error callback alone.
TEST_P(LanguageFormat, TheTableHoldsWhatTheLinesSay) {
    auto analyzer = std::make_shared<LanguageAnalyzer>(done.callback());
    done.watch(*analyzer);
    analyzer->analyze(Value(GetParam().text));
    EXPECT_EQ(tableOf(analyzer->languages()), GetParam().table);
    ASSERT_EQ(done.received.size(), 1u);
    EXPECT_EQ(done.received[0], analyzer) << "the completion callback receives the analyzer";
    EXPECT_EQ(done.extraCalls, 1);
    EXPECT_EQ(done.errorCalls, 0);
}

// The cases fix the order of the steps. Escapes are replaced before trailing white space is cut,
// so "fim\n" followed by blanks ends as "fim". The replacement knows no escaped backslash: of two
// backslashes before an n, the first stays and the second makes the line break. Each escaped \n is
// replaced, but only the first escaped \r. Keys aren't trimmed at all, and values only at their
// end. The split literal around \xff is needed because a following b would be read as part of the
// hex escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageFormat,
    ::testing::Values(
        LanguageCase{"a comment, a line without colon and a repeated key keep the later value",
                     "# note:x\nno colon here\nkey:first\nkey:second\n",
                     {{"key", "second"}}},
        LanguageCase{"a note after the mark goes with the blanks before it; a leading blank stays",
                     "k: valor   ## a note ## and more", {{"k", " valor"}}},
        LanguageCase{"an escaped line break becomes a real one", "k:linha\\nsegunda\\nterceira",
                     {{"k", "linha\nsegunda\nterceira"}}},
        LanguageCase{"a CR LF line loses its CR", "a:um\r\nb:dois\r\n", {{"a", "um"}, {"b", "dois"}}},
        LanguageCase{"a blank before the colon stays in the key", "k :v", {{"k ", "v"}}},
        LanguageCase{"only the first escaped CR is replaced", "k:a\\rb\\rc", {{"k", "a\rb\\rc"}}},
        LanguageCase{"an escape at the very end of the value goes with the trailing white space", "k:fim\\n \t",
                     {{"k", "fim"}}},
        LanguageCase{"an empty value is stored", "k:\nj:   ## nothing", {{"k", ""}, {"j", ""}}},
        LanguageCase{"the value is split at the first colon only", "k:a:b:c", {{"k", "a:b:c"}}},
        LanguageCase{"a key may be empty", ":valor", {{"", "valor"}}},
        LanguageCase{"a hash after the first character is no comment", "k#:v", {{"k#", "v"}}},
        LanguageCase{"a CR mid-line is kept", "k:a\rb", {{"k", "a\rb"}}},
        LanguageCase{"an escaped backslash before n still makes a line break", "k:a\\\\nb", {{"k", "a\\\nb"}}},
        LanguageCase{"invalid UTF-8 reads as U+FFFD", "k:a\xff" "b", {{"k", "a\xEF\xBF\xBD" "b"}}},
        LanguageCase{"an empty text gives an empty table", "", {}}),
    [](const auto& info) { return testsupport::caseName(info.param.name); });

// Also shows that an analyzer can be built and run without a completion callback.
TEST_F(AnalyzerTest, EachLanguageAnalyzerHasItsOwnTable) {
    LanguageAnalyzer a, b;
    a.analyze(Value("k:a"));
    EXPECT_NE(a.languages(), b.languages());
    EXPECT_FALSE(b.languages()->has("k"));
}

TEST_F(AnalyzerTest, ALargeTranslationTextIsParsedWithEveryKeyReachable) {
    std::string text;
    for (int i = 0; i < 40000; ++i) text += "id." + std::to_string(i) + ":text " + std::to_string(i) + "\n";
    // The repeated key replaces a value and adds no entry, so the size stays at 40000 after 40001
    // lines.
    text += "id.7:replaced\n";
    LanguageAnalyzer analyzer;
    analyzer.analyze(Value(text));
    const auto& t = analyzer.languages();
    EXPECT_EQ(t->size(), 40000u);
    EXPECT_EQ(t->get("id.39999").toString(), "text 39999");
    EXPECT_EQ(t->get("id.7").toString(), "replaced");
    EXPECT_EQ(t->entries()[7].first, "id.7") << "a replaced key keeps its place";
}

// --- the word list ---

struct WordListCase {
    // The fields follow the lines of the text: the first is kept whole as one string, the second
    // and third are split at each bar. Later lines are ignored.
    const char* name;
    std::string text;
    std::string unableChar;
    std::vector<std::string> nickNames;
    std::vector<std::string> words;
};

class WordListFormat : public AnalyzerTest, public ::testing::WithParamInterface<WordListCase> {};

TEST_P(WordListFormat, TheThreeLinesGiveTheCharactersAndBothLists) {
    auto analyzer = std::make_shared<FilterWordAnalyzer>(done.callback());
    analyzer->analyze(Value(GetParam().text));
    EXPECT_EQ(analyzer->unableChar, GetParam().unableChar);
    EXPECT_EQ(analyzer->nickNames, GetParam().nickNames);
    EXPECT_EQ(analyzer->words, GetParam().words);
    EXPECT_EQ(done.received.size(), 1u);
}

// Lines are split at LF alone, so a CR stays in the data, unlike in the translation text. Empty
// pieces are kept too: "idiota||burro|" gives four words, two of them empty. The text "x\ny\n"
// counts as three lines because what follows the last LF is an empty third one, which gives one
// empty word. In the last case the cut-off sequence before the LF becomes a single U+FFFD and
// doesn't swallow the line break.
INSTANTIATE_TEST_SUITE_P(
    Cases, WordListFormat,
    ::testing::Values(
        WordListCase{"capitals are lower cased in every line", "AbC<>\nAdmin|GM\nIdiota|BURRO\nIgnored|Line",
                     "abc<>", {"admin", "gm"}, {"idiota", "burro"}},
        WordListCase{"two bars in a row give an empty word", "x\na\nidiota||burro|", "x", {"a"},
                     {"idiota", "", "burro", ""}},
        WordListCase{"a CR before an LF stays in its line", "x\r\nadmin\r\nidiota\r\n", "x\r", {"admin\r"},
                     {"idiota\r"}},
        WordListCase{"three lines with an empty third", "x\ny\n", "x", {"y"}, {""}},
        WordListCase{"letters of other scripts are lower cased too", "ÇİΣ\nАДМИН\nİdiota", "çiσ", {"админ"},
                     {"idiota"}},
        WordListCase{"invalid UTF-8 reads as U+FFFD", "\xff\na\xc3\nb", "\xEF\xBF\xBD", {"a\xEF\xBF\xBD"}, {"b"}}),
    [](const auto& info) { return testsupport::caseName(info.param.name); });

// Too many words are no error here: the list is cut to the cap and one line is traced.
TEST_F(AnalyzerTest, AListPastFiftyThousandWordsKeepsTheFirstAndSaysSo) {
    std::string line3;
    // The words are numbered w0 to w50001, so the last one kept, w49999, shows that the surplus
    // was dropped from the end.
    for (int i = 0; i < 50002; ++i) line3 += (i ? "|w" : "w") + std::to_string(i);
    util::TraceCapture trace;
    FilterWordAnalyzer analyzer;
    analyzer.analyze(Value("x\nadmin\n" + line3));
    ASSERT_EQ(analyzer.words.size(), DataAnalyzer::kMaxWords);
    EXPECT_EQ(analyzer.words.back(), "w49999");
    EXPECT_EQ(analyzer.nickNames, std::vector<std::string>{"admin"});
    ASSERT_EQ(trace.lines().size(), 1u);
    EXPECT_NE(trace.lines()[0].find("50000"), std::string::npos) << trace.lines()[0];

    // A capture of its own, so that the line traced by the first run isn't counted against the
    // second.
    util::TraceCapture quiet;
    std::string exact;
    // All 50000 words are the same here and all are kept: the list doesn't merge duplicates, and
    // the cap counts them one by one.
    for (int i = 0; i < 50000; ++i) exact += i ? "|w" : "w";
    analyzer.analyze(Value("x\n\n" + exact));
    EXPECT_EQ(analyzer.words.size(), DataAnalyzer::kMaxWords);
    EXPECT_TRUE(quiet.lines().empty()) << "exactly as many as allowed drops nothing";
}

// --- the UI size list ---

struct SizeListCase {
    const char* name;
    std::string xml;
    UiConfigAnalyzer::SizeTable table;
};

class SizeListFormat : public AnalyzerTest, public ::testing::WithParamInterface<SizeListCase> {};

TEST_P(SizeListFormat, EveryItemGivesItsSize) {
    // The size table is static and shared by all analyzers of this type. Starting with an entry
    // that no case contains shows whether a new analysis replaces the table or merely adds to it.
    UiConfigAnalyzer::setData(UiConfigAnalyzer::SizeTable{{"earlier.swf", 1}});
    auto analyzer = std::make_shared<UiConfigAnalyzer>(done.callback());
    analyzer->analyze(Value(GetParam().xml));
    ASSERT_TRUE(UiConfigAnalyzer::data());
    EXPECT_EQ(*UiConfigAnalyzer::data(), GetParam().table) << "the new table replaces the earlier one";
    EXPECT_EQ(done.received.size(), 1u);
}

// Fractions are cut towards zero, so -3.7 gives -3 and not -4. A size beyond the 32 bit range
// becomes 0 and is neither wrapped nor held at the limit: 2147483647 is kept, 2147483648 is not.
// The lowest value is written as -2147483647 - 1 because 2147483648 doesn't fit an int literal. An
// item without a name is stored under the empty name, while elements with another tag are passed
// over.
INSTANTIATE_TEST_SUITE_P(
    Cases, SizeListFormat,
    ::testing::Values(
        SizeListCase{"items at any depth, the later of a name wins",
                     "<list><Item name='a.swf' size='100'/><group><deep><Item name='b.swf' size='7'/></deep></group>"
                     "<Item name='a.swf' size='200'/></list>",
                     {{"a.swf", 200}, {"b.swf", 7}}},
        SizeListCase{"a fraction is cut off", "<l><Item name='a' size='12.9'/><Item name='b' size='-3.7'/></l>",
                     {{"a", 12}, {"b", -3}}},
        SizeListCase{"a size missing, not a number or empty is 0",
                     "<l><Item name='a'/><Item name='b' size='big'/><Item name='c' size=''/></l>",
                     {{"a", 0}, {"b", 0}, {"c", 0}}},
        SizeListCase{"a size outside 32 bits is 0",
                     "<l><Item name='a' size='2147483648'/><Item name='b' size='2147483647'/>"
                     "<Item name='c' size='-2147483649'/><Item name='d' size='-2147483648'/>"
                     "<Item name='e' size='1e40'/><Item name='f' size='Infinity'/></l>",
                     {{"a", 0}, {"b", 2147483647}, {"c", 0}, {"d", -2147483647 - 1}, {"e", 0}, {"f", 0}}},
        SizeListCase{"the root itself may be an item", "<Item name='r' size='5'/>", {{"r", 5}}},
        SizeListCase{"other elements and a missing name", "<l><Other name='x' size='1'/><Item size='9'/></l>",
                     {{"", 9}}},
        SizeListCase{"a list without items gives an empty table", "<l/>", {}}),
    [](const auto& info) { return testsupport::caseName(info.param.name); });

// The caller may hand over parsed XML in place of a string, and the outcome must be the same as
// for its text.
TEST_F(AnalyzerTest, AnXmlValueIsAnalyzedAsItsText) {
    UiConfigAnalyzer analyzer;
    auto xml = std::make_shared<XmlObject>(util::Xml::parse("<l><Item name='a' size='3'/></l>").root());
    analyzer.analyze(Value(xml));
    EXPECT_EQ(*UiConfigAnalyzer::data(), (UiConfigAnalyzer::SizeTable{{"a", 3}}));
}

// Unlike the word list, which is cut at its cap, a size list with one item too many is refused as
// a whole.
TEST_F(AnalyzerTest, AHundredThousandItemsAreTakenAndOneMoreIsRefused) {
    std::string items;
    for (int i = 0; i < 100000; ++i) items += "<Item name='f" + std::to_string(i) + "' size='1'/>";
    UiConfigAnalyzer analyzer;
    analyzer.analyze(Value("<l>" + items + "</l>"));
    EXPECT_EQ(UiConfigAnalyzer::data()->size(), 100000u);

    // Put in place after the good run, so a table that was replaced or partly filled before the
    // error would show at the end.
    UiConfigAnalyzer::setData(UiConfigAnalyzer::SizeTable{{"earlier.swf", 1}});
    const std::string message =
        raisedBy([&] { analyzer.analyze(Value("<l>" + items + "<Item name='one more' size='1'/></l>")); });
    EXPECT_NE(message.find("UI size list"), std::string::npos) << message;
    EXPECT_NE(message.find("100000"), std::string::npos) << message;
    EXPECT_EQ(*UiConfigAnalyzer::data(), (UiConfigAnalyzer::SizeTable{{"earlier.swf", 1}}));
}

// --- errors: every analyzer throws one naming its format and the reason ---

struct ErrorCase {
    // A case builds its analyzer through make, so that the test can pass in the callback it counts
    // with. Every string in saying must occur in the message, in whatever order.
    const char* name;
    std::function<std::shared_ptr<DataAnalyzer>(FunctionRef)> make;
    Value data;
    std::vector<std::string> saying;
};

std::shared_ptr<DataAnalyzer> language(FunctionRef f) { return std::make_shared<LanguageAnalyzer>(f); }
std::shared_ptr<DataAnalyzer> words(FunctionRef f) { return std::make_shared<FilterWordAnalyzer>(f); }
std::shared_ptr<DataAnalyzer> sizes(FunctionRef f) { return std::make_shared<UiConfigAnalyzer>(f); }

class AnalyzeErrors : public AnalyzerTest, public ::testing::WithParamInterface<ErrorCase> {};

// Checks that a failed analysis changes nothing: no callback is called, the shared size table
// keeps its earlier entry and a translation table stays empty.
TEST_P(AnalyzeErrors, TheErrorNamesTheFormatAndNothingIsCalled) {
    UiConfigAnalyzer::setData(UiConfigAnalyzer::SizeTable{{"earlier.swf", 1}});
    auto analyzer = GetParam().make(done.callback());
    done.watch(*analyzer);
    bool thrown = false;
    try {
        analyzer->analyze(GetParam().data);
    } catch (const AnalyzeError& e) {
        thrown = true;
        for (const auto& part : GetParam().saying) EXPECT_NE(std::string(e.what()).find(part), std::string::npos)
            << e.what() << " lacks " << part;
    }
    EXPECT_TRUE(thrown);
    EXPECT_TRUE(done.received.empty()) << "no completion";
    EXPECT_EQ(done.extraCalls, 0);
    EXPECT_EQ(done.errorCalls, 0) << "the error callback stays uncalled: the error is thrown";
    EXPECT_EQ(*UiConfigAnalyzer::data(), (UiConfigAnalyzer::SizeTable{{"earlier.swf", 1}}));
    // The table belongs to the single analyzer, so this check applies only to the translation
    // cases; for the others the cast gives null.
    if (auto l = std::dynamic_pointer_cast<LanguageAnalyzer>(analyzer)) {
        EXPECT_EQ(l->languages()->size(), 0u);
    }
}

// The text is four bytes longer than the argument, for the two line breaks and the two letters.
// Callers aiming at an exact total have to subtract them.
std::string lines(std::size_t bytes) { return std::string(bytes, 'a') + "\nb\nc"; }

// The oversized texts lie just above their caps: (4 << 20) - 3 + 4 = 4194305 bytes for the word
// list and 16777217 for the translation text. The large size list is well-formed XML padded with
// blanks, so nothing but its length can be the reason for refusing it. Numbers, null and byte
// arrays aren't converted to text first, even where the bytes would read as a good line.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnalyzeErrors,
    ::testing::Values(
        ErrorCase{"a word list of two lines", words, Value("x\nadmin|gm"), {"zip_dirty.txt", "fewer than three lines (2)"}},
        ErrorCase{"a word list of one line", words, Value("x"), {"zip_dirty.txt", "fewer than three lines (1)"}},
        ErrorCase{"an empty word list", words, Value(""), {"zip_dirty.txt", "fewer than three"}},
        ErrorCase{"a word list over 4 MiB", words, Value(lines((4u << 20) - 3)), {"zip_dirty.txt", "4194304"}},
        ErrorCase{"a word list that is no text", words, Value(12), {"zip_dirty.txt", "not text"}},
        ErrorCase{"a translation text over 16 MiB", language, Value(std::string((16u << 20) + 1, 'k')),
                  {"language.txt", "16777216"}},
        ErrorCase{"a translation text that is null", language, Value::null(), {"language.txt", "not text"}},
        ErrorCase{"a translation text as bytes", language,
                  Value(std::make_shared<ByteArray>(util::Bytes{'k', ':', 'v'})), {"language.txt", "not text"}},
        ErrorCase{"a size list that is not XML", sizes, Value("<l><Item name='a' size='1'></l>"),
                  {"UI size list", "not XML"}},
        ErrorCase{"a size list of plain words", sizes, Value("size list"), {"UI size list", "not XML"}},
        ErrorCase{"a size list over 4 MiB", sizes,
                  Value("<l>" + std::string(4u << 20, ' ') + "<Item name='a' size='1'/></l>"),
                  {"UI size list", "4194304"}},
        ErrorCase{"a size list that is a number", sizes, Value(3.5), {"UI size list", "not text"}}),
    [](const auto& info) { return testsupport::caseName(info.param.name); });

TEST_F(AnalyzerTest, TextsUpToTheirCapsAreAnalyzed) {
    // Inside this test the name hides the words function above, as language does further down.
    FilterWordAnalyzer words;
    // With the four bytes that lines adds, this is exactly 4194304 bytes, which shows that the cap
    // itself is still allowed.
    words.analyze(Value(lines((4u << 20) - 4)));
    EXPECT_EQ(words.words, std::vector<std::string>{"c"});

    LanguageAnalyzer language;
    // The two characters ":v" bring the text to exactly 16777216 bytes, nearly all of it one long
    // key.
    language.analyze(Value(std::string((16u << 20) - 2, 'k') + ":v"));
    EXPECT_EQ(language.languages()->size(), 1u);
}

// --- by name, as the game client reaches them ---

TEST_F(AnalyzerTest, TheAnalyzersAreBuiltAndRunByName) {
    for (const char* name : {"com.quillsen.loader.DataAnalyzer", "com.quillsen.loader.LanguageAnalyzer",
                             "com.quillsen.loader.FilterWordAnalyzer", "com.quillsen.loader.UiConfigAnalyzer"})
        ASSERT_TRUE(domain->hasDefinition(name)) << name;

    auto lang = domain->getDefinition("com.quillsen.loader.LanguageAnalyzer");
    EXPECT_TRUE(lang->isSubclassOf("com.quillsen.loader.DataAnalyzer"));
    auto a = lang->construct({Value(done.callback())});
    // Definitions are looked up with a dot before the class name, but an object reports its class
    // with two colons there.
    EXPECT_EQ(a->qualifiedClassName(), "com.quillsen.loader::LanguageAnalyzer");
    int completions = 0;
    // Sets the member callback by name on top of the one given to the constructor, and both must
    // be called. The counter is captured by reference, so it has to outlive the analyzer's use of
    // the function.
    setMember(a, "analyzeCompleteCall", Value(Function::make([&](const Args&) {
                  ++completions;
                  return Value();
              })));
    callMember(a, "analyze", {Value("k:v")});
    ASSERT_EQ(done.received.size(), 1u);
    EXPECT_EQ(done.received[0], a);
    EXPECT_EQ(completions, 1);
    // By name the table is reached as a Record, the same form the C++ accessor gives.
    auto table = getMember(a, "languages").as<Record>();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->get("k").toString(), "v");
    setMember(a, "message", Value("a note"));
    EXPECT_EQ(getMember(a, "message").toString(), "a note");

    // Null in place of the callback is accepted, and the analysis still fills the members.
    auto fw = domain->getDefinition("com.quillsen.loader.FilterWordAnalyzer")->construct({Value::null()});
    callMember(fw, "analyze", {Value("<>\nAdmin\nidiota|burro")});
    EXPECT_EQ(getMember(fw, "unableChar").toString(), "<>");
    // The word lists, string vectors in C++, are seen as Arrays when read by name.
    auto list = getMember(fw, "words").as<Array>();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->length(), 2u);
    EXPECT_EQ(list->at(1).toString(), "burro");
    EXPECT_EQ(getMember(fw, "nickNames").as<Array>()->at(0).toString(), "admin");

    auto ui = domain->getDefinition("com.quillsen.loader.UiConfigAnalyzer");
    callMember(ui->construct({}), "analyze", {Value("<l><Item name='m.swf' size='42'/></l>")});
    // The result is read from the class, not from the object that did the work, which is a
    // temporary and already gone.
    EXPECT_EQ(ui->getStatic("data").as<Record>()->get("m.swf").toInt32(), 42);

    // The base analyzer analyzes nothing and calls nothing.
    auto base = domain->getDefinition("com.quillsen.loader.DataAnalyzer")->construct({Value(done.callback())});
    callMember(base, "analyze", {Value("anything")});
    // The count is still the one from the translation analyzer: the base was given the same
    // callback, while the two analyzers in between were built without one.
    EXPECT_EQ(done.received.size(), 1u);
}

} // namespace
