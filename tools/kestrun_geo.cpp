// kestrun-geo: writes geometry files (".dxg").
//
//   kestrun-geo box <out.dxg> <halfX> <halfY> <halfZ> <material> [<child>...]
//        a root node whose bounds are the box, each named child a node under it with the
//        same bounds, and one detail level with one geometry: the box's top face as a strip
#include "engine/render/geometry_file_writer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace engine;

int usage() {
    std::fprintf(stderr,
                 "usage: kestrun-geo box <out.dxg> <halfX> <halfY> <halfZ> <material> [<child>...]\n");
    return 2;
}

bool positive(const char* text, float* out) {
    char* end = nullptr;
    *out = std::strtof(text, &end);
    return end != text && *end == '\0' && *out > 0.0f;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 7 || std::string(argv[1]) != "box") {
        return usage();
    }
    float half[3];
    for (int i = 0; i < 3; ++i) {
        if (!positive(argv[3 + i], &half[i])) {
            std::fprintf(stderr, "kestrun-geo: %s is not a positive number\n", argv[3 + i]);
            return 2;
        }
    }
    GeometryNodeSource root{"root"};
    root.halfExtent = Vec3{half[0], half[1], half[2], 1.0f};
    root.radius = std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
    GeometryFileSource file;
    file.nodes = {root};
    for (int i = 7; i < argc; ++i) {
        GeometryNodeSource child = root;
        child.name = argv[i];
        child.parent = 0;
        file.nodes.push_back(child);
    }
    file.materials = {argv[6]};
    GeometrySurfaceSource top;
    top.positions = {{-half[0], half[1], -half[2], 1},
                     {half[0], half[1], -half[2], 1},
                     {-half[0], half[1], half[2], 1},
                     {half[0], half[1], half[2], 1}};
    top.strip = {0, 1, 2, 3};
    file.levels = {GeometryLevelSource{0.0f, {top}}};
    if (!writeGeometryFile(argv[2], file)) {
        std::fprintf(stderr, "kestrun-geo: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
