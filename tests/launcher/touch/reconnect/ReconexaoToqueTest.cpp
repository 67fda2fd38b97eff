// An in-place reconnect as the touch adapters see it: the game start installs
// them again with a new loader, whose movie is the built stand-in client in a
// new game code domain. The listeners stay one set; the quick-time panel is
// looked up in the new domain, found as it comes onto the stage and answered.
#include "launcher/CtrlToque.h"
#include "launcher/QteToque.h"
#include "launcher/ToqueSkill.h"

#include "platform/app/PlatformClasses.h"
#include "platform/core/ApplicationDomain.h"
#include "platform/core/ByteArray.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Function.h"
#include "platform/core/Record.h"
#include "platform/core/Runtime.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/HostOptions.h"
#include "platform/loader/Loader.h"
#include "platform/loader/LoaderContext.h"
#include "platform/loader/LoaderInfo.h"
#include "support/LauncherTest.h"
#include "support/TempStorage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

using namespace ambrel;
namespace fs = std::filesystem;
using launcher::QteToque;

namespace {

// Runs the touch adapters on a 1600 x 720 headless stage through two game starts in a row and
// checks that an upward swipe answers the quick-time panel of the game just loaded. A start loads
// the movie into its own code domain and then installs the adapters. The challenge view is built
// from that domain, and the swipe comes out as a key event that the stage listener records. The
// stage and the list of keys are shared by both starts, so keys add up over the test. A view can
// be shown only after its game start, because its class is looked up through the returned loader.
class Reconnect : public testsupport::LauncherTest {
protected:
    Reconnect() {
        // The platform classes go into the current domain, which startGame hands to each game's
        // new domain.
        registerPlatformClasses(*ApplicationDomain::current());
        fs::copy_file(fs::path(AMBREL_OUT_DIR) / "app" / "code-keys.txt", storage.app() / "code-keys.txt");
        HostOptions o;
        o.headless = true;
        o.screenWidth = 1600;
        o.screenHeight = 720;
        host = std::make_unique<HeadlessHost>(o);
        stage = host->stage();
        // An opaque sprite over the full screen, so the swipe's points lie on a display object
        // even where no view stands.
        auto ground = std::make_shared<Sprite>();
        ground->graphics()->beginFill(0x102030);
        ground->graphics()->drawRect(0, 0, 1600, 720);
        ground->graphics()->endFill();
        stage->addChild(ground);
        stage->addEventListener(KeyboardEvent::KEY_DOWN, listener<KeyboardEvent>([this](KeyboardEvent& e) {
                                    keys.push_back(static_cast<int>(e.keyCode));
                                }));
    }

    // A game start: the client's movie in a new code domain, then the adapters.
    std::shared_ptr<Loader> startGame() {
        auto loader = std::make_shared<Loader>();
        // A fresh domain per call keeps the classes of one game start apart from those of the
        // next, though both load the same bytes.
        auto ctx = std::make_shared<LoaderContext>(false, std::make_shared<ApplicationDomain>(ApplicationDomain::current()));
        ctx->allowCodeImport = true;
        bool done = false;
        loader->contentLoaderInfo()->addEventListener(Event::COMPLETE, Function::make([&done](const Args&) -> Value {
                                                          done = true;
                                                          return Value();
                                                      }));
        std::ifstream in(fs::path(AMBREL_OUT_DIR) / "game" / "2.png", std::ios::binary);
        util::Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        loader->loadBytes(std::make_shared<ByteArray>(bytes), ctx);
        // The load completes while frames run: at most 20, and none after done turns true. A load
        // that never completes is recorded as a failure, not waited on for ever.
        for (int i = 0; i < 20 && !done; ++i) Runtime::instance().runFrame();
        EXPECT_TRUE(done);
        launcher::CtrlToque::inicia(stage);
        // Of the three adapters only this one takes the loader, the way to the domain where the
        // panel's class is found. It is handed over once the content is loaded.
        launcher::QteToque::inicia(stage, loader);
        launcher::ToqueSkill::inicia(stage);
        return loader;
    }

    // How many listeners of each kind the stage holds.
    std::map<std::string, std::size_t> listeners() const {
        // Keys are std::string, not pointers, so the maps of two starts compare by content with
        // ==. A type without listeners still gets an entry of 0.
        std::map<std::string, std::size_t> n;
        for (const char* type : {MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_MOVE, MouseEvent::MOUSE_UP,
                                 MouseEvent::CLICK, Event::ADDED_TO_STAGE})
            n[type] = stage->snapshot(type, true).size();
        return n;
    }

