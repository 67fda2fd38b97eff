// The settings class: path rules in and out of debug, resolvers of the game
// client, md5 operations and the md5-tagged header test, and the property
// the launcher writes by name.
#include "framework/core/ComponentSetting.h"

#include "platform/core/ApplicationDomain.h"
#include "platform/util/Trace.h"

#include "support/FrameworkTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using com::quillsen::ui::ComponentSetting;
using CS = ComponentSetting;

// Constructor rather than SetUp: gtest builds a new fixture object for each test, so the three
// static settings are written again before every body. A test may therefore overwrite them, as the
// LANGUAGE loop does, and the next one still starts from "es".
class ComponentSettingTest : public ambrel::testsupport::FrameworkTest {
protected:
    ComponentSettingTest() {
        CS::RESOURCE_PATH = "http://r/res/";
        CS::TEMPLATE_PATH = "http://t/";
        CS::LANGUAGE = "es";
    }

    // Looks the class up by name, for the tests that reach the settings through callStatic,
    // getStatic and setStatic instead of the C++ members.
    ambrel::ClassRef definition() const { return domain->getDefinition(CS::kClassName); }
};

// `actual` is a function, not a string, because the table is built once and run twice: the path
// must be worked out after debugPaths has been switched.
struct PathCase {
    const char* rule;
    std::function<std::string()> actual;
    std::string normal;
    std::string debug;
};

// Debug drops RESOURCE_PATH from the ui paths and from getProjectSourcePath, which leaves them
// relative. The map, image and scene paths keep that root, and the TEMPLATE_PATH rules are the
// same in both modes. With no resolver set, the story movie path is empty.
TEST_F(ComponentSettingTest, PathRulesInAndOutOfDebug) {
    const std::vector<PathCase> cases = {
        {"getUISourcePath", [] { return CS::getUISourcePath("login"); }, "http://r/res/ui/es/swf/login.swf",
         "ui/es/swf/login.swf"},
        {"getUIConfigZIPPath", [] { return CS::getUIConfigZIPPath(); }, "http://r/res/ui/es/xml/xml.png",
         "ui/es/xml/xml.png"},
        {"getUIConfigXMLPath", [] { return CS::getUIConfigXMLPath("frame"); }, "http://r/res/ui/es/xml/frame.xml",
         "ui/es/xml/frame.xml"},
        {"getUISizeXMLPath", [] { return CS::getUISizeXMLPath(); }, "http://r/res/ui/es/size.xml", "ui/es/size.xml"},
        {"LanguagePath", [] { return CS::LanguagePath(); }, "http://r/res/ui/es/language.txt", "ui/es/language.txt"},
        {"newbieConfigPath", [] { return CS::newbieConfigPath(); }, "http://r/res/ui/es/newbie.xml",
         "ui/es/newbie.xml"},
        {"newGuildHelpPath", [] { return CS::newGuildHelpPath(); }, "http://r/res/ui/es/newguildhelp.xml",
         "ui/es/newguildhelp.xml"},
        {"getProjectSourcePath", [] { return CS::getProjectSourcePath("2.png"); }, "http://r/res/2.png", "2.png"},
        {"ZhanPath", [] { return CS::ZhanPath(); }, "http://t/zip_dirty.txt", "http://t/zip_dirty.txt"},
        {"AgentZhanPath", [] { return CS::AgentZhanPath(); }, "http://t/proxy_dirty.txt", "http://t/proxy_dirty.txt"},
        {"templatePath", [] { return CS::templatePath(); }, "http://t/es/tempinfos.xml", "http://t/es/tempinfos.xml"},
        {"getOuterCityMapsData", [] { return CS::getOuterCityMapsData("12"); }, "http://r/res/maps/12/12.maps",
         "http://r/res/maps/12/12.maps"},
        {"getOuterCityTilesData", [] { return CS::getOuterCityTilesData("12"); }, "http://r/res/maps/12/12.titles",
         "http://r/res/maps/12/12.titles"},
        {"mapNameMoviePath", [] { return CS::mapNameMoviePath("3"); }, "http://r/res/images/mapName/3.png",
         "http://r/res/images/mapName/3.png"},
        {"getBattleMapPath", [] { return CS::getBattleMapPath("7"); }, "http://r/res/sceneIma/7/map7.swf",
         "http://r/res/sceneIma/7/map7.swf"},
        {"getStoryMoviePath", [] { return CS::getStoryMoviePath(); }, "", ""},
    };
    for (bool debug : {false, true}) {
        // Set before the inner loop, since each rule reads the flag when it is called.
        CS::debugPaths = debug;
        for (auto& c : cases) {
            SCOPED_TRACE(std::string(c.rule) + (debug ? " in debug" : ""));
            EXPECT_EQ(c.actual(), debug ? c.debug : c.normal);
        }
    }
}

