// Counts the bytes the heap hands out while a counter lives, for the tests that hold a
// reader's memory to what its file holds. The test program replaces the global operator new
// to keep the count, or, under the address sanitizer, hooks its allocator.
#pragma once

#include <cstdint>

namespace render_test {

class AllocatedBytes {
public:
    AllocatedBytes();
    ~AllocatedBytes();
    AllocatedBytes(const AllocatedBytes&) = delete;
    AllocatedBytes& operator=(const AllocatedBytes&) = delete;

    std::int64_t bytes() const;
};

} // namespace render_test
