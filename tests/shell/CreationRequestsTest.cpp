// What the creation screen sends to the game's web services, against the
// development server on loopback (its fault table scripts the answers of
// "visualizeregister", "updateplayernovice" and the partner's
// "playerNotify"): one creation request per accepted press with the name as
// typed and the role's values, the tutorial save after a success, the
// partner notification, refusals, and saves that fail or hang.
#include "CreationFixture.h"

#include "shell/register/CreationRules.h"
#include "shell/register/NewbieSPHelper.h"

#include "framework/ui/controls/IconButton.h"
#include "framework/ui/text/FilterFrameText.h"
#include "platform/net/URLVariables.h"
#include "support/DevServer.h"

#include <string>
#include <vector>

using namespace ambrel;
using namespace register_;
using com::quillsen::ui::ComponentSetting;

namespace {

// The answer of a plain success: value "true" with type 0. Type 3 is accepted too and is written
// out in the refusal test. Most tests script this text for "visualizeregister" before they press
// Enter.
const char* kAccepted = R"(<result value="true" type="0" message=""/>)";

// Joins the screen to the development server. A test scripts the answers with answer(), drives the
// screen with taps and keys, waits with runTo(), and reads what arrived through requests() and
// field(). The script has to stand before the press that sends the request.
class CreationRequests : public creationtest::CreationFixture {
protected:
    CreationRequests() : server(R"({"files": {"ping.txt": "ok"}})") {
        // The address ends in "/game/", so the service "visualizeregister" is logged as
        // "/game/visualizeregister". answer() and requests() must be given that whole path.
        ComponentSetting::REQUEST_PATH = server.baseUrl() + "/game/";
    }

    // Sets the scripted behaviour of one path. An empty body leaves the "body" key out of the
    // fault, and an empty status list goes together with hang or drop, where no status is sent.
    void answer(const std::string& path, std::vector<int> statuses, const std::string& body = {}, bool hang = false,
                bool drop = false) {
        nlohmann::json fault{{"path", path}, {"statuses", statuses}, {"hang", hang}, {"drop", drop}};
        if (!body.empty()) fault["body"] = body;
        server.setFault(fault);
    }
    std::vector<nlohmann::json> requests(const std::string& path) {
        std::vector<nlohmann::json> out;
        // The matching entries are copied in the order of the log, so a result stays valid after
        // server.clearLog().
        for (auto& r : server.log())
            if (r["path"] == path) out.push_back(r);
        return out;
    }
    // Reads one variable from the "query" or the "body" of a logged request. A missing variable
    // gives "(absent)", which keeps it apart from one sent empty; a request without the whole part
    // gives an empty text.
    static std::string field(const nlohmann::json& request, const char* part, const char* name) {
        if (!request.contains(part)) return {};
        return URLVariables(request[part].get<std::string>()).get(name).value_or("(absent)");
    }
    // The answers come over a real socket while the screen runs on the virtual clock, so no fixed
    // number of frames is sure to be enough. Waiting for a condition is, and the result tells
    // whether it was met within the limits.
    bool runTo(const std::function<bool()>& done, double virtualMs = 120000) {
        return Runtime::instance().runUntil(done, virtualMs, 30000);
    }

    // The screen with role 3 chosen and the name panel up.
    void toNamePanelWithRole3() {
        // The module and the sheet have to be in place before the screen is shown, because the
        // screen builds its parts from them. info and config are read here, so a test that changes
        // them must do so before this call.
        loadModule();
        setupSheet();
        showScreen(info, config);
        frames(20);
        // The list counts from 0, so entry 2 is role 3. The default role is 2, 4 or 6, which makes
        // this tap a real change of role.
        auto t3 = view->chooseView()->roleList()[2];
        const Point p = t3->localToGlobal({60, 120});
        host->tap(p.x, p.y);
        frames(15);
        // A failed ASSERT leaves just this helper, not the test that called it, so later failures
        // in the same test may be consequences of this one.
        ASSERT_EQ(view->currentSelectRole(), t3);
        const auto button = view->chooseView()->confirmBtn();
        const Point c = button->localToGlobal({button->width() / 2, button->height() / 2});
        host->tap(c.x, c.y);
        // The wait has to span the change of panels: the name panel appears about 800 ms of
        // virtual time after the press.
        frames(25);
        ASSERT_TRUE(view->inputNameView()->visible());
    }
    // Sends one byte per key, which suits the ASCII names used here. A name with letters of
    // several bytes needs the splitting that typeName() does in the screen tests.
    void type(const std::string& text) {
        for (char ch : text) host->type(std::string(1, ch));
        frames(1);
    }
    void enter() {
        host->key(static_cast<int>(Keyboard::ENTER));
        frames(1);
    }
    InputNameView& names() { return *view->inputNameView(); }

