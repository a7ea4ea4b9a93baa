// kestrun-font: bitmap fonts for the interface.
//
//   kestrun-font make <font.ttf> <pixels> <out> [characters]
//        draws the characters (printable ASCII by default) of a TrueType font through
//        FreeType and writes <out>.cel and its texture <out>.dxt
//   kestrun-font info <file.cel>
//        what a glyph file holds, or why it does not read
#include "engine/core/data/pak_writer.h"
#include "engine/render/texture_file.h"
#include "engine/ui/cel_file.h"
#include "tools/font_build/bitmap_font.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int usage() {
    std::fprintf(stderr, "usage: kestrun-font make <font.ttf> <pixels> <out> [characters]\n"
                         "       kestrun-font info <file.cel>\n");
    return 2;
}

int make(int argc, char** argv) {
    if (argc < 5) return usage();
    tools::BitmapFontOptions options;
    options.pixelSize = std::atoi(argv[3]);
    if (argc > 5) options.characters = argv[5];
    tools::BitmapFont font;
    std::string error;
    if (!tools::makeBitmapFont(argv[2], options, font, &error)) {
        std::fprintf(stderr, "kestrun-font: %s\n", error.c_str());
        return 1;
    }
    std::vector<std::uint8_t> cel;
    if (!engine::writeCelFile(font.cel, cel, &error)) {
        std::fprintf(stderr, "kestrun-font: %s\n", error.c_str());
        return 1;
    }
    const std::string out = argv[4];
    if (!engine::writeHostFile(out + ".cel", cel) ||
        !engine::writeHostFile(out + ".dxt", engine::writeTextureImage(font.texture))) {
        std::fprintf(stderr, "kestrun-font: %s cannot be written\n", out.c_str());
        return 1;
    }
    std::printf("%s.cel: %zu glyphs, %d pixels high; %s.dxt: %u x %u\n", out.c_str(), font.cel.glyphs.size(),
                font.lineHeight, out.c_str(), font.texture.width, font.texture.height);
    return 0;
}

int info(int argc, char** argv) {
    if (argc < 3) return usage();
    std::vector<std::uint8_t> bytes;
    if (!engine::readHostFile(argv[2], bytes)) {
        std::fprintf(stderr, "kestrun-font: %s cannot be read\n", argv[2]);
        return 1;
    }
    engine::CelFile cel;
    std::string error;
    const bool ok = engine::readCelFile(bytes, cel, &error);
    std::size_t pairs = 0;
    for (const engine::CelGlyph& g : cel.glyphs)
        pairs += g.kerning.size();
    std::printf("%s: spacing %d, %zu glyphs, %zu kerning pairs\n", argv[2], cel.spacing, cel.glyphs.size(),
                pairs);
    if (!ok) {
        std::fprintf(stderr, "kestrun-font: %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string command = argv[1];
    if (command == "make") return make(argc, argv);
    if (command == "info") return info(argc, argv);
    return usage();
}
