/*
 * Remembers the byte offset found for each combination of dynamic type, source class and target
 * class, so that objectCast needs dynamic_cast only on a miss. An empty answer means not yet
 * asked, while a stored kNoCastOffset means the cast is known to fail.
 */
#include "platform/core/TypeCast.h"

#include <functional>
#include <unordered_map>

namespace ambrel::detail {

namespace {
// Compared by the addresses of the type objects, not by type names.
struct CastKey {
    const std::type_info* dynamicType;
    const std::type_info* from;
    const std::type_info* to;
    bool operator==(const CastKey&) const = default;
};
struct CastKeyHash {
    std::size_t operator()(const CastKey& k) const {
        const std::hash<const void*> h;
        return h(k.dynamicType) ^ (h(k.from) * 31) ^ (h(k.to) * 1000003);
    }
};
std::unordered_map<CastKey, std::ptrdiff_t, CastKeyHash>& offsets() {
    // Each thread fills its own table, so lookups need no lock.
    thread_local std::unordered_map<CastKey, std::ptrdiff_t, CastKeyHash> known;
    return known;
}
} // namespace

std::optional<std::ptrdiff_t> knownCastOffset(const std::type_info& dynamicType, const std::type_info& from,
                                              const std::type_info& to) {
    auto& known = offsets();
    auto it = known.find({&dynamicType, &from, &to});
    if (it == known.end()) return std::nullopt;
    return it->second;
}

void keepCastOffset(const std::type_info& dynamicType, const std::type_info& from, const std::type_info& to,
                    std::ptrdiff_t offset) {
    auto& known = offsets();
    // Dropping everything bounds the table and costs only repeated casts, as each offset can be
    // found again.
    if (known.size() >= 8192) known.clear();
    known.emplace(CastKey{&dynamicType, &from, &to}, offset);
}

} // namespace ambrel::detail
