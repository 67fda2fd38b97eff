/*
 * Contexts form a tree in which a child owns its parent and the parent lists its children by raw
 * pointer. A process-wide slot holds the current context; Scope swaps it and puts the old one
 * back, and invoke() wraps that around a call and catches what it throws. Errors climb from the
 * throwing context to the nearest sink, while stop() travels down the tree.
 */
#include "platform/core/ExecutionContext.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace ambrel {

namespace {

void writeToStderr(std::exception_ptr, const std::string& msg) {
    std::fprintf(stderr, "uncaught error: %s\n", msg.c_str());
}

ExecutionContext::ErrorSink& processSink() {
    static ExecutionContext::ErrorSink sink = writeToStderr;
    return sink;
}

// Function-local statics are built on first use, so other static initializers can ask for the
// current context without depending on initialization order.
std::shared_ptr<ExecutionContext>& currentSlot() {
    static std::shared_ptr<ExecutionContext> cur;
    return cur;
}

} // namespace

// An empty handler puts the default back (an empty one would throw when called).
void setProcessErrorHandler(ExecutionContext::ErrorSink sink) {
    processSink() = sink ? std::move(sink) : ExecutionContext::ErrorSink(writeToStderr);
}

std::string describeException(std::exception_ptr e) {
    try {
        if (e) std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
        return "unknown error";
    }
    // Reached only for a null pointer, which therefore gives an empty text rather than "unknown
    // error".
    return {};
}

ExecutionContext::ExecutionContext(std::string name, std::shared_ptr<ExecutionContext> parent)
    : name_(std::move(name)), parent_(std::move(parent)) {
    if (parent_) parent_->children_.push_back(this);
}

ExecutionContext::~ExecutionContext() {
    if (parent_) {
        auto& c = parent_->children_;
        c.erase(std::remove(c.begin(), c.end(), this), c.end());
    }
}

const std::shared_ptr<ExecutionContext>& ExecutionContext::root() {
    static auto r = std::make_shared<ExecutionContext>("application");
    return r;
}

std::shared_ptr<ExecutionContext> ExecutionContext::current() {
    auto& c = currentSlot();
    return c ? c : root();
}

bool ExecutionContext::alive() const {
    // Stopping is checked up the whole chain, so a context created under a stopped parent is dead
    // from the start.
    for (auto* c = this; c; c = c->parent_.get())
        if (c->stopped_) return false;
    return true;
}

void ExecutionContext::reportUncaught(std::exception_ptr e) {
    auto msg = describeException(e);
    for (auto* c = this; c; c = c->parent_.get()) {
        if (c->sink_) {
            // The copy keeps the callable alive if the handler replaces this context's sink while
            // it runs.
            auto sink = c->sink_;
            try {
                sink(e, msg);
            } catch (...) {
                // A failing handler goes straight to the process channel; trying the parents'
                // sinks could fail in the same way again.
                processSink()(std::current_exception(),
                              "error in uncaught-error handler: " + describeException(std::current_exception()));
            }
            return;
        }
    }
    processSink()(e, msg);
}

std::uint64_t ExecutionContext::onStop(std::function<void()> fn) {
    auto token = nextToken_++;
    stopWork_.emplace_back(token, std::move(fn));
    return token;
}

void ExecutionContext::cancelOnStop(std::uint64_t token) {
    for (auto it = stopWork_.begin(); it != stopWork_.end(); ++it) {
        if (it->first == token) {
            stopWork_.erase(it);
            return;
        }
    }
}

void ExecutionContext::stop() {
    if (stopped_) return;
    stopped_ = true;
    // Keep the children alive while they stop (their stop work may drop the
    // last reference to one of them).
    std::vector<std::shared_ptr<ExecutionContext>> below;
    for (auto* c : children_)
        if (auto sp = c->weak_from_this().lock()) below.push_back(std::move(sp));
    for (auto& c : below) c->stop();
    // The list is taken out first, so a callback that calls cancelOnStop() finds nothing there and
    // cannot disturb the loop.
    auto work = std::move(stopWork_);
    stopWork_.clear();
    for (auto& [token, fn] : work) {
        try {
            fn();
        } catch (...) {
            // Ending a dead movie's work must not end the process.
        }
    }
}

ExecutionContext::Scope::Scope(std::shared_ptr<ExecutionContext> ctx) : previous_(currentSlot()) {
    currentSlot() = std::move(ctx);
}

ExecutionContext::Scope::~Scope() { currentSlot() = std::move(previous_); }

bool ExecutionContext::invoke(const std::function<void()>& fn) {
    if (!alive()) return false;
    // Declared outside the try block, so this context is still current while the catch branch
    // reports the error. The context must be owned by a shared_ptr for shared_from_this() to work.
    Scope scope(shared_from_this());
    try {
        fn();
        return true;
    } catch (...) {
        reportUncaught(std::current_exception());
        return false;
    }
}

} // namespace ambrel
