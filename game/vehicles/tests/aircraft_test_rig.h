// The aircraft on the built-in content: the game's data folder mounted (its "Veh\" files and
// the valley's terrain), a physics manager, a zone that holds the bodies' collision, and a
// biplane or helicopter made from a placement with a body of a plain box in place of its
// model. Flights step the physics as the game does, 60 steps a second.
#pragma once

#include "engine/core/data/data_access.h"
#include "engine/core/data/pak_file_system.h"
#include "engine/core/data/pak_writer.h"
#include "engine/core/math/trig_tables.h"
#include "engine/physics/physics_manager.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/physics/tests/physics_world_support.h"
#include "engine/race/race_status_class.h"
#include "engine/scene/terrain.h"
#include "engine/world/quad_tree.h"
#include "engine/world/search_list.h"
#include "engine/world/search_node.h"
#include "engine/world/velmiran_object.h"
#include "game/vehicles/qv_vehicle_biplane.h"
#include "game/vehicles/qv_vehicle_helicopter.h"
#include "game/vehicles/vehicle_type.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace game::test {

// The game's data: the archives the content build made, and the valley's ground.
class BuiltContent {
public:
    static constexpr float Step = 1.0f / 60.0f;

    BuiltContent() {
        engine::buildMathTables();
        for (const char* pak : {"Common.pak", "Valley.pak"})
            EXPECT_EQ(paks.addArchive(std::string(KESTRUN_DATA) + "/" + pak), 0) << pak;
        EXPECT_NE(data.mount("Env\\Valley\\Valley.res"), 0);
        const int item = data.open("Env\\Valley\\Valley.dx.trn");
        EXPECT_GE(item, 0) << "the valley has no terrain";
        if (item >= 0) {
            std::vector<std::uint8_t> bytes(data.size(item));
            data.read(item, bytes.data(), static_cast<int>(bytes.size()));
            data.close(item);
            std::string error;
            EXPECT_EQ(terrain.loadFromMemory(bytes, 1, 0, &error), 1) << error;
        }
        // The stand-in bodies' collision: a box of rays round the fuselage, the models' origins
        // on the ground.
        engine::PakWriter pak;
        pak.add("data\\Col\\biplanem.col",
                physics_world::boxRaySet(1.5f, 1.0f, 7.0f, 8, engine::Vec3{0, 3.4f, -1.5f, 1}));
        pak.add("data\\Col\\chopperm.col",
                physics_world::boxRaySet(2.6f, 3.0f, 9.0f, 8, engine::Vec3{0, 3.0f, 0, 1}));
        pak.write(scratch.file("bodies.pak"));
        EXPECT_EQ(paks.addArchive(scratch.file("bodies.pak")), 0);
    }

    engine::test::ScratchFolder scratch;
    engine::PakFileSystem paks;
    engine::DataAccess data;
    engine::Terrain terrain{true};
};

class AircraftRig : public ::testing::Test {
protected:
    static BuiltContent& content() {
        static BuiltContent built;
        return built;
    }

    void SetUp() override {
        content();
        const engine::Vec3 low = content().terrain.boundsMin, high = content().terrain.boundsMax;
        zone = new engine::SearchNode(true);
        auto* tree =
            new engine::QuadTree(engine::Vec3{low.x, 0, low.z, 1}, engine::Vec3{high.x, 0, high.z, 1}, 64.0f);
        zone->setStaticSearchMethod(tree);
        tree->release();
        auto* list = new engine::SearchList(16);
        zone->setDynamicSearchMethod(list);
        list->release();
        race.flags |= engine::RaceStatusClass::FlagRunning;
    }
    void TearDown() override {
        if (vehicle) vehicle->release();
        if (node) node->release();
        zone->release();
    }

    // A placement on the valley's ground at (x, z), facing along the direction.
    VehiclePlacement placementAt(float x, float z, float dx, float dz, float above) {
        VehiclePlacement p;
        engine::Vec3 at{x, 0, z, 1};
        content().terrain.getHeight(at, nullptr, 0, nullptr);
        p.position = engine::Vec3{x, at.y + above, z, 1};
        p.forward = engine::Vec3{dx, 0, dz, 0};
        engine::normalize3(p.forward, p.forward);
        p.terrain = &content().terrain;
        p.searchNode = zone;
        p.physicsManager = &manager;
        p.variant = 1;
        return p;
    }

    // Named nodes of the stand-in model, made before the aircraft looks them up.
    engine::VelmiranObject* modelNode(const char* name, const engine::Vec3& at) {
        if (!node) node = new engine::VelmiranObject(true);
        auto* child = new engine::VelmiranObject(true);
        child->setName(name);
        child->setLocalPosition(at.x, at.y, at.z);
        node->addChild(child);
        return child;
    }

    template <class Aircraft>
    Aircraft* make(const char* name, int type, const engine::Vec3& half, const VehiclePlacement& placement) {
        auto* a = new Aircraft();
        vehicle = a;
        if (!node) node = new engine::VelmiranObject(true);
        node->setOwnBounds(engine::Vec3{0, 0, 0, 1}, engine::Vec3{half.x, half.y, half.z, 1},
                           engine::length3(half));
        a->setStartPose(placement.position, placement.forward, placement.up);
        EXPECT_NE(
            a->createWithObject(node, placement.terrain, 0, name, nullptr, zone, &manager, nullptr, nullptr),
            nullptr);
        VehiclePlacement p = placement;
        p.vehicleType = type;
        p.baseName = name;
        EXPECT_EQ(a->createFromPlacement(p), 1);
        a->attachRace(&race);
        return a;
    }
    QvVehicleBiplane* makeBiplane(const VehiclePlacement& p) {
        return make<QvVehicleBiplane>("biplane", VehicleBiplane, engine::Vec3{10, 2.5f, 10, 0}, p);
    }
    QvVehicleHelicopter* makeHelicopter(const VehiclePlacement& p) {
        return make<QvVehicleHelicopter>("chopper", VehicleHelicopter, engine::Vec3{3, 4.5f, 13, 0}, p);
    }

    void step(int steps = 1) {
        for (int i = 0; i < steps; ++i)
            manager.tick(BuiltContent::Step);
    }
    float groundUnder(const engine::Vec3& p) {
        engine::Vec3 at = p;
        content().terrain.getHeight(at, nullptr, 0, nullptr);
        return at.y;
    }

    engine::PhysicsManager manager{true, 8, 8};
    engine::RaceStatusClass race{true};
    engine::SearchNode* zone = nullptr;
    engine::VelmiranObject* node = nullptr;
    QvVehicle* vehicle = nullptr;
};

} // namespace game::test
