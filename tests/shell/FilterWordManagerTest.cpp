// The word filter: names and chat text checked and masked against the word
// list and the agent list, the channel names read from the translation table
// at each masking, on the platform's random source seeded so that every mask
// is known.
#include "shell/manager/AgentFilterManager.h"
#include "shell/manager/FilterWordManager.h"
#include "shell/manager/LanguageMgr.h"

#include "framework/loader/DataAnalyzer.h"
#include "framework/loader/FilterWordAnalyzer.h"
#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Record.h"
#include "platform/util/Random.h"
#include "platform/util/Trace.h"
#include "support/CaseName.h"
#include "support/PlatformTest.h"
#include "support/RaisedBy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace ambrel;
using com::quillsen::loader::FilterWordAnalyzer;
using manager::AgentFilterManager;
using manager::FilterWordManager;
using manager::LanguageMgr;
using testsupport::raisedBy;

namespace {

// Shared by the fixture and Replay: both sources must start from the same seed, or no expected
// mask would match.
constexpr std::uint64_t kSeed = 20240517;
// 52 characters. A mask is a slice of this string that begins at one of the positions 0 to 13.
const std::string kFiller = "~!@#$@#$%~!@#$@#%^&@~!@#$@##$%*~!@#$$@#%^&@~!@#$@#@#";
// 45 characters: longer than the shortest cut of the filler (39).
const std::string kLongWord = "abcdefghijabcdefghijabcdefghijabcdefghijklmno";

// The masks the filter will cut, drawn from a source seeded as the global one.
struct Replay {
    // A source of its own, so working out an expected mask does not advance the global one that
    // the filter draws from.
    util::Random source{kSeed};
    // Rounds a draw scaled to 13: 0.5 gives floor(6.5 + 0.5) = 7. substr stops at the end of the
    // filler, so a long mask may come out shorter than n: from start 13 just 39 characters are
    // left. Each call uses one draw, so calls must follow the order in which the filter cuts its
    // masks.
    std::string mask(std::size_t n) {
        const auto start = static_cast<std::size_t>(std::floor(source.random() * 13 + 0.5));
        return kFiller.substr(start, n);
    }
};

// The forbidden characters, the name words and the chat words.
const std::string kWordList = "<>{}ÇQ\nAdmin|GM||\nidiota||burro|~!@#|" + kLongWord + "\nignored|line";
const std::string kAgentList = "ouro barato|VENDE GOLD||\nignored";

// The translation table with the seven channel names (the "Equipe" of a
// Portuguese client) and one text that is no channel.
RecordRef channelTable() {
    return makeRecord({{"brevan.manager.FilterWordManager.Current", Value("Atual")},
                       {"chatII.datas.getChatChannelName.consortiaChannel", Value("Guilda")},
                       {"chat.datas.getChatChannelName.TEAM", Value("Equipe")},
                       {"chat.view.PrivateChatFrame.title", Value("Privado")},
                       {"chat.datas.getChatChannelName.SMALLBUGLE", Value("Corneta")},
                       {"chat.datas.getChatChannelName.BIGBUGLE", Value("Trombeta")},
                       {"brevan.manager.FilterWordManager.OutAreaBigBugle", Value("Fora")},
                       {"other", Value("idiota")}});
}

class FilterWordTest : public testsupport::PlatformTest {
protected:
    // The filters and the translation table are held in static state that outlasts a test, so it
    // is cleared first. The seed is set last, so the test's first mask is the first draw, as in a
    // new Replay.
    void SetUp() override {
        resetAll();
        util::Random::global().seed(kSeed);
    }
    void TearDown() override { resetAll(); }
    static void resetAll() {
        FilterWordManager::reset();
        AgentFilterManager::reset();
        LanguageMgr::reset();
    }

