/*
 * Checks the rules around a login as pure text work: how the name is encoded and packed into the
 * request text, how a queue message becomes a position, a delay and a shown time, how an XML
 * answer is sorted into success, refusal or queue, and how result codes become player texts. No
 * case needs state from an earlier one, so rows can be added or moved freely.
 */
#include "shell/queue/LoginAnswer.h"
#include "shell/queue/LoginResultValue.h"

#include <gtest/gtest.h>

using namespace queue;

// Encoding works on bytes, not characters: the ã in the fifth row is the two UTF-8 bytes C3 A3 and
// gives two escapes. The percent sign is itself encoded, so a typed %20 cannot be read back as a
// space.
TEST(LoginName, OnlyLettersDigitsAndSevenSignsStayEverythingElseIsPercentEncoded) {
    struct Case {
        const char* name;
        const char* encoded;
    } cases[] = {
        {"demo", "demo"},
        {"a.b-c_d+e@f*g/h", "a.b-c_d+e@f*g/h"},
        {"jo ana", "jo%20ana"},
        {"a|b", "a%7Cb"},
        {"são", "s%C3%A3o"},
        {"%", "%25"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(encodeLoginName(c.name), c.encoded) << c.name;
}

TEST(LoginName, PackedTextHasFourFieldsAndANameNeverAddsASeparator) {
    // Encoding applies to the name alone; the bar inside tok|en goes through unchanged.
    EXPECT_EQ(packLoginText("a|b", "tok|en", "42", 1001), "a%7Cb|tok|en|42|1001");
    EXPECT_EQ(packLoginText("demo", "t", "0", 0), "demo|t|0|0");
}

// Delay steps lie above 100, 200 and 300: position 300 still waits 20000 ms, 301 waits 30000. The
// shown time is the wait divided by 60000 and cut, plus one, so 59999 gives 1 and 60000 gives 2. A
// wait of -2 is passed on as -2, while -1000 is cut to 0 and shows 1. Fields that are missing, not
// numeric or too large for an int count as 0.
TEST(QueueForm, PositionGivesTheDelayAndTheWaitTheMinutesShown) {
    struct Case {
        const char* message;
        int position, delayMs;
        long long shown;
        int total;
    } cases[] = {
        {"301|0|500", 301, 30000, 1, 500},
        {"300|0|1", 300, 20000, 1, 1},
        {"201|59999|1", 201, 20000, 1, 1},
        {"200|60000|1", 200, 10000, 2, 1},
        {"101|119999|1", 101, 10000, 2, 1},
        {"100|-2|9", 100, 5000, -2, 9},
        {"5|90000|12", 5, 5000, 2, 12},
        {"0|0|0", 0, 5000, 1, 0},
        {"-4|0|0", -4, 5000, 1, 0},
        {"x|y|z", 0, 5000, 1, 0},
        {"5||", 5, 5000, 1, 0},
        {"99999999999|0|1", 0, 5000, 1, 1},
        {"7|-1000|1", 7, 5000, 1, 1},
        {"1|", 1, 5000, 1, 0},
    };
    for (const auto& c : cases) {
        // A bar in the message is enough to make it a queue form, even in x|y|z.
        ASSERT_TRUE(isQueueForm(c.message));
        QueueForm f = parseQueueForm(c.message);
        EXPECT_EQ(f.position, c.position) << c.message;
        EXPECT_EQ(f.delayMs(), c.delayMs) << c.message;
        EXPECT_EQ(f.timeShown(), c.shown) << c.message;
        EXPECT_EQ(f.total, c.total) << c.message;
    }
}

// A message of the queue form decides first: 1|-2|3 is Queued with user id 0 although the answer
// carries 1001. The id 4294967297 is 2^32 + 1 and would wrap to 1 in 32 bits, passing for a real
// user, so it has to count as 0. A false value refuses the login but leaves the id readable.
TEST(LoginAnswerKind, SuccessNeedsAUserIdAndNoFalseValue) {
    struct Case {
        const char* xml;
        AnswerKind kind;
        int userId;
    } cases[] = {
        {R"(<r message="Login Succeed" userId="1001" Address="h" Port="1"/>)", AnswerKind::Success, 1001},
        {R"(<r userId="7"/>)", AnswerKind::Success, 7},
        {R"(<r userId="0"/>)", AnswerKind::Refused, 0},
        {R"(<r message="Login Succeed" userId="1001" value="false"/>)", AnswerKind::Refused, 1001},
        {R"(<r message="User IS Forbid" userId="abc"/>)", AnswerKind::Refused, 0},
        {R"(<r message="User IS Forbid" userId="4294967297"/>)", AnswerKind::Refused, 0},
        {R"(<r message="1|-2|3" userId="1001"/>)", AnswerKind::Queued, 0},
        {R"(<r/>)", AnswerKind::Refused, 0},
    };
    for (const auto& c : cases) {
        auto doc = ambrel::util::Xml::parse(c.xml);
        LoginAnswer a = classifyLoginAnswer(doc.root());
        EXPECT_EQ(a.kind, c.kind) << c.xml;
        EXPECT_EQ(a.userId, c.userId) << c.xml;
    }
}

// Codes match exactly, down to the trailing space in the first Ip row; without it the code is
// shown as it came. A text must not be translated twice: Login Invalidation gives Login Failed,
// which is itself a code and would turn into Server Busy.
TEST(LoginResultValue, CodesMapToTheirTextsAndOthersShowUnchanged) {
    struct Case {
        const char* code;
        const char* text;
    } cases[] = {
        {"Parameter P Data Error", "Server Busy"},
        {"Parameter Site Data Error", "Site Parameter Error"},
        {"Login Invalidation", "Login Failed"},
        {"Data Update Error", "Server Busy"},
        {"User IS Forbid", "This account is banned."},
        {"Login Failed", "Server Busy"},
        {"Login Succeed No Visualize", "Server Busy"},
        {"Login Max", "Server Full"},
        {"Login Enter Is Close", "Login Port Closed"},
        {"Login Succeed", "Login Successful"},
        {"Client Exception", "A client error has occurred. Please wait 2 minutes and log in again."},
        {"Client Plug Exception",
         "Your account is under anti-plugin suspension, please wait 30 minutes and log in again."},
        {"Ip Is Forbid ", "This IP address is banned."},
        {"Ip Is Forbid", "Ip Is Forbid"},
        {"Check Code Failed 1", "Check Code Failed 1"},
        {"Check Code Failed 2", "Your account is under anti-bot suspension, please login again in 5 minutes. If you "
                                "are caught using a bot again, you will be banned for 15 minutes."},
        {"Check Code Failed 3", "Your account is under anti-bot suspension, please login again in 15 minutes. If you "
                                "are caught using a bot again, you will be banned for 30 minutes."},
        {"Check Code Failed 4", "Your account is under anti-bot suspension, please login again in 30 minutes."},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(LoginResultValue::getTipMessageByType(c.code), c.text) << c.code;
}
