#pragma once
// A callable value with an identity. Two bindings of the same object's method
// are the same function (so removing a listener works with a fresh binding);
// every other function is only itself. A function remembers the execution
// context it was made in and does not run once that context has stopped.
#include "platform/core/ExecutionContext.h"
#include "platform/core/Value.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ambrel {

using Args = std::vector<Value>;

class Function {
public:
    using Impl = std::function<Value(const Args&)>;

    // A free function (a closure): identity is the function object itself.
    static FunctionRef make(Impl impl, std::string name = {});
    static FunctionRef make(std::function<void()> impl, std::string name = {});

    // A method of an object, held weakly: once the object is gone the
    // function does nothing. Equal to every other binding of (object, method).
    template <class T, class R, class... A>
    static FunctionRef bind(const std::shared_ptr<T>& obj, R (T::*method)(A...));

    // A method bound with an explicit identity key (for reflective calls).
    static FunctionRef bound(const std::shared_ptr<Object>& obj, std::string methodKey, Impl impl);

    // Calls the function as code of its context; exceptions reach the caller.
    Value call(const Args& args = {}) const;
    // Calls it at a dispatch boundary: an exception is reported on the
    // context's uncaught-error channel and does not escape. Returns false
    // when it threw or did not run.
    bool callGuarded(const Args& args = {}) const;

    bool sameAs(const Function& other) const;
    // The context is alive and a bound object still exists.
    bool alive() const;
    const ContextRef& context() const { return context_; }
    const std::string& name() const { return name_; }
    // Bound object identity (0 for free functions).
    std::uint64_t boundObjectId() const { return objectId_; }

    // Only the function's own makers can name the key: a function is always
    // made by make, bind or bound (in one allocation with its count).
    class MadeHere {
        friend class Function;
        MadeHere() = default;
    };
    explicit Function(MadeHere) {}

private:
    Impl impl_;
    std::string name_;
    ContextRef context_;
    std::uint64_t objectId_ = 0;
    std::string methodKey_;
    std::weak_ptr<Object> object_;
};

namespace detail {

template <class T> T argAs(const Args& args, std::size_t i);

template <class M> std::string memberPointerKey(M m) {
    std::string key(sizeof(M), '\0');
    std::memcpy(key.data(), &m, sizeof(M));
    return key;
}

} // namespace detail

} // namespace ambrel

#include "platform/core/Convert.h"

namespace ambrel {

template <class T, class R, class... A>
FunctionRef Function::bind(const std::shared_ptr<T>& obj, R (T::*method)(A...)) {
    std::weak_ptr<T> weak = obj;
    Impl impl = [weak, method](const Args& args) -> Value {
        auto self = weak.lock();
        if (!self) return Value();
        return invokeWithArgs(*self, method, args, std::index_sequence_for<A...>{});
    };
    return bound(std::static_pointer_cast<Object>(obj), detail::memberPointerKey(method), std::move(impl));
}

} // namespace ambrel
