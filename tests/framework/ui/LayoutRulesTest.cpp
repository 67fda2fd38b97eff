// The layout rules as style sheets and owners use them: built by qualified
// name from the items of a comma list, then asked for a rectangle or a
// position by name with real sizes.
#include "framework/effect/FrameworkClasses.h"
#include "framework/ui/geom/InnerRectangle.h"
#include "framework/ui/geom/LockDirectionTypes.h"
#include "framework/ui/geom/OuterRectPos.h"
#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Errors.h"
#include "platform/core/Record.h"
#include "platform/geom/GeomObjects.h"
#include "tests/support/FrameworkTest.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace ambrel;
using com::quillsen::geom::InnerRectangle;
using com::quillsen::geom::LockDirectionTypes;
using com::quillsen::geom::OuterRectPos;

namespace {

// A sheet's comma list as the owner hands it over: one text per item, empty
// items kept, blanks left for the rule to ignore.
Args items(const std::string& list) {
    // An item is added before the end is tested, so the result is never empty: "" gives one empty
    // text, and "1," gives "1" and an empty one. The argument count is therefore always the number
    // of commas plus one.
    Args out;
    std::size_t start = 0;
    for (;;) {
        auto comma = list.find(',', start);
        out.emplace_back(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) return out;
        start = comma + 1;
    }
}

// Both helpers build a rule through its registered class instead of the C++ constructor, so that
// the conversion of texts and the check of the argument count are part of what is tested.
class LayoutRules : public testsupport::FrameworkTest {
protected:
    ObjectRef inner(const std::string& list) const {
        return domain->getDefinition("com.quillsen.geom.InnerRectangle")->construct(items(list));
    }
    ObjectRef outer(const std::string& list) const {
        return domain->getDefinition("com.quillsen.geom.OuterRectPos")->construct(items(list));
    }
};

// The type is checked before the conversion, so a result of another kind is reported as such.
// EXPECT is used because gtest's ASSERT macros cannot stand in a function that returns a value.
Rectangle innerRectByName(const ObjectRef& rule, double w, double h) {
    Value r = callMember(rule, "getInnerRect", {Value(w), Value(h)});
    EXPECT_TRUE(r.as<RectangleObject>()) << "getInnerRect gives a flash.geom.Rectangle";
    return rectangleFromValue(r);
}

// The first pair of sizes belongs to the thing being placed, the second pair to its owner.
Point posByName(const ObjectRef& rule, double cw, double ch, double ow, double oh) {
    Value p = callMember(rule, "getPos", {Value(cw), Value(ch), Value(ow), Value(oh)});
    EXPECT_TRUE(p.as<PointObject>()) << "getPos gives a flash.geom.Point";
    return pointFromValue(p);
}

// Comparing rectangles as texts makes a failed case print all four numbers of both sides.
std::string show(const Rectangle& r) {
    return "(" + numberToString(r.x) + ", " + numberToString(r.y) + ", " + numberToString(r.width) + ", " +
           numberToString(r.height) + ")";
}

} // namespace