    // Both lists set up as the new-account path does: the analyzer's
    // completion callback is the filter's setup.
    static void setUpLists() {
        auto analyzer = std::make_shared<FilterWordAnalyzer>(Function::make([](const Args& a) {
            FilterWordManager::setup(argAt(a, 0));
            return Value();
        }));
        analyzer->analyze(Value(kWordList));
        AgentFilterManager::Instance()->setup(Value(kAgentList));
    }
    // The names are looked up in the record held under "languages". A second call replaces the
    // table, which one test uses to change the names midway.
    static void setUpChannels(RecordRef table = channelTable()) {
        LanguageMgr::setup(Value(makeRecord({{"languages", Value(table)}})));
    }
};

// --- masking ---

struct MaskCase {
    const char* name;
    std::string text;
    // The answer, drawing the masks in the order the filter cuts them.
    std::function<std::string(Replay&)> answer;
};

class FilterWrod : public FilterWordTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(FilterWrod, MasksWhatTheListsForbid) {
    setUpLists();
    setUpChannels();
    Replay replay;
    const std::string expected = GetParam().answer(replay);
    EXPECT_EQ(FilterWordManager::filterWrod(GetParam().text), expected);
    // Compares the next number of both sources. They agree if the filter used as many draws as the
    // answer did; a number drawn and thrown away would not show in the text but would fail here.
    EXPECT_EQ(util::Random::global().random(), replay.source.random()) << "exactly one draw per mask";
}

// Takes no draw, so for a text that stays as it was the test also shows that the filter left the
// random source alone.
std::function<std::string(Replay&)> same(std::string text) {
    return [text](Replay&) { return text; };
}

// Several cases guard positions in text whose length changes when lower-cased. In "İİ idiota İ"
// each İ takes two bytes and its lower case i one, so the word begins at byte 5 of the text but at
// byte 3 of the lower-cased copy; the mask must still cover the original word. The order of the
// steps is fixed too: channel names, chat words, agent words, name words.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterWrod,
    ::testing::Values(
        MaskCase{"a harmless text comes back untouched with its blanks", "  oi, tudo bem?  ", same("  oi, tudo bem?  ")},
        MaskCase{"a chat word found twice is masked twice", "idiota e idiota",
                 [](Replay& r) {
                     // Stored before the second draw: C++ does not fix the order in which the
                     // operands of + are evaluated, so two draws in one expression could be
                     // swapped.
                     auto first = r.mask(6);
                     return first + " e " + r.mask(6);
                 }},
        MaskCase{"a word in capitals is masked at the same place", "Seu IDIOTA!",
                 [](Replay& r) { return "Seu " + r.mask(6) + "!"; }},
        MaskCase{"a masked text comes back trimmed", " \t burro \n", [](Replay& r) { return r.mask(5); }},
        MaskCase{"words are masked in the order of the list", "burro idiota",
                 [](Replay& r) {
                     // idiota comes before burro in the list and so takes the first draw, although
                     // it stands second in the text.
                     auto idiota = r.mask(6);
                     return r.mask(5) + " " + idiota;
                 }},
        MaskCase{"a word inside another word is masked", "burros", [](Replay& r) { return r.mask(5) + "s"; }},
        MaskCase{"a list word made of the filler's characters is masked at both places and the loop ends",
                 "~!@#x~!@#",
                 [](Replay& r) {
                     // A mask cut from start 0 begins with ~!@#, the very word being replaced. The
                     // search has to go on behind the mask it has just written; starting over from
                     // the front could find its own output again and again.
                     auto first = r.mask(4);
                     return first + "x" + r.mask(4);
                 }},
        MaskCase{"a letter whose lower case is shorter in UTF-8 does not move the mask", "İİ idiota İ",
                 [](Replay& r) { return "İİ " + r.mask(6) + " İ"; }},
        MaskCase{"a word found through the lower case of another script", "İDIOTA",
                 [](Replay& r) { return r.mask(6); }},
        MaskCase{"a character outside the basic plane before a word counts as two units", "𝄞 burro",
                 [](Replay& r) { return "𝄞 " + r.mask(5); }},
        MaskCase{"a name word is masked", "sou o ADMIN", [](Replay& r) { return "sou o " + r.mask(5); }},
        MaskCase{"an agent word is masked after the chat words", "Vende Gold, idiota",
                 [](Replay& r) {
                     // The chat word takes the first draw although the agent word stands before
                     // it. The agent mask has 10 characters, as the blank inside "Vende Gold" is
                     // covered too.
                     auto idiota = r.mask(6);
                     return r.mask(10) + ", " + idiota;
                 }},
        MaskCase{"chat words, then agent words, then name words", "admin: ouro barato, burro",
                 [](Replay& r) {
                     // The draws run against the order of the text: burro from the chat words,
                     // then the 11 characters of "ouro barato" from the agent list, and admin from
                     // the name words last.
                     auto burro = r.mask(5);
                     auto agent = r.mask(11);
                     return r.mask(5) + ": " + agent + ", " + burro;
                 }},
        MaskCase{"a word longer than the shortest cut", "x " + kLongWord, [](Replay& r) { return "x " + r.mask(45); }},
        MaskCase{"invalid UTF-8 reads as U+FFFD", "idiota \xff", [](Replay& r) { return r.mask(6) + " \xEF\xBF\xBD"; }},
        MaskCase{"a channel name in brackets is masked, the brackets stay", "[Equipe] oi",
                 [](Replay& r) { return "[" + r.mask(6) + "] oi"; }},
        MaskCase{"a channel name without brackets stays", "Equipe oi", same("Equipe oi")},
        MaskCase{"a bracketed name after an unbracketed first one stays", "Equipe e [Equipe]",
                 same("Equipe e [Equipe]")},
        MaskCase{"channel names are found in their own case only", "[equipe]", same("[equipe]")},
        MaskCase{"half a bracket masks nothing", "[Equipe oi] [ Atual]", same("[Equipe oi] [ Atual]")},
        MaskCase{"channels in their order, then words", "[Equipe] [Guilda] idiota",
                 [](Replay& r) {
                     // Guilda precedes Equipe in the list of channels, so it is drawn first. The
                     // chat word comes after both, with the third draw.
                     auto guilda = r.mask(6);
                     auto equipe = r.mask(6);
                     return "[" + equipe + "] [" + guilda + "] " + r.mask(6);
                 }},
        MaskCase{"a masked channel alone comes back trimmed", "  [Privado]  ",
                 [](Replay& r) { return "[" + r.mask(7) + "]"; }},
        MaskCase{"an empty text", "", same("")}),
    [](const auto& info) { return testsupport::caseName(info.param.name); });