    ambrel::testing::DevServer server;
    // The player's record, shared with the screen. Tests set "site" or "isSkipNewbie" on it
    // beforehand and read "noviceProcess" back, which the tutorial save writes into it.
    std::shared_ptr<Record> info = userInfo();
    // Stays an empty element unless a test parses a configuration, and an empty element yields no
    // partner address.
    util::XmlElement config;
};

} // namespace

TEST_F(CreationRequests, AnAcceptedNameGoesOnceAsTypedThenTheProgressIsSavedAndTheOwnerCalledBackOnce) {
    answer("/game/visualizeregister", {200}, kAccepted);
    answer("/game/updateplayernovice", {200}, "ok");
    toNamePanelWithRole3();
    // The outer blanks are there for a reason: the request must carry them as typed, while
    // nickName() returns the cleaned "Aurelia".
    type(" Aurelia ");
    enter();
    enter(); // while the request is pending: nothing
    ASSERT_TRUE(runTo([&] { return createdCalls > 0; }));
    // The extra frames after the first call-back give a second call-back or a second request the
    // time to show up before the counts are checked.
    frames(50);
    EXPECT_EQ(createdCalls, 1);

    const auto created = requests("/game/visualizeregister");
    ASSERT_EQ(created.size(), 1u);
    const auto& q = created[0];
    EXPECT_EQ(q["method"], "GET");
    // Sex 1 and icon 3 are the values of role 3 in the role table.
    const std::pair<const char*, std::string> expected[] = {
        {"client", "false"},
        {"userid", "1002"},
        {"username", "teste"},
        {"playfb", "0"},
        {"nickname", " Aurelia "},
        {"sex", "1"},
        {"camp", "1"},
        {"icon", "3"},
        {"site", "local"},
        {"key", "0123456789abcdef0123456789abcdef"},
    };
    for (const auto& [name, value] : expected) EXPECT_EQ(field(q, "query", name), value) << name;
    // The value of "ran" cannot be known beforehand, so just its presence is checked. The same
    // goes for "rnd" in the save and in the notification.
    EXPECT_NE(field(q, "query", "ran"), "(absent)");
    EXPECT_EQ(view->nickName(), "Aurelia");

    const auto saved = requests("/game/updateplayernovice");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]["method"], "POST");
    const std::pair<const char*, std::string> form[] = {{"op", "1"},
                                                        {"userid", "1002"},
                                                        {"noviceprocess", "0"},
                                                        {"tutorial", "0"},
                                                        {"key", "0123456789abcdef0123456789abcdef"}};
    for (const auto& [name, value] : form) EXPECT_EQ(field(saved[0], "body", name), value) << name;
    EXPECT_NE(field(saved[0], "body", "rnd"), "(absent)");
    // The save writes the progress into the record as well as sending it. Without "isSkipNewbie"
    // that progress is 0; with it, it is 19000, as the failed save below shows.
    EXPECT_EQ(info->get("noviceProcess").toInt32(), 0);
    // Done: both buttons disabled, only the panel's background left.
    EXPECT_FALSE(names().enterGame()->enable());
    EXPECT_FALSE(names().backBtn()->enable());
    EXPECT_FALSE(names().inputTxt()->visible());
    EXPECT_TRUE(names().getChildAt(0)->visible());
    // No partner for the site "local".
    for (auto& r : server.log()) EXPECT_EQ(r["path"].get<std::string>().find("playerNotify"), std::string::npos);
}