    // The game's quick-time view, built by name in the game's domain and shown.
    std::shared_ptr<DisplayObjectContainer> showChallenge(const std::shared_ptr<Loader>& game) {
        // The test has no C++ type for the view, so it asks the domain by name and holds the
        // result as a plain container. A failed cast gives null, which callers must check.
        auto cls = game->contentLoaderInfo()->applicationDomain()->getDefinition("battle.qte.QteView");
        auto view = std::dynamic_pointer_cast<DisplayObjectContainer>(cls->construct());
        EXPECT_TRUE(view);
        if (!view) return nullptr;
        view->setX(690);
        view->setY(400);
        stage->addChild(view);
        return view;
    }

    // Walks the tree below c and adds 1 for each slot whose isRight is true. A slot is not
    // searched further, and children that are no containers count 0.
    static std::size_t rightSlots(const DisplayObjectContainer& c) {
        std::size_t n = 0;
        for (auto& child : c.children()) {
            if (child->qualifiedClassName() == "simplegame.qte::QteItem") n += getMember(child, "isRight").toBoolean();
            else if (auto* sub = child->asContainer()) n += rightSlots(*sub);
        }
        return n;
    }

    // One stroke 80 units up at x 800, from y 500 to 420. The first move puts the pointer on the
    // starting point before the press.
    void swipeUp() {
        host->moveTo(800, 500);
        host->press(800, 500);
        host->moveTo(800, 420);
        host->release(800, 420);
    }

    // Members are destroyed in reverse order, so the storage outlives the stage and the host.
    testsupport::TempStorage storage;
    std::unique_ptr<HeadlessHost> host;
    std::shared_ptr<Stage> stage;
    std::vector<int> keys;
};

TEST_F(Reconnect, OneSetOfListenersAndThePanelOfTheNewDomainIsAnswered) {
    auto first = startGame();
    const auto installed = listeners();
    EXPECT_EQ(installed.at(MouseEvent::MOUSE_DOWN), 3u) << "Ctrl, quick-time and ripple";
    EXPECT_EQ(installed.at(MouseEvent::CLICK), 1u);
    auto view = showChallenge(first);
    ASSERT_TRUE(view);
    // No frame runs between addChild and this check: the panel must be known as soon as the view
    // is on the stage.
    ASSERT_TRUE(QteToque::painel());
    EXPECT_EQ(QteToque::classePainel(),
              first->contentLoaderInfo()->applicationDomain()->getDefinition("simplegame.qte.QTEComponent"));
    swipeUp();
    EXPECT_EQ(keys, std::vector<int>{38});
    EXPECT_EQ(rightSlots(*view), 1u);

    // The shell unloaded in place and loaded again: a new loader, a new domain.
    stage->removeChild(view);
    // first stays held after the unload, since its domain is asked again below for the old class.
    first->unloadAndStop();
    host->step(30); // the old trail fades and the adapter lets the old panel go
    auto second = startGame();
    // A second set would show here as 6 MOUSE_DOWN listeners instead of 3.
    EXPECT_EQ(listeners(), installed) << "no second set of listeners";
    auto newView = showChallenge(second);
    ASSERT_TRUE(newView);
    auto panel = QteToque::painel();
    ASSERT_TRUE(panel);
    auto newClass = second->contentLoaderInfo()->applicationDomain()->getDefinition("simplegame.qte.QTEComponent");
    auto oldClass = first->contentLoaderInfo()->applicationDomain()->getDefinition("simplegame.qte.QTEComponent");
    EXPECT_NE(newClass, oldClass) << "each game start brings its own classes";
    // typeid gives the dynamic class only for an object expression; applied to the pointer it
    // would name the pointer type.
    const auto& panelObject = *panel;
    EXPECT_EQ(ClassDef::forType(typeid(panelObject)), newClass) << "the panel is the new game's";
    EXPECT_EQ(QteToque::classePainel(), newClass) << "looked up again in the new domain";
    swipeUp();
    // One 38 from each swipe. A swipe answered twice would leave a longer list.
    EXPECT_EQ(keys, (std::vector<int>{38, 38}));
    EXPECT_EQ(rightSlots(*newView), 1u);
    EXPECT_EQ(rightSlots(*view), 1u) << "the old panel heard nothing";
    stage->removeChild(newView);
    second->unloadAndStop();
}

} // namespace
