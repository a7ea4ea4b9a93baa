// Encodes 32-bit pixels into the device's compressed block formats, for the content tools
// and for the mip levels the texture loader builds: each 4x4 block's colours are fitted to
// the range of its colours (and of its alphas for DXT5).
#pragma once

#include "platform/gfx/device_types.h"

#include <cstdint>

namespace platform {

// bgra: width x height pixels (bytes blue, green, red, alpha), rows packed. Writes the
// blocks of a level as levelBytes counts them. DXT1 keeps alpha below 128 as transparent;
// DXT2 and DXT3 store alpha as four bits, DXT4 and DXT5 as interpolated eight levels.
void encodeCompressed(Format format, const std::uint8_t* bgra, std::uint32_t width, std::uint32_t height,
                      std::uint8_t* blocks);

} // namespace platform
