// How the server process starts, where it listens and how it ends.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "RawHttp.h"
#include "devserver/World.h"
#include "support/DevServer.h"

// POSIX leaves this declaration to the program. Passing it to posix_spawn gives the server the
// test's own environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using ambrel::testing::DevServer;
namespace raw = ambrel::devserver::test;
using namespace std::chrono_literals;

// Bounded waits guard the test run; they are not speed expectations.
template <typename F> bool eventually(F condition, std::chrono::milliseconds limit = 20s) {
    // The steady clock keeps the limit right when the system time is changed during the wait.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(10ms);
    }
    // One last look after the deadline catches a condition that came true during the final sleep.
    // The condition runs many times but never again after it returned true, which callers with
    // side effects rely on.
    return condition();
}

// Reaps the child, so a pid may be passed here only once. With WNOHANG waitpid gives 0 while the
// child runs and the pid when it has ended. On a timeout the child is killed and waited for, so
// that neither a process nor a zombie outlives the test. Death by a signal counts as false,
// whatever the code.
bool exitedWith(pid_t pid, int code, std::chrono::milliseconds limit = 20s) {
    int status = 0;
    const bool ended = eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; }, limit);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == code;
}

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "ambrel-life-XXXXXX").string();
        // mkdtemp writes the chosen name over the X characters, which is why the string is copied
        // to "dir" only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        ambrel::devserver::buildWorld(DevServer::demoDescription(), dir / "world", DevServer::demoInputs());
    }
    void TearDown() override { fs::remove_all(dir); }

    std::vector<std::string> serverArgs() const {
        return {DevServer::serverBinary().string(), "--world", (dir / "world").string(), "--port-file",
                (dir / "port").string()};
    }

    // Takes the arguments by value because argv needs mutable pointers into strings that live
    // until posix_spawn returns. Without a descriptor the server's stdout goes to /dev/null. Gives
    // -1 when the start fails; otherwise the caller has to reap the pid.
    static pid_t spawn(std::vector<std::string> args, int stdoutFd = -1) {
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (stdoutFd >= 0) {
            posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
        } else {
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        }
        pid_t pid = -1;
        // posix_spawn returns its error number. It does no PATH search, so argv[0] has to be a
        // path.
        const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return rc == 0 ? pid : -1;
    }

    // Opens the file anew on every try, since it may not exist yet. The result is 0 if no number
    // could be read in time, hence the checks for a port above 0.
    int readPort() const {
        int port = 0;
        eventually([&] {
            std::ifstream in(dir / "port");
            return static_cast<bool>(in >> port);
        });
        return port;
    }

    fs::path dir;
};

TEST_F(Lifecycle, AnnouncesOneLineOnStdoutAndThePortInThePortFile) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t pid = spawn(serverArgs(), pipeFds[1]);
    close(pipeFds[1]);
    ASSERT_GT(pid, 0);
    const int port = readPort();
    ASSERT_GT(port, 0);

    std::string out;
    eventually([&] {
        pollfd p{pipeFds[0], POLLIN, 0};
        // A zero timeout keeps the read from blocking, so the limit of the outer wait still holds
        // when the server prints nothing.
        if (poll(&p, 1, 0) > 0) {
            char buf[256];
            const ssize_t n = read(pipeFds[0], buf, sizeof buf);
            if (n > 0) out.append(buf, static_cast<size_t>(n));
        }
        return out.find('\n') != std::string::npos;
    });
    // Equality also catches output that arrived in the same read after the newline.
    EXPECT_EQ(out, "listening http://127.0.0.1:" + std::to_string(port) + "\n");
    EXPECT_FALSE(fs::exists(dir / ("port.tmp." + std::to_string(pid))));

    kill(pid, SIGTERM);
    EXPECT_TRUE(exitedWith(pid, 0));
    close(pipeFds[0]);
}

TEST_F(Lifecycle, ListensOnLoopback127001Only) {
    DevServer server;
    EXPECT_TRUE(raw::canConnect("127.0.0.1", server.port()));
    // Another loopback address reaches any socket bound to all interfaces.
    EXPECT_FALSE(raw::canConnect("127.0.0.2", server.port()));
}

