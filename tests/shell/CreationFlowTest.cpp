// Character creation as a person goes through it on the new-account path:
// the role, the name, the creation request through the request queue and
// its answers, the tutorial save and the partner notification, against the
// development server's creation services.
#include "NewAccountFixture.h"

#include "shell/manager/LanguageMgr.h"

#include "platform/loader/ByName.h"
#include "platform/util/Text.h"

using namespace ambrel;
using com::quillsen::ui::LayerManager;
using shell::LoginPreload;
using shell::MaxLoadingII;
using shell::RegisterLuncher;

namespace {

// A created character stays the account's: each run that may create one
// has a world of its own.
class CreationFlow : public shelltest::NewAccountOnDemoWorld<> {
protected:
    // The creation screen with its name panel in front.
    void toNaming(const RecordRef& extra = nullptr) {
        // The extra record goes into the start's parameters, so a test can name another site. A
        // failed ASSERT leaves this helper but not the test that called it.
        startTeste(extra);
        ASSERT_TRUE(toCreation()) << loading->step() << " / " << loading->message();
        ASSERT_TRUE(toNamePanel());
    }
    bool enterEnabled() {
        // Reaches the button by member name. While there is no view, or the view has no button
        // yet, the answer is false, so a wait on this goes on until the panel can be used again.
        // Once the panel is gone it stays false, and a wait that may end in success needs a second
        // condition.
        auto view = nameView();
        auto button = view ? getMember(view, "enterGame").toObject() : nullptr;
        return button && getMember(button, "enable").toBoolean();
    }
    // Goes through the shell's own table, so an expected text follows the language the run has
    // loaded.
    std::string translation(const char* id) { return manager::LanguageMgr::GetTranslation(id); }
    static constexpr const char* kDescribt05 = "noviceII.node.AddUserNameFrame.describt05";
    static inline const std::string kCreate = "/game/visualizeregister";
    static inline const std::string kSave = "/game/updateplayernovice";
    // Scripts the next creation answers.
    // Scripts the creation answers (each of the queue's tries gets the same).
    void answerCreation(const std::string& xml) {
        // Eight equal answers cover the first try and the queue's three more, with room to spare.
        // A second call before the next press puts a new answer in place of the old one.
        server->setFault({{"path", kCreate}, {"statuses", std::vector<int>(8, 200)}, {"body", xml}});
    }
};

} // namespace

