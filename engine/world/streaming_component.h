// Something whose bulk data the world-section streaming brings in and takes out again.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

class StreamingComponent;
// Takes a component that is going away out of the current streaming manager's list.
void forgetStreamingComponent(StreamingComponent* component);

class StreamingComponent {
public:
    enum : std::int32_t {
        StreamingNever = 0, // never registered for streaming
        StreamingOut = 1,
        StreamingIn = 2,
    };

    StreamingComponent() = default;
    StreamingComponent(const StreamingComponent&) = default;
    StreamingComponent& operator=(const StreamingComponent&) = default;
    // The manager never owns its components: one that dies while listed leaves the list.
    virtual ~StreamingComponent() {
        if (streamingRegistered) forgetStreamingComponent(this);
    }

    // Takes the streamed block; returns the bytes used.
    virtual std::size_t streamIn(const std::uint8_t* data, std::size_t size) {
        (void)data;
        (void)size;
        return 0;
    }
    virtual void streamOut() {}

    // What the streaming manager's registration does to a component.
    void markRegisteredForStreaming(std::int32_t kind) {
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
