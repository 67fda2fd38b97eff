/*
 * Binds a native extension to the code that created its context. Creation links the two both ways:
 * the context holds the implementation strongly, the implementation points back weakly, and a stop
 * hook on the owner disposes the context. Calls run synchronously, while status notices are posted
 * to the runtime and dispatched later as events.
 */
#include "platform/app/ExtensionContext.h"

#include "platform/app/ExtensionRegistry.h"
#include "platform/core/Errors.h"
#include "platform/core/Runtime.h"

namespace ambrel {

void NativeExtension::sendStatus(const std::string& code, const std::string& level) {
    if (auto ctx = context_.lock()) ctx->queueStatus(code, level);
}

ExtensionContext::ExtensionContext(std::string id, std::string type, std::shared_ptr<NativeExtension> impl)
    : id_(std::move(id)), type_(std::move(type)), impl_(std::move(impl)), owner_(ExecutionContext::current()) {}

ExtensionContext::~ExtensionContext() {
    if (owner_ && stopToken_) owner_->cancelOnStop(stopToken_);
    if (impl_) impl_->dispose();
}

std::shared_ptr<ExtensionContext> ExtensionContext::createExtensionContext(const std::string& id,
                                                                           const std::string& type) {
    auto factory = ExtensionRegistry::find(id);
    if (!factory) return nullptr;
    auto impl = factory(type);
    if (!impl) return nullptr;
    auto ctx = std::make_shared<ExtensionContext>(id, type, impl);
    impl->context_ = ctx;
    std::weak_ptr<ExtensionContext> weak = ctx;
    ctx->stopToken_ = ctx->owner_->onStop([weak] {
        if (auto c = weak.lock()) {
            // Zeroed first so that dispose() does not try to cancel the hook that is running now.
            c->stopToken_ = 0;
            c->dispose();
        }
    });
    return ctx;
}

Value ExtensionContext::call(const std::string& name, const Args& args) {
    if (!impl_) throw ScriptError("IllegalOperationError", "The extension context has been disposed.", 3501);
    // This second reference keeps the implementation alive if the call itself disposes the
    // context.
    auto keep = impl_;
    return keep->call(name, args);
}

void ExtensionContext::dispose() {
    if (!impl_) return;
    // Emptied before the implementation's dispose runs, so a nested dispose() returns at once and
    // disposed() is already true.
    auto impl = std::move(impl_);
    impl_.reset();
    if (owner_ && stopToken_) owner_->cancelOnStop(stopToken_);
    stopToken_ = 0;
    impl->dispose();
}

void ExtensionContext::queueStatus(const std::string& code, const std::string& level) {
    if (!impl_) return;
    auto weak = weakSelf<ExtensionContext>();
    // Delivered as code of the context's owner, so an unloaded owner gets nothing.
    ExecutionContext::Scope scope(owner_);
    Runtime::instance().post([weak, code, level] {
        auto c = weak.lock();
        // The context may have been destroyed or disposed between posting and delivery; the notice
        // is then dropped.
        if (!c || c->disposed()) return;
        c->dispatchEvent(std::make_shared<StatusEvent>(StatusEvent::STATUS, code, level));
    });
}

} // namespace ambrel
