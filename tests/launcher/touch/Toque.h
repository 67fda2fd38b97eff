#pragma once
// A stage with the shell's layers and the stand-in battle's panel classes in
// a game code domain, the launcher's three touch adapters installed on it as
// a game start installs them, and a ground under everything so that every
// press and move lands on something. The screen may be smaller than the
// 1600 x 720 stage ("showAll"): the tests drive the pointer in stage units.
#include "devserver/client/BattleParts.h"
#include "devserver/client/ClientSupport.h"
#include "launcher/CtrlToque.h"
#include "launcher/QteToque.h"
#include "launcher/ToqueSkill.h"

#include "framework/core/StageReferance.h"
#include "framework/ui/layer/LayerManager.h"
#include "framework/ui/layer/SpriteLayer.h"
#include "platform/core/ByteArray.h"
#include "platform/core/Runtime.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/ImageCodec.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/HostOptions.h"
#include "platform/loader/Loader.h"
#include "platform/loader/LoaderContext.h"
#include "support/FrameworkTest.h"
#include "support/LauncherTest.h"
#include "support/TempStorage.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace touchtest {

using namespace ambrel;
namespace fs = std::filesystem;

// The built package's legend pictures, copied into a test's package folder.
inline void copyLegends(const fs::path& app) {
    fs::create_directories(app / "assets" / "qte");
    for (const char* code : launcher::QteToque::IDIOMAS) {
        const std::string name = std::string("legenda_") + code + ".png";
        fs::copy_file(fs::path(AMBREL_OUT_DIR) / "app" / "assets" / "qte" / name, app / "assets" / "qte" / name,
                      fs::copy_options::overwrite_existing);
    }
}

struct Screen {
    int width, height;
};

class Toque : public testsupport::FrameworkTest {
protected:
    explicit Toque(Screen screen = {1600, 720}, bool legends = true)
        : FrameworkTest(testsupport::FrameworkHome::Child) {
        testsupport::resetLauncherState();
        if (legends) copyLegends(storage.app());
        HostOptions o;
        o.headless = true;
        o.screenWidth = screen.width;
        o.screenHeight = screen.height;
        host = std::make_unique<HeadlessHost>(o);
        stage = host->stage();
        stage->setScaleMode("showAll");
        com::quillsen::toplevel::StageReferance::setup(stage);
        com::quillsen::ui::LayerManager::Instance()->setup(stage);
        ground = std::make_shared<Sprite>();
        ground->graphics()->beginFill(0x102030);
        ground->graphics()->drawRect(0, 0, 1600, 720);
        ground->graphics()->endFill();
        stage->addChildAt(ground, 0);
        brevan::setDomain(domain);
        brevan::declareChallengeClasses(*domain);
        brevan::declareBagClasses(*domain);
        jogo = gameLoader(domain);
        launcher::CtrlToque::inicia(stage);
        launcher::QteToque::inicia(stage, jogo);
        launcher::ToqueSkill::inicia(stage);
        // The legends arrive on a later frame.
        host->step();
    }
    ~Toque() override {
        brevan::closeBattleParts();
        brevan::setDomain(nullptr);
        testsupport::resetLauncherState();
    }

    // A loader whose movie's code domain is `d`, as the game's loader is.
    static std::shared_ptr<Loader> gameLoader(const DomainRef& d) {
        auto loader = std::make_shared<Loader>();
        auto ctx = std::make_shared<LoaderContext>(false, d);
        auto pixel = std::make_shared<BitmapData>(1, 1, true, 0xff000000);
        loader->loadBytes(std::make_shared<ByteArray>(imagecodec::encodePng(*pixel)), ctx);
        return loader;
    }

    brevan::BattleHooks hooks() {
        brevan::BattleHooks h;
        h.setEstado = [this](const std::string& s) { estado.push_back(s); };
        h.appendChat = [this](const std::string& s) { chat.push_back(s); };
        h.language = language;
        return h;
    }

    // The key codes that reach the stage from now on.
    void recordKeys() {
        stage->addEventListener(KeyboardEvent::KEY_DOWN, listener<KeyboardEvent>([this](KeyboardEvent& e) {
                                    keys.push_back(static_cast<int>(e.keyCode));
                                }));
    }

    // A stroke through the points (stage units): press at the first, a move
    // to each of the others, release at the last.
    void stroke(const std::vector<Point>& points) {
        host->moveTo(points.front().x, points.front().y);
        host->press(points.front().x, points.front().y);
        for (std::size_t i = 1; i < points.size(); ++i) host->moveTo(points[i].x, points[i].y);
        host->release(points.back().x, points.back().y);
    }

    testsupport::TempStorage storage;
    std::unique_ptr<HeadlessHost> host;
    std::shared_ptr<Stage> stage;
    std::shared_ptr<Sprite> ground;
    std::shared_ptr<Loader> jogo;
    std::string language = "zh_cn";
    std::vector<std::string> estado, chat;
    std::vector<int> keys;
};

} // namespace touchtest
