// What the application program does with what a new user types: every start
// that cannot show anything, and every option given without its value, ends
// with a message naming the reason and a non-zero exit; a headless
// screenshot is written and the program ends.
#include "support/AppProcess.h"
#include "support/CaseName.h"
#include "support/DevServer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using ambrel::testsupport::AppEnv;
using ambrel::testsupport::runApp;

// An X display number no server listens on.
std::string displayWithoutServer() {
    for (int n = 4711; n < 4800; ++n)
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) return ":" + std::to_string(n);
    return "";
}

// A word of the program's own usage line and of no message: the marker that
// the whole usage was printed after a refusal.
constexpr const char* kUsage = "usage: ambrel-app";

struct Case {
    const char* name;
    // "{portal}", "{storage}" and "{shot}" stand for the test's own values.
    std::vector<std::string> args;
    // "DISPLAY" set to a display without a server; otherwise none at all.
    bool deadDisplay;
    int code;
    std::string says; // in stderr ("" for none in particular)
    bool usage;       // the usage lines follow the message
    bool shot;        // the screenshot file is there afterwards
};

class AppArguments : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() { server_ = new ambrel::testing::DevServer(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    static inline ambrel::testing::DevServer* server_ = nullptr;
};

TEST_P(AppArguments, EachStartEndsWithWhatItSays) {
    const auto& c = GetParam();
    const auto dir = std::filesystem::temp_directory_path() /
                     ("ambrel-args-" + std::to_string(::getpid()) + "-" + ambrel::testsupport::caseName(c.name));
    std::filesystem::remove_all(dir);
    const auto shot = dir / "start.png";
    std::vector<std::string> args;
    for (auto a : c.args) {
        if (a == "{portal}") a = server_->baseUrl();
        else if (a == "{storage}") a = (dir / "storage").string();
        else if (a == "{shot}") a = shot.string();
        args.push_back(a);
    }
    AppEnv env;
    env.unset = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    if (c.deadDisplay) {
        auto display = displayWithoutServer();
        if (display.empty()) GTEST_SKIP() << "every display number tried has a server";
        env.set.push_back("DISPLAY=" + display);
    }
    // Each case ends within moments; only a program that runs on unseen
    // reaches this limit, which comes well before the test's own time-out.
    auto run = runApp(dir, args, env, 60000);

    EXPECT_FALSE(run.hung) << "still running: " << run.out << run.err;
    EXPECT_EQ(run.code, c.code) << run.out << run.err;
    if (!c.says.empty()) {
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    EXPECT_EQ(run.err.find(kUsage) != std::string::npos, c.usage) << run.err;
    EXPECT_EQ(std::filesystem::exists(shot), c.shot);
    if (c.shot) {
        auto png = ambrel::testsupport::readWholeFile(shot);
        EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        EXPECT_NE(run.out.find("screenshot " + shot.string()), std::string::npos) << run.out;
    }
    std::filesystem::remove_all(dir);
}

const Case kCases[] = {
    {"no display and no road",
     {"--portal", "{portal}", "--storage", "{storage}"},
     false,
     1,
     "no display ($DISPLAY and $WAYLAND_DISPLAY are not set)",
     false,
     false},
    {"a display without a server",
     {"--portal", "{portal}", "--storage", "{storage}"},
     true,
     1,
     "no window on DISPLAY=:",
     false,
     false},
    {"portal without a value", {"--storage", "{storage}", "--portal"}, false, 2, "--portal needs a value", true, false},
    {"portal followed by another option",
     {"--portal", "--headless", "--storage", "{storage}"},
     false,
     2,
     "--portal needs a value",
     true,
     false},
    {"portal that is no web address",
     {"--portal", "ftp://127.0.0.1:1", "--storage", "{storage}"},
     false,
     2,
     "--portal expects an http:// or https:// address",
     true,
     false},
    {"code key without a value",
     {"--storage", "{storage}", "--code-key"},
     false,
     2,
     "--code-key needs a value",
     true,
     false},
    {"storage without a value", {"--headless", "--storage"}, false, 2, "--storage needs a value", true, false},
    {"screenshot without a value",
     {"--portal", "{portal}", "--headless", "--screenshot"},
     false,
     2,
     "--screenshot needs a value",
     true,
     false},
    {"headless screenshot",
     {"--portal", "{portal}", "--storage", "{storage}", "--headless", "--screenshot", "{shot}"},
     false,
     0,
     "",
     false,
     true},
    {"headless screenshot into a missing folder",
     {"--portal", "{portal}", "--storage", "{storage}", "--headless", "--screenshot",
      "/nonexistent-dir/for/sure/a.png"},
     false,
     1,
     "/nonexistent-dir/for/sure/a.png",
     false,
     false},
    {"headless for some frames",
     {"--portal", "{portal}", "--storage", "{storage}", "--headless", "--frames", "3"},
     false,
     0,
     "",
     false,
     false},
    {"test bridge without a value",
     {"--storage", "{storage}", "--ponte-teste"},
     false,
     2,
     "--ponte-teste needs a value",
     true,
     false},
    {"test bridge on no port",
     {"--portal", "{portal}", "--storage", "{storage}", "--ponte-teste", "70000"},
     false,
     2,
     "--ponte-teste expects a port (1 to 65535) or auto",
     true,
     false},
    {"headless for some frames with the test bridge",
     {"--portal", "{portal}", "--storage", "{storage}", "--headless", "--frames", "3", "--ponte-teste", "auto"},
     false,
     0,
     "",
     false,
     false},
};

INSTANTIATE_TEST_SUITE_P(Cases, AppArguments, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return ambrel::testsupport::caseName(info.param.name); });

} // namespace
