// Where each part of a drawn frame or of a race step begins and ends, told to a listener a
// benchmark installs. With none installed (the game's normal path) a part costs one pointer
// test.
#pragma once

#include <string_view>

namespace engine {

class FramePartListener {
public:
    virtual ~FramePartListener() = default;
    // Parts nest: a part begun inside another ends before it.
    virtual void begin(std::string_view part) = 0;
    virtual void end() = 0;
};

// The listener of the calling process (null for none); the benchmark sets it before its frames.
void setFramePartListener(FramePartListener* listener);
FramePartListener* framePartListener();

class FramePart {
public:
    explicit FramePart(std::string_view part) : listener_(framePartListener()) {
        if (listener_) listener_->begin(part);
    }
    ~FramePart() {
        if (listener_) listener_->end();
    }
    FramePart(const FramePart&) = delete;
    FramePart& operator=(const FramePart&) = delete;

private:
    FramePartListener* listener_;
};

} // namespace engine
