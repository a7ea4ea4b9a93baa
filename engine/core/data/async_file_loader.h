// Delivers a requested file to a callback on a later tick. The file system never runs a
// background read, so a request completes on the next tick with 0 bytes delivered and
// the requester then mounts or opens the file itself.
#pragma once

#include "engine/core/game_object.h"

#include <cstdint>
#include <string>

namespace engine {

class AsyncFileLoader : public GameObject {
public:
    using Callback = void (*)(void* buffer, std::uint32_t bytes, void* user);

    explicit AsyncFileLoader(bool active = true);
    ~AsyncFileLoader() override;

    static AsyncFileLoader* current();

    void setBuffer(bool own, std::uint32_t capacity, std::uint32_t minimum, std::int32_t value1,
                   std::int32_t value2, void* externalBuffer);
    int requestLoad(const char* path, Callback callback, void* user);
    int tick(float seconds) override;

    // The file system's completion hook of this loader.
    static void onReadDone(int);

    void* buffer() const { return buffer_; }
    std::uint32_t capacity() const { return capacity_; }
    std::uint32_t delivered() const { return delivered_; }
    const std::string& pendingPath() const { return path_; }

private:
    std::string path_;
    void* buffer_ = nullptr;
    bool ownsBuffer_ = false;
    std::uint32_t capacity_ = 0;
    std::uint32_t minimum_ = 0;
    std::int32_t value1_ = 0;
    std::int32_t value2_ = 0;
    std::uint32_t delivered_ = 0;
    Callback callback_ = nullptr;
    void* user_ = nullptr;
};

} // namespace engine
