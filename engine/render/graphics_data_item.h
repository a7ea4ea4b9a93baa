// The base of everything a render entry draws besides its geometry: per-draw data, a pass's
// shader constants, an instance's animation data, prologues, epilogues and state tweaks.
#pragma once

#include <cstdint>

namespace engine {

class GraphicsDataItem {
public:
    enum : std::uint32_t {
        SecondVertexVariant = 0x1, // the pass draws this item with its vertex shader's second variant
    };

    GraphicsDataItem() = default;
    GraphicsDataItem(const GraphicsDataItem&) = default;
    GraphicsDataItem& operator=(const GraphicsDataItem&) = default;
    virtual ~GraphicsDataItem() = default;

    virtual void draw() = 0;

    std::uint32_t itemFlags = 0;
};

} // namespace engine