TEST_F(CreationFlow, TheNewAccountRunInOrderEndsInTheGameAndTheAccountThenHasItsCharacter) {
    freshWorld();
    util::TraceCapture trace;
    toNaming();
    // The blanks are there on purpose: the request must carry the name as typed, while the
    // server's character list further down must hold it in quotes without them.
    enterName(" Aurelia ");
    // Waiting for the client step first and for its scene after it shows in which half of the
    // start a run got stuck.
    ASSERT_TRUE(runTo([&] { return loading->step() == "client"; })) << loading->step() << " / " << loading->message();
    ASSERT_TRUE(runTo([&] { return clientScene() == "SPACE_SCENE"; }));
    EXPECT_TRUE(layerChildren(LayerManager::STAGE_TOP_LAYER).empty()) << "no screen, backdrop, panel or ground";
    // The message is evaluated when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(uncaught.empty()) << uncaught.front();

    // One creation request, with the name as typed and role 3's values.
    auto creations = requests(kCreate);
    ASSERT_EQ(creations.size(), 1u);
    const auto& c = creations.front();
    // This is the first run's record. It is held here because its key is still needed after the
    // checks of the requests, and the second start below reads its own record from loading again.
    const auto info = loading->userInfo();
    EXPECT_EQ(queryValue(c, "nickname"), " Aurelia ");
    EXPECT_EQ(queryValue(c, "sex"), "1");
    EXPECT_EQ(queryValue(c, "icon"), "3");
    EXPECT_EQ(queryValue(c, "camp"), "1");
    EXPECT_EQ(queryValue(c, "client"), "false");
    EXPECT_EQ(queryValue(c, "userid"), "1002");
    EXPECT_EQ(queryValue(c, "username"), "teste");
    EXPECT_EQ(queryValue(c, "site"), "local");
    EXPECT_EQ(queryValue(c, "key"), info->get("key").toString());
    // The tutorial save, then no partner for "local".
    auto saves = requests(kSave);
    ASSERT_EQ(saves.size(), 1u);
    const std::string body = saves.front().value("body", std::string());
    EXPECT_EQ(formValue(body, "noviceprocess"), "0");
    EXPECT_EQ(formValue(body, "tutorial"), "0");
    EXPECT_EQ(formValue(body, "op"), "1");
    EXPECT_EQ(formValue(body, "key"), info->get("key").toString());
    for (auto& r : server->log()) EXPECT_EQ(r["path"].get<std::string>().find("playerNotify"), std::string::npos);

    // The preload's files, none of them before the creation screen.
    auto log = server->log();
    // The index climbs with the loop, so what remains is the last request for one of the four
    // creation files.
    std::size_t lastCreationResource = 0;
    for (std::size_t i = 0; i < log.size(); ++i)
        for (const auto& p : {kModulePath, kWordListPath, kAgentListPath, kLanguagePath})
            if (log[i]["path"] == p) lastCreationResource = i;
    // The class is found by name in the current code domain, so this has to wait until the
    // client's code is loaded. Its CORE and ARMY values, in lower case, are the file names of the
    // two modules.
    auto types = byname::find(ApplicationDomain::current(), shell::NormalLuncher::UIMODULE_TYPES_CLASS);
    ASSERT_TRUE(types) << "the client names its UI modules";
    std::vector<std::string> preloaded{"/res/2.png", "/res/ui/zh_cn/xml/xml.png", "/res/5.png"};
    for (const char* name : {"CORE", "ARMY"})
        preloaded.push_back("/res/ui/zh_cn/swf/" + util::toLower(types->getStatic(name).toString()) + ".swf");
    for (const auto& p : preloaded) {
        // The log's size stands for "not found", and the loop ends at the first hit. With the last
        // creation file at 8 and a preloaded file first asked for at 11, 11 > 8 passes; an earlier
        // request at 6 would fail even if another followed at 11.
        std::size_t at = log.size();
        for (std::size_t i = 0; i < log.size() && at == log.size(); ++i)
            if (log[i]["path"] == p) at = i;
        ASSERT_LT(at, log.size()) << p << " preloaded";
        EXPECT_GT(at, lastCreationResource) << p;
    }
    EXPECT_TRUE(LoginPreload::done(LoginPreload::Stage::Other));

    // The account has its character, and the next start is the normal one.
    httplib::Client control("127.0.0.1", server->port());
    const std::string characters = control.Get("/_control/characters")->body;
    EXPECT_NE(characters.find("\"Aurelia\""), std::string::npos) << characters;
    const std::string key = info->get("key").toString();
    // The capture began before the shell started, so it covers the whole run. An empty key would
    // be found at position 0 of any line and fail the check too.
    for (const auto& line : trace.lines()) EXPECT_EQ(line.find(key), std::string::npos) << line;
    // The same world is kept for the second start. A fresh one would not have the character just
    // created, and the start would lead to creation again.
    stopShell();
    startTeste();
    // The wait also ends at the two wrong outcomes, so a failure names the step that was reached
    // instead of running out the wait.
    ASSERT_TRUE(runTo([&] {
        return loading->step() == "mainloading" || loading->step() == "register" || loading->step() == "failed";
    }));
    EXPECT_EQ(loading->step(), "mainloading") << loading->message();
    EXPECT_TRUE(loading->userInfo()->get("isActive").toBoolean());
    EXPECT_FALSE(RegisterLuncher::current());
}

TEST_F(CreationFlow, ARefusalShowsItsMessageKeepsTheNameAndEnterSendsAgain) {
    freshWorld();
    toNaming();
    answerCreation("<result value=\"false\" type=\"1\" message=\"Este nome já está em uso.\"/>");
    enterName("Aurelia");
    // A refusal is a complete answer, so the queue does not try it again: one request, and the
    // button is back.
    ASSERT_TRUE(runTo([&] { return requests(kCreate).size() == 1 && enterEnabled(); }));
    EXPECT_EQ(alertText(), "Este nome já está em uso.");
    EXPECT_EQ(nameField()->text(), "Aurelia");
    EXPECT_EQ(loading->step(), "creation");
    // Type 3 with value true is a success.
    answerCreation("<result value=\"true\" type=\"3\" message=\"\"/>");
    // The field still holds the name, so Enter alone repeats the request. Two requests in all then
    // means that neither the refusal nor the success was sent twice.
    host->key(13);
    ASSERT_TRUE(runTo([&] { return loading->step() == "launch" || loading->step() == "client"; }));
    EXPECT_EQ(requests(kCreate).size(), 2u);
}

