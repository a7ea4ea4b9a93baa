// The camera motions the motion-list fuzz target serves, and that its seeds name: "Fly" and
// "Dive" in the animation folder, with positions, turns, fields of view and events.
#pragma once

#include "engine/anim/motion.h"
#include "engine/core/math/quaternion.h"

namespace engine::fuzz {

inline Motion cameraFlight(const char* name, float seconds, float height) {
    Motion m;
    m.name = name;
    m.duration = seconds;
    m.flags = Motion::FlagShortRotations;
    MotionTrack camera;
    camera.node = "Camera";
    camera.translationTimes = {0.0f, seconds * 0.5f, seconds};
    camera.translations = {Vec3{0, height, -50, 1}, Vec3{40, height * 0.5f, 0, 1}, Vec3{0, 5, 50, 1}};
    Quaternion a, b;
    quaternionFromAxisAngle(a, 0.0f, Vec3{0, 1, 0, 0});
    quaternionFromAxisAngle(b, 2.5f, Vec3{0, 1, 0, 0});
    camera.rotationTimes = {0.0f, seconds};
    camera.rotations = {a, b};
    camera.fieldOfViewTimes = {0.0f, seconds};
    camera.fieldOfViews = {85.0f, 30.0f};
    m.tracks = {camera};
    m.events = {{seconds * 0.25f, "Horn"}, {seconds * 0.75f, "Flash"}};
    return m;
}

} // namespace engine::fuzz
