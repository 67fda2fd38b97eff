#pragma once
// Memory the process holds, for telemetry.
#include <cstdint>

namespace ambrel {

struct ProcessMemory {
    // Resident bytes of the process (from /proc/self/statm); 0 when unknown.
    static std::uint64_t residentBytes();
};

} // namespace ambrel
