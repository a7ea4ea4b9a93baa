#include "engine/render/mesh.h"

#include "engine/render/shader_pass_params.h"

namespace engine {

namespace {
MeshMaker gMeshMaker = nullptr;
} // namespace

MeshMaker setMeshMaker(MeshMaker maker) {
    const MeshMaker previous = gMeshMaker;
    gMeshMaker = maker;
    return previous;
}

Mesh* createMesh(bool active) {
    return gMeshMaker != nullptr ? gMeshMaker(active) : new Mesh(active);
}

Mesh::Mesh(bool active) : GameObject(active) {}

Mesh* Mesh::init(const char* materialName, std::uint32_t componentMask, int stripCount,
                 const std::int32_t* stripLengths, std::uint32_t flags) {
    componentMask_ = componentMask;
    flags_ = flags;
    stripCount_ = stripCount > 0 ? stripCount : 0;
    stripLengths_.assign(stripLengths ? stripLengths : nullptr,
                         stripLengths ? stripLengths + stripCount_ : nullptr);
    stripLengths_.resize(std::size_t(stripCount_), 0);
    geometry_ = ObjectRef<SurfaceGeometry>::adopt(createSurfaceGeometry());
    geometry_->setMaterialByName(materialName, &shaderPassTemplates().standard, nullptr);
    return this;
}

int Mesh::setStripLength(int strip, std::int32_t length) {
    if (strip >= 0 && strip < int(stripLengths_.size())) stripLengths_[std::size_t(strip)] = length;
    return strip;
}

void Mesh::setStripCount(int count) {
    stripCount_ = count < 0 ? 0 : count < int(stripLengths_.size()) ? count : int(stripLengths_.size());
}

int Mesh::replaceMaterial(int oldRow, int newRow) {
    return geometry_ ? geometry_->replaceMaterial(oldRow, newRow) : -1;
}

} // namespace engine
