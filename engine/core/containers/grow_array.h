// A growable array of plain values (usually pointers) that grows by a fixed step up to a
// maximum. Allocating operations take the caller's source position as a diagnostic label.
#pragma once

#include "platform/os/trace.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace engine {

template <typename T> class GrowArray {
    static_assert(std::is_trivially_copyable_v<T>, "GrowArray moves its elements as bytes");

public:
    GrowArray() = default;
    GrowArray(const GrowArray&) = delete;
    GrowArray& operator=(const GrowArray&) = delete;
    ~GrowArray() { freeBlock(); }

    // Allocates room for capacity elements; 1, or 0 when no block could be had.
    int init(std::int32_t capacity, std::int32_t growStep, std::int32_t maximum,
             const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
        growStep_ = growStep;
        maximum_ = maximum;
        if (capacity <= 0) return 0;
        T* block = static_cast<T*>(std::realloc(block_, static_cast<std::size_t>(capacity) * sizeof(T)));
        if (!block) {
            report("no memory for", capacity, file, line);
            return 0;
        }
        block_ = block;
        capacity_ = capacity;
        if (count_ > capacity_) count_ = capacity_;
        flags_ |= AllocatedFlag;
        return 1;
    }

    // 0 and no change when the array is full and may not (or cannot) grow.
    int append(const T& item, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
        if (count_ >= capacity_) {
            const std::int64_t wanted = static_cast<std::int64_t>(count_) + growStep_;
            if (wanted > INT32_MAX || !setCapacity(static_cast<std::int32_t>(wanted), file, line)) return 0;
        }
        block_[count_++] = item;
        return 1;
    }
    int appendUnique(const T& item, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
        return indexOf(item) >= 0 ? 0 : append(item, file, line);
    }
    // Grows only, never past the maximum; contents kept.
    int setCapacity(std::int32_t capacity, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
        if (capacity <= capacity_ || capacity > maximum_) return 0;
        T* block = static_cast<T*>(std::realloc(block_, static_cast<std::size_t>(capacity) * sizeof(T)));
        if (!block) {
            report("cannot grow to", capacity, file, line);
            return 0;
        }
        block_ = block;
        capacity_ = capacity;
        flags_ |= AllocatedFlag;
        return 1;
    }

    // The first slot holding the item receives the last element.
    int removeUnordered(const T& item) {
        const std::int32_t i = indexOf(item);
        return i < 0 ? 0 : removeAtUnordered(i);
    }
    // The elements after the first match move down one place.
    int removeOrdered(const T& item) {
        const std::int32_t i = indexOf(item);
        if (i < 0) return 0;
        std::memmove(block_ + i, block_ + i + 1, static_cast<std::size_t>(count_ - i - 1) * sizeof(T));
        --count_;
        return 1;
    }
    int removeAtUnordered(std::int32_t index) {
        if (count_ <= 0 || !block_ || index < 0 || index >= count_) return 0;
        block_[index] = block_[count_ - 1];
        --count_;
        return 1;
    }
    // Frees the storage. The count goes to 0 with it, so nothing indexes freed memory.
    void freeBlock() {
        std::free(block_);
        block_ = nullptr;
        count_ = 0;
        capacity_ = 0;
        flags_ &= static_cast<std::uint8_t>(~AllocatedFlag);
    }

    std::int32_t indexOf(const T& item) const {
        for (std::int32_t i = 0; i < count_; ++i)
            if (block_[i] == item) return i;
        return -1;
    }

    std::int32_t count() const { return count_; }
    void setCount(std::int32_t count) { count_ = count < 0 ? 0 : (count > capacity_ ? capacity_ : count); }
    std::int32_t capacity() const { return capacity_; }
    std::int32_t growStep() const { return growStep_; }
    std::int32_t maximum() const { return maximum_; }
    bool allocated() const { return (flags_ & AllocatedFlag) != 0; }
    T& operator[](std::int32_t i) { return block_[i]; }
    const T& operator[](std::int32_t i) const { return block_[i]; }
    T* data() { return block_; }
    const T* data() const { return block_; }
    T* begin() { return block_; }
    T* end() { return block_ + count_; }
    const T* begin() const { return block_; }
    const T* end() const { return block_ + count_; }

private:
    static constexpr std::uint8_t AllocatedFlag = 1;

    static void report(const char* what, std::int32_t capacity, const char* file, int line) {
        platform::trace(platform::TraceLevel::Warning, "Memory", "%s:%d: array %s %d elements", file, line,
                        what, capacity);
    }

    std::int32_t count_ = 0;
    std::uint8_t flags_ = 0;
    T* block_ = nullptr;
    std::int32_t growStep_ = 0;
    std::int32_t capacity_ = 0;
    std::int32_t maximum_ = 0;
};

} // namespace engine
