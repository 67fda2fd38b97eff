#pragma once
// Whose code is running. Every callback the platform keeps (listeners,
// timers, frame work, request handlers) remembers the context that was
// current when it was handed over; unloading a movie stops its context, after
// which none of its callbacks runs again and the things it started are ended.
// Uncaught errors are reported on the channel of the context whose code threw.
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ambrel {

class ExecutionContext : public std::enable_shared_from_this<ExecutionContext> {
public:
    using ErrorSink = std::function<void(std::exception_ptr, const std::string& message)>;

    explicit ExecutionContext(std::string name, std::shared_ptr<ExecutionContext> parent = nullptr);
    ~ExecutionContext();

    const std::string& name() const { return name_; }
    bool alive() const;
    const std::shared_ptr<ExecutionContext>& parent() const { return parent_; }

    // The application's own context (the root of all others).
    static const std::shared_ptr<ExecutionContext>& root();
    static std::shared_ptr<ExecutionContext> current();

    // Where this context's uncaught errors go (a loader's uncaught-error
    // channel). Without one, the parent's sink is used, and at the root the
    // process-wide channel.
    void setErrorSink(ErrorSink sink) { sink_ = std::move(sink); }
    void reportUncaught(std::exception_ptr e);

    // Registers work that ends something this context started (a timer, a
    // request); run once by stop(). Returns a token for cancel().
    std::uint64_t onStop(std::function<void()> fn);
    void cancelOnStop(std::uint64_t token);

    // Ends the context and every context below it: marks them dead, then
    // runs their registered stop work (children first). Idempotent.
    void stop();

    // Runs fn with this context current.
    class Scope {
    public:
        explicit Scope(std::shared_ptr<ExecutionContext> ctx);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::shared_ptr<ExecutionContext> previous_;
    };

    // Calls fn as code of this context: skipped when the context is dead,
    // exceptions caught and reported on this context's channel. Returns false
    // when fn threw or did not run.
    bool invoke(const std::function<void()>& fn);

private:
    std::string name_;
    std::shared_ptr<ExecutionContext> parent_;
    bool stopped_ = false;
    ErrorSink sink_;
    std::vector<std::pair<std::uint64_t, std::function<void()>>> stopWork_;
    std::uint64_t nextToken_ = 1;
    // Contexts below this one (each removes itself when it goes; a child
    // keeps its parent alive, so these never dangle).
    std::vector<ExecutionContext*> children_;
};

using ContextRef = std::shared_ptr<ExecutionContext>;

// The process-wide uncaught-error channel (used when no movie claims the
// error). Tests can replace the handler; the default (also put back by an
// empty handler) writes to stderr.
void setProcessErrorHandler(ExecutionContext::ErrorSink sink);
std::string describeException(std::exception_ptr e);

} // namespace ambrel
