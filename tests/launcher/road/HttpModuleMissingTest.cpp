// The application program without a usable HTTP module: the platform opens
// it from beside itself, so a copy of the platform in a folder of its own,
// found first through LD_LIBRARY_PATH, runs with the module missing or
// broken. The run ends with the reason, never with a crash.
#include "support/AppProcess.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using ambrel::testsupport::AppEnv;
using ambrel::testsupport::runApp;

struct Case {
    const char* name;
    // What lies where the module belongs: a text, a copy of another library
    // of the build, or (both null) nothing.
    const char* text;
    const char* copyOf;
    std::string says;
};

class HttpModuleMissing : public ::testing::TestWithParam<Case> {};

// A folder whose lib/ holds a copy of the platform and nothing else.
std::filesystem::path platformAlone(const std::string& name) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("ambrel-no-http-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "lib");
    std::filesystem::copy_file(std::filesystem::path(AMBREL_OUT_DIR) / "lib/libambrel_platform.so",
                               dir / "lib/libambrel_platform.so");
    return dir;
}

TEST_P(HttpModuleMissing, TheApplicationEndsWithTheReason) {
    const auto& c = GetParam();
    const auto dir = platformAlone(ambrel::testsupport::caseName(c.name));
    if (c.text) std::ofstream(dir / "lib/libambrel_http.so") << c.text;
    if (c.copyOf)
        std::filesystem::copy_file(std::filesystem::path(AMBREL_OUT_DIR) / "lib" / c.copyOf,
                                   dir / "lib/libambrel_http.so");
    AppEnv env;
    env.unset = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    env.set = {"LD_LIBRARY_PATH=" + (dir / "lib").string()};
    auto run = runApp(
        dir, {"--headless", "--frames", "3", "--portal", "http://127.0.0.1:9", "--storage", (dir / "storage").string()},
        env, 60000);
    EXPECT_FALSE(run.hung) << run.out << run.err;
    EXPECT_EQ(run.code, 1) << run.out << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    std::filesystem::remove_all(dir);
}

// Without --portal nothing is checked up front: the start runs its frames;
// every address check refuses, so its silent update check fails without a
// word.
TEST(HttpModuleMissingAtStart, TheStartRunsAndItsRequestsFail) {
    const auto dir = platformAlone("start");
    AppEnv env;
    env.unset = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    env.set = {"LD_LIBRARY_PATH=" + (dir / "lib").string()};
    auto run = runApp(dir, {"--headless", "--frames", "30", "--storage", (dir / "storage").string()}, env, 60000);
    EXPECT_FALSE(run.hung) << run.out << run.err;
    EXPECT_EQ(run.code, 0) << run.out << run.err;
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Cases, HttpModuleMissing,
                         ::testing::Values(Case{"missing", nullptr, nullptr,
                                                "ambrel-app: cannot load the HTTP module: "},
                                           Case{"not a library", "not a shared library\n", nullptr,
                                                "ambrel-app: cannot load the HTTP module: "},
                                           Case{"another library", nullptr, "test_movie_fixture.so",
                                                "ambrel-app: the HTTP module has no ambrel_open_http_module"}),
                         [](const auto& info) { return ambrel::testsupport::caseName(info.param.name); });

} // namespace