// Parameters 3, 5, 7, 11 in a 200 x 100 owner: every parameter lands in a
// different place, so a rule that swaps two of them shows.
TEST_F(LayoutRules, EachLockCodeOfAnInnerRectanglePlacesItsParametersByItsRule) {
    struct Case {
        int lock;
        Rectangle expected;
    };
    // The meaning of a parameter changes with the code. Under 0 they are left, right, top and
    // bottom margins: 200 - 3 - 5 = 192 and 100 - 7 - 11 = 82. Under 9 they are width, height, top
    // and shift: (200 - 3) / 2 + 11 = 109.5. Under 12 they are shift, right margin, width and
    // height: x is 200 - 7 - 5 = 188 and y is (100 - 11) / 2 + 3 = 47.5. Halves are kept.
    const std::vector<Case> cases = {
        {0, {3, 7, 192, 82}},       // UNLOCK: four margins
        {1, {3, 7, 192, 11}},       // LOCK_T: fixed height p4
        {2, {3, 7, 5, 82}},         // LOCK_L: fixed width p2
        {3, {192, 7, 3, 82}},       // LOCK_R: fixed width p1, right margin p2
        {4, {3, 82, 192, 7}},       // LOCK_B: fixed height p3, bottom margin p4
        {5, {3, 5, 193, 89}},       // LOCK_TL: at (p1, p2), p3 narrower, p4 shorter
        {6, {0, 0, 0, 0}},          // LOCK_TR: declared, no rule
        {7, {0, 0, 0, 0}},          // not declared
        {8, {0, 0, 0, 0}},          // not declared
        {9, {109.5, 7, 3, 5}},      // NO_SCALE_T: centred across, shifted by p4
        {10, {105.5, 84, 3, 5}},    // NO_SCALE_B: centred across, shifted by p3
        {11, {3, 49.5, 7, 11}},     // NO_SCALE_L: centred down, shifted by p2
        {12, {188, 47.5, 7, 11}},   // NO_SCALE_R: centred down, shifted by p1
        {13, {3, 7, 5, 11}},        // NO_SCALE_TL
        {14, {192, 7, 3, 11}},      // NO_SCALE_TR
        {15, {3, 82, 5, 7}},        // NO_SCALE_BL
        {16, {192, 82, 3, 7}},      // NO_SCALE_BR
        {17, {100.5, 51.5, 5, 11}}, // NO_SCALE_C
        {18, {3, 5, 193, 11}},      // LOCK_OUTER_DOWN
        {-1, {-3, -7, 208, 118}},   // UNLOCK_OUTSIDE: the owner grown
        {19, {0, 0, 0, 0}},         // past the last code
        {-2, {0, 0, 0, 0}},         // below the first
    };
    // A code without a rule gives an empty rectangle at the origin and no error, both inside the
    // range (6, 7, 8) and beyond its ends.
    for (const auto& c : cases) {
        SCOPED_TRACE("lock " + std::to_string(c.lock));
        InnerRectangle direct(3, 5, 7, 11, c.lock);
        EXPECT_EQ(show(direct.getInnerRect(200, 100)), show(c.expected));
        // By name: sizes are cut toward zero on the way in.
        auto byName = inner("3,5,7,11," + std::to_string(c.lock));
        EXPECT_EQ(show(innerRectByName(byName, 200.9, 100.99)), show(c.expected));
    }
}

