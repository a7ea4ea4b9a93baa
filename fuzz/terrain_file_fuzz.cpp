// Feeds arbitrary bytes to the terrain file reader, then asks what it made for heights,
// surfaces, segments, the patches a camera sees and their level-of-detail strips.
#include "engine/scene/terrain.h"
#include "engine/world/portal.h"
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
    engine::Terrain terrain(true);
    std::string error;
    if (!terrain.loadFromMemory(std::span(data, size), 1, size % 2 == 0 ? 1 : 0, &error)) {
        return 0;
    }
    const engine::Vec3 low = terrain.boundsMin, high = terrain.boundsMax;
    for (int i = 0; i <= 8; ++i) {
        const float f = static_cast<float>(i) / 8.0f;
        engine::Vec3 p{low.x + (high.x - low.x) * f, 0, low.z + (high.z - low.z) * (1 - f), 1}, n;
        std::uint8_t material = 0;
        terrain.getHeight(p, &n, 0, &material);
        engine::TerrainSurfaceQuery q;
        q.position = p;
        terrain.sampleSurface(q);
    }
    const engine::Vec3 a{low.x - 5, high.y + 10, low.z - 5, 1}, b{high.x + 5, low.y - 10, high.z + 5, 1};
    engine::Vec3 hit;
    terrain.rayCast(a, b, &hit, 0, 0, 0);
    const engine::GridNode* patches[32];
    int count = 32;
    terrain.collectPatchesAlongSegment(a, b, patches, &count);
    engine::SearchCamera camera;
    camera.position = a;
    camera.viewProjection = engine::Matrix4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 1}, {0, 0, -1, 0}}};
    terrain.collectVisiblePatches(camera, 1e6f);
    // Two frames of the level of detail and its strips.
    engine::TerrainView view;
    view.camera = &camera;
    view.lodDistance = 100;
    view.closeUp = size % 3 == 0;
    for (int frame = 0; frame < 2; ++frame) {
        terrain.prepareView(view);
        terrain.rebuildDirtyPatches();
        camera.position = b;
    }
    return 0;
}
