// The television cameras: the replay camera file and its writer, the point choice (hold,
// cut to the next point, the nearest after the longest hold, the wrap to the first), the
// stationary shots, the zoom and the cut messages.
#include "engine/race/game/qv_tv_camera.h"

#include "engine/core/bit_field_registry.h"
#include "engine/core/data/param_file.h"
#include "engine/core/virtual_network.h"
#include "engine/race/game/replay_camera_file.h"
#include "engine/race/tests/camera_test_support.h"
#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace engine {
namespace {

constexpr float Step = 1.0f / 30;

ReplayCamera cameraAt(float x, float z, float stationary = 0) {
    ReplayCamera c;
    c.point.position = Vec3{x, 10, z, 1};
    c.point.stationary = stationary;
    return c;
}

// Three cameras along a straight at z = 0, 100 and 200.
ReplayCameraFile straight() {
    ReplayCameraFile f;
    f.cameras = {cameraAt(30, 0), cameraAt(30, 100), cameraAt(30, 200)};
    return f;
}

void load(QvTVCamera& tv, const ReplayCameraFile& file) {
    std::string text, error;
    ASSERT_TRUE(writeReplayCameraFile(file, text, &error)) << error;
    ParamFile parsed;
    parsed.loadText(text);
    ASSERT_EQ(tv.loadPoints(parsed), 1);
}

// Keeps the cut messages of one TV camera.
class Cuts : public VNObject {
public:
    Cuts() : VNObject(0) {}
    std::int32_t onMessage(VNObject*, const VNMessage& m) override {
        if (m.kind == QvTVCamera::MessageCut) points.push_back(*static_cast<const std::int32_t*>(m.data));
        return 1;
    }
    std::vector<std::int32_t> points;
};

class TVCameras : public testing::Test {
protected:
    void SetUp() override {
        view.setScreen(4.0f / 3.0f, 640, 480);
        view.setClipPlanes(1.0f, 2000.0f);
        tv.setCamera(&view);
        const std::uint32_t bit = interfaceRegistry().getBit("CameraInterface", true);
        tv.bindInterface(bit, vehicle.queryInterface(bit));
        bus.connect(&cuts, &tv, VNConnectMessages);
        load(tv, straight());
        tv.activateBehavior(0);
    }
    // Steps at speed along z from z0 for seconds; the points shown, one per step.
    std::vector<std::int32_t> drive(float z0, float speed, float seconds) {
        std::vector<std::int32_t> shown;
        float z = z0;
        for (float t = 0; t < seconds; t += Step) {
            vehicle.place(Vec3{0, 0, z, 1}, Vec3{0, 0, 1, 0}, speed);
            tv.tick(Step);
            shown.push_back(tv.currentPoint);
            z += speed * Step;
        }
        return shown;
    }

