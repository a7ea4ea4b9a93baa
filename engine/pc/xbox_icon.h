// The device forms of an icon's two items: the vertices in a dynamic vertex buffer drawn with
// the "XboxIcon" declaration, and the transform, colour and depth value set as transforms,
// constant registers and the texture factor just before the vertices are drawn.
#pragma once

#include "engine/render/icon.h"
#include "platform/gfx/buffer.h"

#include <cstdint>

namespace pc {

class XboxIconGeometryDataItem : public engine::IconGeometryDataItem {
public:
    // Also makes the vertex buffer (a quad list holds six vertices for every four). Returns
    // the "XboxIcon" declaration's format row (-1 without the render tables).
    int create(int count, int kind) override;
    // Uploads the written vertices; the memory copy refills the buffer after a reset.
    bool unlockVertices() override;
    // The whole item with the current preset; the depth test is off for it and put back.
    void draw() override;
    // Vertices from first, as the vector shapes of the interface draw them.
    void drawRange(int first, int count) override;

    platform::VertexBuffer* vertexBuffer() const { return buffer_.get(); }

private:
    // Declaration and stream; false when either cannot be had.
    bool bind();
    void drawWithDepthOff(platform::PrimitiveType type, std::uint32_t first, std::uint32_t primitives);

    platform::RefPtr<platform::VertexBuffer> buffer_;
};

// The format row of the "XboxIcon" vertex layout: position, then one coordinate pair.
int iconVertexFormat();

// Where the 640 x 480 interface lies on the display: its scale and its offset in pixels. A
// split screen's player's page lies in its own half.
struct InterfaceArea {
    float scaleX = 1.0f, scaleY = 1.0f, offsetX = 0.0f, offsetY = 0.0f;
};
// The area of the icons placed from now on; null: the display's own (its interface scale,
// from the origin). An area that is not finite, or of no size, counts as none.
void setInterfaceArea(const InterfaceArea* area);
InterfaceArea interfaceArea();
// The area of one player of a split screen (1 top or left, 2 bottom or right) within the
// display's own.
InterfaceArea splitInterfaceArea(int player, bool leftAndRight);

class XboxIconVSDataItem : public engine::IconVSDataItem {
public:
    XboxIconVSDataItem();
    // The matrix with its first column scaled by the interface area's x scale and its second
    // by its y scale, moved by the area's offset. Each item keeps the area it was placed in.
    void setTransform(const engine::Matrix4& matrix) override;
    void draw() override;

    // The texture factor the last draw set.
    std::uint32_t lastTextureFactor() const { return lastFactor_; }
    std::int32_t projectionWidth() const { return projectionWidth_; }

private:
    void buildProjection();

    engine::Matrix4 view_;
    engine::Matrix4 projection_;
    std::int32_t projectionWidth_ = 0;
    std::uint32_t lastFactor_ = 0;
};

} // namespace pc
