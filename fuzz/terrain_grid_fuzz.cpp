// Feeds arbitrary bytes to the terrain grid reader, then walks what it made.
#include "engine/physics/dynamic_ray.h"
#include "engine/physics/sphere_contact_set.h"
#include "engine/physics/terrain_collision_grid.h"
#include "platform/os/trace.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        platform::setTraceSink([](platform::TraceLevel, std::string_view, std::string_view) {});
        return true;
    }();
    (void)quiet;
    engine::VelmiranTerrainCollisionGrid grid;
    if (!grid.loadFromMemory(std::span(data, size), engine::Vec3{0, 0, 0, 1})) {
        return 0;
    }
    const float size8 = static_cast<float>(grid.cellSize());
    const engine::Vec3 centre{size8 * 1.5f, 10, size8 * 1.5f, 1};
    engine::SphereContactSet set;
    set.allocate(32, 1, 0);
    grid.gatherTrianglesNearSphere(centre, size8, set);
    engine::DynamicRayCollisionObject rays;
    const engine::Vec3 ends[4] = {{centre.x, 100, centre.z, 1},
                                  {centre.x, -100, centre.z, 1},
                                  {centre.x + size8, 100, centre.z, 1},
                                  {centre.x + size8, -100, centre.z, 1}};
    rays.setRays(2, ends, nullptr);
    rays.beginStep();
    rays.collideWithTerrainGrid(&grid);
    for (int i = 0; i < grid.cellCount() && i < 64; ++i) {
        float depth = 0;
        grid.sampleTriangle(i, 0, centre, &depth);
    }
    return 0;
}
