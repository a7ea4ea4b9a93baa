#include "engine/pc/xbox_mesh.h"

#include "engine/pc/render_device.h"
#include "engine/pc/render_state_cache.h"
#include "engine/pc/shader_registers.h"
#include "engine/pc/shader_tables.h"
#include "engine/pc/xbox_camera.h"
#include "engine/pc/xbox_surface_geometry.h"
#include "engine/pc/xbox_surface_material.h"
#include "engine/render/camera.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/render_target.h"
#include "engine/render/shader_pass_params.h"
#include "engine/render/surface_material.h"
#include "platform/gfx/device.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace pc {

using engine::Matrix4;
using engine::Vec3;

namespace {

std::int16_t quantise(float v) {
    // Values past the range saturate; NaN counts as 0.
    return std::isnan(v) ? 0 : std::int16_t(std::clamp(v, -32767.0f, 32767.0f));
}

} // namespace

int meshVertexFormat() {
    PcRenderTables* tables = PcRenderTables::current();
    if (!tables) return -1;
    return tables->vertexFormats.getFormat("XboxMesh",
                                           {{AttributeFloat3, 0, platform::DeclUsage::Position},
                                            {AttributeFloat3, 12, platform::DeclUsage::Normal},
                                            {AttributeColour, 24, platform::DeclUsage::Color},
                                            {AttributeFloat2, 28, platform::DeclUsage::TexCoord}});
}

// --- Mesh data items ----------------------------------------------------------------------

XboxMeshGeometryDataItem::XboxMeshGeometryDataItem(int strips, const std::vector<std::int32_t>& lengths)
    : stripCount(strips), stripCapacity(strips), stripLengths(lengths), initialLengths(lengths) {
    std::int32_t total = 0;
    for (std::int32_t length : lengths) {
        firstVertex.push_back(total);
        total += std::max(length, 0);
    }
    vertices.assign(std::size_t(total) * Stride, 0);
}

std::uint8_t* XboxMeshGeometryDataItem::vertex(int strip, int index) {
    if (strip < 0 || strip >= stripCapacity || index < 0 || index >= initialLengths[std::size_t(strip)])
        return nullptr;
    return vertices.data() + (std::size_t(firstVertex[std::size_t(strip)]) + std::size_t(index)) * Stride;
}

void XboxMeshGeometryDataItem::draw() {
    platform::Device* device = renderDevice();
    PcRenderTables* tables = PcRenderTables::current();
    if (!device || !tables) return;
    platform::VertexDeclaration* declaration = tables->vertexFormats.declaration(meshVertexFormat());
    if (!declaration) return;
    device->setVertexDeclaration(declaration);
    if (RenderStateCache* cache = renderStateCache()) cache->applyPreset();
    for (int s = 0; s < stripCount && s < stripCapacity; ++s) {
        // A strip never draws more than the room it was made with.
        const std::int32_t length = std::min(stripLengths[std::size_t(s)], initialLengths[std::size_t(s)]);
        if (length <= 2) continue;
        device->drawPrimitiveUP(platform::PrimitiveType(primitiveType), std::uint32_t(length - 2),
                                vertices.data() + std::size_t(firstVertex[std::size_t(s)]) * Stride, Stride);
    }
}

void XboxMeshVSDataItem::update(const engine::Camera& camera) {
    const auto* xboxCamera = dynamic_cast<const XboxCamera*>(&camera);
    const Matrix4& p =
        useScaledProjection == 1 && xboxCamera ? xboxCamera->scaledViewProjection : camera.viewProjection;
    engine::transposeMatrix(viewT, camera.view);
    engine::transposeMatrix(viewProjectionT, p);
    cameraPosition = Vec3{camera.position.x, camera.position.y, camera.position.z, 1};
    view = camera.view;
    projection = camera.projection;
}

