// The lens flare of a light: a camera-facing quad at the light's position, found and
// drawn through the view search of the light's zone. The quad's four vertices are what its
// mesh draws; each preparation turns them toward the camera of the view being drawn.
#pragma once

#include "engine/world/searchable_object.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Mesh;
class SearchNode;
struct SearchCamera;

class LightFlare : public SearchableGameObject {
public:
    // One vertex of the quad's strip.
    struct Vertex {
        Vec3 position{0, 0, 0, 1};
        Vec3 normal{0, 1, 0, 0};
        float u = 0.0f, v = 0.0f;
        std::uint32_t colour = 0xFFFFFFFFu;
    };

    explicit LightFlare(bool active = true);
    ~LightFlare() override;

    // The strip's texture corners are (0, 0), (0, 1), (1, 0), (1, 1); the quad's mesh (a
    // child drawn in the 3D pass) has one strip of four vertices in the material.
    void setup(const Vec3& positionIn, std::uint32_t packedColour, float sizeIn, const char* material,
               int turningIn);
    void setColor(std::uint32_t packedColour);
    void setPosition(const Vec3& point);
    // Entered at its position with no extent.
    void insertIntoZone(SearchNode* node, SearchMethodBits methods);
    // The view the next preparation faces; without one the render target's camera.
    void setRenderCamera(const SearchCamera* camera) { camera_ = camera; }

    // The corners around the position: 0 at -right -up, 1 -right +up, 2 +right -up,
    // 3 +right +up; a turning flare rolls with its angle around the screen centre.
    int prepareGeometry() override;
    // Writes the corners into the vertices and the mesh.
    int render3D() override;

    // atan2 from a short polynomial; 0 at the origin, where the angle means nothing.
    static float fastAtan2(float y, float x);

    Vec3 position{0, 0, 0, 1};
    Vec3 corners[4];
    Vertex vertices[4];
    std::uint32_t colour = 0xFFFFFFFFu;
    float size = 1.0f;
    std::int32_t turning = 1;
    std::string materialName;
    // Owned by the flare's children.
    Mesh* mesh = nullptr;

private:
    const SearchCamera* camera_ = nullptr;
    std::unique_ptr<SearchCamera> targetCamera_;
};

} // namespace engine
