// The PC side of surface geometry: the strips of a geometry record in device buffers, drawn
// when the render queue reaches the geometry's entry, and the geometry that makes them.
#pragma once

#include "engine/render/graphics_data_item.h"
#include "engine/render/surface_geometry.h"
#include "platform/gfx/buffer.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace pc {

class XboxStripSurfaceData : public engine::GraphicsDataItem {
public:
    explicit XboxStripSurfaceData(std::shared_ptr<const engine::StripSurfaceData> data);

    // Sets the declaration and the buffers (made on first use), applies the render state
    // cache's preset and draws every strip's triangles as one list.
    void draw() override;
    // Makes the device buffers now; false without a device or when it refuses them.
    bool makeBuffers();
    // Whether it has its device buffers.
    bool hasBuffers() const { return vertices_ && indices_; }
    // Bytes of the device buffers: the vertices and the index strips.
    std::size_t bufferBytes() const { return data_ ? data_->bufferBytes() : 0; }
    const engine::StripSurfaceData* data() const { return data_.get(); }

private:
    std::shared_ptr<const engine::StripSurfaceData> data_;
    platform::RefPtr<platform::VertexBuffer> vertices_;
    platform::RefPtr<platform::IndexBuffer> indices_;
    // Where its vertices and indices start in buffers it may share with other geometries.
    std::uint32_t baseVertex_ = 0, startIndex_ = 0;
    // Indices of its triangle list in the index buffer.
    std::uint32_t listIndexCount_ = 0;
    int format_ = -1;

    friend bool shareStripBuffers(std::span<XboxStripSurfaceData* const> geometries);
};

// The triangles of a geometry's strips as one indexed list, in the strips' order, each facing
// as it does in its strip and with its strip's first corner first; triangles with two corners
// on one vertex (a strip's joins) are left out.
std::vector<std::uint16_t> stripTriangleList(const engine::StripSurfaceData& data);

// Puts the geometries without buffers yet into shared ones, one vertex buffer for each
// vertex size and one index buffer: draws of one model's geometries one after another then
// keep the device's vertex setup. False without a device or when it refuses the buffers
// (each geometry then makes its own on first use).
bool shareStripBuffers(std::span<XboxStripSurfaceData* const> geometries);

// The vertex format of strips of these flags, registered by name on first use.
int stripVertexFormat(std::uint32_t flags);

class XboxSurfaceGeometry : public engine::SurfaceGeometry {
public:
    // The geometry draws its strips through surface data of its own.
    void setStrips(std::shared_ptr<const engine::StripSurfaceData> data) override;
};

} // namespace pc
