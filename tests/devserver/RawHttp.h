#pragma once
// Plain sockets for what an HTTP client hides: exact bytes on the wire, a
// connection closed without an answer, unnormalised request paths.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>

namespace ambrel::devserver::test {

inline int connectTo(const char* ip, int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, ip, &addr.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    // A guard against a test hanging forever, not a timing expectation.
    timeval tv{20, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    return fd;
}

inline bool canConnect(const char* ip, int port) {
    const int fd = connectTo(ip, port);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// Sends `request` as it is and returns every byte received until the server
// closes the connection.
inline std::string rawExchange(int port, const std::string& request) {
    const int fd = connectTo("127.0.0.1", port);
    if (fd < 0) return "<no connection>";
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string received;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        received.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return received;
}

inline std::string rawGet(int port, const std::string& target) {
    return rawExchange(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

inline std::string rawPost(int port, const std::string& target, const std::string& body) {
    return rawExchange(port, "POST " + target +
                                 " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Length: " +
                                 std::to_string(body.size()) + "\r\n\r\n" + body);
}

inline int statusOf(const std::string& rawAnswer) {
    if (rawAnswer.rfind("HTTP/1.1 ", 0) != 0) return -1;
    return std::stoi(rawAnswer.substr(9, 3));
}

inline std::string bodyOf(const std::string& rawAnswer) {
    const auto end = rawAnswer.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : rawAnswer.substr(end + 4);
}

} // namespace ambrel::devserver::test
