// The player's follow camera in a race on the valley, headless: the content buggy, driven by
// its computer driver against one other, does a lap in each view the player can choose, over
// the real ground and models, and at the end of every frame that the chase view shows, the
// eye is above the ground, outside every model's collision mesh and keeps the buggy on the
// screen, also on the frame that the race puts the buggy back after a wreck.
#include "engine/core/math/math_random.h"
#include "engine/core/math/matrix4.h"
#include "engine/core/math/trig_tables.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/core/virtual_network.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/collision_shape_kind.h"
#include "engine/race/game/qv_camera_controller.h"
#include "engine/race/racer_record.h"
#include "engine/race/simple_follow_camera.h"
#include "engine/render/camera.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/collision_object_model.h"
#include "engine/scene/terrain.h"
#include "game/shell/world/qv_world.h"
#include "game/shell/world/track_view.h"
#include "game/vehicles/qv_vehicle.h"
#include "platform/os/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace game {
namespace {

using engine::Vec3;

constexpr float Step = 1.0f / 30.0f;
// The eye keeps at least this much air under it.
constexpr float Clearance = 0.5f;

// Crossings of the upward line from p through one mesh's triangles, in the world.
int crossingsAbove(const engine::VelmiranCollisionObject& mesh, const Vec3& p) {
    const engine::CollisionMeshData* data = mesh.data();
    if (data == nullptr) return 0;
    const float px = p.x + 1.37e-3f, pz = p.z + 0.71e-3f;
    int crossings = 0;
    for (const engine::MeshTriangle& t : data->faces) {
        Vec3 v[3];
        for (int k = 0; k < 3; ++k)
            engine::transformPoint(v[k], data->vertex(t.v[k]), mesh.meshMatrix);
        // The point's x and z inside the triangle's shadow on the ground, by the signs of the
        // edges, the point moved by a little off the grid the models are made on so that it
        // falls on no shared edge.
        int positive = 0, negative = 0;
        for (int k = 0; k < 3; ++k) {
            const Vec3& a = v[k];
            const Vec3& b = v[(k + 1) % 3];
            const float side = (b.x - a.x) * (pz - a.z) - (b.z - a.z) * (px - a.x);
            positive += side > 0;
            negative += side < 0;
        }
        if (positive != 3 && negative != 3) continue;
        // The triangle's height over the point.
        const Vec3 e1{v[1].x - v[0].x, v[1].y - v[0].y, v[1].z - v[0].z, 0};
        const Vec3 e2{v[2].x - v[0].x, v[2].y - v[0].y, v[2].z - v[0].z, 0};
        const float nx = e1.y * e2.z - e1.z * e2.y, ny = e1.z * e2.x - e1.x * e2.z,
                    nz = e1.x * e2.y - e1.y * e2.x;
        if (std::fabs(ny) < 1e-9f) continue;
        const float y = v[0].y - (nx * (px - v[0].x) + nz * (pz - v[0].z)) / ny;
        crossings += y > p.y;
    }
    return crossings;
}

// The collision object holds the point: an odd count of its surfaces above it. Models stand
// on the ground open below, so the upward line is the one that sees them closed.
bool inside(engine::CollisionObject* object, const Vec3& p) {
    Vec3 centre, half;
    object->getBounds(&centre, &half);
    if (std::fabs(p.x - centre.x) > half.x || std::fabs(p.y - centre.y) > half.y ||
        std::fabs(p.z - centre.z) > half.z)
        return false;
    if (object->shapeKind == engine::ShapeMesh)
        return crossingsAbove(*static_cast<engine::VelmiranCollisionObject*>(object), p) % 2 == 1;
    if (object->shapeKind == engine::ShapeHierarchy) {
        auto& hierarchy = *static_cast<engine::VelmiranHierarchyCollisionObject*>(object);
        for (int i = 0; i < hierarchy.partCount(); ++i)
            if (hierarchy.part(i).active != 0 && crossingsAbove(*hierarchy.part(i).mesh, p) % 2 == 1)
                return true;
    }
    return false;
}

class FollowCameraLap : public ::testing::Test {
protected:
    void SetUp() override {
        engine::buildMathTables();
        engine::randomInt(0, 0);
        platform::seedRandom(3);
        for (const char* archive : {"Common.pak", "Valley.pak"})
            ASSERT_GE(files.paks->addArchive(std::string(KESTRUN_DATA) + "/" + archive), 0)
                << "build the content first: " << archive;
    }
    void TearDown() override {
        if (world) {
            world->detach();
            world->release();
        }
    }

