// The follow camera on the built-in valley: a scripted vehicle drives a lap of the track
// over the real ground and models, and every step the camera's eye is above the ground,
// outside every model and keeps the vehicle in view.
#include "engine/core/data/data_access.h"
#include "engine/race/game/qv_camera_controller.h"
#include "engine/race/game/qv_follow_camera.h"
#include "engine/race/player.h"
#include "engine/race/tests/camera_test_support.h"
#include "engine/render/camera.h"
#include "engine/render/light_manager.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/collision_object_model.h"
#include "engine/scene/terrain.h"
#include "engine/world/streaming_manager.h"
#include "tools/content_build/common_content.h"
#include "tools/content_build/model_source.h"
#include "tools/content_build/tests/content_fixture.h"
#include "tools/content_build/track_builder.h"
#include "tools/content_build/track_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>

namespace {

using content::ModelPart;
using engine::Vec3;

constexpr float DegreesToRadians = 0.017453292f;
constexpr float Below = -1e30f;

// A point in a part's own frame: centred on the part's box, turned back by its turn.
Vec3 inPart(const ModelPart& part, const Vec3& model) {
    const float dx = model.x - part.centre.x, dz = model.z - part.centre.z;
    const float c = std::cos(part.turn * DegreesToRadians), s = std::sin(part.turn * DegreesToRadians);
    return Vec3{dx * c - dz * s, model.y - (part.centre.y - part.size.y / 2), dx * s + dz * c, 1};
}

// The height of the part's top above its base at a point of its footprint; Below off it.
float partTop(const ModelPart& part, const Vec3& local) {
    const float hx = part.size.x / 2, hz = part.size.z / 2;
    if (part.shape == ModelPart::Shape::Cylinder) {
        if ((local.x / hx) * (local.x / hx) + (local.z / hz) * (local.z / hz) > 1) return Below;
        return part.size.y;
    }
    if (std::fabs(local.x) > hx || std::fabs(local.z) > hz) return Below;
    switch (part.shape) {
    case ModelPart::Shape::Wedge:
        return part.size.y * (local.z + hz) / part.size.z;
    case ModelPart::Shape::Roof:
        return part.size.y * (1 - std::fabs(local.z) / hz);
    default:
        return part.size.y;
    }
}

// One placed model of the level with its parts.
struct Placed {
    const content::ModelSource* source;
    Vec3 position, look;

