#pragma once
// Runs the development server for a test: builds a world into a temporary
// folder, starts ambrel-devserver on a free loopback port and talks to its
// control endpoints (devserver/README.md). The server ends with this object,
// and by itself if the thread that created the object or the test process
// ends first.
//
//   ambrel::testing::DevServer server;                 // the demo world (no update, no preload)
//   ambrel::testing::DevServer custom(R"({"files": {"a.txt": "hi"}})");
//   server.setFault({{"path", "/a.txt"}, {"statuses", {500, 200}}});
//   auto log = server.log();  // [{method, path, query, headers{lower-case: value}, body?}]

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "devserver/World.h"

extern char** environ;

namespace ambrel::testing {

class DevServer {
public:
    // The demo world of devserver/worlds/demo.json with nothing between the
    // login screen and the shell: no update offered, no preload list.
    DevServer() : DevServer(demoPlain().dump()) {}

    // descriptionJson: a world description (see devserver/README.md); extraArgs
    // go to ambrel-devserver as they are (e.g. {"--faults", file}).
    explicit DevServer(const std::string& descriptionJson, std::vector<std::string> extraArgs = {}) {
        const auto description = nlohmann::json::parse(descriptionJson);
        makeTempDir();
        try {
            // A world with a game serves the built game files below res/.
            devserver::buildWorld(description, worldDir(), demoInputs(),
                                  description.contains("game") ? gameInputs() : std::filesystem::path());
            start(extraArgs);
        } catch (...) {
            cleanUp();
            throw;
        }
    }

    ~DevServer() { cleanUp(); }

    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    static nlohmann::json demoDescription() { return devserver::readJsonFile(demoFile()); }
    // The demo world with a manifest that offers the installed version, so
    // that no update notice covers the login screen; tests of the update
    // take demoDescription() itself.
    static nlohmann::json demoWithoutUpdate() {
        auto d = demoDescription();
        d["manifest"]["versao"] = "1.0.0";
        return d;
    }
    // The demo world whose update package is damaged: bytes that are no ZIP,
    // with the size and SHA-256 the manifest announces, so the download
    // checks out and the install refuses it ("O pacote baixado está
    // danificado."). The demo itself offers a sound package.
    static nlohmann::json demoWithDamagedUpdate() {
        auto d = demoDescription();
        d["files"]["android/ambrel-1.0.1.zip"] = 262144;
        return d;
    }
    // demoWithoutUpdate() without its preload list (the launcher then goes
    // from the sign-in straight to the shell); tests of the preload take
    // demoWithoutUpdate() itself.
    static nlohmann::json demoPlain() {
        auto d = demoWithoutUpdate();
        d.erase("preload");
        return d;
    }
    static std::filesystem::path demoFile() {
        return std::filesystem::path(AMBREL_SOURCE_DIR) / "devserver" / "worlds" / "demo.json";
    }
    // The built files the demo world's "from" entries name (devserver/demo/).
    static std::filesystem::path demoInputs() { return std::filesystem::path(AMBREL_OUT_DIR) / "demo"; }
    // The built game files (devserver/client/): the stand-in game client,
    // its modules, style archives and pictures.
    static std::filesystem::path gameInputs() { return std::filesystem::path(AMBREL_OUT_DIR) / "game"; }
    static std::filesystem::path serverBinary() {
        return std::filesystem::path(AMBREL_OUT_DIR) / "bin" / "ambrel-devserver";
    }

    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // The built world: accounts.json and www/ (tests may change files in place).
    std::filesystem::path worldDir() const { return dir_ / "world"; }

    void setFault(const nlohmann::json& fault) { control("POST", "/_control/faults", fault.dump()); }
    void clearFaults() { control("DELETE", "/_control/faults"); }
    nlohmann::json log() { return nlohmann::json::parse(control("GET", "/_control/log")); }
    void clearLog() { control("DELETE", "/_control/log"); }
    nlohmann::json tokens() { return nlohmann::json::parse(control("GET", "/_control/tokens")); }
    // Every character the game server knows: [{login, userId, nickname, sex,
    // icon, noviceProcess}] (devserver/README.md).
    nlohmann::json characters() { return nlohmann::json::parse(control("GET", "/_control/characters")); }
    // The telemetry batches the portal accepted, oldest first.
    nlohmann::json telemetry() { return nlohmann::json::parse(control("GET", "/_control/telemetria")); }

private:
    void makeTempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ambrel-devserver-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("DevServer: cannot create a temporary folder");
        dir_ = pattern;
    }

    void start(const std::vector<std::string>& extraArgs) {
        const std::string binary = serverBinary().string();
        const std::string portFile = (dir_ / "port").string();
        std::vector<std::string> args{binary, "--world", worldDir().string(), "--port-file", portFile};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        // The address comes through the port file; keep the test's output clean.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            pid_ = -1;
            throw std::runtime_error("DevServer: cannot start " + binary + ": " + std::strerror(rc));
        }

        // Bounded, so a server that never comes up fails the test instead of hanging it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            std::ifstream in(portFile);
            if (in >> port_ && port_ > 0) return;
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                throw std::runtime_error("DevServer: ambrel-devserver exited before listening (status " +
                                         std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        throw std::runtime_error("DevServer: ambrel-devserver did not write its port file");
    }

    std::string control(const std::string& method, const std::string& path, const std::string& body = {}) {
        httplib::Client client("127.0.0.1", port_);
        client.set_connection_timeout(10);
        client.set_read_timeout(10);
        httplib::Result res = method == "GET"    ? client.Get(path.c_str())
                              : method == "POST" ? client.Post(path.c_str(), body, "application/json")
                                                 : client.Delete(path.c_str());
        if (!res)
            throw std::runtime_error("DevServer: " + method + " " + path +
                                     " failed: " + httplib::to_string(res.error()));
        if (res->status != 200) {
            throw std::runtime_error("DevServer: " + method + " " + path + " answered " + std::to_string(res->status) +
                                     ": " + res->body);
        }
        return res->body;
    }

    void cleanUp() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (waitpid(pid_, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > deadline) {
                    kill(pid_, SIGKILL);
                    waitpid(pid_, &status, 0);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            pid_ = -1;
        }
        if (!dir_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(dir_, ec);
            dir_.clear();
        }
    }

    std::filesystem::path dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

} // namespace ambrel::testing
