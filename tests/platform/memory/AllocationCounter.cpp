/*
 * Replaces the global operator new and delete with malloc and free, and between startCounting and
 * stopCounting keeps a running total of the live blocks' usable sizes and its peak. Both sides ask
 * malloc_usable_size, so no size has to be stored beside a block.
 */
#include "tests/platform/memory/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {

std::atomic<bool> counting{false};
std::atomic<long long> live{0};
std::atomic<long long> peak{0};

void* allocate(std::size_t n) {
    // malloc(0) may return null, which the next line would take for exhausted memory.
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    if (counting) {
        long long now = live += static_cast<long long>(malloc_usable_size(p));
        long long was = peak;
        // A failed exchange reloads was, so a higher peak from another thread ends the loop.
        while (now > was && !peak.compare_exchange_weak(was, now)) {
        }
    }
    return p;
}

void release(void* p) {
    if (!p) return;
    if (counting) live -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}

} // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }

namespace ambrel::memorytest {

void startCounting() {
    live = 0;
    peak = 0;
    counting = true;
}

long long stopCounting() {
    counting = false;
    return peak;
}

} // namespace ambrel::memorytest
