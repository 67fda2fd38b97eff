// The application program itself on its headless road, as `./ambrel run
// --headless` runs it: it must end with 0 and leave a picture of every screen.
#include "support/DevServer.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

int runApp(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string bin = std::string(AMBREL_OUT_DIR) + "/bin/ambrel-app";
    argv.push_back(bin.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, bin.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(HeadlessRoad, TheApplicationStartsTwiceOnOneStorageEachTimeEndingWithTheShellsResources) {
    ambrel::testing::DevServer server;
    auto dir = std::filesystem::temp_directory_path() / ("ambrel-road-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    int code = runApp({"--app", std::string(AMBREL_OUT_DIR) + "/app-standin", "--portal", server.baseUrl(), "--storage",
                       (dir / "storage").string(), "--road", "--shots", (dir / "shots").string()});
    EXPECT_EQ(code, 0);
    auto pictures = [](const std::filesystem::path& folder) {
        std::vector<std::string> shots;
        for (auto& e : std::filesystem::directory_iterator(folder))
            if (e.is_regular_file()) shots.push_back(e.path().filename().string());
        std::sort(shots.begin(), shots.end());
        return shots;
    };
    EXPECT_EQ(pictures(dir / "shots"),
              (std::vector<std::string>{"01-login.png", "02-typed.png", "03-shell.png", "04-shell-recursos.png"}));
    // The warm start signs in with the account the cold one saved.
    EXPECT_EQ(pictures(dir / "shots" / "2"),
              (std::vector<std::string>{"01-login.png", "02-shell.png", "03-shell-recursos.png"}));
    std::filesystem::remove_all(dir);
}

TEST(HeadlessRoad, AWrongPasswordEndsTheRoadNamingTheStep) {
    ambrel::testing::DevServer server;
    auto dir = std::filesystem::temp_directory_path() / ("ambrel-road-bad-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    int code = runApp({"--app", std::string(AMBREL_OUT_DIR) + "/app-standin", "--portal", server.baseUrl(), "--storage",
                       (dir / "storage").string(), "--road", "--senha", "errada", "--shots", (dir / "shots").string()});
    EXPECT_NE(code, 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "shots" / "03-failed-sign-in.png"));
    std::filesystem::remove_all(dir);
}