TEST_F(CreationRequests, ARefusalShowsItsMessageKeepsTheNameAndEnterSendsAgain) {
    answer("/game/visualizeregister", {200}, R"(<result value="false" type="1" message="Este nome já está em uso."/>)");
    answer("/game/updateplayernovice", {200}, "ok");
    toNamePanelWithRole3();
    type("Aurelia");
    enter();
    // The button is disabled while a request is pending, so its return marks the end of a refused
    // one. createdCalls cannot serve here, as it stays 0.
    ASSERT_TRUE(runTo([&] { return names().enterGame()->enable(); }));
    EXPECT_EQ(names().alertText(), "Este nome já está em uso.");
    EXPECT_EQ(names().nickName(), "Aurelia");
    EXPECT_TRUE(names().backBtn()->enable());
    EXPECT_EQ(createdCalls, 0);
    // A "true" of type 3 is a success too.
    answer("/game/visualizeregister", {200}, R"(<result value="true" type="3" message=""/>)");
    enter();
    ASSERT_TRUE(runTo([&] { return createdCalls > 0; }));
    EXPECT_EQ(requests("/game/visualizeregister").size(), 2u);
}

TEST_F(CreationRequests, ARequestThatFailsForGoodIsARefusalWithoutMessage) {
    // Eight failures are scripted for four tries, so the list cannot run out and let a later try
    // succeed.
    answer("/game/visualizeregister", {500, 500, 500, 500, 500, 500, 500, 500});
    toNamePanelWithRole3();
    type("Aurelia");
    enter();
    ASSERT_TRUE(runTo([&] { return names().enterGame()->enable(); }));
    EXPECT_EQ(names().alertText(), "");
    EXPECT_EQ(requests("/game/visualizeregister").size(), 4u); // the first and the queue's three more
    EXPECT_EQ(createdCalls, 0);
    // A service that is not there (404): one try, and from then on the
    // queue answers the address at once, with no request.
    server.clearFaults();
    // Emptying the log restarts the count, so the sizes below count the requests of the 404 part
    // alone.
    server.clearLog();
    answer("/game/visualizeregister", {404, 404, 404, 404});
    // The alert is already empty from the refusal above. The marker makes the check tell a cleared
    // alert from one that was not touched.
    names().setAlertTxt("(before)");
    enter();
    ASSERT_TRUE(runTo([&] { return names().enterGame()->enable(); }));
    EXPECT_EQ(names().alertText(), "");
    EXPECT_EQ(requests("/game/visualizeregister").size(), 1u);
    names().setAlertTxt("(before)");
    enter();
    // Three frames are enough without runTo(), because no request leaves and so no answer has to
    // travel. The log still holds the single request of the previous press.
    frames(3);
    EXPECT_EQ(names().alertText(), "");
    EXPECT_TRUE(names().enterGame()->enable());
    EXPECT_EQ(requests("/game/visualizeregister").size(), 1u);
    EXPECT_EQ(createdCalls, 0);
}

TEST_F(CreationRequests, ASaveThatFailsStillCallsTheOwnerBack) {
    answer("/game/visualizeregister", {200}, kAccepted);
    // One scripted failure matches one logged request: unlike the creation request, the save is
    // not repeated after a 500.
    answer("/game/updateplayernovice", {500});
    info->set("isSkipNewbie", Value(true));
    toNamePanelWithRole3();
    type("Aurelia");
    enter();
    ASSERT_TRUE(runTo([&] { return createdCalls > 0; }));
    const auto saved = requests("/game/updateplayernovice");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(field(saved[0], "body", "noviceprocess"), "19000");
    // The record holds the new progress although the server answered 500, so it does not wait for
    // a successful save.
    EXPECT_EQ(info->get("noviceProcess").toInt32(), NewbieSPHelper::NEWBIE_GOTOCASTLE);
    EXPECT_FALSE(names().inputTxt()->visible());
}

