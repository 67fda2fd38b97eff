#pragma once
// The portal's telemetry endpoint: checks each posted batch and keeps the
// accepted ones, oldest first, for GET /_control/telemetria.

#include <cstddef>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace ambrel::devserver {

class TelemetryInbox {
public:
    static constexpr std::size_t kMaxBodyBytes = 1u << 20;
    static constexpr std::size_t kSessionIdLength = 24;

    struct Answer {
        int status;
        nlohmann::json body;
    };
    // 200 {"ok":true} for a batch {v: 1, s: 24 characters, agora: number,
    // m: array, e: array}; 413 above 1 MiB; 400 for anything else.
    Answer post(const std::string& body);
    nlohmann::json accepted() const; // a JSON array of the accepted batches
    void clear();

private:
    mutable std::mutex mutex_;
    nlohmann::json accepted_ = nlohmann::json::array();
};

} // namespace ambrel::devserver