TEST_F(FilterWordTest, ALongWordMayGetAShorterMask) {
    // Starts past 7 leave fewer than 45 characters of the filler.
    std::map<std::size_t, int> lengths;
    // With 45 characters asked for, starts 0 to 7 give the full length (52 - 7 = 45) and start 13
    // gives the shortest, 39. The map is sorted by length, so its last and first keys are the
    // longest and shortest masks seen. The fixed seed makes the 200 draws the same in each run.
    for (int i = 0; i < 200; ++i) ++lengths[FilterWordManager::getXXX(45).size()];
    EXPECT_EQ(lengths.rbegin()->first, 45u);
    EXPECT_EQ(lengths.begin()->first, 39u);
}

TEST_F(FilterWordTest, MaskStartsRunFromZeroToThirteenWithTheEndsHalfAsLikely) {
    std::map<std::size_t, int> starts;
    const int draws = 26000;
    for (int i = 0; i < draws; ++i) {
        // Asking for the whole filler makes the length reveal the start: a mask of 45 characters
        // began at 52 - 45 = 7.
        const std::string m = FilterWordManager::getXXX(52);
        const std::size_t start = 52 - m.size();
        ASSERT_EQ(m, kFiller.substr(start));
        ++starts[start];
    }
    ASSERT_EQ(starts.size(), 14u);
    EXPECT_EQ(starts.begin()->first, 0u);
    EXPECT_EQ(starts.rbegin()->first, 13u);
    // 1000 expected for an inner start, 500 for an end.
    for (auto [start, count] : starts) {
        // Rounding gives an inner start a full step of the 13 and each end half a step. Of 26000
        // draws that is 26000 / 13 = 2000 for an inner start and 1000 for 0 or 13. A fifth either
        // way is allowed, 400 and 200.
        const int expected = start == 0 || start == 13 ? 1000 : 2000;
        EXPECT_NEAR(count, expected, expected / 5) << "start " << start;
    }
    // A length of zero or below gives an empty mask rather than an error.
    EXPECT_EQ(FilterWordManager::getXXX(0), "");
    EXPECT_EQ(FilterWordManager::getXXX(-3), "");
}

