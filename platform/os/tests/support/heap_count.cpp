#include "platform/os/tests/support/heap_count.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define KESTRUN_COUNT_WITH_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRUN_COUNT_WITH_SANITIZER 1
#endif
#endif

namespace {

std::atomic<std::int64_t> allocations{0};
std::atomic<std::int64_t> bytes{0};
std::atomic<std::int64_t> live{0};
std::atomic<std::int64_t> peak{0};

// Bytes as asked for; what is held as the allocator gave it, so that a free takes off
// exactly what its allocation added.
void noteAllocated(std::size_t asked, std::size_t held) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    bytes.fetch_add(static_cast<std::int64_t>(asked), std::memory_order_relaxed);
    const std::int64_t now = live.fetch_add(static_cast<std::int64_t>(held), std::memory_order_relaxed) +
                             static_cast<std::int64_t>(held);
    std::int64_t high = peak.load(std::memory_order_relaxed);
    while (now > high && !peak.compare_exchange_weak(high, now, std::memory_order_relaxed)) {
    }
}

void noteFreed(std::size_t size) {
    live.fetch_sub(static_cast<std::int64_t>(size), std::memory_order_relaxed);
}

} // namespace

#ifdef KESTRUN_COUNT_WITH_SANITIZER
#include <sanitizer/allocator_interface.h>

namespace {

void onAllocate(const volatile void* p, std::size_t size) {
    noteAllocated(size, __sanitizer_get_allocated_size(const_cast<const void*>(p)));
}
void onFree(const volatile void* p) {
    if (p) noteFreed(__sanitizer_get_allocated_size(const_cast<const void*>(p)));
}
const int hooked = __sanitizer_install_malloc_and_free_hooks(onAllocate, onFree);

} // namespace
#else
namespace {

void* allocate(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (!p) throw std::bad_alloc();
    noteAllocated(size, malloc_usable_size(p));
    return p;
}

void release(void* p) noexcept {
    if (!p) return;
    noteFreed(malloc_usable_size(p));
    std::free(p);
}

} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    release(p);
}
#endif

namespace platform::test {

std::int64_t heapAllocations() {
    return allocations.load(std::memory_order_relaxed);
}
std::int64_t heapBytes() {
    return bytes.load(std::memory_order_relaxed);
}
std::int64_t heapLiveBytes() {
    return live.load(std::memory_order_relaxed);
}
std::int64_t heapPeakBytes() {
    return peak.load(std::memory_order_relaxed);
}
void resetHeapPeak() {
    peak.store(live.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

} // namespace platform::test
