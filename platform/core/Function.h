#pragma once
// A callable value with an identity. Two bindings of the same object's method
// are the same function (so removing a listener works with a fresh binding);
// every other function is only itself. A function remembers the execution
// context it was made in and does not run once that context has stopped.
#include "platform/core/ExecutionContext.h"
#include "platform/core/Value.h"

#include <cstddef>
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
    // A bound method is called through a plain function given the object
    // and the method's bytes, so a binding holds no closure of its own.
    using Thunk = Value (*)(void* self, const unsigned char* method, const Args& args);
    static constexpr std::size_t kMethodBytes = 2 * sizeof(void*);
    Value run(const Args& args) const;

    Impl impl_;
    Thunk thunk_ = nullptr;
    alignas(void*) unsigned char method_[kMethodBytes] = {};
    // From the bound object's Object base back to the object as its class.
    std::ptrdiff_t selfOffset_ = 0;
    std::string name_;
    ContextRef context_;
    std::uint64_t objectId_ = 0;
    std::string methodKey_;
    std::weak_ptr<Object> object_;
};

namespace detail {

template <class T> T argAs(const Args& args, std::size_t i);

// The pointer's bytes without their trailing zeros: every member pointer
// has the same size, so two keys are equal exactly when the pointers are,
// and the usual one (no this-adjustment) is short enough to be kept inline.
template <class M> std::string memberPointerKey(M m) {
    unsigned char bytes[sizeof(M)];
    std::memcpy(bytes, &m, sizeof(M));
    std::size_t n = sizeof(M);
    while (n > 0 && bytes[n - 1] == 0) --n;
    return std::string(reinterpret_cast<const char*>(bytes), n);
}

} // namespace detail

} // namespace ambrel

#include "platform/core/Convert.h"

namespace ambrel {

template <class T, class R, class... A>
FunctionRef Function::bind(const std::shared_ptr<T>& obj, R (T::*method)(A...)) {
    using M = R (T::*)(A...);
    static_assert(sizeof(M) <= kMethodBytes, "a member pointer fits a binding");
    auto f = bound(std::static_pointer_cast<Object>(obj), detail::memberPointerKey(method), Impl());
    std::memcpy(f->method_, &method, sizeof(M));
    if (obj)
        f->selfOffset_ = reinterpret_cast<const char*>(static_cast<Object*>(obj.get())) -
                         reinterpret_cast<const char*>(obj.get());
    f->thunk_ = [](void* self, const unsigned char* bytes, const Args& args) -> Value {
        M m;
        std::memcpy(&m, bytes, sizeof(M));
        return invokeWithArgs(*static_cast<T*>(self), m, args, std::index_sequence_for<A...>{});
    };
    return f;
}

} // namespace ambrel