void XboxMeshVSDataItem::draw() {
    VertexShaderConstantTable& c = vertexShaderConstants();
    c.setRegisters(reg::WorldView, &viewT.m[0][0], 4);
    c.setRegisters(reg::World, &engine::IdentityMatrix4.m[0][0], 4);
    c.setRegisters(reg::WorldViewProjectionT, &viewProjectionT.m[0][0], 4);
    c.setRegisters(reg::ViewProjectionT, &viewProjectionT.m[0][0], 4);
    const float position[4] = {cameraPosition.x, cameraPosition.y, cameraPosition.z, 1};
    c.setRegisters(reg::CameraLocal, position, 1);
    float scale[4];
    c.getConstants(reg::ColourScale, scale, 1);
    for (int i = 0; i < 4; ++i)
        scale[i] *= tint[i];
    c.setRegisters(reg::MeshTint, scale, 1);
    if (platform::Device* device = renderDevice()) {
        device->setTransform(platform::TransformState::View, deviceMatrix(view));
        device->setTransform(platform::TransformState::World, deviceMatrix(engine::IdentityMatrix4));
        device->setTransform(platform::TransformState::Projection, deviceMatrix(projection));
    }
}

// --- XboxMesh -----------------------------------------------------------------------------

XboxMesh::XboxMesh(bool active) : Mesh(active) {}

XboxMesh::~XboxMesh() {
    if (drawGeometry_) {
        // The strips belong to the mesh, not to the geometry.
        drawGeometry_->setSurfaceData(nullptr, false);
        drawGeometry_->release();
    }
}

XboxMesh* XboxMesh::init(const char* materialName, std::uint32_t componentMask, int stripCount,
                         const std::int32_t* stripLengths, std::uint32_t flags) {
    Mesh::init(materialName, componentMask, stripCount, stripLengths, flags);
    vsItem_ = std::make_unique<XboxMeshVSDataItem>();
    geometryItem_ = std::make_unique<XboxMeshGeometryDataItem>(stripCount_, stripLengths_);
    meshVertexFormat();
    if (drawGeometry_) drawGeometry_->release();
    drawGeometry_ = new XboxSurfaceGeometry;
    drawGeometry_->setMaterialByName(materialName, &engine::shaderPassTemplates().standard, nullptr);
    drawGeometry_->setSurfaceData(geometryItem_.get(), false);
    return this;
}

void XboxMesh::setVertexPosition(int strip, int index, const Vec3& position) {
    if (std::uint8_t* v = geometryItem_ ? geometryItem_->vertex(strip, index) : nullptr) {
        const float xyz[3] = {position.x, position.y, position.z};
        std::memcpy(v, xyz, 12);
    }
}

void XboxMesh::setVertexNormal(int strip, int index, const Vec3& normal) {
    if (std::uint8_t* v = geometryItem_ ? geometryItem_->vertex(strip, index) : nullptr) {
        const float xyz[3] = {normal.x, normal.y, normal.z};
        std::memcpy(v + 12, xyz, 12);
    }
}

void XboxMesh::setVertexColour(int strip, int index, std::uint32_t colour) {
    if (std::uint8_t* v = geometryItem_ ? geometryItem_->vertex(strip, index) : nullptr)
        std::memcpy(v + 24, &colour, 4);
}

void XboxMesh::setVertexUV(int strip, int index, float u, float v) {
    if (std::uint8_t* at = geometryItem_ ? geometryItem_->vertex(strip, index) : nullptr) {
        const float uv[2] = {u, v};
        std::memcpy(at + 28, uv, 8);
    }
}

int XboxMesh::setStripLength(int strip, std::int32_t length) {
    Mesh::setStripLength(strip, length);
    if (geometryItem_ && strip >= 0 && strip < geometryItem_->stripCapacity)
        geometryItem_->stripLengths[std::size_t(strip)] = length;
    return strip;
}

void XboxMesh::setStripCount(int count) {
    Mesh::setStripCount(count);
    if (geometryItem_) geometryItem_->stripCount = std::clamp(count, 0, geometryItem_->stripCapacity);
}

int XboxMesh::replaceMaterial(int oldRow, int newRow) {
    if (drawGeometry_) drawGeometry_->replaceMaterial(oldRow, newRow);
    return Mesh::replaceMaterial(oldRow, newRow);
}

int XboxMesh::prepareGeometry() {
    return hidden() ? 1 : Mesh::prepareGeometry();
}

