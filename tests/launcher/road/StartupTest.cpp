// What a headless start of the application program loads and reports: no
// window libraries (the window host is a module of its own), and the first
// frame the start-up bench times.
#include "support/DevServer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Runs the application with extra environment entries; its stderr goes to
// `errFile`. Returns the exit status and the child's pid.
int runApp(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& errFile,
           pid_t* child) {
    std::string bin = std::string(AMBREL_OUT_DIR) + "/bin/ambrel-app";
    std::vector<std::string> argStore = args;
    std::vector<char*> argv{bin.data()};
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore = env;
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("DISPLAY=", 0) != 0) envp.push_back(*e);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, bin.c_str(), &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0) return -1;
    *child = pid;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(Startup, AHeadlessRunLoadsNoWindowLibrariesAndReportsItsFirstFrame) {
    ambrel::testing::DevServer server;
    auto dir = std::filesystem::temp_directory_path() / ("ambrel-startup-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The dynamic loader's own account of every object it maps, dlopen included.
    pid_t pid = 0;
    int code = runApp({"--headless", "--frames", "1", "--portal", server.baseUrl(), "--storage", (dir / "s").string()},
                      {"LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + (dir / "ld").string(), "AMBREL_STARTED_AT=1.5"},
                      (dir / "err").string(), &pid);
    EXPECT_EQ(code, 0);
    std::string loaded = slurp(dir.string() + "/ld." + std::to_string(pid));
    ASSERT_NE(loaded.find("libambrel_platform.so"), std::string::npos) << "the loader's trace is missing";
    for (const char* lib : {"libSDL2", "libambrel_window", "libpulse", "libwayland-client", "libasound"})
        EXPECT_EQ(loaded.find(lib), std::string::npos) << lib << " was loaded by a headless run";
    // libcurl and what it brings come with the HTTP module, opened once the
    // program runs: none of it is mapped before main.
    auto control = loaded.find("transferring control:");
    ASSERT_NE(control, std::string::npos) << loaded;
    std::string beforeMain = loaded.substr(0, control);
    for (const char* lib : {"libambrel_http", "libcurl", "libnghttp2", "libssh", "libldap", "libgssapi", "libgnutls"})
        EXPECT_EQ(beforeMain.find(lib), std::string::npos) << lib << " was loaded before main";
    EXPECT_NE(loaded.find("libambrel_http", control), std::string::npos) << "the start made no request";

    // A launch time far in the past: the figure is large, but it is there,
    // exactly once, with the resident memory.
    std::string err = slurp(dir / "err");
    std::regex line(R"(first frame: ([0-9.]+) ms after start, ([0-9]+) KiB resident)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(err, m, line)) << err;
    EXPECT_GT(std::stod(m[1]), 1e9);
    EXPECT_GT(std::stol(m[2]), 1000);
    EXPECT_EQ(err.find("first frame:", m.position(0) + 1), std::string::npos) << err;
    std::filesystem::remove_all(dir);
}
