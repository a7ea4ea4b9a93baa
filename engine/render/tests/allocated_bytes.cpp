#include "engine/render/tests/allocated_bytes.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define KESTRUN_COUNT_WITH_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRUN_COUNT_WITH_SANITIZER 1
#endif
#endif

namespace {

std::atomic<int> counting{0};
std::atomic<std::int64_t> total{0};

void note(std::size_t size) {
    if (counting.load(std::memory_order_relaxed) > 0)
        total.fetch_add(static_cast<std::int64_t>(size), std::memory_order_relaxed);
}

} // namespace

#ifdef KESTRUN_COUNT_WITH_SANITIZER
// The sanitizer owns operator new; its hooks see every allocation, malloc's too.
#include <sanitizer/allocator_interface.h>

namespace {

void onAllocate(const volatile void*, std::size_t size) {
    note(size);
}
void onFree(const volatile void*) {}
const int hooked = __sanitizer_install_malloc_and_free_hooks(onAllocate, onFree);

} // namespace
#else
namespace {

void* allocate(std::size_t size) {
    note(size);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
#endif

namespace render_test {

AllocatedBytes::AllocatedBytes() {
    total.store(0);
    counting.fetch_add(1);
}

AllocatedBytes::~AllocatedBytes() {
    counting.fetch_sub(1);
}

std::int64_t AllocatedBytes::bytes() const {
    return total.load();
}

} // namespace render_test