    engine::test::FileSystemFixture files;
    engine::VirtualNetwork bus{true};
    engine::GameObject root{true};
    QvWorld* world = nullptr;
};

TEST_F(FollowCameraLap, TheEyeStaysAboveTheGroundOutsideTheModelsAndOnTheBuggyEveryLapInEachView) {
    world = new QvWorld();
    world->cameraWithoutPicture = true;
    RaceSetup setup;
    setup.opponents = 1;
    // More laps than views: the race is still on when the last view's lap is done.
    setup.laps = 9;
    setup.computerDrivesPlayer = true;
    std::string error;
    ASSERT_TRUE(world->load(setup, &root, nullptr, nullptr, nullptr, error)) << error;
    engine::QvCameraController* cameras = world->cameraController();
    ASSERT_NE(cameras, nullptr);
    engine::SimpleFollowCamera* chase = cameras->chase;
    ASSERT_NE(chase, nullptr);
    engine::BasicScene* scene = world->track()->scene();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->terrain, nullptr);
    std::vector<const engine::CollisionObjectModel*> models;
    for (const engine::CollisionObjectModel* m : scene->collisionModels())
        if (m->collision != nullptr && (m->collision->shapeKind == engine::ShapeMesh ||
                                        m->collision->shapeKind == engine::ShapeHierarchy))
            models.push_back(m);
    ASSERT_GT(models.size(), 50u) << "the valley's models";
    // The test of a point inside a mesh holds the middle of most of them (boxes, tanks, huts).
    int middles = 0;
    for (const engine::CollisionObjectModel* m : models) {
        Vec3 centre, half;
        m->collision->getBounds(&centre, &half);
        middles += inside(m->collision, centre);
    }
    ASSERT_GT(middles * 10, int(models.size()) * 9);

    // Each lap in the next of the views the player steps through (the look back and the
    // stunt view are the controller's to show).
    std::vector<std::int32_t> views;
    for (std::int32_t i = 0; i < chase->presetCount(); ++i)
        if (chase->preset(i).cycleThruThisPreset) views.push_back(i);
    ASSERT_GE(views.size(), 3u);

    const engine::Camera& view = *cameras->camera;
    QvVehicle& buggy = *world->playerVehicle();
    const engine::RacerRecord& racer = *buggy.racer();
    int chased = 0, held = 0;
    // Frames shown by another view (the wreck camera after a crash) are its own, left out.
    int others = 0;
    std::int32_t lap = -1;
    for (int frame = 0; frame < 30 * 200 * int(views.size()); ++frame) {
        root.tick(Step);
        if (racer.laps != lap && racer.laps < std::int32_t(views.size())) {
            lap = racer.laps;
            cameras->selectPreset(views[std::size_t(lap)], 1);
            ASSERT_EQ(chase->currentPreset, views[std::size_t(lap)]);
        }
        if (racer.laps >= std::int32_t(views.size())) break;
        if (cameras->current != chase) {
            ++others;
            continue;
        }
        ++chased;
        held += chase->rayHit;
        SCOPED_TRACE("frame " + std::to_string(frame) + ", view " + std::to_string(chase->currentPreset));
        const Vec3 eye = view.position;
        Vec3 under = eye;
        scene->terrain->getHeight(under, nullptr, 0, nullptr);
        ASSERT_GT(eye.y, under.y + Clearance) << "at " << eye.x << ", " << eye.z;
        for (const engine::CollisionObjectModel* m : models)
            ASSERT_FALSE(inside(m->collision, eye))
                << "inside " << m->collisionName << " at " << eye.x << ", " << eye.y << ", " << eye.z;
        // The buggy is on the screen: in front of the eye and inside the picture.
        const Vec3& car = buggy.worldPosition;
        const auto& vp = view.viewProjection.m;
        float clip[4];
        for (int i = 0; i < 4; ++i)
            clip[i] = car.x * vp[0][i] + car.y * vp[1][i] + car.z * vp[2][i] + vp[3][i];
        ASSERT_GT(clip[3], 0.0f) << "the buggy is behind the eye";
        ASSERT_LE(std::fabs(clip[0] / clip[3]), 1.0f);
        ASSERT_LE(std::fabs(clip[1] / clip[3]), 1.0f);
        ASSERT_LE(clip[2] / clip[3], 1.0f);
    }
    ASSERT_EQ(racer.laps, std::int32_t(views.size())) << "the laps were never done";
    EXPECT_GT(chased, 30 * 40 * int(views.size())) << "the laps shown from behind the buggy";
    // A wreck now and then is the wreck camera's; the models hold the camera now and then.
    EXPECT_LT(others, chased / 10);
    EXPECT_GT(held, 0);
    RecordProperty("otherViewFrames", others);
}

} // namespace
} // namespace game
