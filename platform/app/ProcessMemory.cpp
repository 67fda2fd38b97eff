/*
 * Reads the resident page count from /proc and converts it to bytes, with 0 meaning it could not
 * be read.
 */
#include "platform/app/ProcessMemory.h"

#include <fstream>
#include <unistd.h>

namespace ambrel {

std::uint64_t ProcessMemory::residentBytes() {
    std::ifstream in("/proc/self/statm");
    std::uint64_t sizePages = 0, residentPages = 0;
    if (!(in >> sizePages >> residentPages)) return 0;
    long page = ::sysconf(_SC_PAGESIZE);
    // For example, 2560 pages of 4096 bytes give 10485760.
    return residentPages * static_cast<std::uint64_t>(page > 0 ? page : 4096);
}

} // namespace ambrel