TEST_F(LayoutRules, InnerRectangleEdgeCases) {
    struct Case {
        const char* what;
        std::array<int, 5> para; // p1 to p4, lock
        int w, h;
        Rectangle expected;
    };
    // Centring 50 in 101 leaves 51 / 2 = 25.5, which is not rounded. Margins of 60 and 50 in 100
    // leave a width of -10, which is not raised to 0. With the largest int for both margins the
    // width is 10 - 4294967294, far outside the int range, so the subtraction has to be done in
    // double. Under code 18 the height of -30 becomes 30, and the width is 100 - 3 = 97.
    const std::vector<Case> cases = {
        {"the outer rectangle itself, a text button's default", {0, 0, 0, 0, -1}, 120, 30, {0, 0, 120, 30}},
        {"a half pixel stays", {50, 10, 0, 0, 9}, 101, 40, {25.5, 0, 50, 10}},
        {"right: a tall rectangle centred on its height", {0, 0, 20, 60, 12}, 50, 100, {30, 20, 20, 60}},
        {"left: a tall rectangle centred on its height", {0, 0, 20, 60, 11}, 50, 100, {0, 20, 20, 60}},
        {"margins wider than the owner give a negative width", {60, 50, 0, 0, 0}, 100, 40, {60, 0, -10, 40}},
        {"a negative fixed height counts by its size", {1, 2, 3, -30, 18}, 100, 40, {1, 2, 97, 30}},
        {"parameters at the ends of the int range do not wrap",
         {2147483647, 2147483647, 0, 0, 0},
         10,
         10,
         {2147483647, 0, 10 - 2.0 * 2147483647, 10}},
        {"the creation screen's back icon", {1, 39, 31, 14, 13}, 40, 40, {1, 31, 39, 14}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InnerRectangle rule(c.para[0], c.para[1], c.para[2], c.para[3], c.para[4]);
        EXPECT_EQ(show(rule.getInnerRect(c.w, c.h)), show(c.expected));
    }
}

TEST_F(LayoutRules, AnOuterRectPosCentresOrPlacesAndGivesTheOriginForEveryOtherCode) {
    struct Case {
        int lock;
        Point expected;
    };
    // Only two codes place anything: 1 centres across and shifts by the first parameter, 5 takes
    // both parameters as the position. Codes that have a rule in an InnerRectangle, such as 2 or
    // 13, still give the origin here.
    const std::vector<Case> cases = {
        {1, {33.5, 7}}, // (101 - 40) / 2 + 3
        {5, {3, 7}},    {0, {0, 0}}, {2, {0, 0}}, {3, {0, 0}},  {4, {0, 0}},  {6, {0, 0}},
        {7, {0, 0}},    {8, {0, 0}}, {9, {0, 0}}, {13, {0, 0}}, {18, {0, 0}}, {-1, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("lock " + std::to_string(c.lock));
        OuterRectPos direct(3, 7, c.lock);
        EXPECT_EQ(direct.getPos(40, 10, 101, 50), c.expected);
        // The heights take no part.
        EXPECT_EQ(direct.getPos(40, 999, 101, -5), c.expected);
        // The fractions show that the sizes are cut before the division: with 40.6 and 101.9 left
        // whole, x would be 33.65 instead of 33.5.
        EXPECT_EQ(posByName(outer("3,7," + std::to_string(c.lock)), 40.6, 10, 101.9, 50), c.expected);
    }
}

TEST_F(LayoutRules, CommaListItemsBecomeWholeNumbersAndFourItemsMeanUnlock) {
    struct Case {
        const char* list;
        int p1, p2, p3, p4, lock;
    };
    // Fractions are cut toward zero, so -2.7 becomes -2 and not -3. An empty item or a word
    // becomes 0, a hexadecimal text is read as such, and blanks around a number are dropped. The
    // lock is the only item that may be missing, and it is then 0.
    const std::vector<Case> cases = {
        {"10,20,5,5", 10, 20, 5, 5, 0},       {"10, 20, 5, 5, 13", 10, 20, 5, 5, 13},
        {"a,2,3,4", 0, 2, 3, 4, 0},           {"1.9,-2.7,,0x10, 17 ", 1, -2, 0, 16, 17},
        {"1,39,31,14,13", 1, 39, 31, 14, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        // The cast gives access to the C++ fields; the checks by name further down must show the
        // same values.
        auto rule = std::dynamic_pointer_cast<InnerRectangle>(inner(c.list));
        ASSERT_TRUE(rule);
        EXPECT_EQ(rule->para1, c.p1);
        EXPECT_EQ(rule->para2, c.p2);
        EXPECT_EQ(rule->para3, c.p3);
        EXPECT_EQ(rule->para4, c.p4);
        EXPECT_EQ(rule->lockDirection, c.lock);
        // Owners read the fields by name (a text button's text position).
        EXPECT_EQ(getMember(rule, "para3").toInt32(), c.p3);
        EXPECT_EQ(getMember(rule, "lockDirection").toInt32(), c.lock);
    }
    // The items become 4, 0 and 5, and lock 5 places by the parameters alone, so the sizes passed
    // below do not matter.
    auto pos = outer(" 4.8 ,x,5");
    EXPECT_EQ(posByName(pos, 10, 10, 100, 100), (Point{4, 0}));
}

TEST_F(LayoutRules, ACommaListOfTheWrongLengthIsAnArgumentError) {
    struct Case {
        const char* className;
        const char* list;
    };
    // An InnerRectangle takes four or five items and an OuterRectPos exactly three. The lists
    // stand just outside these counts, plus the empty list, which still arrives as one argument.
    const std::vector<Case> refused = {
        {"com.quillsen.geom.InnerRectangle", "1,2,3"}, {"com.quillsen.geom.InnerRectangle", "1,2,3,4,5,6"},
        {"com.quillsen.geom.InnerRectangle", ""}, // one empty item
        {"com.quillsen.geom.OuterRectPos", "1,2"},     {"com.quillsen.geom.OuterRectPos", "1,2,3,4"},
        {"com.quillsen.geom.OuterRectPos", ""},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(std::string(c.className) + " \"" + c.list + "\"");
        auto cls = domain->getDefinition(c.className);
        // A plain try block is used instead of EXPECT_THROW because the error's number and text
        // are checked too. If nothing is thrown, ADD_FAILURE marks the case and the loop goes on
        // to the next.
        try {
            cls->construct(items(c.list));
            ADD_FAILURE() << "built";
        } catch (const ArgumentError& e) {
            EXPECT_EQ(e.errorID(), 1063);
            EXPECT_NE(std::string(e.what()).find("Argument count mismatch on " + toReportedName(c.className)),
                      std::string::npos)
                << e.what();
        }
    }
    // Without any argument there is nothing to place by.
    EXPECT_THROW(domain->getDefinition("com.quillsen.geom.InnerRectangle")->construct(), ArgumentError);
    // The class lookup's own limit comes first.
    try {
        // Fourteen items are too many for the constructor as well, but the limit on construct() is
        // tested first and has a message of its own. Six items, as above, still get as far as the
        // count mismatch.
        inner("1,2,3,4,5,6,7,8,9,10,11,12,13,14");
        ADD_FAILURE() << "built";
    } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), "arguments too long");
    }
}

