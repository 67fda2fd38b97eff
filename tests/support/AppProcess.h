#pragma once
// Runs the application program (out/bin/ambrel-app) as a person starts it:
// its own arguments, the test's environment with some variables taken out or
// set, stdout and stderr kept in files of a folder. A program still running
// after `hangMs` of real time is a hang: it is killed and the run says so
// (only a program that never ends reaches that limit).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace ambrel::testsupport {

struct AppRun {
    int code = -1;     // the exit status; -1 when it did not start, was killed or hung
    bool hung = false; // still running at the limit, then killed
    std::string out, err;
};

struct AppEnv {
    std::vector<std::string> unset; // names taken out of the test's environment
    std::vector<std::string> set;   // "NAME=value" entries added
};

inline std::string readWholeFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline AppRun runApp(const std::filesystem::path& dir, const std::vector<std::string>& args, const AppEnv& env = {},
                     double hangMs = 90000) {
    std::string bin = std::string(AMBREL_OUT_DIR) + "/bin/ambrel-app";
    std::vector<std::string> argStore{bin};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStore = env.set;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        bool drop = false;
        for (auto& u : env.unset) drop = drop || u == name;
        for (auto& s : env.set) drop = drop || s.substr(0, s.find('=')) == name;
        if (!drop) envStore.push_back(entry);
    }
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    std::filesystem::create_directories(dir);
    const auto out = (dir / "stdout.txt").string(), err = (dir / "stderr.txt").string();
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    AppRun r;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, bin.c_str(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (spawned != 0) return r;
    int status = 0;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(hangMs);
    for (;;) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0) return r;
        if (std::chrono::steady_clock::now() > limit) {
            r.hung = true;
            ::kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    r.code = !r.hung && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readWholeFile(out);
    r.err = readWholeFile(err);
    return r;
}

} // namespace ambrel::testsupport
