// kestrun-tex: makes textures and material files.
//
//   kestrun-tex texture <in.png|in.tga> <out.dxt> [argb|dxt1|dxt5] [mips]
//        one image as a ".dxt": 8888 rows (code 200, the default) or DXT1 (38) or DXT5 (54)
//        blocks; with "mips" every level down to 1 x 1, each box-filtered from the one above
//   kestrun-tex animated <out.atx> <frame.dxt>...
//        the frames, in order, as an animated texture
//   kestrun-tex material <out.dxm> <texture> [<vertex.xvu> <pixel.xpu>] [blend] [twosided]
//        a one-pass material drawing the texture, alpha-blended and without culling when asked
//   kestrun-tex info <file.dxt|file.atx>
//        what a texture file holds, or why it does not read
#include "engine/core/data/data_access.h"
#include "engine/core/data/host_path.h"
#include "engine/core/data/pak_file_system.h"
#include "engine/core/data/pak_writer.h"
#include "engine/core/data/tga_image.h"
#include "engine/pc/material_file_writer.h"
#include "engine/pc/pixel_conversion.h"
#include "engine/render/texture_file.h"
#include "platform/gfx/pixel_format.h"
#include "tools/content_build/texture_levels.h"

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace engine;

int usage() {
    std::fprintf(
        stderr,
        "usage: kestrun-tex texture <in.png|in.tga> <out.dxt> [argb|dxt1|dxt5] [mips]\n"
        "       kestrun-tex animated <out.atx> <frame.dxt>...\n"
        "       kestrun-tex material <out.dxm> <texture> [<vertex.xvu> <pixel.xpu>] [blend] [twosided]\n"
        "       kestrun-tex info <file.dxt|file.atx>\n");
    return 2;
}

int fail(const std::string& what) {
    std::fprintf(stderr, "kestrun-tex: %s\n", what.c_str());
    return 1;
}

bool endsWith(const std::string& s, const char* tail) {
    const std::size_t n = std::strlen(tail);
    return s.size() >= n && equalsNoCase(s.substr(s.size() - n), tail);
}

struct Image {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> bgra; // rows top first
};

bool readPng(const std::string& path, Image& out, std::string& error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        error = png.message;
        return false;
    }
    png.format = PNG_FORMAT_BGRA;
    out.width = png.width;
    out.height = png.height;
    out.bgra.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, out.bgra.data(), 0, nullptr)) {
        error = png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}

// Through the engine's reader: the file goes into an archive of its own for the file system.
bool readTga(const std::string& path, Image& out, std::string& error) {
    std::vector<std::uint8_t> bytes;
    if (!readHostFile(path, bytes)) {
        error = "cannot be read";
        return false;
    }
    char archive[] = "/tmp/kestrun-tex-XXXXXX";
    const int handle = ::mkstemp(archive);
    if (handle < 0) {
        error = "no scratch file for reading it";
        return false;
    }
    ::close(handle);
    PakWriter pak;
    pak.add("data\\image.tga", bytes);
    bool read = false;
    TgaImage tga;
    if (pak.write(archive)) {
        PakFileSystem paks;
        paks.addArchive(archive);
        DataAccess files;
        const int item = files.open("image.tga");
        read = item >= 0 && tgaLoad(item, tga);
        files.close(item);
    }
    std::remove(archive);
    if (!read) {
        error = "not a true-colour TGA image of 16, 24 or 32 bits";
        return false;
    }
    out.width = tga.header.width;
    out.height = tga.header.height;
    out.bgra.resize(std::size_t(out.width) * out.height * 4);
    const std::uint32_t depth = tga.header.depth;
    for (std::uint32_t y = 0; y < out.height; ++y) {
        const std::uint8_t* row = tga.pixels.data() + std::size_t(y) * out.width * (depth / 8);
        std::uint8_t* to = out.bgra.data() + std::size_t(y) * out.width * 4;
        if (depth == 32) {
            std::memcpy(to, row, std::size_t(out.width) * 4);
        } else {
            std::vector<std::uint8_t> rgb(std::size_t(out.width) * 3);
            if (depth == 16)
                pc::convertPixels(rgb.data(), row, out.width, 1, out.width, out.width, pc::Layout888,
                                  pc::Layout555, false, nullptr, 0, 0);
            else
                std::memcpy(rgb.data(), row, rgb.size());
            for (std::uint32_t x = 0; x < out.width; ++x) {
                std::memcpy(to + x * 4, rgb.data() + x * 3, 3);
                to[x * 4 + 3] = 255;
            }
        }
    }
    return true;
}

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    if (writeHostFile(path, bytes)) return true;
    std::fprintf(stderr, "kestrun-tex: %s cannot be written\n", path.c_str());
    return false;
}

