#include "engine/pc/xbox_terrain.h"

#include "engine/pc/render_device.h"
#include "engine/pc/render_state_cache.h"
#include "engine/pc/shader_tables.h"
#include "engine/pc/xbox_texture_map.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/shader_pass_descriptor.h"
#include "engine/render/surface_geometry.h"
#include "engine/render/surface_material.h"
#include "engine/scene/terrain.h"
#include "platform/gfx/device.h"

#include <algorithm>
#include <cstring>

namespace pc {
namespace {

using engine::Terrain;

void bindTexture(std::uint32_t stage, engine::BaseTextureMap* texture) {
    if (auto* t = dynamic_cast<XboxTextureMap*>(texture)) t->bindToStage(stage);
}

engine::BaseTextureMap* tableTexture(std::int32_t row) {
    engine::RenderStringTables* tables = engine::RenderStringTables::current();
    return tables && row >= 0 && row < tables->textures.rowCount() ? tables->textures.texture(row) : nullptr;
}

} // namespace

int terrainVertexFormat() {
    PcRenderTables* tables = PcRenderTables::current();
    if (!tables) return -1;
    return tables->vertexFormats.getFormat("Terrain",
                                           {{AttributeFloat3, 0, platform::DeclUsage::Position},
                                            {AttributeFloat3, 12, platform::DeclUsage::Normal},
                                            {AttributeColour, 24, platform::DeclUsage::Color},
                                            {AttributeFloat2, 28, platform::DeclUsage::TexCoord, 0},
                                            {AttributeFloat2, 36, platform::DeclUsage::TexCoord, 1}});
}

void setTerrainShaderConstants(const engine::Terrain& terrain) {
    VertexShaderConstantTable& c = vertexShaderConstants();
    float register63[4];
    c.getConstants(-63, register63, 1);
    engine::TerrainShaderConstants k;
    terrain.shaderConstants(register63, k);
    for (const engine::TerrainShaderConstants::Block& b : k.blocks)
        if (b.count > 0) c.setRegisters(b.first, b.values.data(), b.count);
    const engine::TerrainLightRecord& record = terrain.lightRecord;
    if (platform::Device* device = renderDevice()) {
        device->setTransform(platform::TransformState::View, deviceMatrix(record.view));
        device->setTransform(platform::TransformState::Projection, deviceMatrix(record.projection));
        device->setTransform(platform::TransformState::World, deviceMatrix(engine::IdentityMatrix4));
        if (record.lightEnabled) {
            platform::Light light;
            light.type = platform::LightType::Directional;
            light.diffuse = {record.lightColour[0], record.lightColour[1], record.lightColour[2],
                             record.lightColour[3]};
            light.direction = {record.lightDirection.x, record.lightDirection.y, record.lightDirection.z};
            device->setLight(0, light);
        }
        device->lightEnable(0, record.lightEnabled);
    }
    if (RenderStateCache* cache = renderStateCache()) cache->setRenderState(platform::rs::Ambient, k.ambient);
}

bool XboxTerrainPassItem::drawPatches(const std::vector<const engine::DrawableGridNode*>& patches,
                                      bool tiles) {
    platform::Device* device = renderDevice();
    PcRenderTables* tables = PcRenderTables::current();
    const int format = terrainVertexFormat();
    platform::VertexDeclaration* declaration =
        tables && format >= 0 ? tables->vertexFormats.declaration(format) : nullptr;
    if (!device || !declaration) return false;
    device->setVertexDeclaration(declaration);
    if (RenderStateCache* cache = renderStateCache()) cache->applyPreset();
    XboxTerrainPassItem& owner = bufferOwner();
    // The patches with a strip by their tile (all one group when the pass binds none), in the
    // order the view gave them within a tile, so that a batch stays the same while its
    // patches do.
    struct Drawn {
        int texture;
        const engine::DrawableGridNode* patch;
    };
    std::vector<Drawn> drawn;
    drawn.reserve(patches.size());
    for (const engine::DrawableGridNode* patch : patches) {
        const engine::PatchBuffers& b = patch->lod->buffers;
        if (std::min<std::size_t>(std::size_t(patch->lod->indexCount), b.indices.size()) < 3 ||
            std::min<std::size_t>(std::size_t(patch->lod->vertexCount), b.vertices.size()) == 0)
            continue;
        drawn.push_back({tiles ? patch->texture : 0, patch});
    }
    std::stable_sort(drawn.begin(), drawn.end(),
                     [](const Drawn& x, const Drawn& y) { return x.texture < y.texture; });
    // Runs of one tile whose vertices 16-bit indices reach, nearest run first: the ground
    // hides most of what lies behind its near patches, and the depth test then rejects
    // those pixels before they are shaded.
    struct Run {
        std::size_t first, count;
        int chunk;
        float nearest;
    };
    std::vector<Run> runs;
    for (std::size_t i = 0; i < drawn.size();) {
        const int texture = drawn[i].texture;
        int chunk = 0;
        while (i < drawn.size() && drawn[i].texture == texture) {
            Run run{i, 0, chunk++, drawn[i].patch->distance};
            std::size_t vertices = 0;
            while (i < drawn.size() && drawn[i].texture == texture) {
                const std::size_t n = drawn[i].patch->lod->buffers.vertices.size();
                if (run.count > 0 && vertices + n > 65536) break;
                vertices += n;
                run.nearest = std::min(run.nearest, drawn[i].patch->distance);
                ++run.count;
                ++i;
            }
            runs.push_back(run);
        }
    }
    std::stable_sort(runs.begin(), runs.end(),
                     [](const Run& x, const Run& y) { return x.nearest < y.nearest; });
    std::vector<Member> members;
    for (const Run& run : runs) {
        const int texture = drawn[run.first].texture;
        if (tiles) {
            // A patch without a tile takes none of its neighbour's.
            if (engine::TextureMap* tile = terrain.textureMap(texture))
                bindTexture(0, tile);
            else
                device->setTexture(0, nullptr);
        }
        members.clear();
        for (std::size_t i = run.first; i < run.first + run.count; ++i) {
            const engine::DrawableGridNode* patch = drawn[i].patch;
            members.push_back(
                {patch, patch->lod->buffers.revision, patch->lod->vertexCount, patch->lod->indexCount});
        }
        const std::int64_t key = (std::int64_t(tiles ? 1 : 0) << 48) |
                                 (std::int64_t(std::uint32_t(texture)) << 8) | std::int64_t(run.chunk & 0xFF);
        if (DeviceBatch* batch = owner.deviceBatch(key, members)) {
            device->setStreamSource(0, batch->vertices.get(), 0, sizeof(engine::TerrainVertex));
            device->setIndices(batch->indices.get());
            device->drawIndexedPrimitive(platform::PrimitiveType::TriangleStrip, 0, 0, batch->vertexCount, 0,
                                         batch->indexCount - 2);
        } else {
            for (const Member& m : members) {
                const engine::PatchBuffers& b = m.patch->lod->buffers;
                const std::size_t indexCount =
                    std::min<std::size_t>(std::size_t(m.indexCount), b.indices.size());
                const std::size_t vertexCount =
                    std::min<std::size_t>(std::size_t(m.vertexCount), b.vertices.size());
                device->drawIndexedPrimitiveUP(platform::PrimitiveType::TriangleStrip, 0,
                                               std::uint32_t(vertexCount), std::uint32_t(indexCount - 2),
                                               b.indices.data(), platform::Format::Index16, b.vertices.data(),
                                               sizeof(engine::TerrainVertex));
            }
        }
        for (const Member& m : members) {
            terrain.markPatchDrawn(*m.patch);
            ++patchesDrawn;
        }
    }
    return true;
}

XboxTerrainPassItem& XboxTerrainPassItem::bufferOwner() {
    const engine::SurfaceGeometry* base = terrain.passGeometry(Terrain::MaterialBase);
    auto* owner = base ? dynamic_cast<XboxTerrainPassItem*>(base->surfaceData) : nullptr;
    return owner ? *owner : *this;
}

std::size_t XboxTerrainPassItem::patchesHeld() const {
    std::size_t held = 0;
    for (const auto& [key, batch] : batches_)
        held += batch.members.size();
    return held;
}

XboxTerrainPassItem::DeviceBatch* XboxTerrainPassItem::deviceBatch(std::int64_t key,
                                                                   const std::vector<Member>& members) {
    platform::Device* device = renderDevice();
    if (!device || members.empty()) return nullptr;
    DeviceBatch& d = batches_[key];
    d.lastFrame = frame_;
    if (d.vertices && d.indices && d.members == members) return &d;
    // The strips joined into one: each strip's last index and the next one's first repeated
    // make triangles of no area, and one more where the strip so far has an odd length keeps
    // the next strip's triangles facing as its own do.
    joined_.clear();
    std::size_t vertexTotal = 0;
    for (const Member& m : members) {
        const engine::PatchBuffers& b = m.patch->lod->buffers;
        const std::size_t indexCount = std::min<std::size_t>(std::size_t(m.indexCount), b.indices.size());
        const std::size_t base = vertexTotal;
        vertexTotal += b.vertices.size();
        if (vertexTotal > 65536) {
            batches_.erase(key);
            return nullptr;
        }
        if (!joined_.empty()) {
            if (joined_.size() % 2) joined_.push_back(joined_.back());
            joined_.push_back(joined_.back());
            joined_.push_back(std::uint16_t(base + b.indices[0]));
        }
        for (std::size_t i = 0; i < indexCount; ++i)
            // An index past the patch's vertices points at its last one, never at a neighbour's.
            joined_.push_back(
                std::uint16_t(base + std::min<std::size_t>(b.indices[i], b.vertices.size() - 1)));
    }
    const std::size_t vertexBytes = vertexTotal * sizeof(engine::TerrainVertex);
    const std::size_t indexBytes = joined_.size() * 2;
    const auto fill = [](platform::GpuBuffer& buffer, std::size_t size, const auto& write) {
        void* out = nullptr;
        if (!platform::succeeded(buffer.lock(0, std::uint32_t(size), &out, platform::lock::Discard)) || !out)
            return false;
        write(static_cast<std::uint8_t*>(out));
        return platform::succeeded(buffer.unlock());
    };
    // Room for a quarter more, so that most changes of the batch fit.
    if (!d.vertices || d.vertexBytes < vertexBytes) {
        const auto want = std::uint32_t(vertexBytes + vertexBytes / 4);
        d.vertices = device->createVertexBuffer(want, platform::usage::WriteOnly | platform::usage::Dynamic,
                                                0, platform::Pool::Default);
        d.vertexBytes = d.vertices ? want : 0;
    }
    if (!d.indices || d.indexBytes < indexBytes) {
        const auto want = std::uint32_t(indexBytes + indexBytes / 4);
        d.indices = device->createIndexBuffer(want, platform::usage::WriteOnly | platform::usage::Dynamic,
                                              platform::Format::Index16, platform::Pool::Default);
        d.indexBytes = d.indices ? want : 0;
    }
    const bool filled = d.vertices && d.indices &&
                        fill(*d.vertices, vertexBytes,
                             [&](std::uint8_t* out) {
                                 for (const Member& m : members) {
                                     const auto& v = m.patch->lod->buffers.vertices;
                                     std::memcpy(out, v.data(), v.size() * sizeof(engine::TerrainVertex));
                                     out += v.size() * sizeof(engine::TerrainVertex);
                                 }
                             }) &&
                        fill(*d.indices, indexBytes,
                             [&](std::uint8_t* out) { std::memcpy(out, joined_.data(), indexBytes); });
    if (!filled) {
        batches_.erase(key);
        return nullptr;
    }
    d.members = members;
    d.vertexCount = std::uint32_t(vertexTotal);
    d.indexCount = std::uint32_t(joined_.size());
    patchesUploaded += int(members.size());
    return &d;
}

void XboxTerrainPassItem::draw() {
    patchesDrawn = 0;
    patchesUploaded = 0;
    setTerrainShaderConstants(terrain);
    if (!terrain.isLod()) return;
    engine::RenderStringTables* tables = engine::RenderStringTables::current();
    switch (role) {
    case Terrain::MaterialBase:
        // Strips not drawn for a second give their device buffers back.
        if (++frame_ % 30 == 0)
            std::erase_if(batches_, [this](const auto& e) { return frame_ - e.second.lastFrame > 30; });
        terrain.rebuildDirtyPatches();
        if (engine::BaseTextureMap* detail = tableTexture(terrain.detailTextureRow)) bindTexture(1, detail);
        terrain.drawablePatches(patches_);
        drawPatches(patches_, true);
        break;
    case Terrain::MaterialAdditional:
        terrain.drawablePatches(patches_);
        drawPatches(patches_, true);
        break;
    case Terrain::MaterialFinal: {
        const auto offsets = engine::terrainFinalPassOffsets();
        vertexShaderConstants().setRegisters(-29, offsets.data(), 1);
        engine::SurfaceMaterial* material =
            tables ? tables->materials.material(terrain.materialRows[Terrain::MaterialFinal]) : nullptr;
        engine::ShaderPassDescriptor* pass = material ? material->pass(0) : nullptr;
        if (!pass) return;
        engine::BaseTextureMap* layers = tableTexture(pass->textureIndex[0]);
        if (engine::BaseTextureMap* second = tableTexture(pass->textureIndex[1])) bindTexture(1, second);
        terrain.drawablePatches(patches_, engine::TerrainFinalPassReach);
        if (!layers || patches_.empty()) return;
        for (int i = 0; i < 16; ++i) {
            bindTexture(0, layers->getFrame(i));
            for (int j = 0; j < 2; ++j)
                for (int k = 0; k < 2; ++k) {
                    const auto layer = engine::terrainFinalPassLayer(i, j, k);
                    vertexShaderConstants().setRegisters(-30, layer.data(), 1);
                    drawPatches(patches_, false);
                }
        }
        break;
    }
    default:
        break;
    }
}

void XboxTerrainShadowTweakItem::draw() {
    const engine::TerrainShadow::Tweak& k = receiver.tweak();
    VertexShaderConstantTable& c = vertexShaderConstants();
    c.setRegisters(-84, &k.matrix.m[0][0], 4);
    c.setRegisters(-29, &k.centre.x, 1);
    c.setRegisters(-28, &k.forward.x, 1);
    c.setRegisters(-27, k.colour, 1);
}

void shadowedTriangles(const std::vector<engine::TerrainVertex>& vertices, const std::uint16_t* strip,
                       std::size_t count, std::vector<std::uint16_t>& out) {
    out.clear();
    // The texture is clamped to its clear border: a triangle whose corners all lie beyond
    // one of its edges takes no shadow, and most of a patch lies beyond them.
    const auto side = [](float t) { return t < 0.0f ? 1 : t > 1.0f ? 2 : 0; };
    const auto outside = [&](std::uint16_t i) {
        if (i >= vertices.size()) return -1;
        const engine::TerrainVertex& v = vertices[i];
        return side(v.u0) | side(v.v0) << 2;
    };
    for (std::size_t i = 0; i + 2 < count; ++i) {
        std::uint16_t a = strip[i], b = strip[i + 1], c = strip[i + 2];
        if (a == b || b == c || a == c) continue;
        const int oa = outside(a), ob = outside(b), oc = outside(c);
        if (oa < 0 || ob < 0 || oc < 0 || (oa & ob & oc) != 0) continue;
        // Every other triangle of a strip turns the other way.
        if ((i & 1) != 0) std::swap(b, c);
        out.insert(out.end(), {a, b, c});
    }
}

void XboxLODTerrainShadowItem::draw() {
    patchesDrawn = 0;
    engine::Terrain* terrain = receiver.terrain;
    if (!terrain || !terrain->isLod()) return;
    setTerrainShaderConstants(*terrain);
    tweak.draw();
    platform::Device* device = renderDevice();
    PcRenderTables* tables = PcRenderTables::current();
    const int format = terrainVertexFormat();
    platform::VertexDeclaration* declaration =
        tables && format >= 0 ? tables->vertexFormats.declaration(format) : nullptr;
    if (!device || !declaration) return;
    device->setVertexDeclaration(declaration);
    if (RenderStateCache* cache = renderStateCache()) cache->applyPreset();
    for (const engine::GridNode* node : receiver.patches()) {
        const auto* patch = static_cast<const engine::DrawableGridNode*>(node);
        if (!patch->lod) continue;
        receiver.receiverVertices(*patch, vertices_);
        const engine::PatchBuffers& b = patch->lod->buffers;
        const std::size_t indexCount =
            std::min<std::size_t>(std::size_t(patch->lod->indexCount), b.indices.size());
        if (indexCount < 3 || vertices_.empty()) continue;
        shadowedTriangles(vertices_, b.indices.data(), indexCount, triangles_);
        if (triangles_.empty()) continue;
        device->drawIndexedPrimitiveUP(platform::PrimitiveType::TriangleList, 0,
                                       std::uint32_t(vertices_.size()), std::uint32_t(triangles_.size() / 3),
                                       triangles_.data(), platform::Format::Index16, vertices_.data(),
                                       sizeof(engine::TerrainVertex));
        ++patchesDrawn;
    }
}

} // namespace pc
