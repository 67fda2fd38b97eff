#pragma once
// A small HTTP server on a loopback address of the test's choice, for the
// answers the development server does not give: redirects anywhere, huge or
// endless bodies made as they are sent (never held), slow answers. It keeps
// what every request brought, so a test can show that a host was never
// reached.
//
//   ambrel::testing::HostileServer portal, other("127.0.0.2");
//   portal.answer(HostileServer::redirect(307, other.url("/took")));
//   ... other.seen().empty()

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

namespace ambrel::testing {

class HostileServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
    struct Seen {
        std::string method;
        std::string path;
        std::string body;
    };

    explicit HostileServer(std::string host = "127.0.0.1") : host_(std::move(host)) {
        auto handle = [this](const httplib::Request& req, httplib::Response& res) {
            Handler h;
            {
                std::lock_guard lock(mutex_);
                seen_.push_back({req.method, req.path, req.body});
                h = handler_;
            }
            if (h) h(req, res);
            else res.set_content("ok", "text/plain");
        };
        server_.Get(".*", handle);
        server_.Post(".*", handle);
        // One request per connection: a kept connection would hold stop() until
        // the server's keep-alive wait ends.
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port(host_.c_str());
        if (port_ > 0) {
            thread_ = std::thread([this] { server_.listen_after_bind(); });
            while (!server_.is_running()) std::this_thread::yield();
        }
    }
    ~HostileServer() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    bool listening() const { return port_ > 0; }
    int port() const { return port_; }
    std::string url(const std::string& path = "") const {
        return "http://" + host_ + ":" + std::to_string(port_) + path;
    }

    // What every request is answered with from now on.
    void answer(Handler h) {
        std::lock_guard lock(mutex_);
        handler_ = std::move(h);
    }
    std::vector<Seen> seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }

    static Handler redirect(int status, std::string location) {
        return [status, location](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            res.set_header("Location", location);
            res.set_content("moved", "text/plain");
        };
    }
    enum class Length { Declared, Chunked, CloseDelimited };
    // `bytes` of 'x' made piece by piece as the client reads, never held
    // whole; bytesSent() counts what left.
    Handler huge(std::uint64_t bytes, Length how) {
        return [this, bytes, how](const httplib::Request&, httplib::Response& res) {
            auto piece = std::make_shared<std::string>(64 * 1024, 'x');
            auto send = [this, piece, bytes](size_t offset, size_t room, httplib::DataSink& sink) {
                size_t n = static_cast<size_t>(std::min<std::uint64_t>({room, piece->size(), bytes - offset}));
                sent_ += n;
                return sink.write(piece->data(), n);
            };
            auto endless = [send, bytes](size_t offset, httplib::DataSink& sink) {
                if (offset >= bytes) {
                    sink.done();
                    return true;
                }
                return send(offset, SIZE_MAX, sink);
            };
            if (how == Length::Declared) res.set_content_provider(static_cast<size_t>(bytes), "application/json", send);
            else if (how == Length::Chunked) res.set_chunked_content_provider("application/json", endless);
            else res.set_content_provider("application/json", endless);
        };
    }
    std::uint64_t bytesSent() const { return sent_; }

    // `body` as JSON after `delay` of real time.
    static Handler slow(std::chrono::milliseconds delay, std::string body) {
        return [delay, body](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(delay);
            res.set_content(body, "application/json");
        };
    }

private:
    std::string host_;
    httplib::Server server_;
    int port_ = -1;
    std::thread thread_;
    std::mutex mutex_;
    Handler handler_;
    std::vector<Seen> seen_;
    std::atomic<std::uint64_t> sent_{0};
};

} // namespace ambrel::testing
