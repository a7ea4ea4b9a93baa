// kestrun-geo: writes geometry files (".dxg").
//
//   kestrun-geo box <out.dxg> <halfX> <halfY> <halfZ> <material> [--far <threshold> <material>]...
//                   [<child>...]
//        a box model: a root node whose bounds are the box, each named child a node under it
//        with the same bounds, and one detail level holding the whole box (six faces with
//        outward normals and texture coordinates 0 to 1 across each face) drawn with the
//        material. Each --far sets the threshold of the level before it (the scale of focal
//        length over distance below whose inverse the next level is drawn) and adds a level
//        with the same box drawn with its own material.
#include "engine/render/geometry_file_writer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace engine;

int usage() {
    std::fprintf(stderr, "usage: kestrun-geo box <out.dxg> <halfX> <halfY> <halfZ> <material> "
                         "[--far <threshold> <material>]... [<child>...]\n");
    return 2;
}

bool positive(const char* text, float* out) {
    char* end = nullptr;
    *out = std::strtof(text, &end);
    return end != text && *end == '\0' && *out > 0.0f && std::isfinite(*out);
}

int notPositive(const char* text) {
    std::fprintf(stderr, "kestrun-geo: %s is not a positive number\n", text);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 7 || std::string(argv[1]) != "box") {
        return usage();
    }
    float half[3];
    for (int i = 0; i < 3; ++i) {
        if (!positive(argv[3 + i], &half[i])) {
            return notPositive(argv[3 + i]);
        }
    }
    GeometryNodeSource root{"root"};
    root.halfExtent = Vec3{half[0], half[1], half[2], 1.0f};
    root.radius = std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
    GeometryFileSource file;
    file.nodes = {root};
    file.materials = {argv[6]};
    file.levels = {GeometryLevelSource{0.0f, {boxSurface(half[0], half[1], half[2], 0)}}};
    int arg = 7;
    while (arg < argc && std::string(argv[arg]) == "--far") {
        if (arg + 2 >= argc) {
            return usage();
        }
        float threshold = 0.0f;
        if (!positive(argv[arg + 1], &threshold)) {
            return notPositive(argv[arg + 1]);
        }
        if (file.levels.size() == 255 || file.materials.size() == 255) {
            std::fprintf(stderr, "kestrun-geo: a file holds at most 255 levels\n");
            return 2;
        }
        file.levels.back().threshold = threshold;
        const auto slot = static_cast<std::uint32_t>(file.materials.size());
        file.materials.push_back(argv[arg + 2]);
        file.levels.push_back(GeometryLevelSource{0.0f, {boxSurface(half[0], half[1], half[2], slot)}});
        arg += 3;
    }
    for (; arg < argc; ++arg) {
        GeometryNodeSource child = root;
        child.name = argv[arg];
        child.parent = 0;
        file.nodes.push_back(child);
    }
    if (!writeGeometryFile(argv[2], file)) {
        std::fprintf(stderr, "kestrun-geo: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
