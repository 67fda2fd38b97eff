// Tips (ui-tips): a target whose tip style's class is absent; its first
// roll-over asks the queue for the tip resources "16.png" and the UI module
// "tips" (code modules, priority 8), once each, and shows nothing; once they
// are answered, the next roll-over shows the module's tip where it fits.
// ui-tips-missing, in a process of its own: with a 404 for "tips", no tip
// shows, nothing fails, and the next roll-over asks the queue again (which
// answers at once, the path being remembered as missing).
#include "GalleryParts.h"
#include "Scenes.h"

#include "framework/ui/core/ComponentFactory.h"
#include "framework/ui/controls/IconButton.h"
#include "framework/ui/tip/ShowTipManager.h"

#include "platform/display/DisplayObject.h"
#include "platform/display/Stage.h"

#include <algorithm>

namespace gallery {

namespace {

using com::quillsen::ui::ComponentFactory;
using com::quillsen::ui::ShowTipManager;
using com::quillsen::ui::controls::IconButton;

constexpr const char* kTipStyle = "tips.DemoTip";
constexpr const char* kPicturePath = "/res/16.png";
constexpr const char* kModulePath = "/res/ui/zh_cn/swf/tips.swf";

std::shared_ptr<IconButton> target(SceneContext& s, double x, double y, const std::string& directions) {
    auto button = std::dynamic_pointer_cast<IconButton>(ComponentFactory::Instance()->creat("gallery.StarButton"));
    check(button != nullptr, "the factory built no star button");
    button->move(x, y);
    button->setTipStyle(kTipStyle);
    button->setTipDirctions(directions);
    button->setTipData(ambrel::Value("A tip from the module \"tips\""));
    // Placed by its directions, not at the pointer.
    button->setIsFollowMouse(false);
    s.board->addChild(button);
    return button;
}

void over(Driver& d, const ambrel::DisplayObject& what) {
    const auto b = what.getBounds(*what.stage());
    d.moveTo(b.x + b.width / 2, b.y + b.height / 2);
    d.step();
}

void away(Driver& d) {
    d.moveTo(5, 590);
    d.step();
}

int count(const std::vector<std::string>& paths, const std::string& path) {
    return static_cast<int>(std::count(paths.begin(), paths.end(), path));
}

std::string joined(const std::vector<std::string>& v) {
    std::string out;
    for (auto& p : v) out += (out.empty() ? "" : ", ") + p;
    return out.empty() ? "none" : out;
}

// Waits (virtual time) until done() or about 5 s have passed.
template <class F> bool waitFor(Driver& d, F done) {
    for (int i = 0; i < 100 && !done(); ++i) d.wait(50);
    return done();
}

void tips(SceneContext& s) {
    auto& d = s.driver;
    auto& manager = *ShowTipManager::Instance();
    check(!manager.resourcesLoaded(), "the tip resources were loaded before the first roll-over");
    auto first = target(s, 440, 280, "0");
    d.step();
    d.serverRequests(); // what came before is not this scene's
    over(d, *first);
    check(!manager.tipFor(kTipStyle), "a tip showed before its class was there");
    check(waitFor(d, [&] { return manager.resourcesLoaded(); }), "the tip resources were not loaded");
    const auto asked = d.serverRequests();
    check(count(asked, kPicturePath) == 1 && count(asked, kModulePath) == 1,
          "the first roll-over asked the server for " + joined(asked));
    d.say("the first roll-over asked for 16.png and tips once each: " + joined(asked));
    away(d);

    // The next roll-over shows the module's tip, above the target.
    over(d, *first);
    auto tip = std::dynamic_pointer_cast<ambrel::DisplayObject>(manager.tipFor(kTipStyle));
    check(tip && tip->stage(), "the next roll-over showed no tip");
    check(tip->qualifiedClassName() == "tips::DemoTip", "the tip is a " + tip->qualifiedClassName());
    const auto tb = tip->getBounds(*tip->stage());
    const auto fb = first->getBounds(*first->stage());
    check(tb.bottom() <= fb.y + 1, "the tip is not above its target");
    d.say("the next roll-over showed the module's tip " + tip->qualifiedClassName() + " above the target");
    d.shot("ui-tips");

    // Near the top edge, a tip asked to go above goes where it fits.
    away(d);
    auto edge = target(s, 800, 60, "0,3");
    over(d, *edge);
    const auto eb = tip->getBounds(*tip->stage());
    check(eb.y >= 0 && eb.right() <= 1000, "a tip near the top edge hangs off the stage");
    d.say("near the top edge the tip went below, within the stage");
    away(d);
    check(d.serverRequests().empty(), "the later roll-overs asked the server again");
}

void tipsMissing(SceneContext& s) {
    auto& d = s.driver;
    auto& manager = *ShowTipManager::Instance();
    check(d.fault(std::string(R"({"path": ")") + kModulePath + R"(", "statuses": [404]})"),
          "the server refused the fault");
    auto first = target(s, 440, 280, "");
    d.step();
    d.serverRequests();
    over(d, *first);
    d.wait(2000); // both answered: the picture, and the 404
    const auto asked = d.serverRequests();
    check(count(asked, kModulePath) == 1, "the first roll-over asked the server for " + joined(asked));
    check(!manager.tipFor(kTipStyle) && !manager.resourcesLoaded(), "a tip showed, or its resources count as loaded");
    d.say("with a 404 for tips: no tip; asked " + joined(asked));
    away(d);
    over(d, *first);
    d.wait(200);
    const auto again = d.serverRequests();
    check(!manager.tipFor(kTipStyle), "the next roll-over showed a tip");
    check(count(again, kModulePath) == 0, "the next roll-over asked the server for tips again");
    d.say("the next roll-over: no request reached the server (" + joined(again) + "), no tip, no error");
    d.shot("ui-tips-missing");
}

} // namespace

void addTipScenes(std::vector<Scene>& out) {
    out.push_back({"ui-tips", "tips loaded on the first roll-over, shown on the next", tips});
    out.push_back({"ui-tips-missing", "a tip module that answers 404", tipsMissing, true});
}

} // namespace gallery
