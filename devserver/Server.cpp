#include "devserver/Server.h"

#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

#include "devserver/ConnectionStream.h"
#include "devserver/Text.h"
#include "devserver/WorldError.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace ambrel::devserver {
namespace {

constexpr size_t kWorkerThreads = 64; // hung requests each hold one
constexpr size_t kMaxPathLength = 2048;
constexpr const char* kJson = "application/json; charset=utf-8";
constexpr const char* kText = "text/plain; charset=utf-8";

std::string dumpJson(const nlohmann::json& j) {
    // Logged requests may hold bytes that are not valid UTF-8; the replace handler writes U+FFFD
    // for them where the default would throw.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void answerJson(httplib::Response& res, int status, const nlohmann::json& body) {
    res.status = status;
    res.set_content(dumpJson(body), kJson);
}

// Reads the raw target, so the query is returned still percent-encoded, and is empty when there is
// no question mark.
std::string queryOf(const httplib::Request& req) {
    const auto q = req.target.find('?');
    return q == std::string::npos ? std::string() : req.target.substr(q + 1);
}

bool isPseudoHeader(const std::string& lowerName) {
    // The library adds these to every request; the client never sent them.
    return lowerName == "remote_addr" || lowerName == "remote_port" || lowerName == "local_addr" ||
           lowerName == "local_port";
}

nlohmann::json logEntry(const httplib::Request& req, const std::string& path) {
    nlohmann::json headers = nlohmann::json::object();
    auto addHeader = [&headers](const std::string& name, const std::string& value) {
        const std::string key = asciiLower(name);
        if (isPseudoHeader(key)) return;
        if (headers.contains(key)) {
            // A repeated header is joined into one text: X-A sent as 1 and then 2 is logged as "1,
            // 2".
            headers[key] = headers[key].get<std::string>() + ", " + value;
        } else {
            headers[key] = value;
        }
    };
    for (const auto& [name, value] : req.headers) addHeader(name, value);
    if (auto* conn = ConnectionStream::current()) {
        // setup took these out of the request before the handlers ran; they go back in so the log
        // shows what the client sent.
        for (const auto& value : conn->removedAcceptEncoding) addHeader("Accept-Encoding", value);
    }
    nlohmann::json entry{{"method", req.method}, {"path", req.path}, {"query", queryOf(req)}, {"headers", headers}};
    // Sign-in bodies carry passwords and telemetry batches the portal token:
    // never kept (accepted batches are read at /_control/telemetria).
    if (!req.body.empty() && path != "/api/launcher" && path != "/android/telemetria") entry["body"] = req.body;
    return entry;
}

// Keeps Content-Length at the full size but sends only the first `keep` bytes,
// then closes: what a connection lost mid-body looks like to the client.
void truncateBody(httplib::Response& res, size_t keep) {
    if (keep >= res.body.size()) return;
    // Held by shared_ptr because the provider is called after this function and the handler have
    // returned.
    auto body = std::make_shared<std::string>(std::move(res.body));
    res.body.clear();
    std::string type = res.get_header_value("Content-Type");
    // set_content_provider adds its own Content-Type, so the old one would otherwise go out twice.
    res.headers.erase("Content-Type");
    res.set_content_provider(body->size(), type, [body, keep](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset < keep) sink.write(body->data() + offset, keep - offset);
        // false tells the library that the body failed, so it closes the connection: with 1000
        // bytes and keep 100, the client is promised 1000 and gets 100.
        return false;
    });
}

// Sends the body in `pieces` pieces, the head with the first, `pause`
// between them: a download that is slow but never silent for one whole gap.
// A client that leaves meanwhile ends it at the next piece.
void trickleBody(httplib::Response& res, int pieces, const std::function<void()>& pause) {
    auto body = std::make_shared<std::string>(std::move(res.body));
    res.body.clear();
    std::string type = res.get_header_value("Content-Type");
    res.headers.erase("Content-Type");
    const size_t piece = (body->size() + static_cast<size_t>(pieces) - 1) / static_cast<size_t>(pieces);
    res.set_content_provider(body->size(), type, [body, piece, pause](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset > 0) pause();
        const size_t n = std::min(piece, body->size() - offset);
        return sink.write(body->data() + offset, n);
    });
}

