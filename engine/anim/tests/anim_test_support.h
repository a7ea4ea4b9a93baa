// Fixtures of the animation tests, made by our own writers: a gate model whose arm swings,
// its motions and morph, its motion controller file and collision, in one archive.
#pragma once

#include "engine/anim/motion.h"
#include "engine/anim/motion_file_writer.h"
#include "engine/anim/motion_library.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/trig_tables.h"
#include "engine/physics/collision_file_writer.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/tests/physics_world_support.h"
#include "engine/render/geometry_file_writer.h"

#include <string>
#include <utility>
#include <vector>

namespace anim_test {

using engine::Motion;
using engine::Quaternion;
using engine::Vec3;

inline Quaternion turn(float degrees, const Vec3& axis = Vec3{0, 0, 1, 0}) {
    Quaternion q;
    engine::quaternionFromAxisAngle(q, degrees * 0.017453293f, axis);
    return q;
}

// A post "Gate" with an arm "Arm" one foot up it.
inline engine::GeometryFileSource gateModel() {
    engine::GeometryFileSource f;
    engine::GeometryNodeSource arm{"Arm"};
    arm.parent = 0;
    arm.local.m[3][1] = 1.0f;
    f.nodes = {engine::GeometryNodeSource{"Gate"}, arm};
    f.materials = {"Paint"};
    f.levels = {engine::GeometryLevelSource{0.0f, {engine::GeometrySurfaceSource{}}}};
    return f;
}

// A motion of the arm alone, its keys to be filled.
inline Motion armMotion(const char* name, float seconds, std::uint32_t flags) {
    Motion m;
    m.name = name;
    m.duration = seconds;
    m.flags = flags;
    m.tracks.resize(1);
    m.tracks[0].node = "Arm";
    return m;
}

// The arm turns about z from 0 to 90 degrees in `seconds` and slides a foot sideways.
inline Motion swing(const char* name = "Swing", float seconds = 1.0f,
                    std::uint32_t flags = Motion::FlagShortRotations) {
    Motion m = armMotion(name, seconds, flags);
    engine::MotionTrack& arm = m.tracks[0];
    arm.rotationTimes = {0.0f, seconds};
    arm.rotations = {turn(0), turn(90)};
    arm.translationTimes = {0.0f, seconds};
    arm.translations = {Vec3{0, 1, 0, 1}, Vec3{1, 1, 0, 1}};
    engine::MotionTrack missing;
    missing.node = "Tail"; // no such node: the track is left out
    missing.rotationTimes = {0.0f};
    missing.rotations = {turn(45)};
    m.tracks.push_back(missing);
    return m;
}

// One motion that holds the arm still at an angle: a pose to tell motions apart.
inline Motion hold(const char* name, float degrees, float seconds = 1.0f, std::uint32_t flags = 0) {
    Motion m = armMotion(name, seconds, flags);
    m.tracks[0].rotationTimes = {0.0f};
    m.tracks[0].rotations = {turn(degrees)};
    return m;
}

inline engine::Morph blink() {
    engine::Morph m;
    m.name = "Blink";
    m.duration = 0.5f;
    engine::MorphTarget shut;
    shut.name = "Shut";
    shut.offsets = {{0, Vec3{0, -0.1f, 0, 0}}};
    m.targets = {shut};
    m.keyTimes = {0.0f, 0.25f, 0.5f};
    m.keyWeights = {0.0f, 1.0f, 0.0f};
    return m;
}

inline engine::CollisionMeshSource plate(float x) {
    engine::CollisionMeshSource mesh;
    using physics_world::v;
    mesh.positions = {v(x, 0, 0), v(x, 0, 1), v(x + 1, 0, 0), v(x + 1, 0, 1)};
    mesh.faces = {{7, Vec3{0, 1, 0, 0}, {0, 1, 2}}, {8, Vec3{0, 1, 0, 0}, {2, 1, 3}}};
    engine::CollisionFileNode root = engine::fitCollisionNode(mesh.positions.data(), 4);
    root.left = engine::LeafReference | 0;
    root.right = engine::LeafReference | 1;
    mesh.nodes = {root};
    return mesh;
}

// "Anim\gate.mcf" (model "gate", motions swing, open, shut and wave, morph blink), the
// geometry "gate.dxg" and the arm's collision "Anim\gate.col".
inline std::vector<std::pair<std::string, std::vector<std::uint8_t>>> gateFiles() {
    engine::MotionControllerFile mcf;
    mcf.model = "gate";
    mcf.motions = {"swing.mtn", "open.mtn", "shut.mtn", "wave.mtn"};
    mcf.morphs = {"blink.mph"};
    std::vector<engine::CollisionHierarchyPart> parts(1);
    parts[0].nodeIndex = 1;
    parts[0].mesh = plate(0);
    const auto mcfBytes = engine::writeMotionControllerFile(mcf);
    return {{"gate.dxg", engine::writeGeometryFile(gateModel())},
            {"Anim\\gate.mcf", mcfBytes},
            {"gate.mcf", mcfBytes},
            {"Anim\\swing.mtn", engine::writeMotionFile(swing())},
            {"Anim\\open.mtn", engine::writeMotionFile(hold("Open", 90))},
            {"Anim\\shut.mtn", engine::writeMotionFile(hold("Shut", 0))},
            {"Anim\\wave.mtn", engine::writeMotionFile(swing("Wave", 2.0f, Motion::FlagLoops))},
            {"Anim\\blink.mph", engine::writeMorphFile(blink())},
            {"Anim\\gate.col", engine::writeCollisionHierarchy(parts, 2, false)}};
}

} // namespace anim_test
