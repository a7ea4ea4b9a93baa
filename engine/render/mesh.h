// A drawable whose vertices its owner writes by code: a material, a set of triangle strips
// and the vertex parts it uses. The platform's form keeps the vertices and draws them.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/math/vec3.h"
#include "engine/render/object_ref.h"
#include "engine/render/surface_geometry.h"

#include <cstdint>
#include <vector>

namespace engine {

class Mesh : public GameObject {
public:
    explicit Mesh(bool active);

    // Stores the strips and makes the geometry of the material (default template, no
    // folder). Returns the mesh.
    virtual Mesh* init(const char* materialName, std::uint32_t componentMask, int stripCount,
                       const std::int32_t* stripLengths, std::uint32_t flags);
    virtual void setVertexPosition(int strip, int index, const Vec3& position) {
        (void)strip, (void)index, (void)position;
    }
    virtual void setVertexNormal(int strip, int index, const Vec3& normal) {
        (void)strip, (void)index, (void)normal;
    }
    virtual void setVertexColour(int strip, int index, std::uint32_t colour) {
        (void)strip, (void)index, (void)colour;
    }
    virtual void setVertexUV(int strip, int index, float u, float v) {
        (void)strip, (void)index, (void)u, (void)v;
    }
    // Returns the strip; a strip out of range changes nothing.
    virtual int setStripLength(int strip, std::int32_t length);
    virtual void setStripCount(int count);
    // Forwards to the geometry; returns its row.
    virtual int replaceMaterial(int oldRow, int newRow);

    bool hidden() const { return hidden_; }
    void setHidden(bool on) { hidden_ = on; }
    SurfaceGeometry* geometry() const { return geometry_.get(); }
    const std::vector<std::int32_t>& stripLengths() const { return stripLengths_; }
    int stripCount() const { return stripCount_; }
    std::uint32_t componentMask() const { return componentMask_; }

protected:
    ObjectRef<SurfaceGeometry> geometry_;
    std::vector<std::int32_t> stripLengths_;
    int stripCount_ = 0;
    std::uint32_t componentMask_ = 0;
    std::uint32_t flags_ = 0;
    bool hidden_ = false;
};

// The mesh the engine creates for its own drawables; the platform installs its form.
// Returns the previous maker.
using MeshMaker = Mesh* (*)(bool active);
MeshMaker setMeshMaker(MeshMaker maker);
Mesh* createMesh(bool active);

} // namespace engine
