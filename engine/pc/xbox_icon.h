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

class XboxIconVSDataItem : public engine::IconVSDataItem {
public:
    XboxIconVSDataItem();
    // The matrix with its first column scaled by the interface's x scale and its second by
    // its y scale.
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
