// Feeds arbitrary bytes to the colour mapper's block reader, then maps texels through what it
// read: palette indices to colours, colours to indices, and a paletted box filter.
#include "engine/pc/pixel_conversion.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    engine::ByteReader in(bytes);
    pc::ColorMapper mapper(in);
    std::uint8_t indices[16], out[16 * 3];
    for (int i = 0; i < 16; ++i)
        indices[i] = std::uint8_t(size > std::size_t(i) ? data[i] : i);
    pc::convertPixels(out, indices, 4, 4, 4, 4, pc::Layout888, pc::Layout8, false, &mapper, 0, 0);
    pc::convertPixels(indices, out, 4, 4, 4, 4, pc::Layout8, pc::Layout888, true, &mapper, 0, 0);
    std::uint8_t half[4];
    pc::downsamplePixels(half, indices, 2, 2, 2, 4, 1, 41, &mapper, 0);
    return 0;
}
