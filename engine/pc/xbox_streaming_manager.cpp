#include "engine/pc/xbox_streaming_manager.h"

#include "engine/core/data/host_path.h"
#include "platform/os/clock.h"
#include "platform/os/trace.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace pc {

XboxStreamingManager::XboxStreamingManager() = default;

XboxStreamingManager::~XboxStreamingManager() {
    stopReader();
}

engine::GameObject* XboxStreamingManager::initialize() {
    if (!StreamingManager::initialize()) return nullptr;
    stopping_ = false;
    if (!reader_.running() && !reader_.start("Streaming", [this] { readerLoop(); })) return nullptr;
    return this;
}

void XboxStreamingManager::setReadDelay(std::int32_t milliseconds) {
    readDelay_ = milliseconds < 0 ? 0 : milliseconds;
}

int XboxStreamingManager::submitRequest(std::int32_t kind, const void* request, std::size_t size) {
    if (kind != engine::StreamingReadRequest::Kind || !request || size < sizeof(engine::StreamingReadRequest))
        return 0;
    engine::StreamingReadRequest copy;
    std::memcpy(&copy, request, sizeof copy);
    copy.fileName[sizeof copy.fileName - 1] = '\0';
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(copy);
    }
    wake_.signal();
    return 1;
}

int XboxStreamingManager::destroyAll() {
    stopReader();
    return StreamingManager::destroyAll();
}

void XboxStreamingManager::stopReader() {
    if (reader_.running()) {
        stopping_ = true;
        wake_.signal();
        reader_.join();
    }
    // Requests the reader never reached are over for their callers too.
    std::lock_guard lock(mutex_);
    for (const engine::StreamingReadRequest& request : queue_)
        if (request.record)
            request.record->completion.store(engine::StreamingRequestRecord::Failed,
                                             std::memory_order_release);
    queue_.clear();
}

void XboxStreamingManager::readerLoop() {
    while (!stopping_) {
        wake_.wait();
        for (;;) {
            engine::StreamingReadRequest request;
            {
                std::lock_guard lock(mutex_);
                if (stopping_ || queue_.empty()) break;
                request = queue_.front();
                queue_.pop_front();
            }
            if (const std::int32_t delay = readDelay_)
                platform::sleepMilliseconds(static_cast<std::uint32_t>(delay));
            read(request);
        }
    }
}

void XboxStreamingManager::read(const engine::StreamingReadRequest& request) {
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::uint32_t last = 0;
    const std::string path = engine::hostPath(request.fileName);
    std::unique_ptr<std::FILE, Closer> file(std::fopen(path.c_str(), "rb"));
    if (!file || std::fseek(file.get(), static_cast<long>(request.offset), SEEK_SET) != 0) {
        platform::trace(platform::TraceLevel::Warning, "Streaming", "cannot read %s", request.fileName);
    } else {
        last = static_cast<std::uint32_t>(
            request.bufferA ? std::fread(request.bufferA, 1, request.sizeA, file.get()) : 0);
        if (request.sizeB != 0)
            last = static_cast<std::uint32_t>(
                request.bufferB ? std::fread(request.bufferB, 1, request.sizeB, file.get()) : 0);
    }
    if (last == 0) last = engine::StreamingRequestRecord::Failed; // 0 would mean not done yet
    if (request.record) request.record->completion.store(last, std::memory_order_release);
}

} // namespace pc