TEST_F(CreationFlow, ACreationRequestThatFailsIsTriedByTheQueueAndThenIsARefusalWithoutMessage) {
    // The fetcher remembers a path as missing only after a 404; after any
    // other final failure the next press asks again.
    struct Case {
        const char* what;
        nlohmann::json fault;
        bool remembered;
    } cases[] = {
        {"500 forever", {{"path", kCreate}, {"statuses", std::vector<int>(20, 500)}}, false},
        {"a drop", {{"path", kCreate}, {"drop", true}}, false},
        {"a hang", {{"path", kCreate}, {"hang", true}}, false},
        {"a 404", {{"path", kCreate}, {"statuses", {404}}}, true},
    };
    // The 404 stands last, so no later case meets the path after it was remembered as missing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases can share one world, because none of them gets past the creation step and the
        // account stays without a character.
        toNaming();
        server->setFault(c.fault);
        enterName("Aurelia");
        EXPECT_FALSE(enterEnabled()) << "one request at a time";
        // A second Enter while it is pending sends nothing.
        host->key(13);
        // A hang needs the clock moved over each try's silence.
        for (int i = 0; i < 40 && !enterEnabled(); ++i) {
            // Answers that come by themselves are caught by the short wait; a silent try needs the
            // jump of 30000 virtual ms. Forty rounds allow 1200000 ms, far more than the queue's
            // tries take, and still end if the button never comes back.
            runTo([&] { return enterEnabled(); }, 1000);
            if (!enterEnabled()) Runtime::instance().advance(30000);
        }
        ASSERT_TRUE(enterEnabled());
        // The first try and the queue's three more (a dropped connection may
        // be tried once more by the transfer itself).
        if (c.remembered) {
            // A 404 ends the tries at once. One scripted status is enough, since the second press
            // does not reach the server.
            EXPECT_EQ(requests(kCreate).size(), 1u);
        } else {
            EXPECT_GE(requests(kCreate).size(), 4u);
        }
        EXPECT_EQ(alertText(), "");
        EXPECT_EQ(loading->step(), "creation");
        // The count is taken here because a dropped connection can add tries. From 4, the second
        // press must bring it to at least 8; after a 404 it stays at 1.
        const auto asked = requests(kCreate).size();
        // Pressed again with the fault still there.
        host->key(13);
        for (int i = 0; i < 40 && !enterEnabled(); ++i) {
            runTo([&] { return enterEnabled(); }, 1000);
            if (!enterEnabled()) Runtime::instance().advance(30000);
        }
        ASSERT_TRUE(enterEnabled());
        if (c.remembered) {
            EXPECT_EQ(requests(kCreate).size(), asked) << "answered at once, with no request";
        } else {
            EXPECT_GE(requests(kCreate).size(), asked + 4) << "asked again";
        }
        stopShell();
    }
}