int texture(int argc, char** argv) {
    const std::string in = argv[2], out = argv[3];
    std::uint32_t code = CodeArgb8888;
    bool mips = false;
    for (int i = 4; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "argb")
            code = CodeArgb8888;
        else if (option == "dxt1")
            code = CodeDxt1;
        else if (option == "dxt5")
            code = CodeDxt5;
        else if (option == "mips")
            mips = true;
        else
            return usage();
    }
    Image image;
    std::string error;
    if (!(endsWith(in, ".png") ? readPng(in, image, error) : readTga(in, image, error)))
        return fail(in + ": " + error);
    if (image.width == 0 || image.height == 0 || image.width > MaxTextureSize ||
        image.height > MaxTextureSize)
        return fail(in + ": the image is larger than " + std::to_string(MaxTextureSize));
    const TextureFileImage file =
        content::textureFromImage(image.bgra, image.width, image.height, code, mips);
    return writeFile(out, writeTextureImage(file)) ? 0 : 1;
}

int animated(int argc, char** argv) {
    std::vector<TextureFileImage> frames;
    for (int i = 3; i < argc; ++i) {
        std::vector<std::uint8_t> bytes;
        if (!readHostFile(argv[i], bytes)) return fail(std::string(argv[i]) + ": cannot be read");
        ByteReader in(bytes);
        TextureFileImage frame;
        std::string error;
        if (!readTextureImage(in, frame, &error)) return fail(std::string(argv[i]) + ": " + error);
        frames.push_back(std::move(frame));
    }
    return writeFile(argv[2], writeAnimatedTexture(frames)) ? 0 : 1;
}

int material(int argc, char** argv) {
    pc::MaterialFileDesc file;
    pc::MaterialPassDesc pass;
    pass.textureMaps = {{argv[3], 1, 0}};
    int i = 4;
    if (argc >= 6 && endsWith(argv[4], ".xvu") && endsWith(argv[5], ".xpu")) {
        pass.vertexShaderName = argv[4];
        pass.pixelShaderName = argv[5];
        i = 6;
    }
    const auto set = [&pass](const char* key, std::uint32_t v) {
        pass.renderStates[std::size_t(renderStateKeyIndex(key))] = v;
    };
    for (; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "blend") {
            set("ALPHABLENDENABLE", 1);
            set("SRCBLEND", std::uint32_t(platform::Blend::SrcAlpha));
            set("DESTBLEND", std::uint32_t(platform::Blend::InvSrcAlpha));
            set("ZWRITEENABLE", 0);
        } else if (option == "twosided") {
            set("CULLMODE", std::uint32_t(platform::Cull::None));
        } else {
            return usage();
        }
    }
    file.passes = {pass};
    const std::string text = pc::writeMaterialFile(file);
    return writeFile(argv[2], {text.begin(), text.end()}) ? 0 : 1;
}

void printImage(const TextureFileImage& t) {
    std::printf("format code %u, %u x %u, %zu levels%s%s\n", t.formatCode, t.width, t.height, t.levels.size(),
                t.olderLayout() ? ", older layout" : "", t.streamed() ? ", streamed" : "");
}

int info(char** argv) {
    std::vector<std::uint8_t> bytes;
    if (!readHostFile(argv[2], bytes)) return fail(std::string(argv[2]) + ": cannot be read");
    ByteReader in(bytes);
    std::string error;
    TextureFileImage image;
    if (endsWith(argv[2], ".atx")) {
        std::uint32_t count = 0;
        if (!readAnimatedTextureHeader(in, count, &error)) return fail(std::string(argv[2]) + ": " + error);
        std::printf("%u frames\n", count);
        for (std::uint32_t f = 0; f < count; ++f) {
            if (!readTextureImage(in, image, &error))
                return fail("frame " + std::to_string(f) + ": " + error);
            std::printf("frame %u: ", f);
            printImage(image);
        }
        return 0;
    }
    if (!readTextureImage(in, image, &error)) return fail(std::string(argv[2]) + ": " + error);
    printImage(image);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string command = argv[1];
    if (command == "texture" && argc >= 4) return texture(argc, argv);
    if (command == "animated" && argc >= 4) return animated(argc, argv);
    if (command == "material" && argc >= 4) return material(argc, argv);
    if (command == "info" && argc == 3) return info(argv);
    return usage();
}
