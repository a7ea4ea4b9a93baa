#include "engine/world/terrain_surface.h"

namespace engine {

std::uint8_t dominantMaterial(const TerrainSurfaceQuery& query) {
    int best = 0;
    for (int i = 1; i < 4; ++i) {
        if (query.weights[i] > query.weights[best]) best = i;
    }
    return static_cast<std::uint8_t>((static_cast<std::uint32_t>(query.materialWord) >> (8 * best)) & 0xFFu);
}

} // namespace engine
