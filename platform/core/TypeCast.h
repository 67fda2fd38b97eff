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
#include <limits>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>

namespace ambrel {

template <class To, class From> To* objectCast(From* from) {
    static_assert(std::is_polymorphic_v<From>, "the cast reads the object's dynamic type");
    if (!from) return nullptr;
    constexpr std::ptrdiff_t kNone = std::numeric_limits<std::ptrdiff_t>::min();
    using Byte = std::conditional_t<std::is_const_v<From>, const char, char>;
    thread_local std::unordered_map<const std::type_info*, std::ptrdiff_t> offsets;
    const std::type_info* type = &typeid(*from);
    auto it = offsets.find(type);
    if (it == offsets.end()) {
        auto* to = dynamic_cast<To*>(from);
        const std::ptrdiff_t offset =
            to ? reinterpret_cast<const char*>(to) - reinterpret_cast<const char*>(from) : kNone;
        it = offsets.emplace(type, offset).first;
    }
    if (it->second == kNone) return nullptr;
    return reinterpret_cast<To*>(reinterpret_cast<Byte*>(from) + it->second);
}

template <class To, class From> std::shared_ptr<To> objectCast(const std::shared_ptr<From>& from) {
    To* to = objectCast<To>(from.get());
    return to ? std::shared_ptr<To>(from, to) : nullptr;
}

} // namespace ambrel