TEST_F(CreationRequests, AKelviaSiteTellsItsPartnerAndAFailedNotificationChangesNothing) {
    for (const bool drop : {false, true}) {
        SCOPED_TRACE(drop ? "dropped" : "answered");
        // Both passes share one fixture, so the log, the call counter, the record, the factory and
        // the loaders are all renewed before the next screen is built.
        server.clearLog();
        createdCalls = 0;
        answer("/game/visualizeregister", {200}, kAccepted);
        answer("/game/updateplayernovice", {200}, "ok");
        if (drop) answer("/parceiro/12/playernotify", {}, {}, false, true);
        else answer("/parceiro/12/playernotify", {200}, "ok");
        info = userInfo();
        info->set("site", Value("kelvia_12"));
        // The number after the underscore in the site picks the item: "kelvia_12" takes k="12",
        // and "playerNotify" is appended to its value.
        config = util::Xml::parse("<config><PARTNER_NOTIFY><Item k=\"12\" value=\"" + server.baseUrl() +
                                  "/parceiro/12/\"/></PARTNER_NOTIFY></config>")
                     .root();
        // A sheet whose name the factory already knows is ignored, so the factory is emptied for
        // setupSheet() to take effect again in the second pass.
        com::quillsen::ui::ComponentFactory::resetForTests();
        loaders_.clear();
        toNamePanelWithRole3();
        type("Aurelia");
        enter();
        // Waits for both results, since the call-back to the owner and the partner's request need
        // not show up in a given order.
        ASSERT_TRUE(runTo([&] { return createdCalls > 0 && !requests("/parceiro/12/playerNotify").empty(); }));
        frames(20);
        const auto told = requests("/parceiro/12/playerNotify");
        if (!drop) {
            ASSERT_EQ(told.size(), 1u);
        } else {
            ASSERT_GE(told.size(), 1u); // a dropped connection may be tried again by the transport
        }
        EXPECT_EQ(told[0]["method"], "GET");
        EXPECT_EQ(field(told[0], "query", "username"), "teste");
        EXPECT_EQ(field(told[0], "query", "site"), "kelvia_12");
        EXPECT_EQ(field(told[0], "query", "type"), "4");
        EXPECT_NE(field(told[0], "query", "rnd"), "(absent)");
        EXPECT_EQ(createdCalls, 1);
        EXPECT_TRUE(uncaught.empty());
        view->dispose();
        view.reset();
    }
}

// Calls the helper directly, without a screen. Each case must deliver a single event, "complete"
// or "ioError", and leave no save pending.
TEST_F(CreationRequests, TheTutorialSaveEndsOnceWithItsOutcome) {
    struct Case {
        const char* name;
        std::vector<int> statuses;
        bool hang;
        const char* type;
        const char* says; // part of the ioError's text
    };
    const Case cases[] = {
        {"accepted", {200}, false, "complete", ""},
        {"a server error", {500}, false, "ioError", "500"},
        {"no answer", {}, true, "ioError", "10000 ms"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearLog();
        answer("/game/updateplayernovice", c.statuses, c.statuses.empty() ? "" : "ok", c.hang);
        auto record = userInfo();
        std::vector<EventRef> outcomes;
        NewbieSPHelper::saveNoviceProcess(record, NewbieSPHelper::NEWBIE_SELECT_ROLE,
                                          Function::make([&outcomes](const Args& a) -> Value {
                                              outcomes.push_back(argAt(a, 0).as<Event>());
                                              return Value();
                                          }));
        // Read right after the call, with no frame in between: the record is updated before
        // saveNoviceProcess() returns.
        EXPECT_EQ(record->get("noviceProcess").toInt32(), 15000);
        EXPECT_TRUE(outcomes.empty()); // never inside the call
        if (c.hang) {
            // The request has to reach the server first, so that the timeout is tested on one that
            // was really sent. The virtual clock then jumps over the limit instead of waiting it
            // out.
            ASSERT_TRUE(runTo([&] { return !requests("/game/updateplayernovice").empty(); }));
            frames(1);
            EXPECT_TRUE(outcomes.empty());
            Runtime::instance().advance(NewbieSPHelper::kTimeoutMs);
            frames(1);
        } else {
            ASSERT_TRUE(runTo([&] { return !outcomes.empty(); }));
        }
        // Ten more frames would reveal a second outcome, such as a timeout that still fires after
        // an answer.
        frames(10);
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0]->type(), c.type);
        // A "complete" event is no ErrorEvent, so the accepted case skips the text check. The two
        // others look for "500" and "10000 ms" in the error's text.
        if (auto error = std::dynamic_pointer_cast<ErrorEvent>(outcomes[0])) {
            EXPECT_NE(error->text.find(c.says), std::string::npos) << error->text;
        }
        EXPECT_EQ(field(requests("/game/updateplayernovice").at(0), "body", "noviceprocess"), "15000");
        EXPECT_EQ(NewbieSPHelper::pending(), 0u);
        server.clearFaults();
    }
}

