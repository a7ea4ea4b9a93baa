// Counts the heap allocations made while a counter lives, for the tests that hold code to
// allocating nothing per step. The test program replaces the global operator new and
// delete to keep the count, or, under the address sanitizer, hooks its allocator.
#pragma once

#include <cstdint>

namespace race_test {

class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    std::int64_t count() const;
};

} // namespace race_test