// An empty language and "zh_cn" both mean no folder, so the file lies directly under
// TEMPLATE_PATH; "tr" adds "tr/" between the root and the file name.
TEST_F(ComponentSettingTest, TemplatePathUsesTheLanguageFolderOnlyForOtherLanguages) {
    for (auto [language, expected] :
         std::vector<std::pair<std::string, std::string>>{{"", "http://t/tempinfos.xml"},
                                                          {"zh_cn", "http://t/tempinfos.xml"},
                                                          {"tr", "http://t/tr/tempinfos.xml"}}) {
        CS::LANGUAGE = language;
        EXPECT_EQ(CS::templatePath(), expected) << language;
    }
}

// Debug is on so that both ways of building a path are ruled out: by rule "frame" would give
// "ui/es/xml/frame.xml", but the resolver's "cfg/frame" comes back as it is, with no root,
// language folder or extension added.
TEST_F(ComponentSettingTest, AResolverWinsOverTheRuleAlsoInDebug) {
    CS::debugPaths = true;
    // The resolver gets the caller's bare name as its first argument.
    CS::ResloveConfigXMLPathCall =
        ambrel::Function::make([](const ambrel::Args& a) { return ambrel::Value("cfg/" + a.at(0).toString()); });
    CS::ResloveConfigZipPathCall = ambrel::Function::make([](const ambrel::Args&) { return ambrel::Value("z.zip"); });
    CS::ResloveConfigUISourcePathCall =
        ambrel::Function::make([](const ambrel::Args& a) { return ambrel::Value("m/" + a.at(0).toString()); });
    CS::storyMoviePathCall = ambrel::Function::make([](const ambrel::Args&) { return ambrel::Value("story.swf"); });
    ambrel::util::TraceCapture trace;
    EXPECT_EQ(CS::getUIConfigXMLPath("frame"), "cfg/frame");
    // Compared straight after the first call, so the single line expected is the one that call
    // traced, ending in the resolved path.
    EXPECT_EQ(trace.lines(), std::vector<std::string>{"ComponentSetting.RESOURCE_PATH url : cfg/frame"});
    EXPECT_EQ(CS::getUIConfigZIPPath(), "z.zip");
    EXPECT_EQ(CS::getUISourcePath("login"), "m/login");
    EXPECT_EQ(CS::getStoryMoviePath(), "story.swf");
}

TEST_F(ComponentSettingTest, RulesByNameTakeIdsAsDecimalText) {
    auto def = definition();
    // The number 12 must turn into "12", with no fraction, in both the folder and the file name.
    EXPECT_EQ(def->callStatic("getOuterCityMapsData", {ambrel::Value(12)}).toString(), "http://r/res/maps/12/12.maps");
    // By name templatePath is read as a property, although C++ code calls it as a function.
    EXPECT_EQ(def->getStatic("templatePath").toString(), "http://t/es/tempinfos.xml");
    // A write by name must land in the same static that the C++ rules read, which the next check
    // proves through getProjectSourcePath.
    def->setStatic("RESOURCE_PATH", ambrel::Value("http://x/"));
    EXPECT_EQ(CS::getProjectSourcePath("5.png"), "http://x/5.png");
}

