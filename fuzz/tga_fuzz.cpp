// Fuzzes the TGA reader, loading twice into one image to reuse its buffers.
#include "fuzz/data_fuzz_support.h"

#include "engine/core/data/tga_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace engine;
    PakWriter writer;
    writer.add("data\\input.tga", fuzz::bytesOf(data, size));
    fuzz::FuzzFileSystem fs(writer);
    TgaImage image;
    for (int pass = 0; pass < 2; ++pass) {
        const int item = fs.data->open("input.tga");
        tgaLoad(item, image);
        fs.data->close(item);
    }
    return 0;
}
