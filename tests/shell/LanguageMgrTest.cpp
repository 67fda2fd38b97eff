/*
 * Checks how texts are looked up by id and their numbered placeholders filled, both by direct call
 * and through the class registered in an application domain. The table handed to setup is held in
 * static state that every test shares, so the fixture resets it before and after each one. Until
 * setup has run, a lookup gives an empty text.
 */
#include "shell/manager/LanguageMgr.h"

#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Record.h"

#include <gtest/gtest.h>

using namespace ambrel;
using manager::LanguageMgr;

namespace {
struct LanguageMgrTest : ::testing::Test {
    void SetUp() override { LanguageMgr::reset(); }
    void TearDown() override { LanguageMgr::reset(); }
    RecordRef table = makeRecord({{"two", Value("{0} and {1}")},
                                  {"twice", Value("{0}-{0}")},
                                  {"empty", Value("")},
                                  {"big", Value("a{99999999999999999999}b")},
                                  {"odd", Value("{x} {} {1")}});
    // setup takes a record whose "languages" field holds the table, not the table itself.
    void fill() { LanguageMgr::setup(Value(makeRecord({{"languages", Value(table)}}))); }
};
} // namespace

TEST_F(LanguageMgrTest, BeforeSetupEveryIdIsEmpty) {
    EXPECT_FALSE(LanguageMgr::hasSetup());
    EXPECT_EQ(LanguageMgr::GetTranslation("two", {Value("a")}), "");
}

TEST_F(LanguageMgrTest, PlaceholdersAreFilledFromLeftToRight) {
    fill();
    EXPECT_TRUE(LanguageMgr::hasSetup());
    // With at least one argument, a placeholder that has none of its own turns into "{}"; with no
    // arguments the text stays as it is. Inserted text is not scanned again, so an argument "{1}"
    // survives. An index too large for an integer counts as one without an argument, and "{x}",
    // "{}" and an unclosed "{1" are not placeholders.
    struct Case {
        const char* id;
        std::vector<Value> args;
        const char* text;
    } cases[] = {
        {"two", {Value("a"), Value("b")}, "a and b"},
        {"two", {Value("a")}, "a and {}"},
        {"two", {}, "{0} and {1}"},
        {"twice", {Value("x")}, "x-x"},
        {"two", {Value("{1}"), Value("$&")}, "{1} and $&"},
        {"two", {Value(5)}, "5 and {}"},
        {"big", {Value("a")}, "a{}b"},
        {"odd", {Value("a")}, "{x} {} {1"},
        {"empty", {Value("a")}, ""},
        {"missing", {Value("a")}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(LanguageMgr::GetTranslation(c.id, c.args), c.text) << c.id;
}

TEST_F(LanguageMgrTest, TheTableIsKeptNotCopiedAndReachedByName) {
    auto domain = std::make_shared<ApplicationDomain>();
    LanguageMgr::declareClass(*domain);
    auto cls = domain->getDefinition("manager.LanguageMgr");
    cls->callStatic("setup", {Value(makeRecord({{"languages", Value(table)}}))});
    // Added after setup and still found below: the manager holds a reference to this table, so
    // later changes show at once.
    table->set("late", Value("added {0}"));
    EXPECT_EQ(cls->callStatic("GetTranslation", {Value("late"), Value("after")}).toString(), "added after");
    EXPECT_TRUE(cls->getStatic("hasSetup").toBoolean());
}