TEST_F(ComponentSettingTest, TheLauncherWritesTavMotorByName) {
    auto def = definition();
    // Undefined until someone writes it, so an unset value can be told from false.
    EXPECT_TRUE(CS::tavMotor.isUndefined());
    def->setStatic("tavMotor", ambrel::Value(true));
    EXPECT_TRUE(CS::tavMotor.isBoolean());
    EXPECT_TRUE(def->getStatic("tavMotor").toBoolean());
}

TEST_F(ComponentSettingTest, Md5Operations) {
    CS::md5Dic["http://r/res/7.png"] = "0123456789abcdef0123456789abcdef";
    CS::MD5_OBJECT.push_back("0123456789abcdef0123456789abcdef");
    struct Case {
        const char* what;
        std::string actual, expected;
    };
    // The calls run while this vector is being built, so the md5 entries above must already be in
    // place. In "2.png?x=a/b" the slash inside the query must not count as the last one, or the
    // name would come out as "b". A URL of only a query reduces to nothing and gives "" like the
    // empty URL, not the "9wave" of an unlisted one.
    const std::vector<Case> cases = {
        {"stored form drops the query and lower-cases", CS::getMD5FilePathByUrl("HTTP://R/Res/7.PNG?rnd=1"),
         "http://r/res/7.png"},
        {"stored form without query", CS::getMD5FilePathByUrl("A/B"), "a/b"},
        {"file name ignores the query", CS::getMD5FileNameByFilePath("http://r/res/2.png?x=a/b"), "2.png"},
        {"file name of a name without /", CS::getMD5FileNameByFilePath("2.PNG"), "2.png"},
        {"listed URL gives its md5", CS::getUrlMd5("http://R/res/7.png?rnd=3"), "0123456789abcdef0123456789abcdef"},
        {"unlisted URL", CS::getUrlMd5("http://r/res/8.png"), "9wave"},
        {"empty URL", CS::getUrlMd5(""), ""},
        {"URL of only a query", CS::getUrlMd5("?rnd=1"), ""},
    };
    for (auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
    // The check is case-sensitive: the same digits in upper case are not accepted.
    EXPECT_TRUE(CS::checkNeedAnalyzeMd5("0123456789abcdef0123456789abcdef"));
    EXPECT_FALSE(CS::checkNeedAnalyzeMd5("0123456789ABCDEF0123456789ABCDEF"));
}

// The header is five bytes of tag followed by the md5 text, and the comparison reads it byte by
// byte, stopping at the first difference.
TEST_F(ComponentSettingTest, CompareMd5ReadsTheTaggedHeader) {
    const std::string md5 = "0123456789abcdef0123456789abcdef";
    struct Case {
        const char* what;
        std::string file, md5;
        bool matches;
        // The read position is left where the comparison ended; after a match it stands on the
        // first payload byte.
        std::size_t positionAfter;
    };
    // A full match reads 5 + 32 = 37 bytes. The capital A is at index 10 of the md5, so reading
    // stops after 5 + 10 + 1 = 16. The short file runs out at 5 + 10 = 15 without a read past its
    // end. An empty md5 leaves nothing to compare, so even "abc", which lacks the tag, matches.
    const std::vector<Case> cases = {
        {"same md5", "wave9" + md5 + "payload", md5, true, 37},
        {"one letter in another case", "wave9" + md5 + "payload", "0123456789Abcdef0123456789abcdef", false, 16},
        {"too short to hold it", "wave9" + md5.substr(0, 10), md5, false, 15},
        {"empty md5 matches any file", "abc", "", true, 3},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new array for each case, so reading starts at position 0.
        ambrel::ByteArray bytes(c.file);
        ambrel::util::TraceCapture trace;
        EXPECT_EQ(CS::compareMD5(bytes, c.md5), c.matches);
        EXPECT_EQ(bytes.position, c.positionAfter);
        // 37 is tag plus md5. The message is checked only where a whole header was there to be
        // compared; for the shorter file the trace is left open.
        if (!c.matches && c.file.size() >= 37) {
            EXPECT_EQ(trace.lines(), std::vector<std::string>{"文件解码失败"});
        }
    }
}

} // namespace