Accounts openWorld(const fs::path& worldDir) {
    if (!fs::is_directory(worldDir / "www"))
        throw WorldError("not a world folder (no www/ inside): " + worldDir.string());
    return Accounts::load(worldDir / "accounts.json");
}

} // namespace

// cpp-httplib's server with our own per-connection loop (see ConnectionStream).
class Server::Http : public httplib::Server {
public:
    explicit Http(devserver::Server& owner) : owner_(owner) {
        new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
        set_keep_alive_max_count(1000);
        set_payload_max_length(64u << 20);
    }

    // The library listens with a backlog of 5; bursts of parallel connections
    // (a client with a dozen requests in flight) would then wait for SYN retries.
    void widenBacklog() { ::listen(svr_sock_, SOMAXCONN); }

private:
    // Serves one accepted socket on a worker thread until the keep-alive count, an idle timeout, a
    // failure or a drop ends it. The socket is owned here and closed on the way out.
    bool process_and_close_socket(socket_t sock) override {
        // Headers and body go out as separate writes; with Nagle's algorithm the
        // body would wait for the client's delayed ACK (about 40 ms per answer).
        const int on = 1;
        ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        using std::chrono::duration_cast, std::chrono::milliseconds, std::chrono::seconds, std::chrono::microseconds;
        ConnectionStream strm(
            sock, duration_cast<milliseconds>(seconds(read_timeout_sec_) + microseconds(read_timeout_usec_)),
            duration_cast<milliseconds>(seconds(write_timeout_sec_) + microseconds(write_timeout_usec_)));
        CurrentConnection current(&strm);
        const auto stopping = [this] { return owner_.stopping(); };
        // Answers always go out as stored (identity), so sizes and truncation
        // are exact whatever the client offers to decode.
        const auto setup = [&strm](httplib::Request& req) {
            // The stream outlives a request, so leftovers from the previous one on this connection
            // have to go first.
            strm.removedAcceptEncoding.clear();
            const auto n = req.get_header_value_count("Accept-Encoding");
            for (size_t i = 0; i < n; ++i)
                strm.removedAcceptEncoding.push_back(req.get_header_value("Accept-Encoding", i));
            req.headers.erase("Accept-Encoding");
        };
        bool ok = false;
        for (size_t left = keep_alive_max_count_; left > 0; --left) {
            if (!strm.waitForRequest(std::chrono::seconds(keep_alive_timeout_sec_), stopping)) break;
            bool closed = false;
            // left == 1 marks the last allowed request, which makes the library announce that the
            // connection closes.
            ok = process_request(strm, left == 1, closed, setup);
            if (!ok || closed || strm.dropped()) break;
        }
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return ok;
    }

    devserver::Server& owner_;
};

Server::Server(const fs::path& worldDir)
    : http_(std::make_unique<Http>(*this)), files_(worldDir / "www"), launcher_(openWorld(worldDir)),
      game_(worldDir, Accounts::load(worldDir / "accounts.json"), launcher_) {

    // Runs before routing, so a path over 2048 bytes gets 414 without reaching handle and is not
    // logged.
    http_->set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        // Also keeps the library's regex routing away from huge inputs.
        if (req.path.size() <= kMaxPathLength) return httplib::Server::HandlerResponse::Unhandled;
        res.status = 414;
        res.set_content("URI too long", kText);
        return httplib::Server::HandlerResponse::Handled;
    });
    const auto all = [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); };
    // Unlike a dot, this class also matches line breaks, which a decoded path can contain, for
    // instance from %0A.
    const std::string any = "[\\s\\S]*";
    http_->Get(any, all);
    http_->Post(any, all);
    http_->Put(any, all);
    http_->Patch(any, all);
    http_->Delete(any, all);
    http_->Options(any, all);
}

