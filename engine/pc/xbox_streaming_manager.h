// The PC streaming manager: read requests go to a reading thread of their own, which
// reads the two blocks of a request and reports the byte count to the caller's record.
#pragma once

#include "engine/world/streaming_manager.h"
#include "platform/os/sync.h"

#include <atomic>
#include <deque>
#include <mutex>

namespace pc {

class XboxStreamingManager : public engine::StreamingManager {
public:
    XboxStreamingManager();
    ~XboxStreamingManager() override;

    // Starts the reading thread; null when it cannot start.
    engine::GameObject* initialize() override;
    void setReadDelay(std::int32_t milliseconds) override;
    // Takes kind 3 (a StreamingReadRequest) only; the request is copied.
    int submitRequest(std::int32_t kind, const void* request, std::size_t size) override;
    int destroyAll() override;

private:
    void stopReader();
    void readerLoop();
    static void read(const engine::StreamingReadRequest& request);

    platform::Thread reader_;
    platform::Event wake_;
    std::mutex mutex_;
    std::deque<engine::StreamingReadRequest> queue_;
    std::atomic<bool> stopping_{false};
    std::atomic<std::int32_t> readDelay_{0};
};

} // namespace pc
