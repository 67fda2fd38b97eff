#pragma once
// A dynamically typed value with the conversions of the scripting runtime the
// game's code was written for: undefined, null, Boolean, Number, int, uint,
// String (UTF-8), object reference and function.
#include "platform/core/Object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace ambrel {

class Function;
using FunctionRef = std::shared_ptr<Function>;

struct UndefinedT {
    bool operator==(const UndefinedT&) const = default;
};
struct NullT {
    bool operator==(const NullT&) const = default;
};

class Value {
public:
    enum class Kind { Undefined, Null, Boolean, Number, Int, UInt, String, Object, Function };

    Value() : v_(UndefinedT{}) {}
    Value(NullT) : v_(NullT{}) {}
    Value(bool b) : v_(b) {}
    Value(double d) : v_(d) {}
    Value(float f) : v_(static_cast<double>(f)) {}
    Value(int i) : v_(static_cast<std::int32_t>(i)) {}
    Value(unsigned u) : v_(static_cast<std::uint32_t>(u)) {}
    Value(long long n) : v_(static_cast<double>(n)) {}
    Value(long n) : v_(static_cast<double>(n)) {}
    Value(unsigned long n) : v_(static_cast<double>(n)) {}
    Value(const char* s) : v_(std::string(s ? s : "")) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(FunctionRef f);
    // Function has its own constructor; it is excluded first so that the
    // base test never meets it while it is still incomplete (a compiler may
    // refuse is_base_of on an incomplete type).
    template <class T,
              std::enable_if_t<std::conjunction_v<std::negation<std::is_same<T, Function>>, std::is_base_of<Object, T>>,
                               int> = 0>
    Value(std::shared_ptr<T> o) {
        if (o) v_ = std::static_pointer_cast<Object>(std::move(o));
        else v_ = NullT{};
    }

    static Value null() { return Value(NullT{}); }
    static Value undefined() { return Value(); }

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isUndefined() const { return kind() == Kind::Undefined; }
    bool isNull() const { return kind() == Kind::Null; }
    bool isNullish() const { return isUndefined() || isNull(); }
    bool isBoolean() const { return kind() == Kind::Boolean; }
    bool isNumeric() const { return kind() == Kind::Number || kind() == Kind::Int || kind() == Kind::UInt; }
    bool isString() const { return kind() == Kind::String; }
    bool isObject() const { return kind() == Kind::Object; }
    bool isFunction() const { return kind() == Kind::Function; }

    // Conversions as the runtime does them.
    bool toBoolean() const;
    double toNumber() const;
    std::int32_t toInt32() const;
    std::uint32_t toUInt32() const;
    std::string toString() const;

    ObjectRef toObject() const; // nullptr unless an object
    FunctionRef toFunction() const;
    template <class T> std::shared_ptr<T> as() const { return std::dynamic_pointer_cast<T>(toObject()); }

    // Direct access (no conversion); calling the wrong one is a logic error
    // and answers the conversion instead.
    const std::string& stringRef() const;

    // === of the runtime: same kind and value (numbers compare as numbers,
    // objects and functions by identity).
    bool strictEquals(const Value& o) const;
    // Loose ==: null and undefined equal each other, numbers against texts
    // and Booleans convert.
    bool looseEquals(const Value& o) const;

    // The runtime's typeof-like name: "undefined", "null" (object), "boolean",
    // "number", "string", "object", "function".
    std::string typeName() const;

private:
    std::variant<UndefinedT, NullT, bool, double, std::int32_t, std::uint32_t, std::string, ObjectRef, FunctionRef> v_;
};

// Text -> Number: trimmed, "" -> 0, decimal or "0x" hex, "Infinity", else NaN.
double parseNumber(std::string_view text);
// Number -> text: shortest round-trip digits, no ".0" on integers, exponent
// form below 1e-6 and from 1e21, "NaN", "Infinity", locale-independent.
std::string numberToString(double d);
std::int32_t toInt32(double d);
std::uint32_t toUInt32(double d);
// parseInt / parseFloat of the runtime.
double parseIntText(std::string_view text, int radix = 0);
double parseFloatText(std::string_view text);

} // namespace ambrel
