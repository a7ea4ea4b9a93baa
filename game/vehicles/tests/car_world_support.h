// A small world for the four-wheel vehicles, made by our own writers: each vehicle type's
// model with the nodes its posing reads, the body's collision rays, a car physics file, a
// rider's skeleton and ragdoll, flat or rolling ground with one zone, and a physics manager.
#pragma once

#include "engine/anim/tests/rider_test_support.h"
#include "engine/core/data/param_file_writer.h"
#include "engine/core/math/trig_tables.h"
#include "engine/physics/collision_file_writer.h"
#include "engine/physics/collision_type_registry.h"
#include "engine/physics/particle_collision_constraint.h"
#include "engine/physics/physics_file_writer.h"
#include "engine/physics/physics_manager.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/physics/tests/physics_world_support.h"
#include "engine/render/geometry_file_writer.h"
#include "engine/world/velmiran_object.h"
#include "game/vehicles/qv_vehicle_car.h"
#include "game/vehicles/qv_vehicle_pool.h"
#include "game/vehicles/tests/car_test_rig.h"
#include "game/vehicles/vehicle_type.h"

#include <string>
#include <vector>

namespace game::test {

using engine::Vec3;

inline Vec3 at(float x, float y, float z) {
    return Vec3{x, y, z, 1.0f};
}

// A node of a test model: its parent by name (empty: the root) and its place in the parent.
struct ModelNode {
    std::string name;
    std::string parent;
    Vec3 position;
};

// The size of a car's model: where its wheels hang (at the height of their radius, so that
// they stand on the model's origin) and the box of its body, whose floor the ground reaches
// only when the suspension bottoms out.
struct CarShape {
    float halfTrack, front, rear, mountY;
    float floor, roof, halfLength;
};

// Fitting the content's physics of each type; the buggy's for any other.
inline CarShape carShape(VehicleType type) {
    switch (type) {
    case VehicleBaja:
        return {3.2f, 4.8f, -4.6f, 1.6f, 2.2f, 5.2f, 6.5f};
    case VehicleSandRail:
        return {2.8f, 4.4f, -4.0f, 1.3f, 1.3f, 3.8f, 5.2f};
    case VehicleGolfCart:
        return {2.0f, 2.8f, -2.4f, 0.9f, 0.45f, 3.4f, 3.6f};
    case VehicleMonsterTruck:
        return {4.8f, 6.2f, -6.2f, 2.75f, 2.4f, 8.5f, 8.0f};
    default:
        return {2.6f, 3.9f, -3.6f, 1.15f, 0.9f, 3.0f, 4.2f};
    }
}

inline Vec3 wheelMount(const CarShape& c, int tire) {
    return at(tire & 1 ? c.halfTrack : -c.halfTrack, c.mountY, tire < 2 ? c.front : c.rear);
}

// Every node the posing of a type reads, at plausible places.
inline std::vector<ModelNode> carNodes(VehicleType type) {
    std::vector<ModelNode> n;
    const CarShape shape = carShape(type);
    const Vec3 wheelMounts[CarTireCount] = {wheelMount(shape, 0), wheelMount(shape, 1), wheelMount(shape, 2),
                                            wheelMount(shape, 3)};
    const Vec3 &fl = wheelMounts[0], &fr = wheelMounts[1], &rl = wheelMounts[2], &rr = wheelMounts[3];
    const auto tires = [&](const char* frontLeftParent, const char* frontRightParent) {
        n.push_back({"FrontLeftTire", frontLeftParent, frontLeftParent[0] ? at(0, 0, 0) : fl});
        n.push_back({"FrontRightTire", frontRightParent, frontRightParent[0] ? at(0, 0, 0) : fr});
        n.push_back({"RearLeft_Tire", "", rl});
        n.push_back({"RearRight_Tire", "", rr});
    };
    const auto riderTargets = [&](const char* suffix) {
        n.push_back({std::string("Dummy_Hand_L") + suffix, "", at(-0.7f, 2.9f, 1.6f)});
        n.push_back({std::string("Dummy_Hand_R") + suffix, "", at(0.7f, 2.9f, 1.6f)});
        n.push_back({std::string("Dummy_Foot_L") + suffix, "", at(-0.5f, 1.2f, 2.6f)});
        n.push_back({std::string("Dummy_Foot_R") + suffix, "", at(0.5f, 1.2f, 2.6f)});
    };
    if (type == VehicleGolfCart) {
        n.push_back({"GolfCart", "", at(0, 1.0f, 0)});
        n.push_back({"LeftHub", "", fl});
        n.push_back({"RightHub", "", fr});
        tires("LeftHub", "RightHub");
        n.push_back({"LeftUpperHubNode", "LeftHub", at(0.2f, 0.5f, 0)});
        n.push_back({"RightUpperHubNode", "RightHub", at(-0.2f, 0.5f, 0)});
        for (const char* side : {"Left", "Right"}) {
            const float x = side[0] == 'L' ? -1.4f : 1.4f;
            n.push_back({std::string("AarmUpper") + side, "", at(x, 1.6f, 3.9f)});
            n.push_back({std::string("AarmLower") + side, "", at(x, 0.8f, 3.9f)});
            n.push_back({std::string("AarmLower") + side + "Node", std::string("AarmLower") + side,
                         at(x < 0 ? -1.0f : 1.0f, -0.1f, 0)});
            n.push_back({std::string("TieRod") + side, "", at(x, 1.0f, 3.4f)});
            n.push_back({std::string("FrontUpper") + side + "Strut", "", at(x * 1.2f, 2.2f, 3.9f)});
            n.push_back({std::string("FrontLower") + side + "Strut", "", at(x * 1.5f, 1.0f, 3.9f)});
        }
        n.push_back({"SwingArm", "", at(0, 1.2f, -1.0f)});
        n.push_back({"RearAxle", "", at(0, 1.15f, -3.6f)});
        n.push_back({"RearStruts", "", at(0, 1.8f, -3.4f)});
        n.push_back({"Right_TBar", "", at(1.0f, 1.0f, -2.0f)});
        n.push_back({"Left_TBar", "", at(-1.0f, 1.0f, -2.0f)});
        n.push_back({"RodRightNode", "", at(1.0f, 1.0f, -3.5f)});
        n.push_back({"RodLeftNode", "", at(-1.0f, 1.0f, -3.5f)});
        n.push_back({"Steering_Column", "", at(-0.6f, 2.4f, 1.9f)});
        riderTargets("");
        return n;
    }
    if (type == VehicleMonsterTruck) {
        tires("", "");
        const char* corners[4] = {"FrontLeft", "FrontRight", "RearLeft", "RearRight"};
        for (int i = 0; i < 4; ++i) {
            const Vec3& m = wheelMounts[static_cast<std::size_t>(i)];
            const float inward = m.x < 0 ? 0.8f : -0.8f;
            n.push_back({std::string(corners[i]) + "Hub", "", at(m.x + inward * 0.5f, m.y, m.z)});
            n.push_back({std::string(corners[i]) + "LowerStrut", "", at(m.x + inward, m.y + 0.3f, m.z)});
            for (const char* level : {"Upper", "Lower"}) {
                const float y = level[0] == 'U' ? m.y + 0.6f : m.y - 0.2f;
                const float toward = m.z > 0 ? -2.0f : 2.0f;
                n.push_back(
                    {std::string(corners[i]) + level + "Swingarm", "", at(m.x + inward, y, m.z + toward)});
                n.push_back({std::string(corners[i]) + level + "SwingarmNode",
                             std::string(corners[i]) + "LowerStrut",
                             at(0, level[0] == 'U' ? 0.3f : -0.5f, 0)});
            }
        }
        n.push_back({"FrontAxle", "", at(0, fl.y, fl.z)});
        n.push_back({"RearAxle", "", at(0, rl.y, rl.z)});
        n.push_back({"FrontAxleNode", "", at(0, 1.0f, 0)});
        n.push_back({"RearAxleNode", "", at(0, 1.0f, 0)});
        n.push_back({"FrontDriveLine", "FrontAxle", at(0, 0, -0.5f)});
        n.push_back({"RearDriveLine", "RearAxle", at(0, 0, 0.5f)});
        riderTargets("_pos");
        return n;
    }
    n.push_back({"FrontLeftWheelHub", "", fl});
    n.push_back({"FrontRightWheelHub", "", fr});
    tires("FrontLeftWheelHub", "FrontRightWheelHub");
    for (const char* side : {"Left", "Right"}) {
        const float x = side[0] == 'L' ? -1.2f : 1.2f;
        const std::string s = side;
        n.push_back({"Front" + s + "_UpperARM", "", at(x, 1.6f, 3.9f)});
        n.push_back({"Front" + s + "_LowerARM", "", at(x, 0.8f, 3.9f)});
        n.push_back({"Front" + s + "TopSwingarmNODE", "Front" + s + "_UpperARM", at(x, 0, 0)});
        n.push_back({"Front" + s + "BottomSwingarmNODE", "Front" + s + "_LowerARM", at(x, 0, 0)});
        n.push_back(
            {"Front" + s + "BottomHubNODE", "Front" + s + "WheelHub", at(x < 0 ? 0.2f : -0.2f, -0.35f, 0)});
        n.push_back({s + "DriveLine", "", at(x * 0.5f, 1.1f, -3.0f)});
        n.push_back({s + "DriveShaftNode", "", at(x * 2.0f, 1.15f, -3.6f)});
    }
    for (const char* corner : {"FrontLeft", "FrontRight", "RearLeft", "RearRight"}) {
        const std::string c = corner;
        const Vec3& m = wheelMounts[c == "FrontLeft" ? 0 : c == "FrontRight" ? 1 : c == "RearLeft" ? 2 : 3];
        for (const char* pair : {"01", "02"}) {
            n.push_back({c + "Strut_" + pair + "_Upper", "",
                         at(m.x * 0.7f, 2.4f, m.z + (pair[1] == '1' ? 0.2f : -0.2f))});
            n.push_back({c + "Strut_" + pair + "_Lower", "",
                         at(m.x * 0.9f, 1.3f, m.z + (pair[1] == '1' ? 0.2f : -0.2f))});
        }
    }
    n.push_back({"SwingArm", "", at(0, 1.3f, -1.5f)});
    n.push_back({"Wheel1", "", at(0.3f, 1.8f, -2.0f)});
    n.push_back({"Wheel2", "", at(-0.3f, 1.8f, -2.0f)});
    riderTargets("_pos");
    return n;
}

// The model file: a root over the nodes, one box to draw.
inline engine::GeometryFileSource carModel(const std::string& name, const std::vector<ModelNode>& nodes) {
    engine::GeometryFileSource f;
    f.nodes.clear();
    engine::GeometryNodeSource root{name + "_root"};
    root.halfExtent = at(2.6f, 1.5f, 4.5f);
    root.centre = at(0, 1.5f, 0);
    root.radius = 5.5f;
    f.nodes.push_back(root);
    for (const ModelNode& m : nodes) {
        engine::GeometryNodeSource node{m.name};
        node.local.m[3][0] = m.position.x;
        node.local.m[3][1] = m.position.y;
        node.local.m[3][2] = m.position.z;
        node.parent = 0;
        for (std::size_t i = 0; i < f.nodes.size(); ++i)
            if (!m.parent.empty() && f.nodes[i].name == m.parent) node.parent = static_cast<std::int32_t>(i);
        f.nodes.push_back(node);
    }
    f.materials = {"Paint"};
    f.levels = {engine::GeometryLevelSource{0.0f, {engine::boxSurface(2.0f, 1.0f, 4.0f, 0)}}};
    return f;
}

// The body's rays: from its middle out to the corners and faces of its box.
inline std::vector<std::uint8_t> carBodyRays(VehicleType type = VehicleBuggy) {
    const CarShape c = carShape(type);
    const Vec3 middle = at(0, 0.5f * (c.floor + c.roof), 0);
    std::vector<engine::SegmentLeaf> rays;
    for (int corner = 0; corner < 8; ++corner)
        rays.push_back({middle, at((corner & 1) ? c.halfTrack : -c.halfTrack, (corner & 2) ? c.roof : c.floor,
                                   (corner & 4) ? c.halfLength : -c.halfLength)});
    for (const float z : {-c.halfLength, c.halfLength})
        rays.push_back({middle, at(0, c.floor, z)});
    rays.push_back({middle, at(0, c.roof, 0)});
    rays.push_back({middle, at(0, c.floor, 0)});
    return engine::writeCollisionRaySet(engine::buildCollisionRaySetSource(rays), 2);
}

// The factory name, model and type of each car.
struct CarKind {
    const char* factory;
    const char* model;
    VehicleType type;
};
inline constexpr CarKind carKinds[] = {
    {"QvBuggy", "Buggy", VehicleBuggy},
    {"QvBaja", "Baja", VehicleBaja},
    {"QvSandRail", "SandRail", VehicleSandRail},
    {"QvGolfCart", "GolfCart", VehicleGolfCart},
    {"QvMonsterTruck", "MonsterTruck", VehicleMonsterTruck},
};

// The test class: no stock data, so any physics file passes the integrity test.
inline constexpr std::int32_t TestVehicleClass = 9;

// A world of flat ground for the cars of the tests, their files in an archive of its own.
class CarWorld {
public:
    explicit CarWorld(float groundHeight = 0.0f, int samples = 129) : world(groundHeight, samples) {
        engine::buildMathTables();
        manager.particleSystem.simulationRate = 115.0f;
    }
    ~CarWorld() {
        for (QvVehicle* v : vehicles)
            v->release();
    }
    CarWorld(const CarWorld&) = delete;
    CarWorld& operator=(const CarWorld&) = delete;

