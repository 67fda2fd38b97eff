#include "shell/MD5Installer.h"

#include "framework/core/ComponentSetting.h"

#include <gtest/gtest.h>

using com::quillsen::ui::ComponentSetting;
using shell::MD5Installer;

namespace {
struct MD5Tables : ::testing::Test {
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear() {
        ComponentSetting::md5Dic.clear();
        ComponentSetting::checkMD5.clear();
        ComponentSetting::MD5_OBJECT.clear();
    }
};
const std::string A(32, 'a'), B(32, 'b'), C = "0123456789ABCDEF0123456789abcdef";
} // namespace

TEST_F(MD5Tables, KeysAreTheStoredFormAndTheCheckPartWins) {
    const std::string list = "<r><version><Item name='UI\\en\\Xml.png' md5='" + A + "'/><Item name='2.png' md5='" + A +
                             "'/></version><g><check><Item name='2.png' md5='" + B + "'/><Item name='18.png' md5='" +
                             C + "'/><Item name='18.png' md5='" + C + "'/></check></g></r>";
    MD5Installer::fillTables(list, "http://H/Res/");
    EXPECT_EQ(ComponentSetting::md5Dic.at("http://h/res/ui/en/xml.png"), A);
    EXPECT_EQ(ComponentSetting::md5Dic.at("http://h/res/2.png"), B);
    EXPECT_EQ(ComponentSetting::checkMD5.count("http://h/res/ui/en/xml.png"), 0u);
    EXPECT_EQ(ComponentSetting::checkMD5.at("http://h/res/18.png"), C);
    EXPECT_EQ(ComponentSetting::MD5_OBJECT, (std::vector<std::string>{B, C, C}));
}

TEST_F(MD5Tables, ItemsWithoutANameOrA32HexMd5AreSkipped) {
    const std::string list = "<r><check><Item name='' md5='" + A + "'/><Item name='x.png' md5=''/>" +
                             "<Item name='y.png' md5='" + std::string(31, 'a') + "'/><Item name='z.png' md5='" +
                             std::string(32, 'g') + "'/><Item md5='" + A + "'/><Item name='ok.png' md5='" + A +
                             "'/></check></r>";
    MD5Installer::fillTables(list, "r/");
    EXPECT_EQ(ComponentSetting::md5Dic.size(), 1u);
    EXPECT_EQ(ComponentSetting::MD5_OBJECT, std::vector<std::string>{A});
}

TEST_F(MD5Tables, ACutListKeepsWhatWasFilledAndAnEmptyOneFillsNothing) {
    MD5Installer::fillTables("", "r/");
    EXPECT_TRUE(ComponentSetting::md5Dic.empty());
    EXPECT_ANY_THROW(MD5Installer::fillTables("<r><version><Item name='a' md5='" + A + "'/></version><check>", "r/"));
    EXPECT_TRUE(ComponentSetting::md5Dic.empty()); // a parse error comes before any filling
}