TEST_F(CreationRequests, TheGameClientReachesTheTutorialHelperByName) {
    answer("/game/updateplayernovice", {200}, "ok");
    // Takes the helper from the domain by its class name and uses it through getStatic() and
    // callStatic(), without its C++ type. A constant or method missing from that registration
    // fails here even when the C++ calls work.
    auto helper = domain->getDefinition(NewbieSPHelper::kClassName);
    ASSERT_TRUE(helper);
    EXPECT_EQ(helper->getStatic("NEWBIE_SELECT_ROLE").toInt32(), 15000);
    EXPECT_EQ(helper->getStatic("NEWBIE_START_CAMPAIGN").toInt32(), 16000);
    EXPECT_EQ(helper->getStatic("NEWBIE_GOTOCASTLE").toInt32(), 19000);
    EXPECT_TRUE(helper->callStatic("checkIsEnterSP", {Value(14999)}).toBoolean());
    EXPECT_FALSE(helper->callStatic("checkIsEnterSP", {Value(15000)}).toBoolean());
    EXPECT_TRUE(helper->callStatic("checkIsEnterSelectRole", {Value(15000)}).toBoolean());
    auto record = userInfo();
    int calls = 0;
    helper->callStatic("saveNoviceProcess",
                       {Value(record), Value(16000), Value(Function::make([&calls] { ++calls; }))});
    EXPECT_EQ(record->get("noviceProcess").toInt32(), 16000);
    ASSERT_TRUE(runTo([&] { return calls > 0; }));
    // Without a call-back the save still goes.
    helper->callStatic("saveNoviceProcess", {Value(record), Value(0)});
    // Two requests in all: the save of 16000 with a call-back and the save of 0 without one. The
    // call count therefore stays at 1 to the end.
    ASSERT_TRUE(runTo([&] { return requests("/game/updateplayernovice").size() == 2; }));
    EXPECT_TRUE(runTo([] { return NewbieSPHelper::pending() == 0; }));
    EXPECT_EQ(calls, 1);
}

TEST_F(CreationRequests, TheScreenBuiltByNameTakesTheRecordTheCallBackAndTheConfiguration) {
    answer("/game/visualizeregister", {200}, kAccepted);
    answer("/game/updateplayernovice", {200}, "ok");
    loadModule();
    setupSheet();
    auto cls = domain->getDefinition(MainFigureView::kClassName);
    ASSERT_TRUE(cls);
    EXPECT_EQ(cls->getStatic("MAX_LENGTH").toInt32(), 12);
    EXPECT_EQ(cls->getStatic("MIN_LENGTH").toInt32(), 4);
    int calls = 0;
    // The arguments go in this order: record, call-back, configuration. The configuration is
    // passed as text here, while the other tests hand over an XML element.
    auto built = std::dynamic_pointer_cast<MainFigureView>(
        cls->construct({Value(info), Value(Function::make([&calls] { ++calls; })), Value("<config/>")}));
    ASSERT_TRUE(built);
    view = built;
    // Building the view does not put it on the stage, so the test adds it. That also gives the
    // parent check after "dispose" something to prove.
    stage->addChild(view);
    ASSERT_TRUE(view->currentSelectRole());
    // The sheet's own classes by name too.
    auto sheet = domain->getDefinition(RegisterUIConfig::kClassName)->construct();
    auto xml = callMember(sheet, "getXML").toObject();
    ASSERT_TRUE(xml);
    EXPECT_EQ(callMember(xml, "name").toString(), "style");
    EXPECT_NE(callMember(xml, "toXMLString").toString().find("name=\"mainloadingii\""), std::string::npos);
    callMember(view, "dispose");
    EXPECT_TRUE(view->disposed());
    EXPECT_FALSE(view->parent());
}
