#pragma once
// A dynamic cast between an object's classes, answered per dynamic type: the
// first cast of an object of some C++ type finds the offset between the two
// classes' parts of it (or that it has no such part), and every later cast
// of an object of that type applies it. Within one complete type the offset
// of a part never changes, and code modules stay loaded once loaded, so a
// type object names one type for the life of the program. A failed
// dynamic_cast otherwise climbs the object's whole class tree, comparing
// type names across libraries, on every call: disposal and members reached
// by name ask such casts of every styled element many times over.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <typeinfo>

namespace ambrel {

namespace detail {
// The offsets found, kept in one place for every library that casts (a
// loaded module carries its own copies of these templates).
constexpr std::ptrdiff_t kNoCastOffset = PTRDIFF_MIN;
std::optional<std::ptrdiff_t> knownCastOffset(const std::type_info& dynamicType, const std::type_info& from,
                                              const std::type_info& to);
void keepCastOffset(const std::type_info& dynamicType, const std::type_info& from, const std::type_info& to,
                    std::ptrdiff_t offset);
} // namespace detail

template <class To, class From> To* objectCast(From* from) {
    static_assert(std::is_polymorphic_v<From>, "the cast reads the object's dynamic type");
    if (!from) return nullptr;
    using Byte = std::conditional_t<std::is_const_v<From>, const char, char>;
    const std::type_info& type = typeid(*from);
    std::optional<std::ptrdiff_t> offset = detail::knownCastOffset(type, typeid(From), typeid(To));
    if (!offset) {
        auto* to = dynamic_cast<To*>(from);
        offset = to ? reinterpret_cast<const char*>(to) - reinterpret_cast<const char*>(from) : detail::kNoCastOffset;
        detail::keepCastOffset(type, typeid(From), typeid(To), *offset);
    }
    if (*offset == detail::kNoCastOffset) return nullptr;
    return reinterpret_cast<To*>(reinterpret_cast<Byte*>(from) + *offset);
}

template <class To, class From> std::shared_ptr<To> objectCast(const std::shared_ptr<From>& from) {
    To* to = objectCast<To>(from.get());
    return to ? std::shared_ptr<To>(from, to) : nullptr;
}

} // namespace ambrel
