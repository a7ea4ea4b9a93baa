#include "engine/pc/xbox_surface_geometry.h"

#include "engine/pc/render_device.h"
#include "engine/pc/render_state_cache.h"
#include "engine/pc/shader_tables.h"
#include "platform/gfx/device.h"
#include "platform/os/trace.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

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

std::vector<std::uint16_t> stripTriangleList(const StripSurfaceData& data) {
    std::vector<std::uint16_t> list;
    std::size_t start = 0;
    for (std::uint32_t length : data.stripLengths) {
        if (start + length > data.indices.size()) break;
        const std::uint16_t* strip = data.indices.data() + start;
        for (std::size_t i = 0; i + 2 < length; ++i) {
            const std::uint16_t a = strip[i], b = strip[i + 1], c = strip[i + 2];
            if (a == b || b == c || a == c) continue;
            // A strip's odd triangles face the other way round; the first corner stays first,
            // as the strip's flat-shaded triangles take their colour from it.
            if (i & 1)
                list.insert(list.end(), {a, c, b});
            else
                list.insert(list.end(), {a, b, c});
        }
        start += length;
    }
    return list;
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
    const std::vector<std::uint16_t> list = stripTriangleList(*data_);
    const std::size_t vertexBytes = data_->vertices.size();
    const std::size_t indexBytes = std::max<std::size_t>(list.size() * 2, 2);
    vertices_ = device->createVertexBuffer(std::uint32_t(vertexBytes), platform::usage::WriteOnly, 0,
                                           platform::Pool::Managed);
    indices_ = device->createIndexBuffer(std::uint32_t(indexBytes), platform::usage::WriteOnly,
                                         platform::Format::Index16, platform::Pool::Managed);
    listIndexCount_ = std::uint32_t(list.size());
    if (!vertices_ || !indices_ || !fill(*vertices_, data_->vertices.data(), vertexBytes) ||
        (!list.empty() && !fill(*indices_, list.data(), list.size() * 2))) {
        platform::trace(platform::TraceLevel::Error, "Render",
                        "the device refused a geometry's buffers (%zu bytes)", vertexBytes + indexBytes);
        vertices_.reset();
        indices_.reset();
        return false;
    }
    return true;
}

bool shareStripBuffers(std::span<XboxStripSurfaceData* const> geometries) {
    platform::Device* device = renderDevice();
    if (!device) return false;
    // Geometries of one vertex size, with room for every index of theirs.
    struct Run {
        std::vector<XboxStripSurfaceData*> members;
        std::vector<std::vector<std::uint16_t>> lists;
        std::size_t vertices = 0;
    };
    std::map<std::uint32_t, Run> runs;
    for (XboxStripSurfaceData* g : geometries) {
        if (!g || g->hasBuffers() || !g->data_ || g->data_->vertexCount == 0) continue;
        Run& run = runs[g->data_->stride()];
        run.members.push_back(g);
        run.lists.push_back(stripTriangleList(*g->data_));
        run.vertices += g->data_->vertexCount;
    }
    bool made = true;
    for (auto& [stride, run] : runs) {
        if (run.members.size() < 2) continue;
        // 16-bit indices start from each geometry's own first vertex: any count fits.
        std::size_t indexCount = 0;
        for (const std::vector<std::uint16_t>& list : run.lists)
            indexCount += list.size();
        const std::size_t vertexBytes = run.vertices * stride;
        const std::size_t indexBytes = std::max<std::size_t>(indexCount * 2, 2);
        if (vertexBytes > 0x7FFFFFFF || indexBytes > 0x7FFFFFFF) {
            made = false;
            continue;
        }
        auto vertices = device->createVertexBuffer(std::uint32_t(vertexBytes), platform::usage::WriteOnly, 0,
                                                   platform::Pool::Managed);
        auto indices = device->createIndexBuffer(std::uint32_t(indexBytes), platform::usage::WriteOnly,
                                                 platform::Format::Index16, platform::Pool::Managed);
        void* vertexOut = nullptr;
        void* indexOut = nullptr;
        if (!vertices || !indices ||
            !platform::succeeded(vertices->lock(0, std::uint32_t(vertexBytes), &vertexOut, 0)) ||
            !vertexOut) {
            made = false;
            continue;
        }
        if (!platform::succeeded(indices->lock(0, std::uint32_t(indexBytes), &indexOut, 0)) || !indexOut) {
            vertices->unlock();
            made = false;
            continue;
        }
        std::uint32_t vertexAt = 0, indexAt = 0;
        for (std::size_t m = 0; m < run.members.size(); ++m) {
            XboxStripSurfaceData* g = run.members[m];
            const engine::StripSurfaceData& d = *g->data_;
            const std::vector<std::uint16_t>& list = run.lists[m];
            std::memcpy(static_cast<std::uint8_t*>(vertexOut) + std::size_t(vertexAt) * stride,
                        d.vertices.data(), d.vertices.size());
            if (!list.empty())
                std::memcpy(static_cast<std::uint16_t*>(indexOut) + indexAt, list.data(), list.size() * 2);
            g->baseVertex_ = vertexAt;
            g->startIndex_ = indexAt;
            g->listIndexCount_ = std::uint32_t(list.size());
            vertexAt += d.vertexCount;
            indexAt += std::uint32_t(list.size());
        }
        if (!platform::succeeded(vertices->unlock()) || !platform::succeeded(indices->unlock())) {
            for (XboxStripSurfaceData* g : run.members)
                g->baseVertex_ = g->startIndex_ = g->listIndexCount_ = 0;
            made = false;
            continue;
        }
        for (XboxStripSurfaceData* g : run.members) {
            g->vertices_ = vertices;
            g->indices_ = indices;
        }
    }
    return made;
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
    // Every strip in one draw: on a software renderer each draw costs the sending thread more
    // than most of the strips' triangles do.
    if (listIndexCount_ >= 3)
        device->drawIndexedPrimitive(platform::PrimitiveType::TriangleList, std::int32_t(baseVertex_), 0,
                                     data_->vertexCount, startIndex_, listIndexCount_ / 3);
}

void XboxSurfaceGeometry::setStrips(std::shared_ptr<const StripSurfaceData> data) {
    setSurfaceData(data ? new XboxStripSurfaceData(data) : nullptr, true);
    SurfaceGeometry::setStrips(std::move(data));
}

} // namespace pc
