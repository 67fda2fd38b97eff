/*
 * Serves callback requests over a local TCP socket from the frame loop. open() binds the listener,
 * draws the token, writes the token file, joins the pumps and only then becomes the callback host.
 * poll() accepts waiting connections, lets serve() gather bytes up to the first line feed, and
 * sends the reply that answer() made of that line; what the socket does not take stays for a later
 * pass. close() undoes what open() set up.
 */
#include "platform/app/LoopbackCallbackPort.h"

#include "platform/core/Errors.h"
#include "platform/util/Json.h"
#include "platform/util/Random.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ambrel {

namespace {

void nonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

bool sameInConstantTime(const std::string& a, const std::string& b) {
    // Every byte of the expected token is looked at whatever the other holds.
    unsigned diff = a.size() == b.size() ? 0u : 1u;
    for (std::size_t i = 0; i < b.size(); ++i) {
        // A shorter input is padded with zeros. The size difference has already set diff, so
        // padding cannot turn into a match.
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        diff |= x ^ static_cast<unsigned char>(b[i]);
    }
    return diff == 0;
}

std::string hexOf(const util::Bytes& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (auto b : bytes) {
        // High half first: the byte 0x3F gives "3f", so 16 bytes give 32 characters.
        out += digits[(b >> 4) & 0xF];
        out += digits[b & 0xF];
    }
    return out;
}

std::string errorLine(const std::string& text) { return nlohmann::json{{"erro", text}}.dump() + "\n"; }

} // namespace

