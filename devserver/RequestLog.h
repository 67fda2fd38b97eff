#pragma once
// The record of requests that tests read back through GET /_control/log.

#include <mutex>

#include <nlohmann/json.hpp>

namespace ambrel::devserver {

class RequestLog {
public:
    // entry: {method, path, query, headers{lower-case name: value}, body?}
    void add(nlohmann::json entry);
    nlohmann::json entries() const; // a JSON array, oldest first
    void clear();

private:
    mutable std::mutex mutex_;
    nlohmann::json entries_ = nlohmann::json::array();
};

} // namespace ambrel::devserver
