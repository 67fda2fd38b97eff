#pragma once
// How the HTTP engine treats the requests it starts (read at each start).
#include <string>

namespace ambrel {

struct HttpSettings {
    // Time to set up the connection (and TLS) before the request fails.
    double connectTimeoutMs = 30000;
    // Time without a byte in either direction before the request fails.
    double idleTimeoutMs = 60000;
    // File of trusted certificates in PEM; empty: the system's bundle.
    std::string caBundlePath;
    // Connections kept open to one host at once (requests beyond wait).
    long maxConnectionsPerHost = 16;
};

} // namespace ambrel