TEST_F(FilterWordTest, EachMaskingSaysHowLongItTook) {
    setUpLists();
    util::TraceCapture trace;
    FilterWordManager::filterWrod("oi");
    FilterWordManager::filterWrod("idiota");
    // One line per call, whether or not anything was masked.
    EXPECT_EQ(trace.lines(), (std::vector<std::string>{"filterWrod cost time:0", "filterWrod cost time:0"}));
}

// --- trimming ---

TEST_F(FilterWordTest, WithFilterTrimBlanksInsideAWordDoNotHideIt) {
    setUpLists();
    FilterWordManager::setFilterTrim(true);
    Replay r;
    // The masks of this test are drawn in step with the calls: this one for the first call, the
    // next for the second. The harmless text after them takes none.
    const std::string burro = r.mask(5);
    EXPECT_EQ(FilterWordManager::filterWrod(" seu  bur ro "), "seu" + burro) << "masked: without its blanks";
    // The three bytes EE 9F 95 are the UTF-8 form of U+E7D5, from the private use area, which a
    // common test for white space would not catch.
    EXPECT_EQ(FilterWordManager::filterWrod("bur\xEE\x9F\x95ro"), r.mask(5)) << "U+E7D5 is a blank too";
    EXPECT_EQ(FilterWordManager::filterWrod(" oi  tudo bem "), " oi  tudo bem ") << "harmless: with them";
    EXPECT_TRUE(FilterWordManager::isGotForbiddenWords("id iota"));
    EXPECT_TRUE(FilterWordManager::isGotForbiddenWords("ad\tmin", "name"));
    // checkFilterTrim follows the flag as well: set, it removes every blank; unset, as below, just
    // those at the two ends.
    EXPECT_EQ(FilterWordManager::checkFilterTrim("  a b\tc  "), "abc");

    FilterWordManager::setFilterTrim(false);
    // Without the flag "bur ro" is no match, so the text is returned as it came, outer blanks
    // included.
    EXPECT_EQ(FilterWordManager::filterWrod(" seu  bur ro "), " seu  bur ro ");
    EXPECT_FALSE(FilterWordManager::isGotForbiddenWords("id iota"));
    EXPECT_FALSE(FilterWordManager::isGotForbiddenWords("ad min", "name"));
    EXPECT_EQ(FilterWordManager::checkFilterTrim("  a b\tc  "), "a b\tc");
}

// --- tests without masking ---

struct ForbiddenCase {
    std::string text;
    std::string level;
    bool forbidden;
};

