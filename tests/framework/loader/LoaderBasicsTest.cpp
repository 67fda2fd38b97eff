// The basic classes are reached by their qualified names once the movie that
// carries the framework registers them.
#include "framework/loader/UiConfigAnalyzer.h"

#include "support/FrameworkTest.h"

#include <gtest/gtest.h>

namespace {

// An empty fixture of its own gives these tests their suite name; the domain they query comes from
// the base class.
class LoaderBasicsTest : public ambrel::testsupport::FrameworkTest {};

TEST_F(LoaderBasicsTest, EveryBasicClassIsRegisteredByItsQualifiedName) {
    for (const char* name : {"com.quillsen.ui.ComponentSetting", "com.quillsen.toplevel.StageReferance",
                             "com.quillsen.utils.ClassUtils", "com.quillsen.utils.StringUtils",
                             "com.quillsen.loader.LoaderSavingManager", "com.quillsen.loader.UiConfigAnalyzer"})
        EXPECT_TRUE(domain->hasDefinition(name)) << name;
}

// The table is static and outlives a test, so null is set first, whatever an earlier test left,
// and put back at the end.
TEST_F(LoaderBasicsTest, TheUiSizeTableIsNullUntilAnAnalysisFillsIt) {
    using com::quillsen::loader::UiConfigAnalyzer;
    auto def = domain->getDefinition(UiConfigAnalyzer::kClassName);
    UiConfigAnalyzer::setData(std::nullopt);
    EXPECT_TRUE(def->getStatic("data").isNull());
    UiConfigAnalyzer::setData(UiConfigAnalyzer::SizeTable{{"login.swf", 3000}});
    // Reading through the class definition instead of the C++ accessor shows that a lookup by name
    // sees the same table: login.swf comes back as 3000.
    auto table = def->getStatic("data").as<ambrel::Record>();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->get("login.swf").toInt32(), 3000);
    UiConfigAnalyzer::setData(std::nullopt);
}

} // namespace