Server::~Server() = default;

int Server::bind(int port) {
    // Port 0 lets the system choose, so the base address can be set only once the real port is
    // known.
    if (port == 0) {
        const int bound = http_->bind_to_any_port("127.0.0.1");
        if (bound <= 0) throw std::runtime_error("cannot bind 127.0.0.1 to a free port");
        http_->widenBacklog();
        files_.setBaseAddress("http://127.0.0.1:" + std::to_string(bound));
        return bound;
    }
    if (!http_->bind_to_port("127.0.0.1", port)) {
        throw std::runtime_error("cannot bind 127.0.0.1:" + std::to_string(port));
    }
    http_->widenBacklog();
    files_.setBaseAddress("http://127.0.0.1:" + std::to_string(port));
    return port;
}

void Server::run() {
    started_ = true;
    // started_ is set before stopping_ is read, while stop() sets stopping_ before it reads
    // started_. Whichever runs first, either this skips listening or stop() sees started_ and
    // waits for finished_.
    if (!stopping_) http_->listen_after_bind();
    finished_ = true;
}

void Server::stop() {
    stopping_ = true;
    if (!started_) return;
    // run() may not have entered the library's accept loop yet.
    bool asked = false;
    while (!finished_) {
        // The library's stop does nothing before its loop runs, so asking too early would be lost
        // and this loop would never end.
        if (!asked && http_->is_running()) {
            http_->stop();
            asked = true;
        }
        std::this_thread::sleep_for(10ms);
    }
}

void Server::pause(int ms) const {
    // Sleeps in slices of 10 ms so a long delay doesn't hold up stop(); the steady clock ignores
    // changes to the system time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!stopping_ && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
}

void Server::handle(const httplib::Request& req, httplib::Response& res) {
    try {
        const std::string path = asciiLower(req.path);
        if (path == "/_control" || path.rfind("/_control/", 0) == 0) {
            control(req, path, res);
            return;
        }
        log_.add(logEntry(req, path));

        FaultAction fault = faults_.take(path);
        // A held request waits until its fault is cleared or replaced, then
        // is served by what the table says at that moment.
        while (fault.hold && !stopping_) {
            while (!stopping_ && faults_.holds(path)) std::this_thread::sleep_for(10ms);
            fault = faults_.take(path);
        }
        ConnectionStream* conn = ConnectionStream::current();
        if (fault.delayMs > 0) pause(fault.delayMs);
        if (conn && (fault.drop || stopping_)) {
            conn->drop();
            return;
        }
        if (conn && fault.hang) {
            conn->holdUntilPeerCloses([this] { return stopping(); });
            conn->drop();
            return;
        }
        if (fault.status) {
            res.status = *fault.status;
            const bool json = !nlohmann::json::parse(fault.body, nullptr, false).is_discarded();
            res.set_content(fault.body, json ? kJson : kText);
        } else {
            route(req, path, res);
        }
        if (fault.truncate >= 0) truncateBody(res, static_cast<size_t>(fault.truncate));
        if (fault.trickle && !res.body.empty())
            trickleBody(res, FaultAction::kTricklePieces, [this, gap = fault.trickleGapMs] { pause(gap); });
    } catch (const std::exception& e) {
        res.status = 500;
        res.set_content(std::string("Internal error: ") + e.what(), kText);
    }
}

