// Sizes of the device's texture formats and the block decoder used where the GL
// driver cannot sample compressed blocks itself.
#pragma once

#include "platform/gfx/device_types.h"

#include <cstddef>
#include <cstdint>

namespace platform {

bool isCompressedFormat(Format format);
// Bytes of one pixel, or of one 4x4 block for a compressed format; 0 for an unknown format.
uint32_t formatBytes(Format format);
// Bytes between rows of a level (rows of blocks for a compressed format).
uint32_t formatPitch(Format format, uint32_t width);
// Rows of a level as they are stored (rows of blocks for a compressed format).
uint32_t formatRows(Format format, uint32_t height);
size_t levelBytes(Format format, uint32_t width, uint32_t height);
bool isTextureFormat(Format format);

// Decodes a compressed level into 32-bit pixels (bytes blue, green, red, alpha), `width`
// by `height`, rows packed. DXT2 and DXT4 decode like DXT3 and DXT5.
void decodeCompressed(Format format, const uint8_t* blocks, uint32_t width, uint32_t height, uint8_t* bgra);

} // namespace platform
