// The rules of character creation, each as a table: a role's request
// values, the default role's draw, the name field's live limit, the name
// check, the creation answer, the partner address and the tutorial progress
// questions.
#include "shell/register/CreationRules.h"
#include "shell/register/NewbieSPHelper.h"

#include "platform/util/Xml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>

using namespace register_;

// The icon is not the role's number: role 2 sends icon 4 and role 5 sends icon 2. Odd roles send
// sex 1, even roles sex 0.
TEST(CreationRules, EachRoleSendsTheSexAndIconOfItsTable) {
    struct Case {
        int role, sex, icon;
    };
    const Case cases[] = {{1, 1, 1}, {2, 0, 4}, {3, 1, 3}, {4, 0, 6}, {5, 1, 2}, {6, 0, 5}};
    for (const auto& c : cases) {
        auto v = roleValues(c.role);
        ASSERT_TRUE(v) << c.role;
        EXPECT_EQ(v->sex, c.sex) << c.role;
        EXPECT_EQ(v->icon, c.icon) << c.role;
    }
    // A number outside 1 to 6 gives an empty result instead of a default, so callers must test it
    // before reading.
    for (int outside : {0, 7, -1}) EXPECT_FALSE(roleValues(outside)) << outside;
}

TEST(CreationRules, TheDefaultRoleIsDrawnOnlyAmongTheBuiltTilesAtPositionsOneThreeAndFive) {
    const std::vector<bool> all(6, true);
    struct Case {
        double r;
        std::vector<bool> built;
        std::optional<int> position;
    };
    const std::vector<bool> without3{true, true, true, false, true, true};
    // Just even positions are built here, so there is no candidate and the result is empty, as it
    // is for an empty list.
    const std::vector<bool> only0and2{true, false, true, false, true, false};
    const Case cases[] = {
        {0.0, all, 1},        {0.3333, all, 1},   {0.3334, all, 3},    {0.6666, all, 3},   {0.6667, all, 5},
        {0.999999, all, 5},   {0.0, without3, 1}, {0.49, without3, 1}, {0.5, without3, 5}, {0.99, without3, 5},
        {0.5, only0and2, {}}, {0.5, {}, {}},      {1.0, all, 5},       {-0.5, all, 1},     {std::nan(""), all, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(defaultPosition(c.r, c.built), c.position) << c.r;
    // Over the whole range only the roles 2, 4 and 6 come out, each a third of the time.
    std::map<int, int> seen;
    // The draws sit in the middle of 300 equal steps, away from the borders at one and two thirds:
    // i = 99 gives about 0.3317 and i = 100 gives 0.335. Rounding therefore cannot move a draw to
    // its neighbour.
    for (int i = 0; i < 300; ++i) ++seen[*defaultPosition((i + 0.5) / 300.0, all)];
    EXPECT_EQ(seen, (std::map<int, int>{{1, 100}, {3, 100}, {5, 100}}));
}

// field is the text after a change and last the text accepted before it. The trimmed text is
// counted in UTF-8 bytes; if it is too long, restore is set and accepted repeats last. Four CJK
// characters take 4 * 3 = 12 bytes and fit, and one more letter makes 13.
TEST(CreationRules, TheLiveLimitKeepsAtMostTwelveBytesOfTrimmedText) {
    struct Case {
        const char* field;
        const char* last;
        bool restore;
        const char* accepted;
    };
    const Case cases[] = {
        {"", "", false, ""},
        {"a", "", false, "a"},
        {"abcdefghijkl", "abcdefghijk", false, "abcdefghijkl"},  // 12 bytes
        {"abcdefghijklm", "abcdefghijkl", true, "abcdefghijkl"}, // a 13th byte
        {"abcdefghijkl"
         "ç",
         "abcdefghijkl", true, "abcdefghijkl"},
        {"abcdefghijç", "abcdefghij", false, "abcdefghijç"},  // 10 + 2 bytes
        {"abcdefghijkç", "abcdefghijk", true, "abcdefghijk"}, // 11 + 2 bytes
        {" ab ", "", false, "ab"},                            // a paste within the limit
        {"   abcdefghijkl   ", "", false, "abcdefghijkl"},    // blanks do not count
        {"abcdefghijklmnopqrst", "", true, ""},               // a paste over 12 bytes
        {"中文名字", "中文名", false, "中文名字"},            // 12 bytes
        {"中文名字a", "中文名字", true, "中文名字"},          // 13 bytes in 5 characters
    };
    for (const auto& c : cases) {
        auto r = liveLimit(c.field, c.last);
        EXPECT_EQ(r.restore, c.restore) << c.field;
        EXPECT_EQ(r.accepted, c.accepted) << c.field;
    }
}

TEST(CreationRules, TheNameCheckRefusesInItsOrderAndCleansTheName) {
    // A small word filter: "#" is unusable, "admin" a forbidden word, and a
    // bracketed channel name is masked, as the shell's filter does.
    WordFilter filter;
    filter.containUnableChar = [](const std::string& s) { return s.find('#') != std::string::npos; };
    // The filter has no verdict of its own: it returns the text with the word masked, and a
    // changed text is the sign of a forbidden word. "xadminx" comes back as "x~!@#x" and is
    // refused.
    filter.filterWrod = [](const std::string& s) {
        std::string out = s;
        for (const std::string word : {"admin", "[Equipe]"})
            if (auto at = out.find(word); at != std::string::npos) out.replace(at, word.size(), "~!@#");
        return out;
    };
    struct Case {
        const char* field;
        NameVerdict verdict;
        const char* cleaned;
    };
    // Each row gives the field, the verdict and the cleaned name. Cleaning comes before counting,
    // so " Aurelia " counts 7 bytes, and a lone carriage return is an empty name. Emptiness and
    // length are judged before the words. A refused name is returned cleaned but not masked.
    const Case cases[] = {
        {"", NameVerdict::Empty, ""},
        {"    ", NameVerdict::Empty, ""},
        {"\r", NameVerdict::Empty, ""},
        {"abc", NameVerdict::TooShort, "abc"},
        {"abcd", NameVerdict::Passed, "abcd"},
        {"abcdefghijkl", NameVerdict::Passed, "abcdefghijkl"},
        {"abcdefghijklm", NameVerdict::TooLong, "abcdefghijklm"},
        {"中文名字a", NameVerdict::TooLong, "中文名字a"}, // 13 bytes in 5 characters
        {"中文名字", NameVerdict::Passed, "中文名字"},
        {"é", NameVerdict::TooShort, "é"}, // 2 bytes
        {"éé", NameVerdict::Passed, "éé"}, // 4 bytes
        {" Aurelia ", NameVerdict::Passed, "Aurelia"},
        {"Aure\rlia", NameVerdict::Passed, "Aurelia"}, // the first carriage return goes
        {"ab#cd", NameVerdict::Forbidden, "ab#cd"},
        {"xadminx", NameVerdict::Forbidden, "xadminx"},
        {"[Equipe]x", NameVerdict::Forbidden, "[Equipe]x"},
        {"ab#", NameVerdict::TooShort, "ab#"}, // the length comes first
    };
    for (const auto& c : cases) {
        auto r = checkName(c.field, filter);
        // Both sides are cast to int so that a failure prints the verdict as a number.
        EXPECT_EQ(static_cast<int>(r.verdict), static_cast<int>(c.verdict)) << c.field;
        EXPECT_EQ(r.nickName, c.cleaned) << c.field;
    }
    // Without a word filter nothing is refused for its words.
    EXPECT_EQ(static_cast<int>(checkName("xadminx", WordFilter{}).verdict), static_cast<int>(NameVerdict::Passed));
}

// The order of the ids matters, because the screen joins their texts into one alert line. The
// three verdicts about length end with the same second text; a forbidden word has a text of its
// own and nothing after it.
TEST(CreationRules, EachVerdictShowsItsAlertsAndEachAlertHasAnEnglishText) {
    EXPECT_EQ(alertIds(NameVerdict::Empty), (std::vector<std::string>{kDescribt02, kDescribt09}));
    EXPECT_EQ(alertIds(NameVerdict::TooShort), (std::vector<std::string>{kDescribt03, kDescribt09}));
    EXPECT_EQ(alertIds(NameVerdict::TooLong), (std::vector<std::string>{kDescribt04, kDescribt09}));
    EXPECT_EQ(alertIds(NameVerdict::Forbidden), (std::vector<std::string>{kDescribt05}));
    EXPECT_TRUE(alertIds(NameVerdict::Passed).empty());
    // Collecting the texts in a set proves that they differ: two ids with the same text would
    // leave fewer than six entries.
    std::set<std::string> texts;
    for (const char* id : {kDescribt01, kDescribt02, kDescribt03, kDescribt04, kDescribt05, kDescribt09}) {
        EXPECT_FALSE(englishAlert(id).empty()) << id;
        texts.insert(englishAlert(id));
    }
    EXPECT_EQ(texts.size(), 6u);
    // An id without an English text gives an empty string and no error.
    EXPECT_EQ(englishAlert("noviceII.node.AddUserNameFrame.describt06"), "");
}

TEST(CreationRules, TheCreationAnswerSucceedsOnlyWithValueTrueAndTypeZeroOrThree) {
    struct Case {
        std::optional<std::string> body;
        bool success;
        std::string message;
    };
    // Longer than the limit for messages: of these 600 characters the answer keeps the first 500.
    const std::string longMessage(600, 'x');
    // The value is compared with its case, so "TRUE" is a refusal. A type that is missing or not a
    // number reads as 0 and can still succeed. A success drops its message, as the "ok" of type 3
    // shows. The last body holds a valid success followed by 70000 blanks, which takes it past
    // 65536 bytes and makes it a refusal without message.
    const Case cases[] = {
        {R"(<result value="true" type="0" message=""/>)", true, ""},
        {R"(<result value="true" type="3" message="ok"/>)", true, ""},
        {R"(<result value="true"/>)", true, ""}, // no type reads as 0
        {R"(<result value="true" type="1" message="Nome em uso"/>)", false, "Nome em uso"},
        {R"(<result value="false" type="1" message="O nome já existe."/>)", false, "O nome já existe."},
        {R"(<result value="false" type="0"/>)", false, ""},
        {R"(<result value="TRUE" type="0" message="m"/>)", false, "m"},
        {R"(<result value="true" type="x" message=""/>)", true, ""},
        {std::nullopt, false, ""},
        {"", false, ""},
        {"not xml at all", false, ""},
        {"<result value=\"true\"", false, ""},
        {"<result value=\"false\" message=\"" + longMessage + "\"/>", false, std::string(500, 'x')},
        {"<result value=\"true\" type=\"0\"/>" + std::string(70000, ' '), false, ""}, // over 64 KiB
    };
    for (const auto& c : cases) {
        auto a = classifyAnswer(c.body);
        // Just the first 60 characters go into the failure text, since one of the bodies is over
        // 70000 long.
        EXPECT_EQ(a.success, c.success) << c.body.value_or("(none)").substr(0, 60);
        EXPECT_EQ(a.message, c.message) << c.body.value_or("(none)").substr(0, 60);
    }
}

TEST(CreationRules, OnlyAKelviaSiteWithAListedSafePartnerIsNotified) {
    auto config = ambrel::util::Xml::parse(R"(<config>
        <PARTNER_NOTIFY>
          <Item k="12" value="https://parceiro.example/api/"/>
          <Item k="0" value="http://127.0.0.1:8080/p/"/>
          <Item k="7" value="http://parceiro.example/api/"/>
          <Item k="8" value="ftp://parceiro.example/"/>
        </PARTNER_NOTIFY></config>)");
    struct Case {
        const char* site;
        std::optional<std::string> address;
    };
    // The part after "kelvia_" is the key of the item, and a missing or non-numeric part falls
    // back to key 0. Plain http passes for the loopback address of key 0 and is refused for key 7;
    // ftp is refused too. "xkelvia_12" fails because the site must begin with the word.
    const Case cases[] = {
        {"kelvia_12", "https://parceiro.example/api/playerNotify"},
        {"kelvia", "http://127.0.0.1:8080/p/playerNotify"},
        {"kelvia_abc", "http://127.0.0.1:8080/p/playerNotify"}, // not a number: 0
        {"kelvia_7", std::nullopt},                             // plain http elsewhere
        {"kelvia_8", std::nullopt},
        {"kelvia_13", std::nullopt},
        {"local", std::nullopt},
        {"xkelvia_12", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(partnerNotifyAddress(config.root(), c.site), c.address) << c.site;
    // A configuration without the partner list and an empty element both end in no address, so
    // callers need not check for them first.
    EXPECT_EQ(partnerNotifyAddress(ambrel::util::Xml::parse("<config/>").root(), "kelvia_12"), std::nullopt);
    EXPECT_EQ(partnerNotifyAddress({}, "kelvia_12"), std::nullopt);
}

TEST(CreationRules, TheTutorialProgressQuestionsOfTheGameClient) {
    EXPECT_EQ(NewbieSPHelper::NEWBIE_SELECT_ROLE, 15000);
    EXPECT_EQ(NewbieSPHelper::NEWBIE_START_CAMPAIGN, 16000);
    EXPECT_EQ(NewbieSPHelper::NEWBIE_GOTOCASTLE, 19000);
    struct Case {
        int progress;
        bool enterSP, enterSelectRole;
    };
    // The two questions meet at 15000 without overlapping. 14999 and below, negative numbers
    // included, answer the first with yes; exactly 15000 answers the second; from 15001 on both
    // say no.
    const Case cases[] = {{0, true, false},      {14999, true, false},  {15000, false, true},
                          {15001, false, false}, {19000, false, false}, {-1, true, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(NewbieSPHelper::checkIsEnterSP(c.progress), c.enterSP) << c.progress;
        EXPECT_EQ(NewbieSPHelper::checkIsEnterSelectRole(c.progress), c.enterSelectRole) << c.progress;
    }
}
