// Fuzzes the bundle header, block table and directory: the input mounted as a bundle,
// from its file and as a memory image, and every entry read through the block cache.
#include "fuzz/data_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace engine;
    PakWriter writer;
    writer.add("data\\input.res", fuzz::bytesOf(data, size));
    fuzz::FuzzFileSystem fs(writer);
    fs.data->setCacheSize(0x10000);
    if (fs.data->mount("input.res")) fuzz::readEveryItem(*fs.data);
    fs.data->unmountAll(true);
    if (fs.data->mount("input.res", {.image = data, .imageLength = int(size)})) fuzz::readEveryItem(*fs.data);
    return 0;
}
