// Something whose bulk data the world-section streaming brings in and takes out again.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

class StreamingComponent {
public:
    enum : std::int32_t {
        StreamingNever = 0, // never registered for streaming
        StreamingOut = 1,
        StreamingIn = 2,
    };

    virtual ~StreamingComponent() = default;

    // Takes the streamed block; returns the bytes used.
    virtual std::size_t streamIn(const std::uint8_t* data, std::size_t size)
    {
        (void)data;
        (void)size;
        return 0;
    }
    virtual void streamOut() {}

    // What the streaming manager's registration does to a component.
    void markRegisteredForStreaming(std::int32_t kind)
    {
        streamingState = StreamingOut;
        streamingRegistered = 1;
        streamingKind = kind;
    }

    std::int32_t streamingState = StreamingNever;
    std::int32_t streamingRegistered = 0;
    std::int32_t streamingKind = 0;
    std::int32_t streamingIndices[2] = {-1, -1};
};

} // namespace engine