namespace {
// An endpoint that takes only POST answers anything else 405.
bool isPost(const httplib::Request& req, httplib::Response& res) {
    if (req.method == "POST") return true;
    res.status = 405;
    res.set_header("Allow", "POST");
    return false;
}
// "/parceiro/{k}/playernotify" (lower-cased), k any one path segment.
bool isPartnerNotification(const std::string& path) {
    static const std::string head = "/parceiro/", tail = "/playernotify";
    if (path.size() <= head.size() + tail.size() || path.rfind(head, 0) != 0) return false;
    if (path.compare(path.size() - tail.size(), tail.size(), tail) != 0) return false;
    const std::string k = path.substr(head.size(), path.size() - head.size() - tail.size());
    return k.find('/') == std::string::npos;
}
} // namespace

void Server::route(const httplib::Request& req, const std::string& path, httplib::Response& res) {
    if (path == "/api/launcher") {
        if (!isPost(req, res)) return;
        const auto answer = launcher_.signIn(req.body);
        answerJson(res, answer.status, answer.body);
        return;
    }
    if (path.rfind("/game/", 0) == 0) {
        if (auto answer = game_.handle(req.method, path, queryOf(req), req.body)) {
            res.status = answer->status;
            res.set_content(std::move(answer->body), answer->contentType);
            return;
        }
    }
    if (isPartnerNotification(path) && (req.method == "GET" || req.method == "HEAD")) {
        // A partner portal's notification of a new character: the request
        // log keeps it; the answer is not read.
        res.status = 200;
        res.set_content("ok", kText);
        return;
    }
    if (path == "/android/telemetria") {
        if (!isPost(req, res)) return;
        const auto answer = telemetry_.post(req.body);
        answerJson(res, answer.status, answer.body);
        return;
    }
    if (req.method == "GET" || req.method == "HEAD") {
        serveStatic(req, path, res);
        return;
    }
    res.status = 404;
    res.set_content("Not found", kText);
}

void Server::serveStatic(const httplib::Request& req, const std::string& path, httplib::Response& res) {
    auto answer = files_.get(path, req.get_header_value("If-None-Match"), req.get_header_value("If-Modified-Since"));
    res.status = answer.status;
    if (!answer.etag.empty()) res.set_header("ETag", answer.etag);
    if (!answer.lastModified.empty()) res.set_header("Last-Modified", answer.lastModified);
    if (answer.status != 304) res.set_content(std::move(answer.body), answer.contentType);
}

void Server::control(const httplib::Request& req, const std::string& path, httplib::Response& res) {
    const nlohmann::json ok{{"ok", true}};
    if (path == "/_control/faults" && req.method == "POST") {
        const auto body = nlohmann::json::parse(req.body, nullptr, false);
        if (body.is_discarded()) return answerJson(res, 400, {{"ok", false}, {"error", "body is not JSON"}});
        try {
            faults_.set(body);
        } catch (const FaultError& e) {
            return answerJson(res, 400, {{"ok", false}, {"error", e.what()}});
        }
        return answerJson(res, 200, ok);
    }
    if (path == "/_control/faults" && req.method == "DELETE") {
        faults_.clear();
        return answerJson(res, 200, ok);
    }
    if (path == "/_control/log" && req.method == "GET") return answerJson(res, 200, log_.entries());
    if (path == "/_control/log" && req.method == "DELETE") {
        log_.clear();
        return answerJson(res, 200, ok);
    }
    if (path == "/_control/tokens" && req.method == "GET") {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& t : launcher_.tokens()) list.push_back({{"ficha", t.ficha}, {"login", t.login}});
        return answerJson(res, 200, list);
    }
    if (path == "/_control/logins" && req.method == "GET") return answerJson(res, 200, game_.logins());
    if (path == "/_control/characters" && req.method == "GET") return answerJson(res, 200, game_.characters());
    if (path == "/_control/telemetria" && req.method == "GET") return answerJson(res, 200, telemetry_.accepted());
    if (path == "/_control/telemetria" && req.method == "DELETE") {
        telemetry_.clear();
        return answerJson(res, 200, ok);
    }
    answerJson(res, 404, {{"ok", false}, {"error", "no such control endpoint"}});
}

} // namespace ambrel::devserver