TEST_F(CreationFlow, TheAnswerIsClassifiedByValueAndType) {
    // A success needs value true with type 0, type 3 or no type. An answer that cannot be parsed
    // is a refusal with an empty alert. The oversized body would otherwise be a success: its 71680
    // blanks alone pass the limit of 65536 bytes. A message of 600 letters is shown cut to 500.
    struct Case {
        const char* what;
        std::string body;
        bool success;
        std::string alert;
    } cases[] = {
        {"true, type 0", "<result value=\"true\" type=\"0\" message=\"\"/>", true, ""},
        {"true, no type", "<result value=\"true\"/>", true, ""},
        {"true, type 3", "<result value=\"true\" type=\"3\"/>", true, ""},
        {"true, type 1", "<result value=\"true\" type=\"1\" message=\"Recusado\"/>", false, "Recusado"},
        {"false", "<result value=\"false\" type=\"0\" message=\"Nome inválido\"/>", false, "Nome inválido"},
        {"no message", "<result value=\"false\" type=\"1\"/>", false, ""},
        {"not XML", "<result value=\"true\"", false, ""},
        {"empty", "", false, ""},
        {"past 64 KiB", "<result value=\"true\" type=\"0\">" + std::string(70 * 1024, ' ') + "</result>", false, ""},
        {"a long message", "<result value=\"false\" message=\"" + std::string(600, 'm') + "\"/>", false,
         std::string(500, 'm')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        freshWorld();
        toNaming();
        answerCreation(c.body);
        enterName("Aurelia");
        // A refusal ends this wait by enabling the button, a success by leaving the creation step.
        // Waiting for just one of them would hold up the other kind of row.
        ASSERT_TRUE(runTo([&] { return enterEnabled() || loading->step() != "creation"; }));
        EXPECT_EQ(loading->step() != "creation", c.success) << loading->step();
        if (!c.success) {
            EXPECT_EQ(alertText(), c.alert);
        }
        stopShell();
    }
}

// The game client runs once per test: its module keeps its state in the
// test's code domain.
TEST_F(CreationFlow, ATutorialSaveAnswered500StillStartsTheClient) {
    freshWorld();
    toNaming();
    server->setFault({{"path", kSave}, {"statuses", {500}}});
    enterName("Aurelia");
    ASSERT_TRUE(runTo([&] { return clientScene() == "SPACE_SCENE"; })) << loading->step();
    // Unlike the creation request, the save is not tried again after a 500, so a single scripted
    // status is enough.
    EXPECT_EQ(requests(kSave).size(), 1u);
    EXPECT_TRUE(layerChildren(LayerManager::STAGE_TOP_LAYER).empty());
}

TEST_F(CreationFlow, AHungTutorialSaveStartsTheClientAfter10000ms) {
    freshWorld();
    toNaming();
    server->setFault({{"path", kSave}, {"hang", true}});
    enterName("Aurelia");
    ASSERT_TRUE(runTo([&] { return !requests(kSave).empty(); }));
    // Taken once the request is seen in the log, so the save's own wait began at this moment or
    // shortly before. The 9000 ms that follow leave a margin below the limit.
    const double asked = Runtime::instance().nowMs();
    Runtime::instance().advance(9000);
    EXPECT_EQ(loading->step(), "creation") << "the save still waits";
    // Moves to 100 ms past the limit, counted from the request: after exactly 9000 ms this is
    // 10000 - 9000 + 100 = 1100, which ends at 10100.
    Runtime::instance().advance(10000 - (Runtime::instance().nowMs() - asked) + 100);
    ASSERT_TRUE(runTo([&] { return clientScene() == "SPACE_SCENE"; })) << loading->step();
    EXPECT_TRUE(layerChildren(LayerManager::STAGE_TOP_LAYER).empty());
}

TEST_F(CreationFlow, APartnerSiteIsNotifiedOnce) {
    freshWorld();
    httplib::Client c("127.0.0.1", server->port());
    // A precondition: the site given to the shell below must be one the world's config lists, or a
    // missing notification would say nothing about the shell.
    ASSERT_NE(c.Get("/config.xml")->body.find("site=\"kelvia_12\""), std::string::npos) << "the world's partner site";
    toNaming(makeRecord({{"site", Value("kelvia_12")}}));
    enterName("Aurelia");
    ASSERT_TRUE(runTo([&] { return clientScene() == "SPACE_SCENE"; })) << loading->step();
    auto notes = requests("/parceiro/12/playerNotify");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(queryValue(notes.front(), "username"), "teste");
    EXPECT_EQ(queryValue(notes.front(), "site"), "kelvia_12");
    EXPECT_EQ(queryValue(notes.front(), "type"), "4");
}

TEST_F(CreationFlow, ADroppedPartnerNotificationChangesNothing) {
    freshWorld();
    httplib::Client c("127.0.0.1", server->port());
    // Without this site in the config there would be no partner to notify, and the drop would go
    // untested.
    ASSERT_NE(c.Get("/config.xml")->body.find("site=\"kelvia_12\""), std::string::npos) << "the world's partner site";
    server->setFault({{"path", "/parceiro/12/playernotify"}, {"drop", true}});
    toNaming(makeRecord({{"site", Value("kelvia_12")}}));
    enterName("Aurelia");
    ASSERT_TRUE(runTo([&] { return clientScene() == "SPACE_SCENE"; })) << loading->step();
    EXPECT_TRUE(layerChildren(LayerManager::STAGE_TOP_LAYER).empty());
    // The lost notification must not surface as an uncaught error either, even though the game has
    // started.
    EXPECT_TRUE(uncaught.empty()) << uncaught.front();
}

TEST_F(CreationFlow, TrimmingFromTheSitesNodeDecidesWhetherABlankHidesAWord) {
    for (bool trim : {true, false}) {
        SCOPED_TRACE(trim ? "FILTER_TRIM true" : "FILTER_TRIM false");
        freshWorld();
        httplib::Client control("127.0.0.1", server->port());
        // The config is read from the world itself and changed in one attribute, so the rest of it
        // stays as the server gives it. The false case replaces the text with itself and still
        // takes the same scripted road.
        std::string config = control.Get("/config.xml")->body;
        const std::string from = "FILTER_TRIM=\"false\"",
                          to = std::string("FILTER_TRIM=\"") + (trim ? "true" : "false") + "\"";
        ASSERT_NE(config.find(from), std::string::npos) << "the site node carries FILTER_TRIM";
        config.replace(config.find(from), from.size(), to);
        // Set after the read above and before the shell starts, because the shell has to find the
        // changed config at its start.
        server->setFault({{"path", "/config.xml"}, {"statuses", {200}}, {"body", config}});
        toNaming();
        // With blanks trimmed the filter sees "admin", a forbidden word; untrimmed, the blank
        // keeps "ad" and "min" apart and the name passes.
        enterName("ad min");
        if (trim) {
            // A name refused on the spot leaves no request to wait for. The second of virtual time
            // gives a wrongly sent one the chance to show up before the list is checked for being
            // empty.
            Runtime::instance().advance(1000);
            EXPECT_EQ(alertText(), translation(kDescribt05));
            EXPECT_TRUE(requests(kCreate).empty());
        } else {
            ASSERT_TRUE(runTo([&] { return !requests(kCreate).empty(); }));
            EXPECT_EQ(queryValue(requests(kCreate).front(), "nickname"), "ad min");
        }
        stopShell();
    }
}