    // The model, rays and physics of a car and the rider's physics, in one archive.
    void addCar(const std::string& model, VehicleType type, const std::string& physics) {
        world.addFiles({{model + ".dxg", engine::writeGeometryFile(carModel(model, carNodes(type)))},
                        {"Veh\\Col\\" + model + "m.col", carBodyRays(type)},
                        {"Veh\\" + model + ".phy", engine::test::bytesOf(physics)},
                        {"rider.phy", engine::test::bytesOf(anim_test::riderPhysicsFile())}});
    }
    // A car made by the pool and placed; null (with a test failure) when it does not load.
    QvVehicleCar* place(const char* factory, const std::string& model, VehicleType type, const Vec3& position,
                        const Vec3& forward = Vec3{0, 0, 1, 0},
                        std::int32_t vehicleClass = TestVehicleClass) {
        QvVehicle* made = QvVehiclePool::AllocVehicle(factory);
        auto* car = dynamic_cast<QvVehicleCar*>(made);
        EXPECT_NE(car, nullptr) << factory;
        if (!car) {
            if (made) made->release();
            return nullptr;
        }
        VehiclePlacement placement;
        placement.vehicleType = type;
        placement.vehicleClass = vehicleClass;
        placement.baseName = model;
        placement.position = position;
        placement.forward = forward;
        placement.terrain = terrain ? terrain : &world.terrain;
        placement.searchNode = world.zone;
        placement.physicsManager = &manager;
        const int loaded = car->createFromPlacement(placement);
        EXPECT_EQ(loaded, 1) << car->loadError;
        vehicles.push_back(car);
        return loaded ? car : nullptr;
    }
    // One game step of the physics.
    void step(float dt = 1.0f / 30.0f) { manager.tick(dt); }

