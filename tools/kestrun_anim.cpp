// kestrun-anim: writes and checks the animation library's files.
//
//   kestrun-anim turn <out.mtn> <name> <node> <seconds> <degrees> [loop]
//        a motion in which the node turns about its z axis from 0 to the angle
//   kestrun-anim pulse <out.mph> <name> <seconds> <target>
//        a morph whose one target's weight rises from 0 to 1 and back
//   kestrun-anim controller <out.mcf> <model> [motion <file>]... [morph <file>]...
//        a motion controller file naming the model's geometry and what it plays
//   kestrun-anim check <file>
//        reads a motion, morph or motion controller file and says what it holds
#include "engine/anim/motion.h"
#include "engine/anim/motion_controller_file.h"
#include "engine/anim/motion_file_writer.h"
#include "engine/core/data/byte_writer.h"
#include "engine/core/math/packed_rotation.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/trig_tables.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace engine;

int usage() {
    std::fprintf(stderr,
                 "usage: kestrun-anim turn <out.mtn> <name> <node> <seconds> <degrees> [loop]\n"
                 "       kestrun-anim pulse <out.mph> <name> <seconds> <target>\n"
                 "       kestrun-anim controller <out.mcf> <model> [motion <file>]... [morph <file>]...\n"
                 "       kestrun-anim check <file>\n");
    return 2;
}

bool number(const char* text, float* out) {
    char* end = nullptr;
    *out = std::strtof(text, &end);
    return end != text && *end == '\0';
}

int write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    if (writeBytesToFile(path, bytes)) return 0;
    std::fprintf(stderr, "kestrun-anim: cannot write %s\n", path.c_str());
    return 1;
}

int turn(int argc, char** argv) {
    float seconds = 0, degrees = 0;
    if (argc < 7 || !number(argv[5], &seconds) || seconds <= 0 || !number(argv[6], &degrees)) return usage();
    Motion m;
    m.name = argv[3];
    m.duration = seconds;
    m.flags =
        Motion::FlagShortRotations | (argc > 7 && std::string(argv[7]) == "loop" ? Motion::FlagLoops : 0u);
    MotionTrack track;
    track.node = argv[4];
    Quaternion from, to;
    const Vec3 axis{0, 0, 1, 0};
    quaternionFromAxisAngle(from, 0.0f, axis);
    quaternionFromAxisAngle(to, degrees * 0.017453293f, axis);
    track.rotationTimes = {0.0f, seconds};
    track.rotations = {from, to};
    m.tracks = {track};
    return write(argv[2], writeMotionFile(m));
}

int pulse(int argc, char** argv) {
    float seconds = 0;
    if (argc < 6 || !number(argv[4], &seconds) || seconds <= 0) return usage();
    Morph m;
    m.name = argv[3];
    m.duration = seconds;
    m.targets = {MorphTarget{argv[5], {}}};
    m.keyTimes = {0.0f, seconds * 0.5f, seconds};
    m.keyWeights = {0.0f, 1.0f, 0.0f};
    return write(argv[2], writeMorphFile(m));
}

int controller(int argc, char** argv) {
    if (argc < 4) return usage();
    MotionControllerFile f;
    f.model = argv[3];
    for (int i = 4; i + 1 < argc; i += 2) {
        const std::string kind = argv[i];
        if (kind == "motion")
            f.motions.push_back(argv[i + 1]);
        else if (kind == "morph")
            f.morphs.push_back(argv[i + 1]);
        else
            return usage();
    }
    if ((argc - 4) % 2 != 0) return usage();
    return write(argv[2], writeMotionControllerFile(f));
}

int check(const char* path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "kestrun-anim: cannot read %s\n", path);
        return 1;
    }
    std::string error;
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), MotionFileMagic, 4) == 0) {
        Motion m;
        if (!readMotionFile(bytes, m, &error))
            return std::fprintf(stderr, "%s: refused: %s\n", path, error.c_str()), 1;
        std::printf("motion %s: %.3f s%s, %zu tracks\n", m.name.c_str(), m.duration,
                    m.loops() ? ", loops" : "", m.tracks.size());
        for (const MotionTrack& t : m.tracks)
            std::printf("  %s: %zu rotation keys, %zu translation keys\n", t.node.c_str(), t.rotations.size(),
                        t.translations.size());
    } else if (bytes.size() >= 4 && std::memcmp(bytes.data(), MorphFileMagic, 4) == 0) {
        Morph m;
        if (!readMorphFile(bytes, m, &error))
            return std::fprintf(stderr, "%s: refused: %s\n", path, error.c_str()), 1;
        std::printf("morph %s: %.3f s, %zu targets, %zu keys\n", m.name.c_str(), m.duration, m.targets.size(),
                    m.keyTimes.size());
    } else {
        MotionControllerFile f;
        if (!readMotionControllerFile(bytes, f, &error))
            return std::fprintf(stderr, "%s: refused: %s\n", path, error.c_str()), 1;
        std::printf("motion controller: model %s, %zu motions, %zu morphs\n", f.model.c_str(),
                    f.motions.size(), f.morphs.size());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    buildMathTables();
    buildRotationCodeTables();
    if (argc < 3) return usage();
    const std::string command = argv[1];
    if (command == "turn") return turn(argc, argv);
    if (command == "pulse") return pulse(argc, argv);
    if (command == "controller") return controller(argc, argv);
    if (command == "check") return check(argv[2]);
    return usage();
}
