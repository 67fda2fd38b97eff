// ambrel-devserver --world DIR [--port N] [--port-file FILE] [--faults FILE]

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "devserver/FaultTable.h"
#include "devserver/Server.h"
#include "devserver/World.h"

namespace fs = std::filesystem;
using ambrel::devserver::Server;

namespace {

// Runs the development server from the command line until it is stopped. main() parses the
// options, sets up the signals, loads the world and any faults, binds, reports the port and then
// serves on the main thread. A second thread runs watch(), which collects the blocked signals and
// calls server.stop(). The done flag goes the other way: main() sets it after run() returns, so
// that the watcher ends and can be joined.
struct Options {
    fs::path world;
    int port = 0;
    fs::path portFile;
    fs::path faultsFile;
};

[[noreturn]] void usage(const std::string& problem) {
    std::cerr << "ambrel-devserver: " << problem << "\n"
              << "usage: ambrel-devserver --world DIR [--port N] [--port-file FILE] [--faults FILE]\n";
    std::exit(2);
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Each option takes a value, so this check comes before the name is looked at: a lone
        // unknown option is reported as missing its value.
        if (i + 1 >= argc) usage("missing value after " + arg);
        const std::string value = argv[++i];
        if (arg == "--world") {
            o.world = value;
        } else if (arg == "--port") {
            char* end = nullptr;
            errno = 0;
            const long port = std::strtol(value.c_str(), &end, 10);
            // errno catches overflow, the two checks on end reject an empty value and trailing
            // characters as in "80x", and the range rejects 70000. 0 passes and is also the
            // default.
            if (errno != 0 || end == value.c_str() || *end != '\0' || port < 0 || port > 65535)
                usage("bad port: " + value);
            o.port = static_cast<int>(port);
        } else if (arg == "--port-file") {
            o.portFile = value;
        } else if (arg == "--faults") {
            o.faultsFile = value;
        } else {
            usage("unknown option " + arg);
        }
    }
    if (o.world.empty()) usage("--world is required");
    return o;
}

// Readers never see a half-written port.
void writePortFile(const fs::path& file, int port) {
    // Placed beside the target so that rename() stays within one file system and replaces the file
    // in one step.
    const fs::path temp = file.string() + ".tmp." + std::to_string(getpid());
    FILE* f = std::fopen(temp.c_str(), "w");
    if (f == nullptr) throw std::runtime_error("cannot write " + temp.string());
    const bool written = std::fprintf(f, "%d\n", port) > 0 && std::fflush(f) == 0 && fsync(fileno(f)) == 0;
    // fclose() stands first so that the file is closed even when writing failed.
    if (std::fclose(f) != 0 || !written) throw std::runtime_error("cannot write " + temp.string());
    if (std::rename(temp.c_str(), file.c_str()) != 0) throw std::runtime_error("cannot write " + file.string());
}

// Ends the server on SIGTERM / SIGINT and when the parent process is gone
// (the death signal covers most cases; the parent check covers the rest).
void watch(Server& server, const sigset_t& signals, pid_t parent, const std::atomic<bool>& done) {
    const timespec slice{0, 100'000'000};
    while (!done) {
        // A timeout returns -1, so the parent check and the done flag get their turn about every
        // 100 ms.
        if (sigtimedwait(&signals, nullptr, &slice) > 0 || getppid() != parent) {
            server.stop();
            return;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);

    // Blocked before any thread starts, so only the watcher ever takes them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Writing to a closed connection then fails with an error instead of ending the process.
    signal(SIGPIPE, SIG_IGN);

    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // A parent that died before prctl() would send no death signal; comparing with the id read
    // earlier catches that case.
    if (getppid() != parent) return 0; // the parent is already gone

    try {
        Server server(options.world);
        if (!options.faultsFile.empty()) {
            try {
                server.faults().set(ambrel::devserver::readJsonFile(options.faultsFile));
            } catch (const ambrel::devserver::FaultError& e) {
                // Rethrown with the file's path in front, so the message printed below tells which
                // file was bad.
                throw std::runtime_error(options.faultsFile.string() + ": " + e.what());
            }
        }
        const int port = server.bind(options.port);
        if (!options.portFile.empty()) writePortFile(options.portFile, port);
        // std::endl flushes, so a reader on a pipe gets the line before run() starts.
        std::cout << "listening http://127.0.0.1:" << port << std::endl;

        std::atomic<bool> done{false};
        std::thread watcher(watch, std::ref(server), std::cref(signals), parent, std::cref(done));
        server.run();
        done = true;
        watcher.join();
    } catch (const std::exception& e) {
        std::cerr << "ambrel-devserver: " << e.what() << "\n";
        // Failures while starting or serving exit with 1, bad arguments with 2.
        return 1;
    }
    return 0;
}