    physics_world::World world;
    engine::PhysicsManager manager{true, 16, 16};
    engine::TerrainSurface* terrain = nullptr;
    std::vector<QvVehicle*> vehicles;
};

// The rig's sample car with the controls, hand brake and air control of a buggy.
inline CarPhysicsParameters testCarParameters() {
    CarPhysicsParameters p = sampleCar();
    CarMassParameters& m = p.mass;
    m.cofgAI = at(0, 1.3f, 0);
    m.cofgTravelForward = m.cofgTravelBack = 0.4f;
    m.yawRateLimit = 3.5f;
    m.handBrakeYawRateLimit = 5.0f;
    m.handBrakeFrictionScale = 0.55f;
    m.handBrakeBrakeScale = 0.4f;
    m.handBrakeFadeTime = 0.5f;
    CarJoystickParameters& j = p.joystick;
    j.squareSteeringInput = 1;
    j.xAxisRateLimit = 4.0f;
    j.xDPadRateLimitOn = 3.0f;
    j.xDPadRateLimitOff = 5.0f;
    j.brakeRateLimit = 6.0f;
    j.gasRateLimit = 4.0f;
    j.maxAnalogThrottle = 0.9f;
    j.digitalThrottleSpeed = 25.0f * MphToFeetPerSecond;
    j.digitalSideSlipAngle = 20.0f * DegreesToRadians;
    for (CarSteerTable* t : {&j.stick, &j.wheel, &j.dpad}) {
        t->speed[0] = 0.0f;
        t->speed[1] = 30.0f * MphToFeetPerSecond;
        t->speed[2] = 70.0f * MphToFeetPerSecond;
        t->scale[0] = 1.0f;
        t->scale[1] = 0.6f;
        t->scale[2] = 0.35f;
    }
    j.rearSteerSpeed1 = 0.0f;
    j.rearSteerScale1 = 0.0f;
    j.rearSteerSpeed2 = 40.0f * MphToFeetPerSecond;
    j.rearSteerScale2 = 0.0f;
    CarAerodynamicsParameters& a = p.aerodynamics;
    a.airborneDamping = 0.6f;
    a.airborneControlMoment = at(1800, 900, 1200);
    a.unrollGain = 1.0f;
    a.unrollTorque = 600.0f;
    a.unyawGain = 0.5f;
    a.unyawTorque = 300.0f;
    a.brakeGyroTorque = 400.0f;
    a.aeroSurfaceArea = 14.0f;
    return p;
}

// A car file for the tests: those parameters with the vehicle base's mass keys.
inline std::string testCarFile(const CarPhysicsParameters& p = testCarParameters()) {
    OtherParamSections others;
    engine::ParamSectionSource mass;
    mass.set("Weight", 1400.0f).set("CofG", at(0, 1.5f, 0)).set("InertiaScale", at(1.2f, 1.2f, 1.2f));
    mass.set("Radius", 3.0f);
    others.push_back({"Mass Properties", mass});
    return writeCarPhysicsFile(p, others);
}

} // namespace game::test