TEST_F(LayoutRules, EqualsComparesAllFiveFields) {
    auto rule = inner("1,2,3,4,13");
    struct Case {
        const char* what;
        Value other;
        bool expected;
    };
    // The comparison goes by the five field values and not by the class: a plain record with the
    // same fields is equal. One that lacks some of them is not, and neither null, undefined nor a
    // text raises an error. Leaving out the lock means 0, which differs from 13.
    const std::vector<Case> cases = {
        {"none", Value::null(), false},
        {"nothing at all", Value(), false},
        {"the same fields", Value(inner("1, 2, 3, 4, 13")), true},
        {"another lock", Value(inner("1,2,3,4,14")), false},
        {"another parameter", Value(inner("1,2,3,5,13")), false},
        {"four items against lock 13", Value(inner("1,2,3,4")), false},
        {"another module's rule with the same fields",
         Value(makeRecord({{"para1", 1}, {"para2", 2}, {"para3", 3}, {"para4", 4}, {"lockDirection", 13}})), true},
        {"an object that is no rule", Value(makeRecord({{"para1", 1}})), false},
        {"a text", Value("1,2,3,4,13"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(callMember(rule, "equals", {c.other}).toBoolean(), c.expected);
    }
    // The C++ form takes a pointer and must accept a null one, with the same answer as for null by
    // name.
    InnerRectangle a(1, 2, 3, 4, 0), b(1, 2, 3, 4, 0);
    EXPECT_TRUE(a.equals(&b));
    EXPECT_FALSE(a.equals(nullptr));
}

TEST_F(LayoutRules, LockCodesAreReachedByNameAndSevenAndEightAreNotDeclared) {
    auto cls = domain->getDefinition("com.quillsen.geom.LockDirectionTypes");
    // The numbers are part of the sheets' format, since a comma list carries the lock as a bare
    // number. Changing one would change the meaning of existing lists.
    const std::vector<std::pair<const char*, int>> codes = {
        {"UNLOCK", 0},      {"LOCK_T", 1},           {"LOCK_L", 2},          {"LOCK_R", 3},       {"LOCK_B", 4},
        {"LOCK_TL", 5},     {"LOCK_TR", 6},          {"NO_SCALE_T", 9},      {"NO_SCALE_B", 10},  {"NO_SCALE_L", 11},
        {"NO_SCALE_R", 12}, {"NO_SCALE_TL", 13},     {"NO_SCALE_TR", 14},    {"NO_SCALE_BL", 15}, {"NO_SCALE_BR", 16},
        {"NO_SCALE_C", 17}, {"LOCK_OUTER_DOWN", 18}, {"UNLOCK_OUTSIDE", -1},
    };
    for (auto& [name, value] : codes) {
        SCOPED_TRACE(name);
        EXPECT_EQ(cls->getStatic(name).toInt32(), value);
        // The codes are constants: an assignment by name must throw and not be silently ignored.
        EXPECT_THROW(cls->setStatic(name, Value(99)), ReferenceError);
    }
    EXPECT_EQ(LockDirectionTypes::NO_SCALE_TL, 13);
    // The class only holds the codes, so there is nothing to build from it.
    EXPECT_FALSE(cls->constructible());
}

TEST_F(LayoutRules, RegisteringTwiceKeepsTheFirstDefinitions) {
    // The fixture has registered the classes already, so the call below is the second time. The
    // definition is held from before it in order to compare identity, not just the name.
    auto first = domain->getDefinition("com.quillsen.geom.InnerRectangle");
    com::quillsen::registerFrameworkClasses(*domain);
    EXPECT_EQ(domain->getDefinition("com.quillsen.geom.InnerRectangle"), first);
    for (const char* name :
         {"com.quillsen.geom.InnerRectangle", "com.quillsen.geom.OuterRectPos", "com.quillsen.geom.LockDirectionTypes"})
        EXPECT_TRUE(domain->hasDefinition(name)) << name;
    // The held definition must still build working objects afterwards. Classes are looked up with
    // a dot before the class name, but an object reports its own with "::".
    auto rule = first->construct(items("1,2,3,4"));
    EXPECT_EQ(rule->qualifiedClassName(), "com.quillsen.geom::InnerRectangle");
    auto pos = domain->getDefinition("com.quillsen.geom.OuterRectPos")->construct(items("1,2,5"));
    EXPECT_EQ(pos->qualifiedClassName(), "com.quillsen.geom::OuterRectPos");
}
