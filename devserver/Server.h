#pragma once
// The development server: the world's static files, the portal endpoints and
// the control endpoints tests use to script faults and read the request log.
// Listens on 127.0.0.1 only.

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "devserver/FaultTable.h"
#include "devserver/GameService.h"
#include "devserver/LauncherService.h"
#include "devserver/RequestLog.h"
#include "devserver/StaticFiles.h"
#include "devserver/TelemetryInbox.h"

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace ambrel::devserver {

class Server {
public:
    // Reads the world folder (accounts.json, www/); throws WorldError.
    explicit Server(const std::filesystem::path& worldDir);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    FaultTable& faults() { return faults_; }

    // Binds 127.0.0.1:port (0 = a free port) and returns the port; throws
    // std::runtime_error when the port cannot be bound.
    int bind(int port);
    // Serves until stop(); returns at once when stop() came first.
    void run();
    // Thread-safe and idempotent; returns once run() has ended (or will not start).
    void stop();
    bool stopping() const { return stopping_; }

private:
    class Http;

    void handle(const httplib::Request& req, httplib::Response& res);
    void route(const httplib::Request& req, const std::string& path, httplib::Response& res);
    void control(const httplib::Request& req, const std::string& path, httplib::Response& res);
    void serveStatic(const httplib::Request& req, const std::string& path, httplib::Response& res);
    void pause(int ms) const;

    std::unique_ptr<Http> http_;
    StaticFiles files_;
    LauncherService launcher_;
    GameService game_;
    FaultTable faults_;
    RequestLog log_;
    TelemetryInbox telemetry_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> started_{false};
    std::atomic<bool> finished_{false};
};

} // namespace ambrel::devserver
