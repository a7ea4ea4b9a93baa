#include "engine/pc/xbox_sky_cube.h"

#include "engine/pc/render_device.h"
#include "engine/pc/render_state_cache.h"
#include "engine/pc/shader_registers.h"
#include "engine/pc/shader_tables.h"
#include "engine/pc/xbox_texture_map.h"
#include "engine/render/camera.h"
#include "engine/render/render_target.h"
#include "engine/render/surface_geometry.h"
#include "engine/render/texture_map.h"
#include "platform/gfx/device.h"

namespace pc {
namespace {

using engine::Matrix4;
namespace sky = engine::sky_cube_file;

const float kWhite[4] = {1, 1, 1, 1};

} // namespace

int cubeVertexFormat() {
    PcRenderTables* tables = PcRenderTables::current();
    if (!tables) return -1;
    return tables->vertexFormats.getFormat("CubeDraw",
                                           {{AttributeFloat3, 0, platform::DeclUsage::Position},
                                            {AttributeColour, 12, platform::DeclUsage::Color},
                                            {AttributeFloat2, 16, platform::DeclUsage::TexCoord}});
}

void XboxDrawableCubeDataItem::draw() {
    panelsDrawn = 0;
    if (!cube.currentCube || !cube.renderCamera() || !renderDevice()) return;
    if (cube.currentCube->geometryPanels())
        drawGeometryPanels();
    else
        drawTexturePanels();
}

void XboxDrawableCubeDataItem::drawTexturePanels() {
    platform::Device* device = renderDevice();
    PcRenderTables* tables = PcRenderTables::current();
    const int format = cubeVertexFormat();
    platform::VertexDeclaration* declaration =
        tables && format >= 0 ? tables->vertexFormats.declaration(format) : nullptr;
    if (!declaration) return;
    device->setVertexDeclaration(declaration);
    Matrix4 transform;
    cube.textureTransform(transform);
    VertexShaderConstantTable& c = vertexShaderConstants();
    c.setRegisters(reg::WorldViewProjectionT, &transform.m[0][0], 4);
    c.setRegisters(reg::MeshTint, kWhite, 1);
    static const std::uint16_t fan[4] = {0, 1, 2, 3};
    for (int f = 0; f < sky::Faces; ++f) {
        const engine::Cube::Face& face = cube.currentCube->faces[std::size_t(f)];
        for (int k = 0; k < sky::PanelsPerFace; ++k) {
            if (!cube.panelDrawn(f, k)) continue;
            if (auto* texture = dynamic_cast<XboxTextureMap*>(face.textures[std::size_t(k)].get()))
                texture->bindToStage(0);
            if (RenderStateCache* cache = renderStateCache()) cache->applyPreset();
            device->drawIndexedPrimitiveUP(platform::PrimitiveType::TriangleFan, 0, 4, 2, fan,
                                           platform::Format::Index16, cube.panelVertices[f][k],
                                           sizeof(engine::DrawableCube::PanelVertex));
            ++panelsDrawn;
        }
    }
}

void XboxDrawableCubeDataItem::drawGeometryPanels() {
    platform::Device* device = renderDevice();
    const engine::RenderTarget* target = engine::RenderTarget::current();
    const Matrix4& projection =
        target && target->camera ? target->camera->projection : engine::IdentityMatrix4;
    VertexShaderConstantTable& c = vertexShaderConstants();
    for (int f = 0; f < sky::Faces; ++f) {
        const engine::Cube::Face& face = cube.currentCube->faces[std::size_t(f)];
        for (int k = 0; k < sky::PanelsPerFace; ++k) {
            engine::SurfaceGeometry* g = face.geometries[std::size_t(k)].get();
            if (!cube.panelDrawn(f, k) || !g || !g->surfaceData) continue;
            Matrix4 world, transform;
            cube.panelWorldMatrix(f, k, world);
            cube.panelTransform(f, k, transform);
            c.setRegisters(reg::WorldViewProjectionT, &transform.m[0][0], 4);
            c.setRegisters(reg::MeshTint, kWhite, 1);
            device->setTransform(platform::TransformState::View, deviceMatrix(cube.renderCamera()->view));
            device->setTransform(platform::TransformState::World, deviceMatrix(world));
            device->setTransform(platform::TransformState::Projection, deviceMatrix(projection));
            // The geometry sets its declaration and buffers and applies the preset.
            g->surfaceData->draw();
            ++panelsDrawn;
        }
    }
}

} // namespace pc
