#pragma once
// A host for page callbacks alone, standing in for a test page: a TCP port
// on 127.0.0.1 where a test asks the application's registered callbacks
// (ExternalInterface.addCallback) by name. Page calls still fail: the port
// offers no script half, so the application behaves as without a page.
//
// One request per connection: one JSON line of at most kMaxLineBytes,
// {"ficha": token, "chamada": name, "args": [texts]} with at most kMaxArgs
// texts; the answer is one line {"resposta": text} or {"erro": text}, then
// the connection closes. The token is 32 hexadecimal characters from the
// CSPRNG, compared in constant time, written with the port to a file of
// mode 0600 (atomically; removed when the port closes) and never traced.
// At most kMaxConnections are open; one that sends no line within
// kIdleMs of real time is closed. The frame loop's pumps serve the port
// (no thread, never a blocking call); an idle port is no pending work.
#include "platform/app/ExternalInterface.h"
#include "platform/core/Runtime.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ambrel {

class LoopbackCallbackPort : public ExternalInterface::CallbackHost,
                             public FramePump,
                             public std::enable_shared_from_this<LoopbackCallbackPort> {
public:
    static constexpr std::size_t kMaxLineBytes = 4096;
    static constexpr std::size_t kMaxArgs = 8;
    static constexpr std::size_t kMaxConnections = 4;
    static constexpr double kIdleMs = 5000;

    // Listens on 127.0.0.1:port (0: a free port), writes the token file and
    // becomes the platform's callback host. Raises IOError when it cannot.
    static std::shared_ptr<LoopbackCallbackPort> open(int port, const std::filesystem::path& tokenFile);
    ~LoopbackCallbackPort() override;

    int port() const { return port_; }
    bool isOpen() const { return listener_ >= 0; }
    std::size_t openConnections() const { return connections_.size(); }
    // Stops listening, drops every connection and removes the token file.
    void close();

    void poll() override;
    bool busy() const override { return !connections_.empty(); }

    // The answer line for one request line (without its line feed).
    std::string answer(const std::string& line) const;

private:
    struct Connection {
        int fd = -1;
        std::string in, out;
        bool answered = false;
        std::chrono::steady_clock::time_point opened;
    };
    LoopbackCallbackPort() = default;
    void writeTokenFile();
    void serve(Connection& c);

    int listener_ = -1;
    int port_ = 0;
    std::string token_;
    std::filesystem::path tokenFile_;
    std::vector<Connection> connections_;
    bool pumping_ = false;
};

} // namespace ambrel
