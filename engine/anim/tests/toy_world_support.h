// A level for the animated toy and bird tests: the gate's files in the data folder, one
// zone, a toy manager whose characters the animation library makes, and a clean library.
#pragma once

#include "engine/anim/character.h"
#include "engine/anim/motion_library.h"
#include "engine/anim/tests/anim_test_support.h"
#include "engine/core/data/param_file.h"
#include "engine/core/math/packed_rotation.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/toy_manager.h"
#include "engine/scene/trigger_action.h"
#include "engine/world/velmiran_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace toy_world {

// The angle about z of a node's local rotation, in degrees.
inline float angleOf(engine::VelmiranObject* node) {
    engine::Matrix4 m;
    node->getLocalMatrix(m);
    return std::atan2(m.m[0][1], m.m[0][0]) * 57.29578f;
}

struct Level : ::testing::Test {
    void SetUp() override {
        engine::buildMathTables();
        engine::buildRotationCodeTables();
        engine::installCharacterMaker();
        engine::motionLibrary().clear();
        world.addFiles(anim_test::gateFiles());
        scene.addZone(world.zone, world.zone);
    }
    void TearDown() override {
        toys.reset();
        engine::motionLibrary().clear();
    }
    void load(const std::string& text) {
        ASSERT_EQ(file.loadText(text), 1);
        toys->loadToys(&file);
        toys->startToys();
    }
    std::unique_ptr<engine::TriggerAction> action(const std::string& keys) {
        engine::ParamFile actionFile;
        EXPECT_EQ(actionFile.loadText("[A]\n" + keys), 1);
        actionFile.selectSection("A");
        std::unique_ptr<engine::TriggerAction> a = toys->createTriggerAction(&actionFile);
        if (a) a->resolveReferences(nullptr);
        return a;
    }
    void tick(float seconds, int steps = 1) {
        for (int i = 0; i < steps; ++i)
            toys->tick(seconds);
    }

    physics_world::World world;
    engine::BasicScene scene;
    std::unique_ptr<engine::ToyManager> toys = std::make_unique<engine::ToyManager>();
    engine::ParamFile file;
};

} // namespace toy_world
