#pragma once
// The style fixture with a headless 1000 x 600 stage (the stage reference
// set up on it) for pointer input and pictures, and the pictures a game
// module would bring.
#include "framework/core/StageReferance.h"
#include "platform/display/Stage.h"
#include "platform/host/HeadlessHost.h"
#include "tests/framework/ui/StyleTestSupport.h"

#include <filesystem>
#include <memory>
#include <string>

namespace controlstest {

using namespace styletest;
using com::quillsen::toplevel::StageReferance;

// A 73 x 28 input background: 10-pixel corners in dark blue with a white
// dot at the very corner, light edges and a mid-blue centre, whatever size
// it is built with (as embedded pictures are).
class InputBackPicture : public BitmapData {
public:
    InputBackPicture() : BitmapData(73, 28, true, 0xFF3060C0) {
        fillRect({0, 0, 73, 10}, 0xFFB0C8F0);
        fillRect({0, 18, 73, 10}, 0xFFB0C8F0);
        for (double x : {0.0, 63.0})
            for (double y : {0.0, 18.0}) fillRect({x, y, 10, 10}, 0xFF102050);
        for (auto [x, y] : {std::pair{0, 0}, {72, 0}, {0, 27}, {72, 27}}) setPixel32(x, y, 0xFFFFFFFF);
    }
};

// A 64 x 32 picture for plain images.
class WidePicture : public BitmapData {
public:
    WidePicture() : BitmapData(64, 32, true, 0xFFCC8833) {}
};

inline void declareControlPictures(ApplicationDomain& d) {
    ClassBuilder<Object>("asset.test.InputBack")
        .base(BitmapData::kClassName)
        .factory([](const Args&) -> ObjectRef { return std::make_shared<InputBackPicture>(); }, 2)
        .registerIn(d);
    ClassBuilder<Object>("asset.test.Wide")
        .base(BitmapData::kClassName)
        .factory([](const Args&) -> ObjectRef { return std::make_shared<WidePicture>(); }, 2)
        .registerIn(d);
}

class ControlsTest : public StyleTest {
protected:
    void SetUp() override {
        StyleTest::SetUp();
        declareControlPictures(*domain);
        HostOptions o;
        o.headless = true;
        o.screenWidth = 1000;
        o.screenHeight = 600;
        o.stageWidth = 1000;
        o.stageHeight = 600;
        host = std::make_unique<HeadlessHost>(o);
        stage = host->stage();
        StageReferance::setup(stage);
    }
    void TearDown() override {
        stage->removeChildren();
        host.reset();
    }

    static std::string shotPath(const std::string& file) {
        auto dir = std::filesystem::path(AMBREL_OUT_DIR) / "shots";
        std::filesystem::create_directories(dir);
        return (dir / file).string();
    }

    std::unique_ptr<HeadlessHost> host;
    std::shared_ptr<Stage> stage;
};

} // namespace controlstest