    Vec3 toModel(const Vec3& p) const {
        const float dx = p.x - position.x, dz = p.z - position.z;
        // The model's +z is its look on the ground, its +x the right of it.
        return Vec3{dx * look.z - dz * look.x, p.y - position.y, dx * look.x + dz * look.z, 1};
    }
    bool contains(const Vec3& p) const {
        const Vec3 m = toModel(p);
        for (const ModelPart& part : source->parts) {
            const Vec3 local = inPart(part, m);
            if (local.y >= 0 && local.y <= partTop(part, local)) return true;
        }
        return false;
    }
    // The highest top of the model at the point's x and z; Below off it.
    float top(const Vec3& p) const {
        const Vec3 m = toModel(p);
        float best = Below;
        for (const ModelPart& part : source->parts) {
            const Vec3 local = inPart(part, m);
            const float t = partTop(part, local);
            if (t > Below) best = std::max(best, t + part.centre.y - part.size.y / 2 + position.y);
        }
        return best;
    }
};

class ValleyCamera : public content::test::ContentReadBack {};

TEST_F(ValleyCamera, TheFollowCameraStaysAboveTheGroundOutsideTheModelsAndOnTheVehicle) {
    const std::filesystem::path root = KESTRUN_CONTENT;
    std::string text, error;
    content::TrackSource track;
    ASSERT_TRUE(content::readSourceFile(root / "tracks" / "Valley" / "track.txt", text, &error)) << error;
    ASSERT_TRUE(content::parseTrackSource(text, track, &error)) << error;
    const content::TrackPath path = content::buildTrackPath(track);
    std::map<std::string, content::ModelSource> models;
    ASSERT_TRUE(content::readModels(root / "common", models, &error)) << error;

    engine::DataAccess& data = *engine::DataAccess::current();
    ASSERT_NE(data.mount("Env\\Valley\\Valley.res"), 0);
    ASSERT_NE(data.mount("Env\\Valley\\Valley_mst.res"), 0);
    ASSERT_GT(render->tables.materials.load("MST\\Env\\Valley.mst"), 0);
    engine::LightManager lights;
    engine::StreamingManager streaming;
    {
        engine::BasicScene scene;
        ASSERT_EQ(scene.loadScene("Env\\Valley\\Valley"), 1);
        std::vector<Placed> placed;
        for (const engine::CollisionObjectModel* m : scene.collisionModels()) {
            const std::string name = std::filesystem::path(m->collisionName).stem().string();
            ASSERT_TRUE(models.count(name)) << name;
            Vec3 look = m->lookVector;
            look.y = 0;
            engine::normalize3(look, look);
            placed.push_back({&models.at(name), m->position, look});
        }
        ASSERT_GT(placed.size(), 50u);
        const auto ground = [&](float x, float z) {
            Vec3 p{x, 0, z, 1};
            scene.terrain->getHeight(p, nullptr, 0, nullptr);
            float y = p.y;
            for (const Placed& m : placed)
                y = std::max(y, m.top(Vec3{x, y, z, 1}));
            return y;
        };

        // The vehicle, its driver and the player's camera as the race world makes them.
        engine::test::FollowedVehicle vehicle;
        vehicle.record.presetName = "FC_Default.ini";
        engine::Player player;
        player.addInputReceiver(&vehicle);
        engine::Camera camera(false);
        camera.setScreen(4.0f / 3.0f, 640, 480);
        camera.setClipPlanes(1.0f, 4000.0f);
        engine::QvCameraController controller;
        controller.load(&camera, 0, &scene, 0, nullptr, "Cam\\FPPreset.ini");
        controller.attachPlayer(&player);
        ASSERT_GE(controller.chase->presetCount(), 3) << "the vehicle's presets from the built-in bundle";
        controller.setSelected(controller.chase, 0);
        controller.restoreSelected();
        ASSERT_EQ(controller.current, controller.followCamera);

        // A lap offset to the right of the centre line (feet), showing each view for a while.
        struct Lap {
            float offset;
            std::vector<std::int32_t> views;
            bool raceCamera;
        };
        const Lap laps[] = {{0.0f, {0, 1, 2}, false},
                            {13.0f, {2, 3, 0}, false},
                            {-13.0f, {1, 0, 3}, false},
                            {6.0f, {0, 1}, true}};
        int hitSteps = 0, airborneSteps = 0;
        for (const Lap& lap : laps) {
            SCOPED_TRACE("offset " + std::to_string(lap.offset) + (lap.raceCamera ? ", race camera" : ""));
            controller.chooseChaseCamera(lap.raceCamera ? engine::QvCameraController::HillClimbActivity : 0);
            ASSERT_GE(controller.chase->presetCount(), 4);
            const float dt = 1.0f / 30;
            // From just past the start gate round to just before it.
            float distance = 10.0f, speed = 0.0f, heading = 0.0f, fall = 0.0f;
            Vec3 previous{0, 0, 0, 1};
            int steps = 0;
            for (; distance < path.length - 10.0f; ++steps) {
                // Every few seconds the next view.
                if (steps % 600 == 0) {
                    controller.chase->selectPreset(lap.views[std::size_t(steps / 600) % lap.views.size()]);
                    controller.cutToCurrent();
                }
                speed = std::min(85.0f, speed + 25.0f * dt);
                distance += speed * dt;
                const auto centre = path.pointAt(distance);
                const auto tangent = path.tangentAt(distance);
                const float x = centre[0] + tangent[1] * lap.offset, z = centre[1] - tangent[0] * lap.offset;
                // Up whatever it drives onto, through the air off a lip.
                const float floor = ground(x, z) + 1.5f;
                Vec3 p{x, floor, z, 1};
                if (steps > 0 && previous.y + fall * dt > floor) {
                    fall -= 32.2f * dt;
                    p.y = previous.y + fall * dt;
                } else {
                    // Off a lip no faster upwards than a ramp's slope launches.
                    fall = steps > 0 ? std::min((floor - previous.y) / dt, speed * 0.35f) : 0.0f;
                }
                if (steps == 0) previous = p;
                const Vec3 velocity{(p.x - previous.x) / dt, (p.y - previous.y) / dt, (p.z - previous.z) / dt,
                                    0};
                const float nowHeading = std::atan2(tangent[0], tangent[1]);
                float turn = nowHeading - heading;
                turn -= std::round(turn / engine::TwoPi) * engine::TwoPi;
                heading = nowHeading;
                engine::CameraInterface& c = vehicle.camera;
                c.position = p;
                c.velocity = velocity;
                c.speed = engine::length3(velocity);
                c.airborne = p.y > floor ? 1 : 0;
                c.forward = Vec3{tangent[0], velocity.y / std::max(speed, 1.0f), tangent[1], 0};
                engine::normalize3(c.forward, c.forward);
                c.angularVelocity = Vec3{0, steps == 0 ? 0.0f : turn / dt, 0, 0};
                previous = p;
                controller.tick(dt);
                airborneSteps += c.airborne;
                hitSteps += controller.chase->rayHit;

                const Vec3 eye = camera.position;
                Vec3 under = eye;
                scene.terrain->getHeight(under, nullptr, 0, nullptr);
                ASSERT_GT(eye.y, under.y + 1.0f) << "step " << steps << " at " << eye.x << ", " << eye.z;
                for (const Placed& m : placed)
                    ASSERT_FALSE(m.contains(eye)) << "step " << steps << ": inside a " << m.source->name;
                // The vehicle is on the screen.
                const auto& vp = camera.viewProjection.m;
                float clip[4];
                for (int i = 0; i < 4; ++i)
                    clip[i] = p.x * vp[0][i] + p.y * vp[1][i] + p.z * vp[2][i] + vp[3][i];
                ASSERT_GT(clip[3], 0.0f) << "step " << steps;
                ASSERT_LE(std::fabs(clip[0] / clip[3]), 1.0f) << "step " << steps;
                ASSERT_LE(std::fabs(clip[1] / clip[3]), 1.0f) << "step " << steps;
                ASSERT_LE(clip[2] / clip[3], 1.0f) << "step " << steps;
            }
            EXPECT_GT(steps, 1500) << "a whole lap";
        }
        // The ramps throw the vehicle, and the models hold the camera now and then.
        EXPECT_GT(airborneSteps, 100);
        EXPECT_GT(hitSteps, 0);
        player.removeAllInputReceivers();
    }
    data.unmount("Env\\Valley\\Valley.res", true);
    data.unmount("Env\\Valley\\Valley_mst.res", true);
}

} // namespace
