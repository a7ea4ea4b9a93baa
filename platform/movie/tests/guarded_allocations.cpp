#include "guarded_allocations.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace platform::test {
namespace {

constexpr std::size_t GuardBytes = 256;
constexpr unsigned char GuardByte = 0xA5;

struct Guarded {
    void* block = nullptr;
    std::size_t size = 0;
};

// Fixed storage: the allocator cannot allocate for its own book-keeping.
std::mutex guardLock;
std::array<Guarded, 1024> guarded;
std::atomic<std::size_t> guardedCount{0};
std::atomic<std::size_t> overwrittenCount{0};
thread_local int guarding = 0;

void* allocate(std::size_t size) {
    if (guarding) {
        std::lock_guard lock(guardLock);
        for (Guarded& g : guarded) {
            if (g.block) continue;
            void* block = std::malloc(size + GuardBytes);
            if (!block) throw std::bad_alloc();
            std::memset(static_cast<unsigned char*>(block) + size, GuardByte, GuardBytes);
            g = {block, size};
            ++guardedCount;
            return block;
        }
    }
    void* block = std::malloc(size ? size : 1);
    if (!block) throw std::bad_alloc();
    return block;
}

void release(void* block) noexcept {
    if (!block) return;
    if (guardedCount.load()) {
        std::lock_guard lock(guardLock);
        for (Guarded& g : guarded) {
            if (g.block != block) continue;
            const auto* band = static_cast<const unsigned char*>(block) + g.size;
            for (std::size_t i = 0; i < GuardBytes; ++i)
                if (band[i] != GuardByte) {
                    ++overwrittenCount;
                    break;
                }
            g = {};
            --guardedCount;
            break;
        }
    }
    std::free(block);
}

} // namespace

GuardedAllocations::GuardedAllocations() : before_(overwrittenCount.load()) {
    ++guarding;
}

GuardedAllocations::~GuardedAllocations() {
    --guarding;
}

std::size_t GuardedAllocations::overwritten() const {
    return overwrittenCount.load() - before_;
}

} // namespace platform::test

void* operator new(std::size_t size) {
    return platform::test::allocate(size);
}
void* operator new[](std::size_t size) {
    return platform::test::allocate(size);
}
void operator delete(void* block) noexcept {
    platform::test::release(block);
}
void operator delete[](void* block) noexcept {
    platform::test::release(block);
}
void operator delete(void* block, std::size_t) noexcept {
    platform::test::release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    platform::test::release(block);
}
