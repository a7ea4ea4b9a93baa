// Turns a 32-bit image into the stored levels of a ".dxt" texture: 8888 rows or DXT1/DXT5
// blocks, with every mip level down to 1 x 1 when asked, each box-filtered from the one
// above. Shared by kestrun-tex and the content build.
#pragma once

#include "engine/render/texture_file.h"

#include <cstdint>
#include <vector>

namespace content {

// bgra: width x height texels (bytes blue, green, red, alpha), rows top first. code is
// CodeArgb8888, CodeDxt1 or CodeDxt5.
engine::TextureFileImage textureFromImage(const std::vector<std::uint8_t>& bgra, std::uint32_t width,
                                          std::uint32_t height, std::uint32_t code, bool mips);

} // namespace content