std::shared_ptr<LoopbackCallbackPort> LoopbackCallbackPort::open(int port, const std::filesystem::path& tokenFile) {
    if (port < 0 || port > 65535) throw IOError("test bridge: port out of range");
    // The private constructor rules out make_shared, but shared ownership is required because
    // poll() calls shared_from_this. If a later step throws, the destructor closes what was opened
    // so far.
    std::shared_ptr<LoopbackCallbackPort> p(new LoopbackCallbackPort());
    p->listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (p->listener_ < 0) throw IOError(std::string("test bridge: no socket: ") + std::strerror(errno));
    int one = 1;
    ::setsockopt(p->listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::bind(p->listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(p->listener_, 8) != 0) {
        // Taken before close(), whose own system calls may overwrite errno.
        const std::string why = std::strerror(errno);
        p->close();
        throw IOError("test bridge: cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + why);
    }
    // With port 0 the system picks the number, so the bound address is read back; port_ and the
    // token file then carry the real port.
    socklen_t len = sizeof a;
    ::getsockname(p->listener_, reinterpret_cast<sockaddr*>(&a), &len);
    p->port_ = ntohs(a.sin_port);
    // The accept loop in poll() ends when accept4 finds nobody waiting. On a blocking listener it
    // would stall the frame loop there.
    nonBlocking(p->listener_);
    p->token_ = hexOf(util::secureBytes(16));
    p->tokenFile_ = tokenFile;
    p->writeTokenFile();
    Runtime::instance().addPump(p.get());
    p->pumping_ = true;
    ExternalInterface::setCallbackHost(p);
    return p;
}

LoopbackCallbackPort::~LoopbackCallbackPort() { close(); }

void LoopbackCallbackPort::writeTokenFile() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(tokenFile_.parent_path(), ec);
    const fs::path tmp = tokenFile_.string() + ".novo";
    fs::remove(tmp, ec);
    // The mode applies only to a file this call creates. That is why a leftover is removed first
    // and O_EXCL refuses an existing one.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw IOError("test bridge: cannot write " + tokenFile_.filename().string());
    const std::string body = nlohmann::json{{"porta", port_}, {"ficha", token_}}.dump() + "\n";
    const bool ok = ::write(fd, body.data(), body.size()) == static_cast<ssize_t>(body.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(tmp.c_str(), tokenFile_.c_str()) != 0) {
        fs::remove(tmp, ec);
        throw IOError("test bridge: cannot write " + tokenFile_.filename().string());
    }
}

void LoopbackCallbackPort::close() {
    // Each part is guarded by its own state, so a second call, such as the destructor's after an
    // explicit close, does nothing.
    if (pumping_) {
        Runtime::instance().removePump(this);
        pumping_ = false;
    }
    for (auto& c : connections_) ::close(c.fd);
    connections_.clear();
    if (listener_ >= 0) {
        ::close(listener_);
        listener_ = -1;
        std::error_code ec;
        if (!tokenFile_.empty()) std::filesystem::remove(tokenFile_, ec);
        // This may release the last reference to the port, so no member may be touched after it.
        ExternalInterface::setCallbackHost(nullptr);
    }
}

std::string LoopbackCallbackPort::answer(const std::string& line) const {
    auto doc = util::Json::parse(line);
    if (!doc || !doc->is_object()) return errorLine("pedido invalido: nao e JSON");
    // Checked ahead of the name and the arguments: a request with a wrong token gets the same
    // reply whatever else it holds.
    auto ficha = doc->find("ficha");
    if (ficha == doc->end() || !ficha->is_string() || !sameInConstantTime(ficha->get<std::string>(), token_))
        return errorLine("ficha invalida");
    auto chamada = doc->find("chamada");
    if (chamada == doc->end() || !chamada->is_string()) return errorLine("pedido invalido: falta a chamada");
    std::vector<Value> args;
    // A request without "args" calls with an empty list. Eight texts pass, a ninth is refused, and
    // so is an element that is not a string.
    if (auto a = doc->find("args"); a != doc->end()) {
        if (!a->is_array() || a->size() > kMaxArgs) return errorLine("pedido invalido: args");
        for (const auto& v : *a) {
            if (!v.is_string()) return errorLine("pedido invalido: args");
            args.emplace_back(v.get<std::string>());
        }
    }
    try {
        auto v = ExternalInterface::invokeCallback(chamada->get<std::string>(), args);
        if (!v) return errorLine("chamada desconhecida");
        // A null or undefined answer becomes an empty text, which differs from the unknown-name
        // error above. Invalid UTF-8 is replaced, because dump() would otherwise throw and the
        // caller would get the failure line.
        return nlohmann::json{{"resposta", v->isNullish() ? std::string() : v->toString()}}.dump(
                   -1, ' ', false, nlohmann::json::error_handler_t::replace) +
               "\n";
    } catch (const std::exception& e) {
        return errorLine(std::string("a chamada falhou: ") + e.what());
    }
}

void LoopbackCallbackPort::serve(Connection& c) {
    char buf[1024];
    while (!c.answered) {
        const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
        if (n > 0) {
            c.in.append(buf, static_cast<std::size_t>(n));
            // The whole buffer is searched, since a line may arrive in several pieces.
            const auto nl = c.in.find('\n');
            // A line feed at index 4096 still ends a valid line of 4096 bytes; 4097 bytes without
            // one are refused. Bytes after the first line feed are ignored.
            if (nl != std::string::npos && nl <= kMaxLineBytes) {
                c.out = answer(c.in.substr(0, nl));
                c.answered = true;
            } else if (c.in.size() > kMaxLineBytes) {
                c.out = errorLine("pedido grande demais");
                c.answered = true;
            }
            continue;
        }
        if (n == 0) { // closed without a line
            // An empty reply marked as answered makes poll() drop the connection without sending.
            c.out.clear();
            c.answered = true;
            break;
        }
        break; // EAGAIN or an error: later
    }
}

void LoopbackCallbackPort::poll() {
    if (listener_ < 0) return;
    // Keep this port while it serves: a callback may close it.
    auto keep = shared_from_this();
    for (;;) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) break;
        // Accepted and closed at once, so the surplus caller sees an end instead of waiting in the
        // listen queue.
        if (connections_.size() >= kMaxConnections) {
            ::close(fd);
            continue;
        }
        connections_.push_back(Connection{fd, {}, {}, false, std::chrono::steady_clock::now()});
    }
    const auto now = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < connections_.size();) {
        auto& c = connections_[i];
        if (!c.answered) serve(c);
        bool done = false;
        if (c.answered) {
            while (!c.out.empty()) {
                // MSG_NOSIGNAL turns a vanished peer into an error return; a SIGPIPE would by
                // default end the process.
                const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
                if (n > 0) c.out.erase(0, static_cast<std::size_t>(n));
                else break;
            }
            done = c.out.empty();
        } else if (std::chrono::duration<double, std::milli>(now - c.opened).count() > kIdleMs) {
            // Time counts from the accept, not from the last byte: a line still incomplete after
            // 5000 ms ends the connection.
            done = true;
        }
        if (listener_ < 0) return; // closed by a callback
        if (done) {
            ::close(c.fd);
            // The next connection moves into position i, so the index advances only when this one
            // stays.
            connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

} // namespace ambrel
