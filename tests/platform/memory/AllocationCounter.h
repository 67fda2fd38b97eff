#pragma once
// The most bytes a piece of code holds at once, counted by the global
// allocation functions that this executable replaces (AllocationCounter.cpp).
// Only what goes through operator new counts: C libraries that call malloc
// themselves are not seen.
namespace ambrel::memorytest {

void startCounting();
// The peak of bytes held above the level at the start (frees of older
// blocks may take the level below zero).
long long stopCounting();

template <class F> long long peakOf(F&& f) {
    startCounting();
    try {
        f();
    } catch (...) {
        stopCounting();
        throw;
    }
    return stopCounting();
}

} // namespace ambrel::memorytest
