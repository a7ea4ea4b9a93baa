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
    int bound = -2;
    for (const engine::DrawableGridNode* patch : patches) {
        const engine::PatchBuffers& b = patch->lod->buffers;
        const std::size_t indexCount =
            std::min<std::size_t>(std::size_t(patch->lod->indexCount), b.indices.size());
        const std::size_t vertexCount =
            std::min<std::size_t>(std::size_t(patch->lod->vertexCount), b.vertices.size());
        if (indexCount < 3 || vertexCount == 0) continue;
        if (tiles && patch->texture != bound) {
            bound = patch->texture;
            // A patch without a tile takes none of its neighbour's.
            if (engine::TextureMap* tile = terrain.textureMap(patch->texture))
                bindTexture(0, tile);
            else
                device->setTexture(0, nullptr);
        }
        if (DeviceStrip* strip = owner.deviceStrip(*patch)) {
            device->setStreamSource(0, strip->vertices.get(), 0, sizeof(engine::TerrainVertex));
            device->setIndices(strip->indices.get());
            device->drawIndexedPrimitive(platform::PrimitiveType::TriangleStrip, 0, 0,
                                         std::uint32_t(vertexCount), 0, std::uint32_t(indexCount - 2));
        } else {
            device->drawIndexedPrimitiveUP(platform::PrimitiveType::TriangleStrip, 0,
                                           std::uint32_t(vertexCount), std::uint32_t(indexCount - 2),
                                           b.indices.data(), platform::Format::Index16, b.vertices.data(),
                                           sizeof(engine::TerrainVertex));
        }
        terrain.markPatchDrawn(*patch);
        ++patchesDrawn;
    }
    return true;
}

XboxTerrainPassItem& XboxTerrainPassItem::bufferOwner() {
    const engine::SurfaceGeometry* base = terrain.passGeometry(Terrain::MaterialBase);
    auto* owner = base ? dynamic_cast<XboxTerrainPassItem*>(base->surfaceData) : nullptr;
    return owner ? *owner : *this;
}

XboxTerrainPassItem::DeviceStrip* XboxTerrainPassItem::deviceStrip(const engine::DrawableGridNode& patch) {
    platform::Device* device = renderDevice();
    const engine::PatchBuffers& b = patch.lod->buffers;
    const std::size_t vertexBytes = b.vertices.size() * sizeof(engine::TerrainVertex);
    const std::size_t indexBytes = b.indices.size() * 2;
    if (!device || vertexBytes == 0 || indexBytes == 0) return nullptr;
    DeviceStrip& d = deviceBuffers_[&patch];
    d.lastFrame = frame_;
    if (d.vertices && d.indices && d.revision == b.revision) return &d;
    const auto fill = [](platform::GpuBuffer& buffer, const void* bytes, std::size_t size) {
        void* out = nullptr;
        if (!platform::succeeded(buffer.lock(0, std::uint32_t(size), &out, platform::lock::Discard)) || !out)
            return false;
        std::memcpy(out, bytes, size);
        return platform::succeeded(buffer.unlock());
    };
    // Sized as the patch's own buffers, headroom included, so that most changes fit.
    const std::uint32_t wantVertices = std::max<std::uint32_t>(b.vertexBytes, std::uint32_t(vertexBytes));
    const std::uint32_t wantIndices = std::max<std::uint32_t>(b.indexBytes, std::uint32_t(indexBytes));
    if (!d.vertices || d.vertexBytes < vertexBytes) {
        d.vertices = device->createVertexBuffer(
            wantVertices, platform::usage::WriteOnly | platform::usage::Dynamic, 0, platform::Pool::Default);
        d.vertexBytes = d.vertices ? wantVertices : 0;
    }
    if (!d.indices || d.indexBytes < indexBytes) {
        d.indices =
            device->createIndexBuffer(wantIndices, platform::usage::WriteOnly | platform::usage::Dynamic,
                                      platform::Format::Index16, platform::Pool::Default);
        d.indexBytes = d.indices ? wantIndices : 0;
    }
    if (!d.vertices || !d.indices || !fill(*d.vertices, b.vertices.data(), vertexBytes) ||
        !fill(*d.indices, b.indices.data(), indexBytes)) {
        deviceBuffers_.erase(&patch);
        return nullptr;
    }
    d.revision = b.revision;
    ++patchesUploaded;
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
            std::erase_if(deviceBuffers_, [this](const auto& e) { return frame_ - e.second.lastFrame > 30; });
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
        device->drawIndexedPrimitiveUP(platform::PrimitiveType::TriangleStrip, 0,
                                       std::uint32_t(vertices_.size()), std::uint32_t(indexCount - 2),
                                       b.indices.data(), platform::Format::Index16, vertices_.data(),
                                       sizeof(engine::TerrainVertex));
        ++patchesDrawn;
    }
}

} // namespace pc
