// kestrun-sky: writes and inspects sky cube files.
//
//   kestrun-sky gradient <out> <side> <zenith r,g,b> <horizon r,g,b> [dxt1] [mask <hex>]
//        <out>.dx.cub: one frame whose faces' panels (all 16, or those of the 16-bit mask)
//        are <side>-texel textures (64, 128, 256 or 512) shading from the zenith colour at
//        the top of the box to the horizon colour at its middle and below, as 8888 rows
//        (code 200) or DXT1 blocks (38); <out>.dx.acb: no sequences
//   kestrun-sky info <file.dx.cub>
//        what a cube file holds, or why it does not read
#include "engine/core/data/byte_writer.h"
#include "engine/core/data/pak_writer.h"
#include "engine/render/sky_cube.h"
#include "tools/content_build/sky_gradient.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace engine;
using namespace engine::sky_cube_file;

int usage() {
    std::fprintf(
        stderr,
        "usage: kestrun-sky gradient <out> <side> <zenith r,g,b> <horizon r,g,b> [dxt1] [mask <hex>]\n"
        "       kestrun-sky info <file.dx.cub>\n");
    return 2;
}

bool colour(const char* text, float out[3]) {
    return std::sscanf(text, "%f,%f,%f", &out[0], &out[1], &out[2]) == 3;
}

int gradient(int argc, char** argv) {
    if (argc < 6) {
        return usage();
    }
    const std::string out = argv[2];
    content::SkyGradient sky;
    sky.side = std::atoi(argv[3]);
    const int side = sky.side;
    if ((side != 64 && side != 128 && side != 256 && side != 512) || !colour(argv[4], sky.zenith) ||
        !colour(argv[5], sky.horizon)) {
        return usage();
    }
    for (int i = 6; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "dxt1") {
            sky.dxt1 = true;
        } else if (option == "mask" && i + 1 < argc) {
            sky.mask = static_cast<std::uint16_t>(std::strtoul(argv[++i], nullptr, 16));
        } else {
            return usage();
        }
    }
    if (!writeBytesToFile(out + ".dx.cub", writeSkyCubeFile(content::gradientSkyCube(sky))) ||
        !writeTextToFile(out + ".dx.acb", writeSkySequenceFile(SkySequenceFile{}))) {
        std::fprintf(stderr, "kestrun-sky: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

int info(const char* path) {
    std::vector<std::uint8_t> bytes;
    if (!readHostFile(path, bytes)) {
        std::fprintf(stderr, "kestrun-sky: cannot read %s\n", path);
        return 1;
    }
    SkyCubeFile file;
    std::string error;
    if (!readSkyCubeFile(bytes, file, &error)) {
        std::printf("%s: refused: %s\n", path, error.c_str());
        return 1;
    }
    std::printf("%s: %zu palette blocks, %zu frames\n", path, file.paletteOffsets.size(), file.frames.size());
    for (std::size_t i = 0; i < file.frames.size(); ++i) {
        const SkyCubeRecord& r = file.frames[i];
        int panels = 0;
        for (const SkyCubeFace& f : r.faces) {
            for (int k = 0; k < PanelsPerFace; ++k) {
                panels += f.mask >> k & 1;
            }
        }
        std::printf("frame %zu: %s code %u, %d panels, flags 0x%x, panel data at %u\n", i,
                    r.geometryPanels() ? "geometry" : "texture", r.formatCode, panels, r.flags,
                    r.panelDataOffset);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "gradient") {
        return gradient(argc, argv);
    }
    if (argc == 3 && std::string(argv[1]) == "info") {
        return info(argv[2]);
    }
    return usage();
}
