// Test support: while a GuardedAllocations lives, what its thread allocates with new gets
// a band of known bytes after its end, checked when the block is deleted. Code outside
// the program (the libraries' own vector code) writes where no sanitizer looks; this sees
// it when it writes past a block the program gave it.
#pragma once

#include <cstddef>

namespace platform::test {

class GuardedAllocations {
public:
    GuardedAllocations();
    ~GuardedAllocations();
    GuardedAllocations(const GuardedAllocations&) = delete;
    GuardedAllocations& operator=(const GuardedAllocations&) = delete;

    // Guarded blocks found written past their end when deleted, since this began.
    std::size_t overwritten() const;

private:
    std::size_t before_;
};

} // namespace platform::test
