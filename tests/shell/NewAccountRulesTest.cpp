// The new-account path's pure rules, each in one table: the creation
// panel's lines and stage names, the loading view's progress, trimming from
// the site's node, and what the path asks for; and the time-out of a direct
// request of the shell.
#include "ShellRoadFixture.h"

#include "shell/MaxLoadingII.h"
#include "shell/RegisterLuncher.h"
#include "shell/TextRequest.h"

#include "framework/core/ComponentSetting.h"
#include "framework/loader/DisplayLoader.h"
#include "framework/loader/LoaderInfo.h"

#include "platform/util/Xml.h"

#include <cmath>

using namespace ambrel;
using FrameworkLoaderInfo = com::quillsen::loader::data::LoaderInfo;
using com::quillsen::ui::ComponentSetting;
using shell::MaxLoadingII;
using shell::RegisterLuncher;

TEST(CreationPanelLines, TotalItemAndStageNames) {
    EXPECT_EQ(MaxLoadingII::totalLine(37), "Total   37%");
    EXPECT_EQ(MaxLoadingII::totalLine(0), "Total   0%");
    struct Case {
        double ratio;
        std::string label, line;
    } cases[] = {
        {0.5, "", "     50%"},
        {0.5, "Yeni Oyuncu", "Preparando o mundo     50%"},
        {0.5, "Oyun başlatılıyor...", "Iniciando o jogo     50%"},
        {0.5, "başlatılıyor Yeni Oyuncu", "Iniciando o jogo     50%"}, // the first rule wins
        {0.999, "正在加载... 2.png", "Carregando     99%"},
        {1, "x", "Carregando     100%"},
        {0, "x", "Carregando     0%"},
        {std::nan(""), "", "     0%"},
        {INFINITY, "", "     0%"},
        {-0.5, "", "     -50%"},
        {0.014, "", "     1%"},
    };
    for (const auto& c : cases) EXPECT_EQ(MaxLoadingII::itemLine(c.ratio, c.label), c.line) << c.ratio << c.label;
    // The stage name of an empty label is still "Carregando"; it is itemLine that leaves the name
    // out when the label is empty.
    EXPECT_EQ(MaxLoadingII::etapaPtbr(""), "Carregando");
    EXPECT_EQ(MaxLoadingII::etapaPtbr("yeni oyuncu"), "Carregando") << "the labels are matched as they are";
}

