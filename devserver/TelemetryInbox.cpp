/*
 * Checks posted telemetry batches and keeps the good ones in memory for later reading. post()
 * tests the size, then the JSON syntax, then the shape through problemOf(), and only a batch that
 * passes all three reaches the shared array. The mutex guards that array alone, so the checks run
 * outside the lock.
 */
#include "devserver/TelemetryInbox.h"

namespace ambrel::devserver {

namespace {

// Why a batch is refused, or "" when it is well formed.
std::string problemOf(const nlohmann::json& b) {
    if (!b.is_object()) return "body is not a JSON object";
    const auto v = b.find("v");
    // The number must be stored as an integer, so 1.0 is refused as well as 2.
    if (v == b.end() || !v->is_number_integer() || v->get<long long>() != 1) return "v must be 1";
    const auto s = b.find("s");
    if (s == b.end() || !s->is_string() || s->get_ref<const std::string&>().size() != TelemetryInbox::kSessionIdLength)
        return "s must be a text of 24 characters";
    const auto agora = b.find("agora");
    if (agora == b.end() || !agora->is_number()) return "agora must be a number";
    for (const char* key : {"m", "e"}) {
        const auto a = b.find(key);
        if (a == b.end() || !a->is_array()) return std::string(key) + " must be an array";
    }
    return "";
}

} // namespace

TelemetryInbox::Answer TelemetryInbox::post(const std::string& body) {
    if (body.size() > kMaxBodyBytes) return {413, {{"ok", false}, {"error", "batch larger than 1 MiB"}}};
    // With exceptions off, bad text comes back as a discarded value instead of a throw.
    auto batch = nlohmann::json::parse(body, nullptr, false);
    if (batch.is_discarded()) return {400, {{"ok", false}, {"error", "body is not JSON"}}};
    if (auto problem = problemOf(batch); !problem.empty()) return {400, {{"ok", false}, {"error", problem}}};
    std::lock_guard lock(mutex_);
    accepted_.push_back(std::move(batch));
    return {200, {{"ok", true}}};
}

nlohmann::json TelemetryInbox::accepted() const {
    // The copy is made under the lock, so a caller never sees a half-finished append.
    std::lock_guard lock(mutex_);
    return accepted_;
}

void TelemetryInbox::clear() {
    std::lock_guard lock(mutex_);
    accepted_ = nlohmann::json::array();
}

} // namespace ambrel::devserver