int XboxMesh::render3D() {
    if (hidden()) return 1;
    if (firstDraw_ && geometry_) {
        firstDraw_ = false;
        engine::RenderStringTables* tables = engine::RenderStringTables::current();
        engine::SurfaceMaterial* material =
            tables ? tables->materials.material(geometry_->materialRow) : nullptr;
        const auto* pass =
            material ? dynamic_cast<const XboxShaderPassDescriptor*>(material->pass(0)) : nullptr;
        vsItem_->useScaledProjection =
            pass && (pass->passFlags & XboxShaderPassDescriptor::PassDepthW) ? 1 : 0;
        if (pass && pass->camera >= 0 && tables)
            camera_ = static_cast<const engine::Camera*>(tables->cameraNames.column(pass->camera, 0));
    }
    const engine::RenderTarget* target = engine::RenderTarget::current();
    const engine::Camera* camera = camera_ ? camera_ : target ? target->camera : nullptr;
    if (camera && vsItem_ && drawGeometry_) {
        vsItem_->update(*camera);
        if (stripCountInUse() > 0) drawGeometry_->queueForRender(vsItem_.get(), nullptr, -1, 1.0f);
    }
    return Mesh::render3D();
}

// --- XboxDynamicMesh -----------------------------------------------------------------------

void DynamicMeshDataItem::draw() {
    int count = 0;
    for (float stamp : mesh_.blockStamps)
        if (!mesh_.expireBlocks || stamp > mesh_.now) ++count;
    mesh_.drawBlockCount = count;
}

XboxDynamicMesh::XboxDynamicMesh() : SearchableGameObject(true) {}

XboxDynamicMesh::~XboxDynamicMesh() {
    if (drawGeometry_) drawGeometry_->release();
}

int XboxDynamicMesh::init(const char* materialName, int count) {
    blockCount = std::max(count, 1);
    blocks_.assign(std::size_t(blockCount), DynamicMeshBlock{});
    blockStamps.assign(std::size_t(blockCount), -1.0f);
    if (drawGeometry_) drawGeometry_->release();
    drawGeometry_ = new XboxSurfaceGeometry;
    drawGeometry_->setMaterialByName(materialName, &engine::shaderPassTemplates().standard, nullptr);
    drawGeometry_->setSurfaceData(new DynamicMeshDataItem(*this), true);
    for (DynamicMeshBlock& b : blocks_)
        std::fill(std::begin(b.values), std::end(b.values), -std::numeric_limits<float>::max());
    resetBlocks();
    restart();
    return 1;
}

void XboxDynamicMesh::restart() {
    std::fill(blockStamps.begin(), blockStamps.end(), -1.0f);
    currentVertex = 0;
    currentBlock = blockCount > 0 ? (currentBlock + 1) % blockCount : 0;
}

void XboxDynamicMesh::resetBlocks() {
    std::fill(blockStamps.begin(), blockStamps.end(), 0.0f);
    for (DynamicMeshBlock& b : blocks_)
        for (auto& p : b.positions)
            p.colourWord = 0xFFFFFFFF;
}

void XboxDynamicMesh::setExtents(float x, float y, float z) {
    const float e[4] = {x, x, y, z};
    for (int i = 0; i < 4; ++i) {
        extents[i] = e[i];
        quantScales[i] = e[i] != 0.0f ? 32767.0f / e[i] : 0.0f;
    }
}

void XboxDynamicMesh::startBlock(int index) {
    blockStamps[std::size_t(index)] = StartedStamp;
    for (auto& p : blocks_[std::size_t(index)].positions)
        p.colourWord = 0xFFFFFFFF;
}

void XboxDynamicMesh::addVertices(const DynamicMeshVertex* vertices, int count, std::uint32_t components) {
    if (blocks_.empty() || !vertices) return;
    startBlock(currentBlock);
    for (int i = 0; i < count; ++i) {
        const DynamicMeshVertex& in = vertices[i];
        DynamicMeshBlock& b = blocks_[std::size_t(currentBlock)];
        const int at = currentVertex;
        b.values[at] = in.value;
        b.positions[at].x = in.position[0];
        b.positions[at].y = in.position[1];
        b.positions[at].z = in.position[2];
        if (components & ComponentVector)
            for (int k = 0; k < 4; ++k)
                b.quantised[at][k] = quantise(in.vector[k] * quantScales[k]);
        if (components & ComponentTexCoords) {
            b.texCoords[at][0] = quantise(in.u * uvScale);
            b.texCoords[at][1] = quantise(in.v * uvScale);
        }
        if (components & ComponentColour) b.colours[at] = in.colour;
        if (++currentVertex == DynamicMeshBlock::Vertices) {
            currentVertex = 0;
            currentBlock = (currentBlock + 1) % blockCount;
            startBlock(currentBlock);
        }
    }
}

int XboxDynamicMesh::tick(float seconds) {
    now += seconds;
    return 1;
}

} // namespace pc
