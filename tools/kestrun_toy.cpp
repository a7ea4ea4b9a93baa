// kestrun-toy: writes toy files and bird paths, and checks toy files.
//
//   kestrun-toy props <out.toy> <name>@<x,y,z>...
//        a toy file of matrix toys, one placed at each point
//   kestrun-toy path <out.vue> <x,y,z>...
//        a bird path through the points, one key frame each, upright
//   kestrun-toy check <file.toy>
//        loads the toy file as a level does, without a scene, and says what it made
#include "engine/core/data/byte_writer.h"
#include "engine/core/data/param_file.h"
#include "engine/core/math/trig_tables.h"
#include "engine/scene/bird_path.h"
#include "engine/scene/toy_file_writer.h"
#include "engine/scene/toy_manager.h"
#include "engine/scene/toy_object.h"
#include "engine/scene/trigger_object.h"
#include "platform/os/trace.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace engine;

int usage() {
    std::fprintf(stderr, "usage: kestrun-toy props <out.toy> <name>@<x,y,z>...\n"
                         "       kestrun-toy path <out.vue> <x,y,z>...\n"
                         "       kestrun-toy check <file.toy>\n");
    return 2;
}

bool point(const std::string& text, Vec3* out) {
    float v[3];
    std::istringstream in(text);
    char comma1 = 0, comma2 = 0;
    if (!(in >> v[0] >> comma1 >> v[1] >> comma2 >> v[2]) || comma1 != ',' || comma2 != ',' || !in.eof())
        return false;
    *out = Vec3{v[0], v[1], v[2], 1.0f};
    return true;
}

int props(int argc, char** argv) {
    ToyFileSource f;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        const std::size_t at = arg.find('@');
        Vec3 p;
        if (at == std::string::npos || at == 0 || !point(arg.substr(at + 1), &p)) return usage();
        ParamSectionSource toy;
        toy.set("Name", arg.substr(0, at)).set("Position", p);
        f.matrixToys.push_back(toy);
    }
    if (writeTextToFile(argv[2], writeToyFile(f))) return 0;
    std::fprintf(stderr, "kestrun-toy: cannot write %s\n", argv[2]);
    return 1;
}

int path(int argc, char** argv) {
    std::vector<BirdKeyFrame> frames;
    for (int i = 3; i < argc; ++i) {
        Vec3 p;
        if (!point(argv[i], &p)) return usage();
        frames.push_back({p, Vec3{0, 1, 0, 1}});
    }
    if (writeTextToFile(argv[2], writeBirdPath(frames))) return 0;
    std::fprintf(stderr, "kestrun-toy: cannot write %s\n", argv[2]);
    return 1;
}

int check(const char* file) {
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ParamFile params;
    if (!in.good() && !in.eof()) return std::fprintf(stderr, "kestrun-toy: cannot read %s\n", file), 1;
    if (!params.loadText(text)) return std::fprintf(stderr, "%s: not a parameter file\n", file), 1;
    platform::setTraceSink([](platform::TraceLevel level, std::string_view, std::string_view line) {
        if (level >= platform::TraceLevel::Warning)
            std::printf("warning: %.*s\n", static_cast<int>(line.size()), line.data());
    });
    ToyManager manager;
    manager.loadTriggers(&params);
    manager.loadToys(&params);
    std::printf("%d toys, %d triggers\n", manager.toyCount(), manager.triggerCount());
    for (int i = 0; i < manager.toyCount(); ++i)
        std::printf("  toy %s\n", manager.toy(i)->name() ? manager.toy(i)->name() : "(no name)");
    for (int i = 0; i < manager.triggerCount(); ++i)
        std::printf("  trigger %s: %d actions\n",
                    manager.trigger(i)->name() ? manager.trigger(i)->name() : "(no name)",
                    manager.trigger(i)->actionCount());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    buildMathTables();
    if (argc < 3) return usage();
    const std::string command = argv[1];
    if (command == "props") return props(argc, argv);
    if (command == "path") return path(argc, argv);
    if (command == "check") return check(argv[2]);
    return usage();
}