// "chat" looks through the chat words and the agent list, "name" through the name words alone, and
// an unknown or empty level finds nothing. Case is ignored and a word counts inside a longer one
// (xgmx holds gm), but part of a word does not: ~!@ is not ~!@#.
TEST_F(FilterWordTest, ForbiddenWordsAreLookedForByLevel) {
    setUpLists();
    const ForbiddenCase cases[] = {
        {"Seu IDIOTA", "chat", true},   {"Seu IDIOTA", "name", false},  {"ADMIN", "chat", false},
        {"o Admin", "name", true},      {"vende gold", "chat", true},   {"vende gold", "name", false},
        {"idiota", "other", false},     {"admin", "", false},           {"oi tudo bem", "chat", false},
        {"   ", "chat", false},         {"İdiota", "chat", true},       {"xgmx", "name", true},
        {"~!@#", "chat", true},         {"~!@", "chat", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilterWordManager::isGotForbiddenWords(c.text, c.level), c.forbidden) << c.text << " / " << c.level;
    EXPECT_TRUE(FilterWordManager::isGotForbiddenWords("burro")) << "the level is chat by default";
}

TEST_F(FilterWordTest, ForbiddenCharactersAreLookedForWithoutLowerCasing) {
    setUpLists();
    // Setup lower-cases the characters but the checked text is left as it is. The Q of the list
    // therefore forbids q and not Q, which the cases below rely on.
    EXPECT_EQ(FilterWordManager::unableChar(), "<>{}çq");
    const std::pair<const char*, bool> cases[] = {
        {"nome<", true}, {"{x", true},  {"q", true},    {"Q", false}, {"Ç", false},
        {"ação ç", true}, {"Aurelia", false}, {"", false}, {"中文名字", false},
    };
    for (auto [text, found] : cases) EXPECT_EQ(FilterWordManager::containUnableChar(text), found) << text;

    // One shared character is enough, here the e. Characters are compared whole and not byte by
    // byte, as the Japanese pair shows.
    EXPECT_TRUE(FilterWordManager::containSpecificChar("nome", "xyze"));
    EXPECT_FALSE(FilterWordManager::containSpecificChar("nome", "xyz"));
    EXPECT_TRUE(FilterWordManager::containSpecificChar("日本", "本"));
    EXPECT_FALSE(FilterWordManager::containSpecificChar("", "a"));
    EXPECT_FALSE(FilterWordManager::containSpecificChar("a", ""));
    EXPECT_TRUE(FilterWordManager::IsNullorEmpty(""));
    EXPECT_TRUE(FilterWordManager::IsNullorEmpty(" \t\n"));
    EXPECT_FALSE(FilterWordManager::IsNullorEmpty(" a "));
}

// --- set-up ---

TEST_F(FilterWordTest, BeforeSetupNothingIsForbidden) {
    EXPECT_FALSE(FilterWordManager::hasSetup());
    EXPECT_FALSE(AgentFilterManager::hasSetup());
    // Holds a word from each kind of list and a bracketed channel, so any list active too early
    // would change the text. The outer blanks stay because nothing was masked.
    EXPECT_EQ(FilterWordManager::filterWrod("  idiota admin ouro barato [Equipe] "),
              "  idiota admin ouro barato [Equipe] ");
    EXPECT_FALSE(FilterWordManager::isGotForbiddenWords("idiota"));
    EXPECT_FALSE(FilterWordManager::isGotForbiddenWords("admin", "name"));
    EXPECT_FALSE(FilterWordManager::containUnableChar("<>"));
    // The list keeps its seven places even without a translation table, so an index stands for the
    // same channel before and after set-up.
    EXPECT_EQ(FilterWordManager::CHANNEL_WORDS(), std::vector<std::string>(7, ""));
}

TEST_F(FilterWordTest, SetupDropsTheEmptyWordsAndTheAgentListKeepsThem) {
    setUpLists();
    EXPECT_TRUE(FilterWordManager::hasSetup());
    EXPECT_TRUE(AgentFilterManager::hasSetup());
    EXPECT_EQ(FilterWordManager::NICKADDWORDS(), (std::vector<std::string>{"admin", "gm"}));
    EXPECT_EQ(FilterWordManager::WORDS(), (std::vector<std::string>{"idiota", "burro", "~!@#", kLongWord}));
    // The text "ouro barato|VENDE GOLD||" splits into four parts, the last two empty, and all four
    // are kept. The second line of the list is not read.
    EXPECT_EQ(AgentFilterManager::Instance()->agentFilter(),
              (std::vector<std::string>{"ouro barato", "vende gold", "", ""}));
    // An empty word matches at every position of a text, so the filter must pass over the two that
    // the agent list keeps.
    EXPECT_EQ(FilterWordManager::filterWrod("a | b"), "a | b") << "the empty words mask nothing";
}

TEST_F(FilterWordTest, ChannelNamesAreTheTranslationTablesAtEachMasking) {
    // On the new-account path the filter is first used (filterTrim) before
    // the translation table is set up.
    FilterWordManager::setFilterTrim(false);
    setUpLists();
    // Nothing is masked yet, so no draw is used and the Replay made below still starts level with
    // the filter.
    EXPECT_EQ(FilterWordManager::filterWrod("[Equipe] oi"), "[Equipe] oi");

    setUpChannels();
    Replay r;
    EXPECT_EQ(FilterWordManager::filterWrod("[Equipe] oi"), "[" + r.mask(6) + "] oi");
    EXPECT_EQ(FilterWordManager::CHANNEL_WORDS(),
              (std::vector<std::string>{"Atual", "Guilda", "Equipe", "Privado", "Corneta", "Trombeta", "Fora"}));

    // The table changes while the filter is in use. The old name must stop matching and the new
    // one start without a new setup of the filter, which a copy of the names kept from the first
    // masking would prevent.
    auto other = channelTable();
    other->set("chat.datas.getChatChannelName.TEAM", Value("Time"));
    other->remove("chat.view.PrivateChatFrame.title");
    setUpChannels(other);
    EXPECT_EQ(FilterWordManager::filterWrod("[Equipe] oi"), "[Equipe] oi");
    // The second mask of this test, so it continues with the same Replay; the call before it
    // masked nothing and drew nothing.
    EXPECT_EQ(FilterWordManager::filterWrod("[Time] oi"), "[" + r.mask(4) + "] oi");
    EXPECT_EQ(FilterWordManager::CHANNEL_WORDS()[3], "") << "an id the table lacks";
}

TEST_F(FilterWordTest, AListThatIsNotSetUpLeavesTheFilterAsItWas) {
    auto analyzer = std::make_shared<FilterWordAnalyzer>(Function::make([](const Args& a) {
        FilterWordManager::setup(argAt(a, 0));
        return Value();
    }));
    // Two lines where three are needed: analyze throws before the callback can run, so setup is
    // never called and the filter stays unset.
    EXPECT_THROW(analyzer->analyze(Value("<>\nadmin|gm")), com::quillsen::loader::AnalyzeError);
    EXPECT_FALSE(FilterWordManager::hasSetup());
    EXPECT_EQ(FilterWordManager::filterWrod("admin"), "admin");

    auto agent = AgentFilterManager::Instance();
    agent->setup(Value("um|dois"));
    // 2^20 + 1 = 1048577 characters, one above the limit. The message must name the list's file
    // and the limit of 1048576.
    const std::string message = raisedBy([&] { agent->setup(Value(std::string((1u << 20) + 1, 'x'))); });
    EXPECT_NE(message.find("proxy_dirty.txt"), std::string::npos) << message;
    EXPECT_NE(message.find("1048576"), std::string::npos) << message;
    // The refused list must not have cleared or half replaced the words that were already there.
    EXPECT_EQ(agent->agentFilter(), (std::vector<std::string>{"um", "dois"}));
    EXPECT_NE(raisedBy([&] { agent->setup(Value::null()); }).find("not text"), std::string::npos);

    // From here on there is no earlier list: a first setup that fails must leave hasSetup false.
    AgentFilterManager::reset();
    EXPECT_THROW(AgentFilterManager::Instance()->setup(Value(std::string((1u << 20) + 1, 'x'))),
                 com::quillsen::loader::AnalyzeError);
    EXPECT_FALSE(AgentFilterManager::hasSetup());
    AgentFilterManager::Instance()->setup(Value(std::string(1u << 20, 'x')));
    EXPECT_TRUE(AgentFilterManager::hasSetup()) << "a list of exactly 1 MiB is taken";
}

TEST_F(FilterWordTest, TheAgentListIsLineOneLowerCased) {
    auto agent = AgentFilterManager::Instance();
    EXPECT_EQ(agent, AgentFilterManager::Instance());
    // The text is cut at the line feed alone, so the carriage return of x\r\ny stays part of the
    // word. An empty text gives one empty word and not an empty list. In the last case İ becomes a
    // plain i and the invalid byte becomes U+FFFD.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"Ouro|PRATA\nline two", {"ouro", "prata"}},
        {"a||b|", {"a", "", "b", ""}},
        {"x\r\ny", {"x\r"}},
        {"", {""}},
        {"İ\xff", {"i\xEF\xBF\xBD"}},
    };
    for (const auto& [text, words] : cases) {
        // The same instance takes one list after another, so each setup must replace the words and
        // not add to them.
        agent->setup(Value(text));
        EXPECT_EQ(agent->agentFilter(), words) << text;
    }
}

