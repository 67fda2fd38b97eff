/*
 * Keeps one JSON array behind a mutex, so workers can append while a reader gets its own copy of
 * it.
 */
#include "devserver/RequestLog.h"

namespace ambrel::devserver {

void RequestLog::add(nlohmann::json entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
}

nlohmann::json RequestLog::entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

void RequestLog::clear() {
    std::lock_guard lock(mutex_);
    entries_ = nlohmann::json::array();
}

} // namespace ambrel::devserver
