// The window host under a real X server: without a display the test runs
// itself again under Xvfb and checks the PNG the window produced.
#include "tests/platform/display/DisplayFixture.h"
#include "tests/platform/display/SceneFixture.h"

#include "platform/display/ImageCodec.h"
#include "platform/display/Renderer.h"
#include "platform/host/KeyMap.h"
#include "platform/host/WindowHost.h"

#include "support/CaseName.h"

#include <SDL.h>
#include <cairo.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ambrel::testing {
namespace {

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string p = path;
    for (std::size_t start = 0; start <= p.size();) {
        auto end = p.find(':', start);
        if (end == std::string::npos) end = p.size();
        if (access((p.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

bool haveDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

// Runs argv (no shell) and returns its exit status, -1 if it could not start.
int runProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const char* kWindowShot = "window-scene.png";
// After a few frames that each moved one box: what the window shows, and the
// whole stage drawn afresh at the window's size.
const char* kMovedShot = "window-moved.png";
const char* kMovedWhole = "window-moved.whole.png";

class WindowHostScreenshot : public testsupport::PlatformTest {};

TEST_F(WindowHostScreenshot, TheWindowShowsTheSceneAndItsPixelsAreSavedAsPng) {
    auto path = screenshotPath(kWindowShot);
    if (haveDisplay()) {
        HostOptions o;
        o.screenWidth = 800;
        o.screenHeight = 360;
        o.title = "Ambrel scene";
        // The application's own way in: the window host from its module.
        auto host = Host::create(o);
        if (!host->isWindow()) {
            std::string error;
            WindowHost::open(o, &error);
            FAIL() << "no window: " << error;
        }
        buildScene(*host->stage());
        host->step(3);
        ASSERT_EQ(host->stage()->screenWidth(), 800) << "the window was not given the asked size";
        // Cairo draws every pixel: the window is fed by SDL's software
        // path, with no GL driver loaded behind it.
        {
            std::ifstream maps("/proc/self/maps");
            std::string all{std::istreambuf_iterator<char>(maps), {}};
            for (const char* gl : {"libGLX", "libEGL", "_dri.so"})
                EXPECT_EQ(all.find(gl), std::string::npos) << gl << " is mapped";
        }
        // Pointer input through the window's own path.
        int clicks = 0;
        auto target = box(1300, 400, 200, 200, 0x808080);
        host->stage()->addChild(target);
        target->addEventListener("click", listener<Event>([&](Event&) { ++clicks; }));
        host->tap(1400, 500);
        EXPECT_EQ(clicks, 1);
        host->step(1);
        std::filesystem::remove(path);
        host->renderPng(path);
        // Frames that change one small box upload only where they drew: the
        // window still shows every pixel of the stage as a whole frame does.
        auto mover = box(200, 650, 40, 30, 0x00A0A0);
        host->stage()->addChild(mover);
        for (int i = 0; i < 12; ++i) {
            mover->setX(200 + i * 97);
            mover->setY(650 - i * 45);
            target->setAlpha(i % 2 ? 0.5 : 1.0);
            host->step(1);
        }
        host->renderPng(screenshotPath(kMovedShot));
        cairo_surface_t* whole = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 800, 360);
        Renderer::drawStage(*host->stage(), whole, host->stage()->stageToScreen());
        imagecodec::writePngFile(whole, screenshotPath(kMovedWhole));
        cairo_surface_destroy(whole);
    } else {
        if (std::getenv("AMBREL_XVFB_CHILD")) FAIL() << "no display under Xvfb";
        if (!onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
        std::filesystem::remove(path);
        char self[4096];
        auto n = readlink("/proc/self/exe", self, sizeof(self) - 1);
        ASSERT_GT(n, 0);
        self[n] = 0;
        setenv("AMBREL_XVFB_CHILD", "1", 1);
        // The X server's client libraries and the GL driver keep allocations
        // for the life of the process; they are not ours to report.
        std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
        setenv("ASAN_OPTIONS", (asan + (asan.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
        int rc = runProgram({"timeout", "120", "xvfb-run", "-a", "-s", "-screen 0 1280x800x24", self,
                             "--gtest_filter=WindowHostScreenshot.*"});
        unsetenv("AMBREL_XVFB_CHILD");
        setenv("ASAN_OPTIONS", asan.c_str(), 1);
        ASSERT_EQ(rc, 0) << "the run under Xvfb failed";
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto png = imagecodec::decode(bytes);
    ASSERT_TRUE(png);
    ASSERT_EQ(png->width(), 800);
    ASSERT_EQ(png->height(), 360);
    EXPECT_EQ(png->getPixel32(125, 100), 0xFFFF0000u); // the rectangle
    EXPECT_EQ(png->getPixel32(350, 150), 0xFF0000FFu); // the circle
    EXPECT_EQ(png->getPixel32(525, 75), 0xFF00FF00u);  // the bitmap
    EXPECT_EQ(png->getPixel32(700, 250), 0xFF808080u); // the tap target
    EXPECT_LT(png->getPixel32(350, 94) & 0xFF, 200u);  // the glow

    auto read = [](const char* file) {
        std::ifstream in(screenshotPath(file), std::ios::binary);
        return imagecodec::decode(std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in), {}});
    };
    auto shown = read(kMovedShot), whole = read(kMovedWhole);
    ASSERT_TRUE(shown && whole);
    ASSERT_EQ(shown->width(), whole->width());
    ASSERT_EQ(shown->height(), whole->height());
    int worst = 0, atX = -1, atY = -1;
    for (int y = 0; y < shown->height(); ++y)
        for (int x = 0; x < shown->width(); ++x) {
            const std::uint32_t a = shown->getPixel32(x, y), b = whole->getPixel32(x, y) | 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const int d = std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
                if (d > worst) worst = d, atX = x, atY = y;
            }
        }
    EXPECT_LE(worst, 2) << "the window differs from a whole frame at " << atX << ", " << atY;
    EXPECT_EQ(shown->getPixel32(int((200 + 11 * 97 + 20) / 2), int((650 - 11 * 45 + 15) / 2)), 0xFF00A0A0u)
        << "the box's last place";
}

struct KeyMapCase {
    SDL_Keycode sdl;
    bool shift;
    unsigned keyCode, charCode;
};

class KeyMap : public ::testing::TestWithParam<KeyMapCase> {};

TEST_P(KeyMap, SdlKeysBecomeTheRuntimesCodes) {
    const auto& c = GetParam();
    EXPECT_EQ(runtimeKeyCode(c.sdl), c.keyCode);
    EXPECT_EQ(runtimeCharCode(c.sdl, c.shift), c.charCode);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyMap,
                         ::testing::Values(KeyMapCase{SDLK_RETURN, false, 13, 13},
                                           KeyMapCase{SDLK_KP_ENTER, false, 13, 13},
                                           KeyMapCase{SDLK_ESCAPE, false, 27, 27}, KeyMapCase{SDLK_LEFT, false, 37, 0},
                                           KeyMapCase{SDLK_UP, false, 38, 0}, KeyMapCase{SDLK_RIGHT, false, 39, 0},
                                           KeyMapCase{SDLK_DOWN, false, 40, 0}, KeyMapCase{SDLK_a, false, 65, 97},
                                           KeyMapCase{SDLK_a, true, 65, 65}, KeyMapCase{SDLK_7, false, 55, 55},
                                           KeyMapCase{SDLK_BACKSPACE, false, 8, 8}, KeyMapCase{SDLK_F1, false, 112, 0}),
                         [](const auto& info) {
    return testsupport::caseName(std::string(SDL_GetKeyName(info.param.sdl)) + (info.param.shift ? " with shift" : ""));
});

} // namespace
} // namespace ambrel::testing
