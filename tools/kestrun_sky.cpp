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
#include "platform/gfx/block_encoder.h"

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

// A panel's texels, blue-green-red-alpha rows: the colour by the height of each texel row.
std::vector<std::uint8_t> panelTexels(int face, int panel, int side, const float zenith[3],
                                      const float horizon[3]) {
    std::vector<std::uint8_t> texels(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4);
    const int row = panel / 4;
    for (int y = 0; y < side; ++y) {
        float t = 1.0f; // the top face
        if (face == 5) {
            t = 0.0f;
        } else if (face < 4) {
            const float height = DrawableCube::Extent -
                                 64.0f * (static_cast<float>(row) + (y + 0.5f) / static_cast<float>(side));
            t = std::clamp(height / DrawableCube::Extent, 0.0f, 1.0f);
        }
        for (int x = 0; x < side; ++x) {
            std::uint8_t* p = &texels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(side) +
                                       static_cast<std::size_t>(x)) *
                                      4];
            for (int c = 0; c < 3; ++c) {
                // Red, green, blue into the bytes blue, green, red.
                p[2 - c] = static_cast<std::uint8_t>(
                    std::clamp(horizon[c] + t * (zenith[c] - horizon[c]), 0.0f, 255.0f));
            }
            p[3] = 255;
        }
    }
    return texels;
}

int gradient(int argc, char** argv) {
    if (argc < 6) {
        return usage();
    }
    const std::string out = argv[2];
    const int side = std::atoi(argv[3]);
    float zenith[3], horizon[3];
    if ((side != 64 && side != 128 && side != 256 && side != 512) || !colour(argv[4], zenith) ||
        !colour(argv[5], horizon)) {
        return usage();
    }
    bool dxt1 = false;
    std::uint16_t mask = 0xFFFF;
    for (int i = 6; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "dxt1") {
            dxt1 = true;
        } else if (option == "mask" && i + 1 < argc) {
            mask = static_cast<std::uint16_t>(std::strtoul(argv[++i], nullptr, 16));
        } else {
            return usage();
        }
    }
    SkyCubeFile file;
    SkyCubeRecord& frame = file.frames.emplace_back();
    frame.formatCode = dxt1 ? static_cast<std::uint32_t>(CodeDxt1) : static_cast<std::uint32_t>(CodeArgb8888);
    std::uint32_t sizeCodes = 0;
    for (int k = 0; k < PanelsPerFace; ++k) {
        sizeCodes |= sizeCodeOf(side) << (8 * (k / 4) + 2 * (k % 4));
    }
    for (int f = 0; f < Faces; ++f) {
        SkyCubeFace& face = frame.faces[static_cast<std::size_t>(f)];
        face.mask = mask;
        face.sizeCodes = sizeCodes;
        for (int k = 0; k < PanelsPerFace; ++k) {
            if ((mask >> k & 1u) == 0) {
                continue;
            }
            TextureFileImage& image = face.panels[static_cast<std::size_t>(k)].image;
            image.formatCode = frame.formatCode;
            image.width = image.height = static_cast<std::uint32_t>(side);
            std::vector<std::uint8_t> texels = panelTexels(f, k, side, zenith, horizon);
            if (dxt1) {
                std::vector<std::uint8_t> blocks(
                    texelLevelBytes(TexelLayout::Dxt1, image.width, image.height));
                platform::encodeCompressed(platform::Format::Dxt1, texels.data(), image.width, image.height,
                                           blocks.data());
                texels = std::move(blocks);
            }
            image.levels.push_back({image.width, image.height, std::move(texels)});
        }
    }
    if (!writeBytesToFile(out + ".dx.cub", writeSkyCubeFile(file)) ||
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
