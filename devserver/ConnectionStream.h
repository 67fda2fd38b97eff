#pragma once
// One accepted connection as a cpp-httplib stream. The server runs its own
// per-connection loop over this stream (instead of the library's) so that a
// scripted fault can close a connection without an answer or hold it open
// until the client gives up: things an HTTP handler cannot do by itself.

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <httplib.h>

namespace ambrel::devserver {

class ConnectionStream final : public httplib::Stream {
public:
    ConnectionStream(int fd, std::chrono::milliseconds readTimeout, std::chrono::milliseconds writeTimeout);
    ConnectionStream(const ConnectionStream&) = delete;
    ConnectionStream& operator=(const ConnectionStream&) = delete;

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return fd_; }

    // Waits, in short slices so that `stopping` is seen promptly, for the next
    // request to begin. False on time-out, end of stream or stop.
    bool waitForRequest(std::chrono::milliseconds timeout, const std::function<bool()>& stopping);

    // Closes the connection for both directions; nothing more is sent.
    void drop();
    bool dropped() const { return dropped_; }

    // Blocks until the peer closes its side or `stopping` turns true.
    void holdUntilPeerCloses(const std::function<bool()>& stopping);

    // The connection the calling worker thread is serving (none outside one).
    static ConnectionStream* current();

    // Accept-Encoding values the server removed from the current request so that
    // answers go out uncompressed; kept for the request log.
    std::vector<std::string> removedAcceptEncoding;

private:
    bool pollFor(short events, std::chrono::milliseconds timeout) const;

    int fd_;
    std::chrono::milliseconds readTimeout_;
    std::chrono::milliseconds writeTimeout_;
    std::string buffer_;
    size_t bufferPos_ = 0;
    std::atomic<bool> dropped_{false};
};

// Makes a stream the current one of this thread for its lifetime.
class CurrentConnection {
public:
    explicit CurrentConnection(ConnectionStream* stream);
    ~CurrentConnection();
    CurrentConnection(const CurrentConnection&) = delete;
    CurrentConnection& operator=(const CurrentConnection&) = delete;
};

} // namespace ambrel::devserver
