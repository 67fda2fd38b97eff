/*
 * Gives one accepted socket the blocking read and write interface that cpp-httplib expects, with
 * the time-outs done by poll. Reads go through a buffer, so bytes already received are handed out
 * before the socket is asked again. Once drop() has set its atomic flag, reads and writes fail and
 * waitForRequest stops polling. A thread-local pointer, set by CurrentConnection, lets code deep
 * inside a handler reach the stream its thread is serving. The socket is shut down here but not
 * closed.
 */
#include "devserver/ConnectionStream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ambrel::devserver {
namespace {

thread_local ConnectionStream* tCurrent = nullptr;
// Both waiting loops look at `stopping` at least this often.
constexpr std::chrono::milliseconds kSlice{50};
constexpr size_t kReadChunk = 16 * 1024;

// For an address family other than these two, `ip` becomes empty and `port` keeps its value.
void describe(const sockaddr_storage& addr, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
        const auto* a = reinterpret_cast<const sockaddr_in*>(&addr);
        inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
        port = ntohs(a->sin_port);
    } else if (addr.ss_family == AF_INET6) {
        const auto* a = reinterpret_cast<const sockaddr_in6*>(&addr);
        inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
        port = ntohs(a->sin6_port);
    }
    ip = text;
}

} // namespace

ConnectionStream::ConnectionStream(int fd, std::chrono::milliseconds readTimeout,
                                   std::chrono::milliseconds writeTimeout)
    : fd_(fd), readTimeout_(readTimeout), writeTimeout_(writeTimeout) {}

// Hang-up and error conditions also count as true, since poll reports them unasked; the recv or
// send that follows then brings out the result. A time-out or a failed poll is false.
bool ConnectionStream::pollFor(short events, std::chrono::milliseconds timeout) const {
    pollfd p{fd_, events, 0};
    for (;;) {
        const int r = ::poll(&p, 1, static_cast<int>(timeout.count()));
        if (r < 0 && errno == EINTR) continue;
        return r > 0;
    }
}

// The buffer is checked first because poll knows nothing of bytes already taken from the socket.
bool ConnectionStream::is_readable() const {
    return !dropped_ && (bufferPos_ < buffer_.size() || pollFor(POLLIN, readTimeout_));
}

bool ConnectionStream::is_writable() const { return !dropped_ && pollFor(POLLOUT, writeTimeout_); }

// Returns -1 on a drop, time-out or error and 0 at the end of the stream. A call may deliver less
// than `size`: with 100 bytes buffered, asking for 30 leaves 70 for the next call, which then
// needs no recv.
ssize_t ConnectionStream::read(char* ptr, size_t size) {
    if (dropped_) return -1;
    if (bufferPos_ >= buffer_.size()) {
        if (!pollFor(POLLIN, readTimeout_)) return -1;
        buffer_.resize(kReadChunk);
        ssize_t n;
        do {
            n = ::recv(fd_, buffer_.data(), buffer_.size(), 0);
        } while (n < 0 && errno == EINTR);
        // The buffer was grown to a full chunk for recv, so it must be emptied here; otherwise its
        // filler would be handed out as received data.
        if (n <= 0) {
            buffer_.clear();
            bufferPos_ = 0;
            return n;
        }
        buffer_.resize(static_cast<size_t>(n));
        bufferPos_ = 0;
    }
    const size_t count = std::min(size, buffer_.size() - bufferPos_);
    std::memcpy(ptr, buffer_.data() + bufferPos_, count);
    bufferPos_ += count;
    return static_cast<ssize_t>(count);
}

ssize_t ConnectionStream::write(const char* ptr, size_t size) {
    if (dropped_) return -1;
    if (!pollFor(POLLOUT, writeTimeout_)) return -1;
    ssize_t n;
    do {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE,
        // which by default ends the process. The count sent may be below `size`.
        n = ::send(fd_, ptr, size, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n;
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) describe(addr, ip, port);
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) describe(addr, ip, port);
}

bool ConnectionStream::waitForRequest(std::chrono::milliseconds timeout, const std::function<bool()>& stopping) {
    // A client may send its next request right behind the last one; those bytes are already in the
    // buffer and poll would not report them.
    if (bufferPos_ < buffer_.size()) return true;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!dropped_ && !stopping()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        // The last slice is cut to the time left: 120 ms are waited as about 50, 50 and 20.
        if (pollFor(POLLIN, std::min(left, kSlice))) return true;
    }
    return false;
}

void ConnectionStream::drop() {
    // The exchange lets only the first caller shut the socket down. Shutting down also wakes a
    // thread that is waiting in poll on it, and the descriptor stays valid for that thread.
    if (!dropped_.exchange(true)) ::shutdown(fd_, SHUT_RDWR);
}

void ConnectionStream::holdUntilPeerCloses(const std::function<bool()>& stopping) {
    // Only the peer's closing is asked for, not POLLIN, so unread request data does not end the
    // hold.
    pollfd p{fd_, POLLRDHUP, 0};
    while (!stopping()) {
        p.revents = 0;
        const int r = ::poll(&p, 1, static_cast<int>(kSlice.count()));
        if (r > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR))) return;
    }
}

ConnectionStream* ConnectionStream::current() { return tCurrent; }

CurrentConnection::CurrentConnection(ConnectionStream* stream) { tCurrent = stream; }
// The pointer goes back to none, not to an earlier stream, so these objects must not be nested on
// one thread.
CurrentConnection::~CurrentConnection() { tCurrent = nullptr; }

} // namespace ambrel::devserver
