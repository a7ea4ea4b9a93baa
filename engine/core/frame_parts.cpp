#include "engine/core/frame_parts.h"

namespace engine {

namespace {
FramePartListener* gListener = nullptr;
} // namespace

void setFramePartListener(FramePartListener* listener) {
    gListener = listener;
}

FramePartListener* framePartListener() {
    return gListener;
}

} // namespace engine
