// Calls by qualified name across a module boundary: what is absent gives the
// caller's fallback quietly, what is missing or throws gives it after one
// trace line naming the call.
#include "platform/loader/ByName.h"

#include "platform/core/ClassDef.h"
#include "platform/core/Errors.h"
#include "platform/core/Function.h"
#include "platform/core/Record.h"
#include "platform/util/Trace.h"

#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace ambrel;

namespace {

// The field seen keeps the last argument, which shows that a call by name reached this very object
// and not just the right method.
class Hooked : public Object {
public:
    int seen = 0;
    int twice(int n) {
        seen = n;
        return 2 * n;
    }
};

// A launcher's domain with a hook class, and a shell's below it.
struct Domains {
    // Declared before shell, because shell's initialiser passes it on as the parent.
    DomainRef launcher = std::make_shared<ApplicationDomain>();
    DomainRef shell = std::make_shared<ApplicationDomain>(launcher);
    ClassRef hook;
    Domains() {
        // The static members stand for the possible outcomes of a call: an answer, an error with a
        // message, a thrown int that carries none, a function held as a constant, and a plain
        // constant.
        hook = ClassBuilder<Object>("test.Hook")
                   .staticMethodRaw("twice", [](const Args& a) { return Value(2 * argAt(a, 0).toInt32()); })
                   .staticMethodRaw("breaks", [](const Args&) -> Value { throw TypeError("broken hook"); })
                   .staticMethodRaw("throwsOdd", [](const Args&) -> Value { throw 7; })
                   .staticConstant("held", Value(Function::make(Function::Impl(
                                               [](const Args& a) { return Value(argAt(a, 0).toInt32() + 1); }))))
                   .staticConstant("version", Value(3))
                   .registerIn(*launcher);
        // Registered in the shell's domain only, so that a lookup from the launcher has something
        // it must not find.
        ClassBuilder<Hooked>("test.Hooked").method("twice", &Hooked::twice).registerIn(*shell);
    }
};

class ByNameTest : public testsupport::PlatformTest {
protected:
    // Built before trace, so the capture covers what the tests do and not the registering of the
    // classes.
    Domains d;
    util::TraceCapture trace;
};

TEST_F(ByNameTest, AClassIsFoundThroughTheParentsAndNeverInAChild) {
    // The lookup goes from shell up to its parent. Not finding a class, or having no domain to
    // ask, gives null without a trace line.
    EXPECT_EQ(byname::find(d.shell, "test.Hook"), d.hook);
    EXPECT_EQ(byname::find(d.launcher, "test.Hooked"), nullptr);
    EXPECT_EQ(byname::find(d.shell, "test.Absent"), nullptr);
    EXPECT_EQ(byname::find(nullptr, "test.Hook"), nullptr);
    EXPECT_TRUE(trace.lines().empty());
}

TEST_F(ByNameTest, StaticCallsGiveTheAnswerOrTheFallbackAndTraceOnlyWhatWentWrong) {
    struct Case {
        const char* what;
        bool withClass;
        const char* member;
        int answer;       // with fallback -1
        const char* line; // "" when nothing is traced
    };
    const Case cases[] = {
        {"a static method answers", true, "twice", 8, ""},
        {"a static holding a function is called", true, "held", 5, ""},
        {"an absent class gives the fallback quietly", false, "twice", -1, ""},
        {"a missing member is traced", true, "missing", -1, "test.Hook.missing: "},
        {"a throwing member is traced with its message", true, "breaks", -1, "test.Hook.breaks: broken hook"},
        {"anything else thrown is traced as failed", true, "throwsOdd", -1, "test.Hook.throwsOdd: failed"},
    };
    for (const auto& c : cases) {
        util::TraceCapture lines;
        // A null class stands for an absent one. With the argument 4, twice gives 8 and held gives
        // 4 + 1 = 5, so neither can be mistaken for the fallback -1.
        const Value v = byname::callStatic(c.withClass ? d.hook : nullptr, c.member, {Value(4)}, Value(-1));
        EXPECT_EQ(v.toInt32(), c.answer) << c.what;
        auto seen = lines.lines();
        if (std::string(c.line).empty()) {
            EXPECT_TRUE(seen.empty()) << c.what;
        } else {
            ASSERT_EQ(seen.size(), 1u) << c.what;
            // Searching backwards from position 0 tests for a prefix, so a case may leave the
            // wording after the call's name open.
            EXPECT_EQ(seen[0].rfind(c.line, 0), 0u) << c.what << ": " << seen[0];
        }
    }
}

TEST_F(ByNameTest, AStaticIsReadOrTheFallbackGiven) {
    EXPECT_EQ(byname::getStatic(d.hook, "version", Value()).toInt32(), 3);
    EXPECT_TRUE(byname::getStatic(d.hook, "twice", Value()).toFunction()) << "a static method reads as a function";
    EXPECT_TRUE(trace.lines().empty());
    EXPECT_EQ(byname::getStatic(d.hook, "absent", Value(9)).toInt32(), 9);
    EXPECT_EQ(byname::getStatic(nullptr, "version", Value(9)).toInt32(), 9);
    // Both reads fell back to 9, but only the member missing from a present class left a line; the
    // null class was quiet.
    ASSERT_EQ(trace.lines().size(), 1u);
    EXPECT_EQ(trace.lines()[0].rfind("test.Hook.absent: ", 0), 0u) << trace.lines()[0];
}

TEST_F(ByNameTest, AnObjectOfAnotherModuleIsCalledByTheMembersItsClassDeclares) {
    auto object = std::make_shared<Hooked>();
    // The object comes from make_shared, not from the class definition, yet the method registered
    // for its type in Domains is found by name.
    EXPECT_EQ(byname::callMember(object, "twice", {Value(5)}, Value(-1)).toInt32(), 10);
    EXPECT_EQ(object->seen, 5);
    auto record = makeRecord({{"bump", Value(Function::make(Function::Impl([](const Args&) { return Value(1); })))}});
    EXPECT_EQ(byname::callMember(record, "bump", {}, Value(-1)).toInt32(), 1);
    EXPECT_EQ(byname::callMember(nullptr, "twice", {}, Value(-1)).toInt32(), -1);
    EXPECT_TRUE(trace.lines().empty());

    EXPECT_EQ(byname::callMember(object, "hide", {}, Value(-1)).toInt32(), -1);
    ASSERT_EQ(trace.lines().size(), 1u);
    EXPECT_EQ(trace.lines()[0].rfind("test.Hooked.hide: ", 0), 0u) << trace.lines()[0];
}

TEST_F(ByNameTest, AStepThatThrowsAnswersFalseAfterOneLine) {
    int ran = 0;
    EXPECT_TRUE(byname::attempt("start", [&] { ++ran; }));
    EXPECT_TRUE(trace.lines().empty());
    // What the step did before throwing stays done, so ran reaches 2. The line starts with the
    // name given to attempt(), not with the class and member that threw.
    EXPECT_FALSE(byname::attempt("start", [&] {
        ++ran;
        d.hook->callStatic("breaks");
    }));
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(trace.lines(), (std::vector<std::string>{"start: broken hook"}));
}

} // namespace
