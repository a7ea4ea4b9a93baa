#include "engine/pc/xbox_surface_geometry.h"

#include "engine/pc/render_device.h"
#include "engine/pc/render_state_cache.h"
#include "engine/pc/shader_tables.h"
#include "platform/gfx/device.h"
#include "platform/os/trace.h"

#include <cstring>
#include <string>

namespace pc {

using engine::StripSurfaceData;

int stripVertexFormat(std::uint32_t flags) {
    PcRenderTables* tables = PcRenderTables::current();
    if (!tables) return -1;
    const std::uint32_t parts =
        flags & (StripSurfaceData::Normals | StripSurfaceData::Colours | StripSurfaceData::TexCoords);
    StripSurfaceData layout;
    layout.flags = StripSurfaceData::Positions | parts;
    std::vector<VertexAttribute> elements{{AttributeFloat3, 0, platform::DeclUsage::Position}};
    if (layout.normalOffset() >= 0)
        elements.push_back(
            {AttributeFloat3, std::uint16_t(layout.normalOffset()), platform::DeclUsage::Normal});
    if (layout.colourOffset() >= 0)
        elements.push_back(
            {AttributeColour, std::uint16_t(layout.colourOffset()), platform::DeclUsage::Color});
    if (layout.texCoordOffset() >= 0)
        elements.push_back(
            {AttributeFloat2, std::uint16_t(layout.texCoordOffset()), platform::DeclUsage::TexCoord});
    return tables->vertexFormats.getFormat(("XboxStrip" + std::to_string(parts)).c_str(), elements);
}

XboxStripSurfaceData::XboxStripSurfaceData(std::shared_ptr<const StripSurfaceData> data)
    : data_(std::move(data)) {}

bool XboxStripSurfaceData::makeBuffers() {
    platform::Device* device = renderDevice();
    if (!device || !data_ || data_->vertexCount == 0) return false;
    if (vertices_ && indices_) return true;
    const auto fill = [](platform::GpuBuffer& buffer, const void* bytes, std::size_t size) {
        void* out = nullptr;
        if (!platform::succeeded(buffer.lock(0, std::uint32_t(size), &out, 0)) || !out) return false;
        std::memcpy(out, bytes, size);
        return platform::succeeded(buffer.unlock());
    };
    const std::size_t vertexBytes = data_->vertices.size();
    const std::size_t indexBytes = std::max<std::size_t>(data_->indices.size() * 2, 2);
    vertices_ = device->createVertexBuffer(std::uint32_t(vertexBytes), platform::usage::WriteOnly, 0,
                                           platform::Pool::Managed);
    indices_ = device->createIndexBuffer(std::uint32_t(indexBytes), platform::usage::WriteOnly,
                                         platform::Format::Index16, platform::Pool::Managed);
    if (!vertices_ || !indices_ || !fill(*vertices_, data_->vertices.data(), vertexBytes) ||
        (!data_->indices.empty() && !fill(*indices_, data_->indices.data(), data_->indices.size() * 2))) {
        platform::trace(platform::TraceLevel::Error, "Render",
                        "the device refused a geometry's buffers (%zu bytes)", vertexBytes + indexBytes);
        vertices_.reset();
        indices_.reset();
        return false;
    }
    return true;
}

void XboxStripSurfaceData::draw() {
    platform::Device* device = renderDevice();
    PcRenderTables* tables = PcRenderTables::current();
    if (!device || !tables || !makeBuffers()) return;
    if (format_ < 0) format_ = stripVertexFormat(data_->flags);
    platform::VertexDeclaration* declaration = tables->vertexFormats.declaration(format_);
    if (!declaration) return;
    device->setVertexDeclaration(declaration);
    device->setStreamSource(0, vertices_.get(), 0, data_->stride());
    device->setIndices(indices_.get());
    if (RenderStateCache* cache = renderStateCache()) cache->applyPreset();
    std::uint32_t start = 0;
    for (std::uint32_t length : data_->stripLengths) {
        if (length >= 3)
            device->drawIndexedPrimitive(platform::PrimitiveType::TriangleStrip, 0, 0, data_->vertexCount,
                                         start, length - 2);
        start += length;
    }
}

void XboxSurfaceGeometry::setStrips(std::shared_ptr<const StripSurfaceData> data) {
    setSurfaceData(data ? new XboxStripSurfaceData(data) : nullptr, true);
    SurfaceGeometry::setStrips(std::move(data));
}

} // namespace pc
