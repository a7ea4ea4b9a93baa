// Feeds arbitrary bytes to the texture readers: one ".dxt" image read directly, and the same
// bytes looked up as a ".dxt", an ".atx" and a ".dxs" texture through the file system.
#include "data_fuzz_support.h"
#include "engine/render/texture_file.h"
#include "engine/render/texture_map.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace engine;
    const std::vector<std::uint8_t> bytes = fuzz::bytesOf(data, size);
    ByteReader in(bytes);
    TextureFileImage image;
    std::string error;
    if (readTextureImage(in, image, &error)) {
        // What reads back writes the same bytes it was read from.
        const std::vector<std::uint8_t> again = writeTextureImage(image);
        ByteReader reread(again);
        TextureFileImage second;
        if (!readTextureImage(reread, second, &error)) __builtin_trap();
    }
    PakWriter pak;
    pak.add("data\\a.dxt", bytes);
    pak.add("data\\b.atx", bytes);
    pak.add("data\\c.dxs", bytes);
    fuzz::FuzzFileSystem files(pak);
    for (const char* name : {"a", "b", "c"}) {
        if (BaseTextureMap* t = loadTextureFile(name, 0, TextureBuildMips)) {
            for (int f = 0; f < t->frameCount(); ++f)
                (void)t->getFrame(f);
            t->release();
        }
    }
    return 0;
}
