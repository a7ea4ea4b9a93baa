// kestrun-phys: writes ragdoll files (".phy") and physics collection files (".pco"), and
// runs the race's physics load headless.
//
//   kestrun-phys ragdoll <out.phy> <mass> <node>...
//        one rigid part per node, each of the given mass, each pinned to the one before
//        at its node's origin, and a terrain constraint over all of them
//   kestrun-phys collection <out.pco> <weight> <node>...
//        one rigid part per node, each of the given weight in pounds, each pinned to the
//        one before with part collision off
//   kestrun-phys created <out.pco> <weight> <node>...
//        one rigid part per node, each of the given weight in pounds, each a model of its
//        own made at its node's origin, facing along the node's z axis
//   kestrun-phys race <seconds> [passes] [--riders <file.phy>]
//        steps six vehicles and their rider ragdolls for the simulated time (1 constraint
//        pass unless given) and prints simulated seconds per wall-clock second; the riders
//        are the game's drivers (the content's ragdoll) unless another file is given
#include "engine/physics/physics_file_writer.h"
#include "engine/race/race_physics_load.h"

#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace engine;

int usage() {
    std::fprintf(stderr, "usage: kestrun-phys ragdoll <out.phy> <mass> <node>...\n"
                         "       kestrun-phys collection <out.pco> <weight> <node>...\n"
                         "       kestrun-phys created <out.pco> <weight> <node>...\n"
                         "       kestrun-phys race <seconds> [passes] [--riders <file.phy>]\n");
    return 2;
}

int save(const std::string& text, const char* path) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) {
        std::fprintf(stderr, "kestrun-phys: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

bool positive(const char* text, float* out) {
    char* end = nullptr;
    *out = std::strtof(text, &end);
    return end != text && *end == '\0' && *out > 0.0f;
}

int race(int argc, char** argv) {
    float seconds = 0.0f, passes = 1.0f;
    std::string riders = KESTRUN_RIDER_PHYSICS;
    int at = 3;
    // At most an hour of simulated time and 64 whole passes.
    if (!positive(argv[2], &seconds) || seconds > 3600.0f) return usage();
    if (at < argc && std::string(argv[at]) != "--riders") {
        if (!positive(argv[at], &passes) || passes > 64.0f || passes != std::floor(passes)) return usage();
        ++at;
    }
    if (at + 1 < argc && std::string(argv[at]) == "--riders") {
        riders = argv[at + 1];
        at += 2;
    }
    if (at != argc) return usage();
    engine::RacePhysicsLoad::Options options;
    options.passes = static_cast<int>(passes);
    std::ifstream in(riders, std::ios::binary);
    if (!in.is_open()) {
        std::fprintf(stderr, "kestrun-phys: cannot read the riders' physics file %s\n", riders.c_str());
        return 1;
    }
    options.riderPhysics = {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    engine::RacePhysicsLoad load(options);
    if (!load.ready()) {
        std::fprintf(stderr, "kestrun-phys: %s\n", load.error().c_str());
        return 1;
    }
    const auto steps = static_cast<long>(std::ceil(seconds / engine::RacePhysicsLoad::StepSeconds));
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < steps; ++i)
        load.step();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double simulated = static_cast<double>(steps) * engine::RacePhysicsLoad::StepSeconds;
    std::printf("%d bodies, %d pass%s: %.2f simulated s in %.3f s, %.1f times real time, state %016" PRIx64
                "\n",
                load.bodyCount(), options.passes, options.passes == 1 ? "" : "es", simulated, wall,
                simulated / wall, load.stateHash());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && argc <= 6 && std::string(argv[1]) == "race") return race(argc, argv);
    if (argc < 5) return usage();
    const std::string command = argv[1];
    float amount = 0.0f;
    if (!positive(argv[3], &amount)) {
        std::fprintf(stderr, "kestrun-phys: %s is not a positive number\n", argv[3]);
        return 2;
    }
    if (command == "ragdoll") {
        RagdollFileSource file;
        for (int i = 4; i < argc; ++i) {
            ParamSectionSource part;
            part.set("Type", std::string("RigidBody")).set("Name", std::string(argv[i])).set("Mass", amount);
            part.set("Inertia", Vec3{amount, amount, amount, 1.0f})
                .set("AngularRateDamping", Vec3{1, 1, 1, 1});
            file.parts.push_back(part);
            if (i > 4) {
                ParamSectionSource pin;
                pin.set("Type", std::string("PinToPart")).set("Part1", i - 4).set("Part2", i - 3);
                file.constraints.push_back(pin);
            }
        }
        ParamSectionSource ground;
        ground.set("Type", std::string("Terrain")).set("Restitution", 0.0f).set("Friction", 1.0f);
        file.constraints.push_back(ground);
        return save(writeRagdollFile(file), argv[2]);
    }
    if (command == "collection") {
        CollectionFileSource file;
        for (int i = 4; i < argc; ++i) {
            ParamSectionSource part;
            part.set("Type", std::string("RigidBody"))
                .set("Name", std::string(argv[i]))
                .set("Weight", amount);
            file.parts.push_back(part);
            if (i > 4) {
                ParamSectionSource pin;
                pin.set("Type", std::string("PinToBody")).set("Name1", std::string(argv[i - 1]));
                pin.set("Name2", std::string(argv[i])).set("DisablePartCollision", 1);
                file.constraints.push_back(pin);
            }
        }
        return save(writeCollectionFile(file), argv[2]);
    }
    if (command == "created") {
        CollectionFileSource file;
        for (int i = 4; i < argc; ++i) {
            ParamSectionSource part;
            part.set("Type", std::string("RigidBody"))
                .set("Name", std::string(argv[i]))
                .set("Weight", amount)
                .set("Create", 1);
            part.set("Position", Vec3{0, 0, 0, 1}).set("Look", Vec3{0, 0, 1, 1}).set("Up", Vec3{0, 1, 0, 1});
            file.parts.push_back(part);
        }
        return save(writeCollectionFile(file), argv[2]);
    }
    return usage();
}