// --- by name, as the game client reaches them ---

TEST_F(FilterWordTest, EveryStaticIsReachedByName) {
    auto domain = std::make_shared<ApplicationDomain>();
    FilterWordManager::declareClass(*domain);
    AgentFilterManager::declareClass(*domain);
    LanguageMgr::declareClass(*domain);
    auto filter = domain->getDefinition("manager.FilterWordManager");
    for (const char* name : {"filterTrim", "unableChar", "REPLACEWORD", "_hasSetup", "hasSetup", "CHANNEL_WORDS",
                             "NICKADDWORDS", "WORDS", "setup", "containUnableChar", "containSpecificChar",
                             "isGotForbiddenWords", "filterWrod", "IsNullorEmpty", "checkFilterTrim",
                             "formatChannelWords", "formatForbiddenWords", "getXXX"})
        EXPECT_TRUE(filter->hasStatic(name)) << name;
    EXPECT_EQ(filter->getStatic("REPLACEWORD").toString(), kFiller);
    EXPECT_FALSE(filter->getStatic("hasSetup").toBoolean());

    // Made without a callback: the analyzer just holds the parsed lists and is handed to setup by
    // name in a separate step.
    auto analyzer = std::make_shared<FilterWordAnalyzer>();
    analyzer->analyze(Value(kWordList));
    filter->callStatic("setup", {Value(analyzer)});
    EXPECT_TRUE(filter->getStatic("_hasSetup").toBoolean());
    auto agent = domain->getDefinition("manager.AgentFilterManager");
    auto instance = agent->getStatic("Instance").toObject();
    callMember(instance, "setup", {Value(kAgentList)});
    EXPECT_TRUE(agent->getStatic("hasSetup").toBoolean());
    EXPECT_EQ(getMember(instance, "agentFilter").as<Array>()->at(1).toString(), "vende gold");

    filter->setStatic("filterTrim", Value(true));
    EXPECT_TRUE(FilterWordManager::filterTrim());
    filter->setStatic("filterTrim", Value(false));
    EXPECT_EQ(filter->getStatic("NICKADDWORDS").as<Array>()->length(), 2u);
    EXPECT_EQ(filter->getStatic("WORDS").as<Array>()->at(0).toString(), "idiota");
    EXPECT_EQ(filter->getStatic("unableChar").toString(), "<>{}çq");
    EXPECT_EQ(filter->getStatic("CHANNEL_WORDS").as<Array>()->length(), 7u);

    // The calls below use three draws in this order: filterWrod, getXXX, formatForbiddenWords. The
    // ones between them must draw nothing, or the later masks would not match.
    Replay r;
    EXPECT_EQ(filter->callStatic("filterWrod", {Value(" burro ")}).toString(), r.mask(5));
    EXPECT_TRUE(filter->callStatic("filterWrod", {Value::null()}).isNull()) << "none comes back as none";
    EXPECT_TRUE(filter->callStatic("isGotForbiddenWords", {Value("IDIOTA")}).toBoolean());
    EXPECT_FALSE(filter->callStatic("isGotForbiddenWords", {Value("IDIOTA"), Value("name")}).toBoolean());
    EXPECT_TRUE(filter->callStatic("containUnableChar", {Value("<")}).toBoolean());
    EXPECT_FALSE(filter->callStatic("containUnableChar", {Value::null()}).toBoolean());
    EXPECT_TRUE(filter->callStatic("containSpecificChar", {Value("ab"), Value("b")}).toBoolean());
    EXPECT_TRUE(filter->callStatic("IsNullorEmpty", {Value::null()}).toBoolean());
    // No translation table is set up in this test, so no channel name can match. Null is the
    // answer for "nothing masked", where filterWrod would return the text.
    EXPECT_TRUE(filter->callStatic("formatChannelWords", {Value("[Equipe]")}).isNull());
    EXPECT_EQ(filter->callStatic("getXXX", {Value(3)}).toString(), r.mask(3));
    // Works on the words passed in and not on the stored lists. Dois is found despite its capital,
    // and the result is trimmed: the 4 masked characters follow "Um ".
    const Value masked = filter->callStatic(
        "formatForbiddenWords", {Value(" Um Dois "), Value(std::make_shared<Array>(std::vector<Value>{Value("dois")}))});
    EXPECT_EQ(masked.toString(), "Um " + r.mask(4));

    // Words assigned by name are cleaned as in setup: the empty one is dropped and novo alone
    // remains.
    filter->setStatic("WORDS", Value(std::make_shared<Array>(std::vector<Value>{Value(""), Value("novo")})));
    EXPECT_EQ(FilterWordManager::WORDS(), std::vector<std::string>{"novo"});
    filter->setStatic("unableChar", Value("#"));
    EXPECT_TRUE(FilterWordManager::containUnableChar("a#"));
}

} // namespace
