// Counts what the heap hands out, for the tests and benchmarks that hold code to allocating
// nothing per step or a reader's memory to what its file holds. A program that links this
// library has its global operator new replaced to keep the count or, under the address
// sanitizer (which owns operator new), its allocator hooked.
#pragma once

#include <cstdint>

namespace platform::test {

// Allocations and bytes since the program started, and the bytes held now and at most.
std::int64_t heapAllocations();
std::int64_t heapBytes();
std::int64_t heapLiveBytes();
std::int64_t heapPeakBytes();
// The peak starts again from what is held now.
void resetHeapPeak();

// What the heap handed out while a counter lives.
class HeapCount {
public:
    HeapCount() : allocations_(heapAllocations()), bytes_(heapBytes()) {}
    HeapCount(const HeapCount&) = delete;
    HeapCount& operator=(const HeapCount&) = delete;

    std::int64_t allocations() const { return heapAllocations() - allocations_; }
    std::int64_t bytes() const { return heapBytes() - bytes_; }

private:
    std::int64_t allocations_;
    std::int64_t bytes_;
};

} // namespace platform::test
