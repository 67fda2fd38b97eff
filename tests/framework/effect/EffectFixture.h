/*
 * Gives effect tests a live stage, simple content to animate and a place for screenshots. SetUp
 * runs the style setup first, then makes the host, takes its stage and hands that to
 * StageReferance, so a test body can use the manager at once. TearDown drops the host, while the
 * fixture's own pointer to the stage lasts until the fixture is destroyed.
 */
#pragma once
// The effects on the headless host's real 1000 x 600 stage, with the stage
// reference set up.
#include "framework/effect/EffectManager.h"
#include "framework/core/StageReferance.h"
#include "platform/display/Graphics.h"
#include "platform/display/Stage.h"
#include "platform/host/HeadlessHost.h"
#include "support/HeadlessScreen.h"
#include "tests/framework/ui/StyleTestSupport.h"

#include <filesystem>
#include <memory>
#include <string>

namespace effecttest {

using namespace ambrel;
using com::quillsen::effect::EffectManager;
using com::quillsen::toplevel::StageReferance;

// A sprite drawn as a filled box from (x, y).
inline SpriteRef box(double w, double h, std::uint32_t color = 0x3366CC, double x = 0, double y = 0) {
    // x and y shift the drawing inside the sprite, not the sprite itself, whose position is left
    // untouched.
    auto s = std::make_shared<Sprite>();
    s->graphics()->beginFill(color);
    s->graphics()->drawRect(x, y, w, h);
    s->graphics()->endFill();
    return s;
}

class EffectTest : public styletest::StyleTest {
protected:
    void SetUp() override {
        styletest::StyleTest::SetUp();
        host = ambrel::testsupport::headlessScreen();
        stage = host->stage();
        StageReferance::setup(stage);
    }
    void TearDown() override { host.reset(); }
    EffectManager& manager() { return *EffectManager::Instance(); }

    static std::string shotPath(const std::string& file) {
        auto dir = std::filesystem::path(AMBREL_SOURCE_DIR) / "out" / "shots";
        // Does nothing when the folder already exists.
        std::filesystem::create_directories(dir);
        return (dir / file).string();
    }

    std::unique_ptr<HeadlessHost> host;
    std::shared_ptr<Stage> stage;
};

} // namespace effecttest