    VirtualNetwork bus{true};
    Camera view{false};
    QvTVCamera tv;
    test::FollowedVehicle vehicle;
    Cuts cuts;
};

TEST_F(TVCameras, ThePointIsHeldThreeSecondsThenCutToTheNextOnceItIsNearer) {
    // Fast enough to be nearer the second camera after 2 s: the cut waits for the hold.
    const std::vector<std::int32_t> fast = drive(0, 30, 3.5f);
    EXPECT_EQ(fast.front(), 0) << "the first choice is the first camera";
    const auto firstCut = std::find(fast.begin(), fast.end(), 1) - fast.begin();
    EXPECT_NEAR(float(firstCut) * Step, 3.0f, 2 * Step);
    EXPECT_EQ(cuts.points, (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(tv.previousPoint, 0);

    // Slow: the cut comes in the first step nearer the next camera than the current one.
    QvTVCamera slow;
    slow.setCamera(&view);
    load(slow, straight());
    const std::uint32_t bit = interfaceRegistry().getBit("CameraInterface", true);
    slow.bindInterface(bit, vehicle.queryInterface(bit));
    float z = 0;
    int steps = 0;
    while (slow.currentPoint != 1 && steps < 1000) {
        vehicle.place(Vec3{0, 0, z, 1}, Vec3{0, 0, 1, 0}, 10);
        slow.tick(Step);
        z += 10 * Step;
        ++steps;
    }
    EXPECT_NEAR(z - 10 * Step, 50.0f, 10 * Step) << "half-way between the two cameras";
}

TEST_F(TVCameras, HeldTooLongTheCameraGoesToTheNearestUnlessTheNextIsAboutAsNear) {
    // A fourth camera off the straight, by the first.
    ReplayCameraFile f = straight();
    f.cameras.push_back(cameraAt(-60, 20));
    load(tv, f);
    const auto standAt = [&](float x, float z, float seconds) {
        tv.currentPoint = 0;
        tv.switchTimer = 0;
        cuts.points.clear();
        std::vector<std::int32_t> shown;
        for (float t = 0; t < seconds; t += Step) {
            vehicle.place(Vec3{x, 0, z, 1}, Vec3{0, 0, 1, 0}, 0);
            tv.tick(Step);
            shown.push_back(tv.currentPoint);
        }
        return shown;
    };
    // Nearer the first than the second all along, nearest the fourth: eight seconds, then there.
    std::vector<std::int32_t> shown = standAt(-40, 20, 8.2f);
    EXPECT_EQ(shown[std::size_t(7.9f / Step)], 0);
    EXPECT_EQ(shown.back(), 3) << "the nearest, not the next";
    EXPECT_EQ(cuts.points, (std::vector<std::int32_t>{3}));
    // The next nearly as near as the nearest (the current one) takes over after eight seconds.
    shown = standAt(30, 45, 8.2f);
    EXPECT_EQ(shown[std::size_t(7.9f / Step)], 0);
    EXPECT_EQ(shown.back(), 1);
    // Far nearer the current one than the next: nothing changes, and the timer runs on.
    shown = standAt(30, 10, 9.0f);
    EXPECT_EQ(shown.back(), 0);
    EXPECT_TRUE(cuts.points.empty());
    EXPECT_GT(tv.switchTimer, 8.9f);
    // After the last camera comes the first.
    tv.currentPoint = 3;
    tv.switchTimer = 0;
    for (int n = 0; n < 100; ++n) {
        vehicle.place(Vec3{30, 0, 5, 1}, Vec3{0, 0, 1, 0}, 0);
        tv.tick(Step);
    }
    EXPECT_EQ(tv.currentPoint, 0);
}

TEST_F(TVCameras, TheZoomFollowsTheDistanceBetweenItsLimits) {
    drive(0, 0, Step);
    const struct { float away, fov; } cases[] = {{110, 40}, {20, 70}, {5, 70}, {200, 10}, {400, 10}};
    for (const auto& c : cases) {
        tv.cut = 1; // straight to the value, without the filter
        vehicle.place(Vec3{30 - c.away, 0, 0, 1}, Vec3{0, 0, 1, 0}, 0);
        tv.tick(Step);
        EXPECT_NEAR(tv.fov, c.fov, 1e-4f) << c.away;
    }
    // A point whose two distances are one has one view up to them and the other beyond.
    ReplayCameraFile narrow = straight();
    narrow.cameras[0].point.maxFovDistance = narrow.cameras[0].point.minFovDistance = 50;
    load(tv, narrow);
    for (const auto& c : {std::pair{30.0f, 70.0f}, std::pair{50.0f, 70.0f}, std::pair{80.0f, 10.0f}}) {
        tv.cut = 1;
        vehicle.place(Vec3{30 - c.first, 0, 0, 1}, Vec3{0, 0, 1, 0}, 0);
        tv.tick(Step);
        EXPECT_EQ(tv.fov, c.second) << c.first;
    }
    load(tv, straight());
    // Between cuts the view glides toward the value.
    vehicle.place(Vec3{30 - 110, 0, 0, 1}, Vec3{0, 0, 1, 0}, 0);
    tv.tick(Step);
    EXPECT_GT(tv.fov, 10.0f);
    EXPECT_LT(tv.fov, 40.0f);
}

TEST_F(TVCameras, AStationaryShotLooksAlongThePointsOwnDirection) {
    ReplayCameraFile f = straight();
    f.cameras[0].point.stationary = 100;
    f.cameras[0].point.look = Vec3{1, 0, 0, 1};
    f.cameras[0].point.up = Vec3{0, 1, 0, 1};
    f.cameras[0].point.maxFov = 50;
    f.cameras[1].point.stationary = 100; // without a direction of its own
    load(tv, f);
    tv.currentPoint = -1;
    drive(0, 0, Step);
    EXPECT_EQ(tv.stationaryShot, 1);
    EXPECT_NEAR(view.forward.x, 1.0f, 1e-6f);
    EXPECT_NEAR(tv.fov, 50.0f, 1e-4f) << "the widest view of the point";
    const Vec3 before = view.forward;
    tv.currentPoint = 0;
    tv.switchTimer = 10;
    drive(100, 0, Step);
    EXPECT_EQ(tv.currentPoint, 1);
    EXPECT_EQ(tv.stationaryShot, 1);
    EXPECT_EQ(view.forward.x, before.x) << "zero vectors keep the camera's axes";
    f.cameras[0].point.stationary = 0;
    load(tv, f);
    tv.currentPoint = -1;
    drive(0, 0, Step);
    EXPECT_EQ(tv.stationaryShot, 0) << "a point of 0 never stands still";
}

TEST(TVCameraFile, ItReadsBackWhatWasWrittenAndRefusesDamage) {
    ReplayCameraFile f = straight();
    f.minSwitchWait = 2.5f;
    f.maxSwitchWait = 6;
    f.cameras[1].alt = "Chase Near:30,First Person:100";
    f.cameras[2].fx = "motionblur:50";
    f.cameras[2].point.up = Vec3{0, 1, 0, 1};
    std::string text, error;
    ASSERT_TRUE(writeReplayCameraFile(f, text, &error)) << error;
    ParamFile parsed;
    parsed.loadText(text);
    ReplayCameraFile read;
    ASSERT_EQ(readReplayCameraFile(parsed, read, &error), 1) << error;
    EXPECT_EQ(read.minSwitchWait, 2.5f);
    EXPECT_EQ(read.maxSwitchWait, 6.0f);
    ASSERT_EQ(read.cameras.size(), 3u);
    EXPECT_EQ(read.cameras[1].alt, "Chase Near:30,First Person:100") << "blanks survive in quotes";
    EXPECT_EQ(read.cameras[2].fx, "motionblur:50");
    EXPECT_EQ(read.cameras[2].point.up.y, 1.0f);
    EXPECT_EQ(read.cameras[0].point.maxFov, 70.0f);
    EXPECT_EQ(read.cameras[0].point.minFovDistance, 20.0f);

    // Defaults, and a gap that ends the table.
    ParamFile sparse;
    sparse.loadText("[Camera1]\nPosition = 1, 2, 3\n[Camera3]\nPosition = 4, 5, 6\n");
    ASSERT_EQ(readReplayCameraFile(sparse, read, &error), 1);
    ASSERT_EQ(read.cameras.size(), 1u);
    EXPECT_EQ(read.minSwitchWait, 3.0f);
    EXPECT_EQ(read.maxSwitchWait, 8.0f);
    EXPECT_EQ(read.cameras[0].point.position.w, 1.0f);

    // A number that is not finite refuses the file, and the TV camera keeps no points.
    ParamFile broken;
    broken.loadText("[Camera1]\nPosition = 1, nan, 3\n");
    EXPECT_EQ(readReplayCameraFile(broken, read, &error), 0);
    EXPECT_EQ(error, "section Camera1 holds a number that is not finite");
    QvTVCamera tv;
    EXPECT_EQ(tv.loadPoints(broken), 0);
    EXPECT_EQ(tv.pointCount(), 0);
    ParamFile brokenWait;
    brokenWait.loadText("CameraSwitchMinWaitTimer = nan\n[Camera1]\nPosition = 1, 2, 3\n");
    EXPECT_EQ(readReplayCameraFile(brokenWait, read, &error), 0);
    EXPECT_EQ(tv.loadPoints(brokenWait), 0);
    EXPECT_EQ(tv.minSwitchWait, 3.0f) << "the hold times stay as they were";

    // What a parameter file cannot hold is refused by the writer.
    ReplayCameraFile bad = straight();
    bad.cameras[0].alt = "Say \"cheese\":100";
    EXPECT_FALSE(writeReplayCameraFile(bad, text, &error));
    bad = straight();
    bad.cameras[0].point.minFov = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(writeReplayCameraFile(bad, text, &error));
}

TEST(TVCameraFile, AnEmptyTableLeavesTheCameraWhereItIs) {
    Camera view(false);
    QvTVCamera tv;
    tv.setCamera(&view);
    ParamFile empty;
    empty.loadText("[Camera2]\nPosition = 1, 2, 3\n");
    ASSERT_EQ(tv.loadPoints(empty), 1);
    EXPECT_EQ(tv.pointCount(), 0) << "no camera 1";
    test::FollowedVehicle vehicle;
    const std::uint32_t bit = interfaceRegistry().getBit("CameraInterface", true);
    tv.bindInterface(bit, vehicle.queryInterface(bit));
    const Vec3 before = view.position;
    EXPECT_EQ(tv.tick(Step), 1);
    EXPECT_EQ(view.position.x, before.x);
    EXPECT_EQ(tv.currentPoint, -1);
}

TEST(WeightedChoices, TheFirstThresholdAboveTheDrawIsChosen) {
    const char* two = "Chase Near:30,Chase Far:100";
    for (int r = 0; r < 100; ++r)
        EXPECT_EQ(pickWeighted(two, r), r < 30 ? "Chase Near" : "Chase Far") << r;
    for (int r : {0, 29})
        EXPECT_EQ(pickWeighted("fade:30", r), "fade");
    for (int r : {30, 99})
        EXPECT_EQ(pickWeighted("fade:30", r), "") << "none chosen at or past the threshold";
    EXPECT_EQ(pickWeighted("", 0), "");
    EXPECT_EQ(pickWeighted(" Chase Near : 50 , broken, :, fade:100", 70), "fade")
        << "blanks are trimmed, entries without a threshold never chosen";

    std::string text, error;
    ASSERT_TRUE(formatWeightedList({{"Chase Near", 30}, {"First Person", 100}}, text, &error));
    EXPECT_EQ(text, "Chase Near:30,First Person:100");
    EXPECT_FALSE(formatWeightedList({{"a,b", 30}}, text, &error));
    EXPECT_FALSE(formatWeightedList({{"", 30}}, text, &error));
}

} // namespace
} // namespace engine
