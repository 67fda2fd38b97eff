#include "platform/core/Function.h"

namespace ambrel {

FunctionRef Function::make(Impl impl, std::string name) {
    auto f = std::make_shared<Function>(MadeHere());
    f->impl_ = std::move(impl);
    f->name_ = std::move(name);
    f->context_ = ExecutionContext::current();
    return f;
}

FunctionRef Function::make(std::function<void()> impl, std::string name) {
    return make(Impl([impl = std::move(impl)](const Args&) -> Value {
                    impl();
                    return Value();
                }),
                std::move(name));
}

FunctionRef Function::bound(const std::shared_ptr<Object>& obj, std::string methodKey, Impl impl) {
    auto f = std::make_shared<Function>(MadeHere());
    f->impl_ = std::move(impl);
    f->context_ = ExecutionContext::current();
    f->objectId_ = obj ? obj->objectId() : 0;
    f->object_ = obj;
    f->methodKey_ = std::move(methodKey);
    return f;
}

Value Function::run(const Args& args) const {
    if (!thunk_) return impl_(args);
    // The object is kept for the call; once it is gone the binding does nothing.
    auto object = object_.lock();
    if (!object) return Value();
    return thunk_(reinterpret_cast<char*>(object.get()) - selfOffset_, method_, args);
}

Value Function::call(const Args& args) const {
    if (!context_->alive()) return Value();
    ExecutionContext::Scope scope(context_);
    return run(args);
}

bool Function::callGuarded(const Args& args) const {
    return context_->invoke([&] { run(args); });
}

bool Function::sameAs(const Function& other) const {
    if (this == &other) return true;
    // Id 0 marks a function with no object, which equals only itself; two bindings on object 7
    // match when their method keys match.
    if (objectId_ == 0 || other.objectId_ == 0) return false;
    return objectId_ == other.objectId_ && methodKey_ == other.methodKey_;
}

bool Function::alive() const {
    if (!context_->alive()) return false;
    // An empty weak_ptr counts as expired, so functions without an object must skip this test.
    if (objectId_ != 0 && object_.expired()) return false;
    return true;
}

} // namespace ambrel