// The view starts at 50 and the other half is the event's own share scaled by the resources
// already done: 50 + 50 x loaded / total x done / needed, cut to a whole number. One byte of three
// with 3 of 4 done gives 62.5, so 62. A full event with none done stays at 50.
TEST(CreationPathRules, TheLoadingViewsProgressFromItsResources) {
    struct Case {
        double loaded, total;
        int done, needed;
        // Empty means that no progress is to be shown for the event. This is the answer when the
        // total is zero, negative or not a number, or when nothing is needed, so no such value
        // reaches the division.
        std::optional<int> value;
    } cases[] = {
        {50, 100, 0, 4, 50},                                // nothing done yet: every event gives 50
        {100, 100, 0, 4, 50},          {50, 100, 2, 4, 62}, // 50 + 50 x 0.5 x 2 / 4
        {100, 100, 4, 4, 100},         {1, 3, 3, 4, 62},    // 62.5 cut
        {10, 0, 2, 4, std::nullopt},                        // no total: skipped
        {10, -1, 2, 4, std::nullopt},  {10, std::nan(""), 2, 4, std::nullopt},
        {10, 100, 2, 0, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RegisterLuncher::viewProgress(c.loaded, c.total, c.done, c.needed), c.value)
            << c.loaded << "/" << c.total << " " << c.done << "/" << c.needed;
}

// The answer has three values: empty when no NODE carries the site's name, true only when the
// first SWITCHS of the node says exactly "true", and false for everything else. Nodes are found at
// any depth and are not merged: in the last row the later node has no SWITCHS, and it still
// overrides the "true" of the earlier one.
TEST(CreationPathRules, TrimmingComesFromTheSitesNode) {
    struct Case {
        const char* what;
        std::string config;
        std::optional<bool> trim;
    } cases[] = {
        {"true", "<config><NODE site='local'><SWITCHS FILTER_TRIM='true'/></NODE></config>", true},
        {"false", "<config><NODE site='local'><SWITCHS FILTER_TRIM='false'/></NODE></config>", false},
        {"not exactly true", "<config><NODE site='local'><SWITCHS FILTER_TRIM='TRUE'/></NODE></config>", false},
        {"no SWITCHS", "<config><NODE site='local'/></config>", false},
        {"the first SWITCHS", "<config><NODE site='local'><SWITCHS/><SWITCHS FILTER_TRIM='true'/></NODE></config>",
         false},
        {"another site's node", "<config><NODE site='x'><SWITCHS FILTER_TRIM='true'/></NODE></config>", std::nullopt},
        {"deeper, the last node wins",
         "<config><G><NODE site='local'><SWITCHS FILTER_TRIM='true'/></NODE></G><NODE site='local'/></config>", false},
    };
    for (const auto& c : cases) {
        auto doc = util::Xml::parse(c.config);
        EXPECT_EQ(RegisterLuncher::filterTrimOf(doc.root(), "local"), c.trim) << c.what;
    }
    // An element that was never parsed counts as having no node, so the answer is empty and not
    // false.
    EXPECT_EQ(RegisterLuncher::filterTrimOf(util::XmlElement(), "local"), std::nullopt);
}

class CreationResources : public testsupport::FrameworkTest {};

TEST_F(CreationResources, FourRequestsByThePathRulesWithTheirTypesAndCaps) {
    ComponentSetting::RESOURCE_PATH = "http://h/res/";
    ComponentSetting::TEMPLATE_PATH = "http://h/template/";
    ComponentSetting::LANGUAGE = "zh_cn";
    // The debug flag changes only the fourth request: the language table is asked for as plain
    // text instead of compressed text, and its limit moves with the type.
    for (bool debug : {false, true}) {
        com::quillsen::loader::DisplayLoader::setIsDebug(debug);
        auto r = RegisterLuncher::creationResources();
        // The size is asserted before the elements are read, since an index past the end of a
        // shorter list would be undefined.
        ASSERT_EQ(r.size(), 4u);
        EXPECT_EQ(r[0].url, ComponentSetting::getUISourcePath("mainloadingii"));
        EXPECT_EQ(r[0].type, FrameworkLoaderInfo::MODULE_LOADER);
        EXPECT_EQ(r[1].url, "http://h/template/zip_dirty.txt");
        EXPECT_EQ(r[1].type, FrameworkLoaderInfo::COMPRESS_TEXT_LOADER);
        // A compressed text is limited by its size after unpacking, because a small download can
        // unpack to a very large text. A plain text is limited by the bytes received.
        EXPECT_EQ(r[1].caps.inflatedBytes, RegisterLuncher::kMaxWordListBytes);
        EXPECT_EQ(r[2].url, "http://h/template/proxy_dirty.txt");
        EXPECT_EQ(r[2].type, FrameworkLoaderInfo::TEXT_LOADER);
        EXPECT_EQ(r[2].caps.bytes, RegisterLuncher::kMaxAgentListBytes);
        EXPECT_EQ(r[3].url, ComponentSetting::LanguagePath());
        EXPECT_NE(r[3].url.find("ui/zh_cn/language.txt"), std::string::npos);
        EXPECT_EQ(r[3].type, debug ? FrameworkLoaderInfo::TEXT_LOADER : FrameworkLoaderInfo::COMPRESS_TEXT_LOADER);
        if (debug) {
            EXPECT_EQ(r[3].caps.bytes, RegisterLuncher::kMaxLanguageBytes);
        } else {
            EXPECT_EQ(r[3].caps.inflatedBytes, RegisterLuncher::kMaxLanguageBytes);
        }
    }
}

namespace {
class DirectRequests : public shelltest::OnDemoWorld<> {};
} // namespace

TEST_F(DirectRequests, ARequestWithATimeOutFailsOnceWhenItIsDueAndOnlyThen) {
    // The server takes the request but gives no answer, so only the time-out can end it.
    server->setFault({{"path", "/game/updateplayernovice"}, {"hang", true}});
    std::vector<std::string> outcomes;
    auto request = shell::TextRequest::send(
        server->baseUrl() + "/game/updateplayernovice", "POST", nullptr, 64 * 1024,
        [&](const std::string& text) { outcomes.push_back("done " + text); },
        [&](const std::string& why) { outcomes.push_back("failed " + why); }, 10000);
    // Waits until the server has logged the request, so that the time-out is tested on a request
    // that really went out.
    ASSERT_TRUE(runTo([&] { return !requests("/game/updateplayernovice").empty(); }));
    const double sent = Runtime::instance().nowMs();
    // Moves the virtual clock to 50 ms before 10000 ms counted from sent, where nothing may have
    // been reported. The next 100 ms pass over the due time.
    Runtime::instance().advance(10000 - 50 - (Runtime::instance().nowMs() - sent));
    EXPECT_TRUE(outcomes.empty());
    Runtime::instance().advance(100);
    EXPECT_EQ(outcomes, std::vector<std::string>{"failed no answer within 10000 ms"});
    // Another minute must add nothing: a request reports one outcome, and the time-out does not
    // fire a second time.
    Runtime::instance().advance(60000);
    EXPECT_EQ(outcomes.size(), 1u);

    // Without a time-out a quick answer is the outcome, as before.
    server->clearFaults();
    outcomes.clear();
    // Sent without the last argument, so no time-out applies, and into the emptied list so that
    // only this request's outcome is compared.
    request = shell::TextRequest::send(
        server->baseUrl() + "/site", "GET", nullptr, 64 * 1024, [&](const std::string&) { outcomes.push_back("done"); },
        [&](const std::string& why) { outcomes.push_back("failed " + why); });
    ASSERT_TRUE(runTo([&] { return !outcomes.empty(); }));
    EXPECT_EQ(outcomes, std::vector<std::string>{"done"});
}
