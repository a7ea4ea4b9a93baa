// A sky cube of one frame shading from a zenith colour at the top of the box to a horizon
// colour at its middle and below, with stars (the same ones every time) where asked. Shared by kestrun-sky
// and the content build.
#pragma once

#include "engine/render/sky_cube_file.h"

#include <cstdint>

namespace content {

struct SkyGradient {
    int side = 64;                                       // texels a side of each panel: 64, 128, 256 or 512
    float zenith[3] = {0, 0, 0}, horizon[3] = {0, 0, 0}; // red, green, blue of 0 to 255
    bool dxt1 = false;                                   // DXT1 blocks instead of 8888 rows
    std::uint16_t mask = 0xFFFF;                         // the panels of each face
    int stars = 0; // stars a panel of the upper sky, fewer towards the horizon, none below it
};

engine::SkyCubeFile gradientSkyCube(const SkyGradient& sky);

} // namespace content
