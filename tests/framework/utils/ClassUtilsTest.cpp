// Class lookup by name in the chosen domain: construction with up to 13
// arguments, the refusal of a 14th before anything is made, and the
// pixel-data and component tests of the factory.
#include "framework/utils/ClassUtils.h"

#include "platform/core/ApplicationDomain.h"
#include "platform/core/Record.h"

#include "support/FrameworkTest.h"

#include <gtest/gtest.h>

namespace {

using com::quillsen::utils::ClassUtils;
using com::quillsen::utils::IllegalOperationError;

// Counts constructor runs of both classes below. The fixture's constructor sets it to 0, and
// GoogleTest builds a new fixture for each test, so a test can assert an exact count without
// regard to the tests before it.
int constructed = 0;

class Thirteen : public ambrel::Object {
public:
    Thirteen(int a, int b, int c, int d, int e, int f, int g, int h, int i, int j, int k, int l, int m)
        : sum(a + b + c + d + e + f + g + h + i + j + k + l + m) {
        ++constructed;
    }
    // With the arguments 1 to 13 the sum is 13 * 14 / 2 = 91, so a dropped or repeated argument
    // shows up as another number.
    int sum;
};

class Plain : public ambrel::Object {
public:
    Plain() { ++constructed; }
};

// The frameworks in a child domain of the application's, which their
// registration makes the lookup's domain; the test's classes beside them.
class ClassUtilsTest : public ambrel::testsupport::FrameworkTest {
protected:
    ClassUtilsTest() : FrameworkTest(ambrel::testsupport::FrameworkHome::Child) {
        constructed = 0;
        ambrel::ClassBuilder<Thirteen>("t.Thirteen")
            .constructor<int, int, int, int, int, int, int, int, int, int, int, int, int>()
            .registerIn(*domain);
        ambrel::ClassBuilder<Plain>("t.Plain").constructor<>().registerIn(*domain);
        // The two pixel classes form a chain: t.Pixels sits directly on the platform's class and
        // t.MorePixels one step further down. The pixel-data test needs both depths.
        ambrel::ClassBuilder<ambrel::Object>("t.Pixels").base(ClassUtils::BITMAP_DATA).registerIn(*domain);
        ambrel::ClassBuilder<ambrel::Object>("t.MorePixels").base("t.Pixels").registerIn(*domain);
    }

    static ambrel::Args numbers(int count) {
        ambrel::Args args;
        for (int i = 1; i <= count; ++i) args.emplace_back(i);
        return args;
    }
};

TEST_F(ClassUtilsTest, ThirteenArgumentsConstructInOrder) {
    auto obj = std::dynamic_pointer_cast<Thirteen>(ClassUtils::CreatInstance("t.Thirteen", numbers(13)));
    ASSERT_TRUE(obj);
    EXPECT_EQ(obj->sum, 91);
}

TEST_F(ClassUtilsTest, AFourteenthArgumentIsRefusedBeforeAnythingIsMade) {
    try {
        // A normal return goes on to FAIL, and an error of another type leaves the try block
        // uncaught by this handler, so the test passes only for an IllegalOperationError.
        ClassUtils::CreatInstance("t.Thirteen", numbers(14));
        FAIL() << "no error";
    } catch (const IllegalOperationError& e) {
        EXPECT_STREQ(e.what(), "arguments too long");
        EXPECT_EQ(e.name(), "IllegalOperationError");
    }
    // Also for a name the domain lacks: the count is checked first.
    EXPECT_THROW(ClassUtils::CreatInstance("t.Missing", numbers(14)), IllegalOperationError);
    // Covers both refused calls above: t.Thirteen exists and could have been built, yet its
    // constructor has not run.
    EXPECT_EQ(constructed, 0);
}

TEST_F(ClassUtilsTest, ByNameTheListGivesTheArguments) {
    auto cls = domain->getDefinition(ClassUtils::kClassName);
    auto list = std::make_shared<ambrel::Array>(numbers(13));
    auto obj = cls->callStatic("CreatInstance", {ambrel::Value("t.Thirteen"), ambrel::Value(list)}).as<Thirteen>();
    ASSERT_TRUE(obj);
    EXPECT_EQ(obj->sum, 91);
    // The list is held by pointer, so this push turns the same list into one of 14 elements for
    // the next call. That call is refused, which is why the count stays at the 1 from the first
    // call.
    list->push(ambrel::Value(14));
    EXPECT_THROW(cls->callStatic("CreatInstance", {ambrel::Value("t.Thirteen"), ambrel::Value(list)}),
                 IllegalOperationError);
    EXPECT_EQ(constructed, 1);
}

TEST_F(ClassUtilsTest, NoArgumentsAndAnEmptyListCallTheConstructorWithout) {
    EXPECT_TRUE(std::dynamic_pointer_cast<Plain>(ClassUtils::CreatInstance("t.Plain")));
    EXPECT_TRUE(std::dynamic_pointer_cast<Plain>(ClassUtils::CreatInstance("t.Plain", {})));
    EXPECT_EQ(constructed, 2);
}

TEST_F(ClassUtilsTest, AnUnknownNameRaisesTheDomainsLookupError) {
    EXPECT_THROW(ClassUtils::CreatInstance("t.Missing"), ambrel::ReferenceError);
    EXPECT_THROW(ClassUtils::getDefinition("t.Missing"), ambrel::ReferenceError);
    EXPECT_EQ(ClassUtils::getDefinition("t.Plain")->qualifiedName(), "t.Plain");
}

TEST_F(ClassUtilsTest, PixelDataOnlyOneStepBelowThePlatformsClass) {
    EXPECT_TRUE(ClassUtils::classIsBitmapData("t.Pixels"));
    EXPECT_FALSE(ClassUtils::classIsBitmapData("t.MorePixels"));
    EXPECT_FALSE(ClassUtils::classIsBitmapData("t.Plain"));
    // The inner expectation checks the answer and the outer one that no error escapes. A missing
    // name is simply not pixel data here, whereas getDefinition raises a ReferenceError for the
    // same name.
    EXPECT_NO_THROW(EXPECT_FALSE(ClassUtils::classIsBitmapData("t.Missing")));
}

TEST_F(ClassUtilsTest, EveryNameButFilterFrameTextIsAComponent) {
    EXPECT_FALSE(ClassUtils::classIsComponent("com.quillsen.ui.text.FilterFrameText"));
    // The answer comes from the name alone: t.Missing is registered nowhere and t.Plain is no
    // display class, yet both count as components.
    EXPECT_TRUE(ClassUtils::classIsComponent("t.Missing"));
    EXPECT_TRUE(ClassUtils::classIsComponent("t.Plain"));
}

} // namespace
