/*
 * Drives HTTP transfers through one libcurl multi handle. start() creates an entry and attaches
 * its transfer; each poll() lets libcurl work, collect() turns what changed into queued
 * deliveries, and deliver() calls the handlers. Handlers run only from deliver(), so they can
 * start or cancel requests while no loop is walking the entries. The queue refers to entries by
 * id, and an entry lives until its finish is delivered or it is cancelled.
 */
#include "platform/net/curl/CurlEngine.h"

#include "platform/core/ExecutionContext.h"

#include <climits>
#include <cmath>
#include <new>

namespace ambrel {

namespace {

// Idle connections kept for reuse, and the total open at once.
long totalConnections(const HttpSettings& s) { return std::max(64L, s.maxConnectionsPerHost * 4); }

} // namespace

CurlEngine::CurlEngine() {
    // libcurl itself was set up when the module was opened.
    multi_ = curl_multi_init();
    if (!multi_) throw std::bad_alloc();
    configure(settings_);
    Runtime::instance().addPump(this);
}

CurlEngine::~CurlEngine() {
    markDestroyed();
    Runtime::instance().removePump(this);
    queue_.clear();
    // Easy handles leave the multi handle before it is cleaned up, the order libcurl asks for.
    for (auto& [id, e] : entries_) detach(e);
    entries_.clear();
    curl_multi_cleanup(multi_);
}

void CurlEngine::configure(const HttpSettings& settings) {
    settings_ = settings;
    if (settings_.maxConnectionsPerHost < 1) settings_.maxConnectionsPerHost = 1;
    curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, settings_.maxConnectionsPerHost);
    // With 6 connections per host, 6 * 4 = 24 is raised to 64; with 20 the limit is 80.
    curl_multi_setopt(multi_, CURLMOPT_MAX_TOTAL_CONNECTIONS, totalConnections(settings_));
    curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, totalConnections(settings_));
}

std::uint64_t CurlEngine::start(const HttpRequest& request, HttpHandlers handlers) {
    auto id = nextId_++;
    Entry& e = entries_[id];
    e.handlers = std::move(handlers);
    e.transfer = std::make_unique<HttpTransfer>(request, settings_);
    if (auto early = e.transfer->earlyResult()) {
        // A result known at once still goes through the queue, so the caller gets its id before
        // any handler runs.
        queueFinish(id, e, *early);
        return id;
    }
    if (curl_multi_add_handle(multi_, e.transfer->easy()) != CURLM_OK) {
        queueFinish(id, e, e.transfer->finish(CURLE_FAILED_INIT));
        return id;
    }
    e.attached = true;
    return id;
}

void CurlEngine::cancel(std::uint64_t id) {
    auto it = entries_.find(id);
    if (it == entries_.end()) return;
    detach(it->second);
    entries_.erase(it); // queued deliveries find no entry and are dropped
}

void CurlEngine::detach(Entry& e) {
    if (e.attached) curl_multi_remove_handle(multi_, e.transfer->easy());
    e.attached = false;
    e.transfer->release();
}

void CurlEngine::poll() {
    // Nothing in flight: no call into libcurl at all (most frames of a run).
    if (entries_.empty() && queue_.empty()) return;
    if (polling_) return; // a handler that runs a frame of its own
    polling_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{polling_};
    int running = 0;
    curl_multi_perform(multi_, &running);
    collect();
    deliver();
}

void CurlEngine::collect() {
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        void* priv = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
        for (auto& [id, e] : entries_) {
            if (e.transfer.get() != priv || e.finished) continue;
            // News goes first, so that the head and the last progress are queued ahead of the
            // finish.
            queueNews(id, e);
            // The result code is read before queueFinish() removes the easy handle, which
            // invalidates msg.
            auto result = e.transfer->finish(msg->data.result);
            queueFinish(id, e, std::move(result));
            break;
        }
    }
    double now = Runtime::instance().nowMs();
    for (auto& [id, e] : entries_) {
        if (e.finished) continue;
        queueNews(id, e);
        // Measured from the transfer's last activity rather than its start, so a long download
        // that keeps moving is not cut off.
        if (now - e.transfer->lastActivityMs() > settings_.idleTimeoutMs) queueFinish(id, e, e.transfer->finishIdle());
    }
}

void CurlEngine::queueNews(std::uint64_t id, Entry& e) {
    auto& t = *e.transfer;
    if (!e.headQueued && t.headReady()) {
        Delivery d;
        d.id = id;
        d.kind = Delivery::Kind::Head;
        d.head = t.head();
        queue_.push_back(std::move(d));
        e.headQueued = true;
    }
    // Progress waits for the head and is queued at most once per call: if 3000 bytes grow to 5000
    // between polls, one delivery reports 5000.
    if (e.headQueued && t.bytesReceived() > e.reportedBytes) {
        Delivery d;
        d.id = id;
        d.kind = Delivery::Kind::Progress;
        d.loaded = t.bytesReceived();
        d.total = t.bytesExpected();
        queue_.push_back(std::move(d));
        e.reportedBytes = d.loaded;
    }
}

// Detaches at once but keeps the entry, since deliver() still needs its handlers; the finished
// flag keeps collect() from ending it twice.
void CurlEngine::queueFinish(std::uint64_t id, Entry& e, HttpResult result) {
    detach(e);
    e.finished = true;
    Delivery d;
    d.id = id;
    d.kind = Delivery::Kind::Finish;
    d.result = std::move(result);
    queue_.push_back(std::move(d));
}

void CurlEngine::deliver() {
    // Only what was queued before the first handler ran: requests those
    // handlers start report in a later frame.
    for (std::size_t n = queue_.size(); n > 0 && !queue_.empty(); --n) {
        Delivery d = std::move(queue_.front());
        queue_.pop_front();
        auto it = entries_.find(d.id);
        if (it == entries_.end()) continue;
        try {
            switch (d.kind) {
            case Delivery::Kind::Head: {
                auto fn = it->second.handlers.onHead; // the handler may cancel (and so free) its entry
                if (fn) fn(d.head);
                break;
            }
            case Delivery::Kind::Progress: {
                auto fn = it->second.handlers.onProgress;
                if (fn) fn(d.loaded, d.total);
                break;
            }
            case Delivery::Kind::Finish: {
                // Moved out, and the entry erased, before the call: inFlight() no longer counts
                // the request and a cancel() from the handler finds nothing.
                auto fn = std::move(it->second.handlers.onFinish);
                entries_.erase(it);
                if (fn) fn(d.result);
                break;
            }
            }
        } catch (...) {
            ExecutionContext::root()->reportUncaught(std::current_exception());
        }
    }
}

bool CurlEngine::busy() const { return !queue_.empty() || !entries_.empty(); }

void CurlEngine::wait(double maxMs) {
    // Queued deliveries must not wait on the network. The negated test also turns away NaN.
    if (!queue_.empty() || !(maxMs > 0)) return;
    // Rounded up, as 0.4 ms would otherwise become 0 and return without waiting. The clamp keeps
    // the cast within int.
    int ms = static_cast<int>(std::ceil(std::min(maxMs, static_cast<double>(INT_MAX))));
    curl_multi_poll(multi_, nullptr, 0, ms, nullptr);
}

} // namespace ambrel
