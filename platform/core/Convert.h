/*
 * Converts between runtime values and C++ types through one Coerce specialization per type, and
 * uses that to call methods and functions from an argument vector. The invoke helpers pair each
 * parameter type with an index, fetch that argument with argAt, convert it with argFor and wrap
 * the result with toValue. The primary Coerce template has no definition, so a type without a
 * specialization fails to compile.
 */
#pragma once
// Coercion between Value and C++ parameter types, used by reflective
// construction and calls (style sheets build objects from text arguments).
#include "platform/core/Value.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace ambrel {

class Function;

template <class T> struct Coerce;

template <> struct Coerce<Value> {
    static Value from(const Value& v) { return v; }
    static Value to(Value v) { return v; }
    static const char* typeName() { return "*"; }
};
template <> struct Coerce<bool> {
    static bool from(const Value& v) {
        // Style attribute texts: "false" is false, any other text takes the
        // runtime's Boolean conversion.
        if (v.isString() && v.stringRef() == "false") return false;
        return v.toBoolean();
    }
    static Value to(bool b) { return Value(b); }
    static const char* typeName() { return "Boolean"; }
};
template <> struct Coerce<int> {
    static int from(const Value& v) { return v.toInt32(); }
    static Value to(int i) { return Value(i); }
    static const char* typeName() { return "int"; }
};
template <> struct Coerce<unsigned> {
    static unsigned from(const Value& v) { return v.toUInt32(); }
    static Value to(unsigned u) { return Value(u); }
    static const char* typeName() { return "uint"; }
};
template <> struct Coerce<double> {
    static double from(const Value& v) { return v.toNumber(); }
    static Value to(double d) { return Value(d); }
    static const char* typeName() { return "Number"; }
};
template <> struct Coerce<std::string> {
    // Nullish values become an empty string instead of going through toString.
    static std::string from(const Value& v) { return v.isNullish() ? std::string() : v.toString(); }
    static Value to(std::string s) { return Value(std::move(s)); }
    static const char* typeName() { return "String"; }
};
// This full specialization wins over the general shared_ptr one below, so functions go through
// toFunction.
template <> struct Coerce<std::shared_ptr<Function>> {
    static std::shared_ptr<Function> from(const Value& v) { return v.toFunction(); }
    static Value to(std::shared_ptr<Function> f) { return Value(std::move(f)); }
    static const char* typeName() { return "Function"; }
};
// Covers the remaining object pointers. A class that wants its own version must declare it before
// the first use of Coerce for that pointer type.
template <class T> struct Coerce<std::shared_ptr<T>> {
    static std::shared_ptr<T> from(const Value& v) { return v.as<T>(); }
    static Value to(std::shared_ptr<T> o) { return Value(std::move(o)); }
    static const char* typeName() { return "Object"; }
};

// Strips references and const, so a parameter declared const std::string& finds
// Coerce<std::string>.
template <class T> using Bare = std::remove_cvref_t<T>;

template <class T> Bare<T> fromValue(const Value& v) { return Coerce<Bare<T>>::from(v); }
template <class T> Value toValue(T&& t) { return Coerce<Bare<T>>::to(std::forward<T>(t)); }
template <class T> const char* typeNameOf() { return Coerce<Bare<T>>::typeName(); }

// Argument for a parameter of type A: an object parameter taken by reference
// (a listener's `Event&`) is the object the value holds.
template <class A> decltype(auto) argFor(const Value& v) {
    using B = Bare<A>;
    if constexpr (std::is_lvalue_reference_v<A> && std::is_base_of_v<Object, B>) {
        auto p = v.as<B>();
        // A reference cannot be null, so the mismatch has to be raised before the call. The
        // returned reference does not depend on p, but it does need the argument's object to stay
        // alive.
        if (!p) throw std::invalid_argument(std::string("argument is not a ") + typeid(B).name());
        return static_cast<A>(*p);
    } else {
        // Yields a temporary for a parameter such as const std::string&, which lives until the
        // call has finished.
        return fromValue<A>(v);
    }
}

// A missing argument reads as a default Value and extra ones are ignored: with one argument, index
// 1 yields undef. The result refers into args, so args must outlive it.
inline const Value& argAt(const std::vector<Value>& args, std::size_t i) {
    static const Value undef;
    return i < args.size() ? args[i] : undef;
}

template <class Obj, class R, class C, class... A, std::size_t... I>
Value invokeWithArgs(Obj& self, R (C::*method)(A...), const std::vector<Value>& args, std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>) {
        (self.*method)(argFor<A>(argAt(args, I))...);
        return Value();
    } else {
        return toValue((self.*method)(argFor<A>(argAt(args, I))...));
    }
}

// A pointer to a const method has a different type and would not match the overload above.
template <class Obj, class R, class C, class... A, std::size_t... I>
Value invokeWithArgs(Obj& self, R (C::*method)(A...) const, const std::vector<Value>& args, std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>) {
        (self.*method)(argFor<A>(argAt(args, I))...);
        return Value();
    } else {
        return toValue((self.*method)(argFor<A>(argAt(args, I))...));
    }
}

template <class R, class... A, std::size_t... I>
Value invokeFree(R (*fn)(A...), const std::vector<Value>& args, std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>) {
        fn(argFor<A>(argAt(args, I))...);
        return Value();
    } else {
        return toValue(fn(argFor<A>(argAt(args, I))...));
    }
}

} // namespace ambrel
