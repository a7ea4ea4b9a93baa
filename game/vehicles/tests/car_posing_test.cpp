// What the buggy, golf cart and monster truck show of their tires on their models' nodes,
// what they tell their riders, and the frame of the buggy family: the odometer, the physics
// suspended for vehicles that others move.
#include "engine/core/player_base.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/world/velmiran_object.h"
#include "game/vehicles/node_pose.h"
#include "game/vehicles/qv_car_tire_model.h"
#include "game/vehicles/qv_vehicle_buggy.h"
#include "game/vehicles/qv_vehicle_golf_cart.h"
#include "game/vehicles/qv_vehicle_monster_truck.h"
#include "game/vehicles/tests/car_world_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace game {
namespace {

using engine::Vec3;
using test::at;

constexpr float Step = 1.0f / 30.0f;
constexpr float Squash = 0.8f;

float rowLength(const engine::Matrix4& m, int row) {
    return std::sqrt(m.m[row][0] * m.m[row][0] + m.m[row][1] * m.m[row][1] + m.m[row][2] * m.m[row][2]);
}

engine::Matrix4 localOf(engine::VelmiranObject* node) {
    engine::Matrix4 m;
    node->getLocalMatrix(m);
    return m;
}

engine::Matrix4 inRoot(engine::VelmiranObject* node, engine::VelmiranObject* root) {
    engine::Matrix4 m;
    node->getMatrixRelativeTo(root, m);
    return m;
}

void expectDirection(const engine::Matrix4& m, int row, const Vec3& d, float tolerance = 1e-4f) {
    Vec3 n = d;
    engine::normalize3(n, n);
    EXPECT_NEAR(m.m[row][0], n.x, tolerance);
    EXPECT_NEAR(m.m[row][1], n.y, tolerance);
    EXPECT_NEAR(m.m[row][2], n.z, tolerance);
}

// A player that only gives the car a controller.
class StandInPlayer : public engine::PlayerBase {
public:
    StandInPlayer() : PlayerBase(true) {}
    void resetInputReceivers() override {}
};

template <typename Car> class PosedCar : public ::testing::Test {
protected:
    Car* make(const char* factory, const char* model, VehicleType type) {
        CarPhysicsParameters p = test::testCarParameters();
        for (CarTireParameters& t : p.tires)
            t.maxTireScale = Squash;
        world.addCar(model, type, test::testCarFile(p));
        auto* c = dynamic_cast<Car*>(world.place(factory, model, type, at(0, 0.3f, 0)));
        EXPECT_NE(c, nullptr);
        return c;
    }
    // Every tire at rest: no compression, steer or spin.
    static void rest(QvVehicleCar& c) {
        for (int i = 0; i < CarTireCount; ++i) {
            QvCarTireModel& t = *c.tire(i);
            t.compression = t.steerAngle = t.wheelAngle = 0.0f;
        }
    }

    test::CarWorld world;
};

using BuggyPosing = PosedCar<QvVehicleBuggy>;
using GolfCartPosing = PosedCar<QvVehicleGolfCart>;
using MonsterTruckPosing = PosedCar<QvVehicleMonsterTruck>;

TEST_F(BuggyPosing, ATireSquashesToItsScaleAtFullCompressionAndNoFurther) {
    QvVehicleBuggy* car = make("QvBuggy", "Buggy", VehicleBuggy);
    ASSERT_NE(car, nullptr);
    QvCarTireModel& t = *car->tire(RearLeftTire);
    const float max = t.maxCompression;
    const std::pair<float, float> cases[] = {
        {0.0f, 1.0f}, {0.5f * max, 0.5f * (1.0f + Squash)}, {max, Squash}, {2.0f * max, Squash}};
    for (const auto& [compression, scale] : cases) {
        rest(*car);
        t.compression = compression;
        EXPECT_FLOAT_EQ(QvVehicleBuggy::squashScale(t), scale) << compression;
        car->poseModel();
        const engine::Matrix4 m = localOf(car->node(QvVehicleBuggy::RearLeftTireNode));
        EXPECT_NEAR(rowLength(m, 1), scale, 1e-5f) << compression;
        EXPECT_NEAR(rowLength(m, 0), 1.0f, 1e-5f);
        EXPECT_NEAR(rowLength(m, 2), 1.0f, 1e-5f);
    }
}

TEST_F(BuggyPosing, HubsSteerWheelsSpinAndTheTrailingArmFollowsTheRearWheels) {
    QvVehicleBuggy* car = make("QvBuggy", "Buggy", VehicleBuggy);
    ASSERT_NE(car, nullptr);
    engine::VelmiranObject* root = car->modelRoot();
    rest(*car);
    car->tire(FrontLeftTire)->steerAngle = 0.3f;
    car->tire(RearRightTire)->wheelAngle = 1.0f;
    car->poseModel();
    // The hub turns about y: its forward axis leans toward +x.
    const engine::Matrix4 hub = localOf(car->node(QvVehicleBuggy::FrontLeftWheelHub));
    EXPECT_NEAR(hub.m[2][0], std::sin(0.3f), 2e-3f);
    EXPECT_NEAR(hub.m[2][2], std::cos(0.3f), 2e-3f);
    EXPECT_NEAR(hub.m[3][0], test::carShape(VehicleBuggy).halfTrack * -1.0f, 1e-5f) << "its place kept";
    // The rear right wheel turns about x.
    const engine::Matrix4 wheel = localOf(car->node(QvVehicleBuggy::RearRightTireNode));
    EXPECT_NEAR(wheel.m[1][1], std::cos(1.0f), 2e-3f);
    EXPECT_NEAR(std::fabs(wheel.m[1][2]), std::sin(1.0f), 2e-3f);

    // Uncompressed, the arm points from its pivot at the rear left mount's height.
    const Vec3 S = positionIn(car->node(QvVehicleBuggy::SwingArm), root);
    const Vec3 M = car->tire(RearLeftTire)->mountPoint;
    expectDirection(inRoot(car->node(QvVehicleBuggy::SwingArm), root), 2, Vec3{S.x, S.y - M.y, S.z - M.z, 0});
    // The more compressed rear wheel lifts it.
    car->tire(RearRightTire)->compression = 0.4f;
    car->tire(RearLeftTire)->compression = 0.1f;
    car->poseModel();
    expectDirection(inRoot(car->node(QvVehicleBuggy::SwingArm), root), 2,
                    Vec3{S.x, S.y - (0.4f + M.y), S.z - M.z, 0});
}

TEST_F(BuggyPosing, TheRiderIsToldOnlyWhileItIsShown) {
    QvVehicleBuggy* car = make("QvBuggy", "Buggy", VehicleBuggy);
    ASSERT_NE(car, nullptr);
    car->pelvisBoxPosition = at(0, 1.8f, -0.2f);
    car->updatePresentation();
    EXPECT_EQ(car->rider.writeCount, 0u) << "no rider presentation asked";
    car->presentationMask |= engine::RiderInterfaceBlock::RiderPresentationBit;
    car->filteredSteering = -1.0f;
    car->throttleInput = car->brakeInput = 1.0f;
    car->updatePresentation();
    const engine::RiderInterfaceBlock& r = car->rider;
    EXPECT_EQ(r.writeCount, 1u);
    EXPECT_EQ(r.postureKind, engine::RiderInterfaceBlock::PostureCar);
    EXPECT_EQ(r.steering, 0.0f);
    EXPECT_EQ(r.reverse, 1.0f);
    ASSERT_EQ(r.bodyBoxVectorCount, 2);
    EXPECT_EQ(r.bodyBoxes[0], &car->pelvisBoxPosition);
    EXPECT_EQ(r.bodyBoxes[1], &car->pelvisBoxSize);
    EXPECT_EQ(r.vehicleState, &car->crashState);
    // The hand and foot targets where the model's dummies are, in the world.
    Vec3 leftHand;
    car->modelRoot()->findByName("Dummy_Hand_L_pos")->getPositionRelativeTo(nullptr, leftHand);
    EXPECT_NEAR(r.targets[engine::RiderInterfaceBlock::LeftHand].x, leftHand.x, 1e-5f);
    EXPECT_NEAR(r.targets[engine::RiderInterfaceBlock::LeftHand].y, leftHand.y, 1e-5f);
    car->filteredSteering = 0.0f;
    car->brakeInput = 0.0f;
    car->updatePresentation();
    EXPECT_EQ(r.steering, 0.5f);
    EXPECT_EQ(r.reverse, 0.0f);
}

TEST_F(BuggyPosing, ACarOthersMoveHasItsPhysicsSuspendedAndStillCountsItsDistance) {
    QvVehicleBuggy* car = make("QvBuggy", "Buggy", VehicleBuggy);
    ASSERT_NE(car, nullptr);
    for (int i = 0; i < 30; ++i)
        world.step(Step);
    StandInPlayer player;
    car->player = &player;
    car->effectivePlayerType = QvVehicle::PlayerRemote;
    car->onGround = 1;
    car->wheelSpeed = 30.0f;
    car->tick(Step);
    EXPECT_EQ(car->physicsSuspended, 1);
    EXPECT_EQ(car->controlsEnabled, 0);
    EXPECT_NEAR(car->odometer, 1.0f, 1e-5f);
    world.step(Step);
    EXPECT_EQ(car->body()->enabled, 0) << "out of the physics after the step";
    // Backing up counts nothing.
    car->wheelSpeed = -30.0f;
    car->tick(Step);
    EXPECT_NEAR(car->odometer, 1.0f, 1e-5f);
    // A local player drives it again.
    car->effectivePlayerType = QvVehicle::PlayerLocal;
    car->tick(Step);
    EXPECT_EQ(car->physicsSuspended, 0);
    EXPECT_EQ(car->controlsEnabled, 1);
    EXPECT_EQ(car->body()->enabled, 1);
    car->player = nullptr;
}

TEST_F(GolfCartPosing, StraightAndUncompressedItsPartsStayAtRest) {
    QvVehicleGolfCart* cart = make("QvGolfCart", "GolfCart", VehicleGolfCart);
    ASSERT_NE(cart, nullptr);
    engine::VelmiranObject* root = cart->modelRoot();
    engine::VelmiranObject* column = cart->node(QvVehicleGolfCart::SteeringColumn);
    engine::VelmiranObject* struts = cart->node(QvVehicleGolfCart::RearStruts);
    const engine::Matrix4 columnRest = localOf(column);
    const Vec3 strutsRest = struts->getLocalPosition();
    const Vec3 S = positionIn(cart->node(QvVehicleGolfCart::SwingArm), root);
    rest(*cart);
    cart->poseModel();
    const engine::Matrix4 columnNow = localOf(column);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(columnNow.m[r][c], columnRest.m[r][c], 1e-4f) << r << c;
    const Vec3 M = cart->tire(RearRightTire)->mountPoint;
    expectDirection(inRoot(cart->node(QvVehicleGolfCart::SwingArm), root), 2,
                    Vec3{S.x, S.y - M.y, S.z - M.z, 0});
    EXPECT_NEAR(struts->getLocalPosition().y, strutsRest.y, 1e-6f);

    // One rear wheel compressed raises the struts and the arm by its travel alone.
    cart->tire(RearLeftTire)->compression = 0.3f;
    cart->poseModel();
    EXPECT_NEAR(struts->getLocalPosition().y, strutsRest.y + 0.3f, 1e-6f);
    expectDirection(inRoot(cart->node(QvVehicleGolfCart::SwingArm), root), 2,
                    Vec3{S.x, S.y - (0.3f + M.y), S.z - M.z, 0});
    // Steered, the column turns.
    cart->tire(FrontLeftTire)->steerAngle = 0.4f;
    cart->poseModel();
    EXPECT_GT(std::fabs(localOf(column).m[2][0] - columnRest.m[2][0]), 0.1f);
}

TEST_F(GolfCartPosing, TheRiderSitsOnTheCartWithFiveBodyBoxes) {
    QvVehicleGolfCart* cart = make("QvGolfCart", "GolfCart", VehicleGolfCart);
    ASSERT_NE(cart, nullptr);
    cart->presentationMask |= engine::RiderInterfaceBlock::RiderPresentationBit;
    cart->updatePresentation();
    const engine::RiderInterfaceBlock& r = cart->rider;
    EXPECT_EQ(r.postureKind, engine::RiderInterfaceBlock::PostureCart);
    ASSERT_EQ(r.bodyBoxVectorCount, QvVehicleGolfCart::BoxVectorCount);
    for (int i = 0; i < QvVehicleGolfCart::BoxVectorCount; ++i)
        EXPECT_EQ(r.bodyBoxes[i], &cart->bodyBoxes[i]);
    EXPECT_EQ(r.bodyBoxFlag, &cart->bodyBoxFlag);
    EXPECT_EQ(*r.bodyBoxFlag, 1);
    // The seat is the cart's body node.
    const engine::Matrix4& seat = cart->node(QvVehicleGolfCart::Body)->worldMatrix();
    EXPECT_EQ(r.modelTransforms[1].m[3][1], seat.m[3][1]);
    EXPECT_NE(r.modelTransforms[1].m[3][1], r.modelTransforms[0].m[3][1]);
}

TEST_F(GolfCartPosing, TheBodyBoxesAreReadFromTheAnimationSection) {
    CarPhysicsParameters p = test::testCarParameters();
    OtherParamSections others;
    engine::ParamSectionSource mass, animation;
    mass.set("Weight", 900.0f).set("CofG", at(0, 1.5f, 0));
    animation.set("HeadBoxPosition", at(0, 3.5f, -0.2f)).set("UpperLShoulderBoxSize", at(0.3f, 0.4f, 0.5f));
    others.push_back({"Mass Properties", mass});
    others.push_back({"Animation", animation});
    world.addCar("GolfCart", VehicleGolfCart, writeCarPhysicsFile(p, others));
    auto* cart = dynamic_cast<QvVehicleGolfCart*>(
        world.place("QvGolfCart", "GolfCart", VehicleGolfCart, at(0, 0.3f, 0)));
    ASSERT_NE(cart, nullptr);
    EXPECT_EQ(cart->bodyBoxes[2].y, 3.5f);
    EXPECT_EQ(cart->bodyBoxes[9].z, 0.5f);
    EXPECT_EQ(cart->bodyBoxes[0].y, 0.0f) << "a missing box stays at zero";
}

TEST(MonsterTruckAxles, EqualCompressionsDoNotRollAnAxleAndTheRollFollowsRightMinusLeft) {
    EXPECT_EQ(QvVehicleMonsterTruck::axleRoll(0.5f, 0.5f, 9.6f), 0.0f);
    EXPECT_GT(QvVehicleMonsterTruck::axleRoll(0.9f, 0.1f, 9.6f), 0.0f);
    EXPECT_LT(QvVehicleMonsterTruck::axleRoll(0.1f, 0.9f, 9.6f), 0.0f);
    EXPECT_NEAR(QvVehicleMonsterTruck::axleRoll(0.9f, 0.1f, 9.6f), std::atan(0.8f / 9.6f), 1e-5f);
}

TEST_F(MonsterTruckPosing, HubsRideWithTheirWheelsAndTheRearSteerShowsByItsScale) {
    QvVehicleMonsterTruck* truck = make("QvMonsterTruck", "MonsterTruck", VehicleMonsterTruck);
    ASSERT_NE(truck, nullptr);
    engine::VelmiranObject* rearHub =
        truck->node(QvVehicleMonsterTruck::FirstHub + static_cast<int>(RearLeftTire));
    engine::VelmiranObject* frontHub =
        truck->node(QvVehicleMonsterTruck::FirstHub + static_cast<int>(FrontRightTire));
    const Vec3 rearRest = rearHub->getLocalPosition(), frontRest = frontHub->getLocalPosition();
    rest(*truck);
    truck->tire(RearLeftTire)->steerAngle = 0.2f;
    truck->tire(FrontRightTire)->compression = 0.5f;
    const std::pair<float, float> scales[] = {{1.0f, 0.2f}, {0.0f, 0.0f}, {-1.0f, -0.2f}};
    for (const auto& [scale, shown] : scales) {
        truck->rearTireSteerScale = scale;
        truck->poseModel();
        EXPECT_NEAR(localOf(rearHub).m[2][0], std::sin(shown), 2e-3f) << scale;
    }
    EXPECT_NEAR(frontHub->getLocalPosition().y, frontRest.y + 0.5f, 1e-6f);
    EXPECT_NEAR(rearHub->getLocalPosition().y, rearRest.y, 1e-6f);
    EXPECT_GT(truck->trackWidth, 0.0f);
    // The front axle rises by half and rolls toward the compressed right wheel.
    const engine::Matrix4 axle = localOf(truck->node(QvVehicleMonsterTruck::FrontAxle));
    EXPECT_NEAR(axle.m[3][1], test::carShape(VehicleMonsterTruck).mountY + 0.25f, 1e-5f);
    EXPECT_GT(axle.m[0][1], 0.0f);
}

} // namespace
} // namespace game
