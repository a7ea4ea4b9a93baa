// kestrun-prt: writes particle group files (".prt") and emitter parameter files.
//
//   kestrun-prt atlas <out.prt> <texture size> <columns> <rows> [<group> <first> <last>]...
//        a square texture cut into columns x rows frames, row by row from the top left,
//        in texels, and the named groups of frames
//   kestrun-prt emitter <out> <generic|firework|fog|ring> [<key>=<value>]...
//        every key the kind reads, with its default unless given
#include "engine/render/particle_atlas.h"
#include "engine/render/particle_emitter_params.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace engine;

int usage() {
    std::fprintf(
        stderr,
        "usage: kestrun-prt atlas <out.prt> <texture size> <columns> <rows> [<group> <first> <last>]...\n"
        "       kestrun-prt emitter <out> <generic|firework|fog|ring> [<key>=<value>]...\n");
    return 2;
}

int save(const std::string& text, const char* path) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) {
        std::fprintf(stderr, "kestrun-prt: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

bool whole(const char* text, long low, long high, int* out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < low || value > high) return false;
    *out = static_cast<int>(value);
    return true;
}

int atlas(int argc, char** argv) {
    int size = 0, columns = 0, rows = 0;
    if (argc < 6 || (argc - 6) % 3 != 0 || !whole(argv[3], 1, 65536, &size) ||
        !whole(argv[4], 1, ParticleAtlas::MaxFrames, &columns) ||
        !whole(argv[5], 1, ParticleAtlas::MaxFrames, &rows) || columns * rows > ParticleAtlas::MaxFrames)
        return usage();
    ParticleGroupFileSource source;
    const float w = static_cast<float>(size) / static_cast<float>(columns);
    const float h = static_cast<float>(size) / static_cast<float>(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            source.frames.push_back({static_cast<float>(c) * w, static_cast<float>(r) * h,
                                     static_cast<float>(c + 1) * w, static_cast<float>(r + 1) * h});
    const int last = columns * rows - 1;
    for (int i = 6; i < argc; i += 3) {
        ParticleGroup group;
        group.named = true;
        group.name = argv[i];
        if (!whole(argv[i + 1], 0, last, &group.firstFrame) ||
            !whole(argv[i + 2], group.firstFrame, last, &group.lastFrame)) {
            std::fprintf(stderr, "kestrun-prt: group %s needs frames within 0 to %d, first before last\n",
                         argv[i], last);
            return 2;
        }
        source.groups.push_back(group);
    }
    std::string error;
    const std::string text = writeParticleGroupFile(source, &error);
    if (text.empty()) {
        std::fprintf(stderr, "kestrun-prt: %s\n", error.c_str());
        return 2;
    }
    return save(text, argv[2]);
}

int emitter(int argc, char** argv) {
    if (argc < 4) return usage();
    const struct {
        const char* name;
        ParticleEmitterKind kind;
    } kinds[] = {{"generic", ParticleEmitterKind::Generic},
                 {"firework", ParticleEmitterKind::Firework},
                 {"fog", ParticleEmitterKind::Fog},
                 {"ring", ParticleEmitterKind::Ring}};
    const ParticleEmitterKind* kind = nullptr;
    for (const auto& k : kinds)
        if (std::strcmp(argv[3], k.name) == 0) kind = &k.kind;
    if (!kind) return usage();
    std::vector<std::pair<std::string, std::string>> values;
    for (int i = 4; i < argc; ++i) {
        const char* eq = std::strchr(argv[i], '=');
        if (!eq || eq == argv[i]) {
            std::fprintf(stderr, "kestrun-prt: %s is not <key>=<value>\n", argv[i]);
            return 2;
        }
        values.emplace_back(std::string(argv[i], static_cast<std::size_t>(eq - argv[i])),
                            std::string(eq + 1));
    }
    std::string error;
    const std::string text = writeEmitterParameterFile(*kind, values, &error);
    if (text.empty()) {
        std::fprintf(stderr, "kestrun-prt: %s\n", error.c_str());
        return 2;
    }
    return save(text, argv[2]);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    if (std::strcmp(argv[1], "atlas") == 0) return atlas(argc, argv);
    if (std::strcmp(argv[1], "emitter") == 0) return emitter(argc, argv);
    return usage();
}
