// kestrun-flash: builds a Flash movie from its source.
//
//   kestrun-flash <movie.txt> <out.fsh> [<out.fff>]
//        the FSH movie and, when the source has fonts, their glyph font file; the textures
//        of its gradients go beside the movie as "<texture>.tga"
//   kestrun-flash check <movie.fsh> [<fonts.fff>]
//        reads a movie (and a font file) back as the game does, and says what it holds
#include "engine/core/data/pak_writer.h"
#include "engine/ui/flash/swf_movie.h"
#include "tools/flash_build/flash_writer.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

int usage() {
    std::fprintf(stderr, "usage: kestrun-flash <movie.txt> <out.fsh> [<out.fff>]\n"
                         "       kestrun-flash check <movie.fsh> [<fonts.fff>]\n");
    return 2;
}

int check(const char* moviePath, const char* fontPath) {
    ui::SWFTagManager manager;
    manager.init(nullptr);
    ui::SWFMovie movie;
    std::string error;
    if (!movie.loadHostFile(moviePath, manager, &error)) {
        std::fprintf(stderr, "kestrun-flash: %s: %s\n", moviePath, error.c_str());
        return 1;
    }
    std::printf("%s: %zu tags, %zu root frames, %u vertices, %d materials, %zu edit texts\n", moviePath,
                movie.tags.size(), movie.root->frames.size(), movie.graphics.vertexCount,
                movie.materials.count(), movie.editTexts.size());
    if (fontPath) {
        ui::SWFFontList fonts;
        if (!fonts.loadHostFile(fontPath, &error)) {
            std::fprintf(stderr, "kestrun-flash: %s: %s\n", fontPath, error.c_str());
            return 1;
        }
        std::printf("%s: %zu fonts\n", fontPath, fonts.fontCount());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string first = argv[1];
    if (first == "check") return argc <= 4 ? check(argv[2], argc == 4 ? argv[3] : nullptr) : usage();
    if (argc > 4) return usage();
    std::vector<std::uint8_t> bytes;
    if (!engine::readHostFile(argv[1], bytes)) {
        std::fprintf(stderr, "kestrun-flash: cannot read %s\n", argv[1]);
        return 1;
    }
    flashbuild::MovieSource source;
    flashbuild::BuiltMovie built;
    std::string error;
    if (!flashbuild::parseMovieSource(std::string(bytes.begin(), bytes.end()), source, error) ||
        !flashbuild::buildMovie(source, built, error)) {
        std::fprintf(stderr, "kestrun-flash: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (!engine::writeHostFile(argv[2], built.movie)) {
        std::fprintf(stderr, "kestrun-flash: cannot write %s\n", argv[2]);
        return 1;
    }
    for (const auto& [name, image] : built.textures) {
        const std::string path = (std::filesystem::path(argv[2]).parent_path() / (name + ".tga")).string();
        if (!engine::writeHostFile(path, image)) {
            std::fprintf(stderr, "kestrun-flash: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    if (!built.fonts.empty()) {
        if (argc < 4) {
            std::fprintf(stderr, "kestrun-flash: %s has fonts: name the font file to write\n", argv[1]);
            return 1;
        }
        if (!engine::writeHostFile(argv[3], built.fonts)) {
            std::fprintf(stderr, "kestrun-flash: cannot write %s\n", argv[3]);
            return 1;
        }
    }
    return 0;
}