TEST_F(Lifecycle, UsesTheGivenPort) {
    int freePort = 0;
    {
        // The inner scope ends the probe, and with it the use of its port, before the server under
        // test asks for the same one.
        DevServer probe;
        freePort = probe.port();
    }
    auto args = serverArgs();
    args.insert(args.end(), {"--port", std::to_string(freePort)});
    const pid_t pid = spawn(args);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(readPort(), freePort);
    EXPECT_TRUE(eventually([&] { return raw::canConnect("127.0.0.1", freePort); }));
    kill(pid, SIGTERM);
    EXPECT_TRUE(exitedWith(pid, 0));
}

TEST_F(Lifecycle, StopsOnSigtermAndSigintEvenWhileARequestHangs) {
    for (int sig : {SIGTERM, SIGINT}) {
        // The file of the first round would otherwise give readPort the port of a server that has
        // already ended.
        fs::remove(dir / "port");
        const pid_t pid = spawn(serverArgs());
        ASSERT_GT(pid, 0);
        const int port = readPort();
        ASSERT_GT(port, 0);
        ASSERT_EQ(raw::statusOf(raw::rawPost(port, "/_control/faults", R"({"path":"/config.xml","hang":true})")), 200);
        const int hung = raw::connectTo("127.0.0.1", port);
        const std::string req = "GET /config.xml HTTP/1.1\r\nHost: x\r\n\r\n";
        ::send(hung, req.data(), req.size(), MSG_NOSIGNAL);
        // The signal may only be sent once the server holds the request; the log entry shows that
        // it has arrived.
        const bool logged = eventually(
            [&] { return raw::bodyOf(raw::rawGet(port, "/_control/log")).find("/config.xml") != std::string::npos; });
        ASSERT_TRUE(logged);

        kill(pid, sig);
        EXPECT_TRUE(exitedWith(pid, 0)) << "signal " << sig;
        char byte;
        // recv gives 0 for an orderly close. An answer would give 1, a reset connection -1.
        EXPECT_EQ(::recv(hung, &byte, 1, 0), 0) << "the hung request is closed without an answer";
        ::close(hung);
    }
}

TEST_F(Lifecycle, EndsWhenItsParentProcessEnds) {
    // The parent is an intermediate child of this test that spawns the server,
    // waits for its port file and exits.
    auto args = serverArgs();
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string portFile = (dir / "port").string();
    // Prepared before fork: the child only makes system calls.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

    const pid_t middle = fork();
    ASSERT_GE(middle, 0);
    if (middle == 0) {
        pid_t server = -1;
        // _exit skips the exit handlers and stdio buffers copied from the test process by fork.
        // Codes 3 and 4 tell a failed spawn from a missing port file.
        if (posix_spawn(&server, argv[0], &quiet, nullptr, argv.data(), environ) != 0) _exit(3);
        // 2000 tries of 10 ms make 20 seconds. Leaving before the file exists could end the server
        // before its port is known.
        for (int i = 0; i < 2000 && access(portFile.c_str(), F_OK) != 0; ++i) usleep(10'000);
        _exit(access(portFile.c_str(), F_OK) == 0 ? 0 : 4);
    }
    posix_spawn_file_actions_destroy(&quiet);
    ASSERT_TRUE(exitedWith(middle, 0));
    const int port = readPort();
    ASSERT_GT(port, 0);
    // The server is a grandchild, so waitpid cannot report its end here; a refused connection
    // stands in for it.
    EXPECT_TRUE(eventually([&] { return !raw::canConnect("127.0.0.1", port); }))
        << "the orphaned server is still listening";
}

TEST_F(Lifecycle, RefusesToStartWithoutAUsableWorld) {
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    const std::string bin = DevServer::serverBinary().string();
    fs::create_directories(dir / "empty");
    // Code 2 stands for bad arguments, such as port 70000, which is above 65535; code 1 for
    // well-formed arguments whose world is absent or empty.
    const Case cases[] = {
        {{bin}, 2},
        {{bin, "--world"}, 2},
        {{bin, "--world", (dir / "world").string(), "--port", "70000"}, 2},
        {{bin, "--world", (dir / "world").string(), "--bogus", "1"}, 2},
        {{bin, "--world", (dir / "missing").string()}, 1},
        {{bin, "--world", (dir / "empty").string()}, 1},
    };
    for (const auto& c : cases) {
        const pid_t pid = spawn(c.args);
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(exitedWith(pid, c.code)) << c.args.size() << " args, expected " << c.code;
    }
}

} // namespace
