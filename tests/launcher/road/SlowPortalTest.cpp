// The headless road (`ambrel-app --road`) against a sound portal that takes
// twelve seconds to answer the sign-in (its limit is twenty): the accelerated
// clock must wait for it as a person would, not report it as not answering.
#include "support/DevServer.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

TEST(SlowPortal, TheRoadSignsInWhenThePortalAnswersAfterTwelveSeconds) {
    ambrel::testing::DevServer server;
    server.setFault({{"path", "/api/launcher"}, {"delayMs", 12000}});
    auto dir = std::filesystem::temp_directory_path() / ("ambrel-road-slow-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);

    std::string bin = std::string(AMBREL_OUT_DIR) + "/bin/ambrel-app";
    std::vector<std::string> args{
        bin,      "--portal", server.baseUrl(),        "--storage", (dir / "storage").string(),
        "--road", "--shots",  (dir / "shots").string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, bin.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The mini-game's picture comes before it.
    EXPECT_TRUE(std::filesystem::exists(dir / "shots" / "08-in-game.png"));

    int signIns = 0;
    for (auto& r : server.log())
        if (r.value("path", "") == "/api/launcher") ++signIns;
    // The road starts twice (cold, then warm) and then reconnects in place: one sign-in each, none sent
    // again while the portal is slow.
    EXPECT_EQ(signIns, 3);
    std::filesystem::remove_all(dir);
}
