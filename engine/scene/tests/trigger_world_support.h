// A one-zone level for the trigger tests: a toy manager, a scene whose zone searches a flat
// list, a moving sphere that detects what it touches, and an action type that records
// what it was told.
#pragma once

#include "engine/core/data/param_file.h"
#include "engine/core/math/trig_tables.h"
#include "engine/physics/collision_shapes.h"
#include "engine/physics/collision_type_registry.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/toy_manager.h"
#include "engine/scene/trigger_action.h"
#include "engine/scene/trigger_object.h"
#include "engine/world/search_list.h"
#include "engine/world/search_node.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace trigger_world {

struct Record {
    int tag;
    engine::CollisionObject* object;
    std::int32_t entering;
};

inline std::vector<Record>& records() {
    static std::vector<Record> log;
    return log;
}

// "Record": keeps "Tag" and logs every execution.
struct RecordAction : engine::TriggerAction {
    int readParameters(engine::ParamFile* file) override {
        file->readBool("Tag", 0, &tag);
        return TriggerAction::readParameters(file);
    }
    void execute(engine::CollisionObject* object, engine::TriggerObject*, std::int32_t entering) override {
        records().push_back({tag, object, entering});
    }
    void reset() override { ++resets; }
    int tag = 0;
    int resets = 0;
};

struct World : ::testing::Test {
    void SetUp() override {
        engine::buildMathTables();
        records().clear();
        zone = new engine::SearchNode(true);
        auto* list = new engine::SearchList(16);
        zone->setStaticSearchMethod(list);
        zone->setDynamicSearchMethod(list);
        list->release();
        scene.addZone(zone, zone);
        manager = std::make_unique<engine::ToyManager>();
        engine::registerTriggerActionType<RecordAction>(*manager, "Record");
        vehicle = new engine::SphereCollisionObject(true);
        vehicle->createEmptyResult(7);
        vehicle->setSphere(engine::Vec3{0, 0, 0, 1}, 1.0f, nullptr);
        vehicle->typeBits = engine::collisionTypeRegistry().getTypeBit("VEHICLE");
        vehicle->updateTransform();
        vehicle->addToSearchNode(zone, engine::SearchDynamic, false);
        moveTo(1000, 0, 0);
    }
    void TearDown() override {
        manager.reset();
        vehicle->release();
        zone->release();
    }
    // Loads the triggers of the text and places them.
    void load(const std::string& text) {
        engine::ParamFile file;
        ASSERT_EQ(file.loadText(text), 1);
        manager->loadTriggers(&file);
        manager->placeTriggers();
    }
    // The vehicle moves there, detects what it touches, and the triggers tick.
    void moveTo(float x, float y, float z, float dt = 0.1f) {
        const engine::Vec3 p{x, y, z, 1};
        vehicle->moveSphere(&p, nullptr);
        vehicle->updateSearchPosition();
        vehicle->detectCollisions(0);
        manager->tick(dt);
    }
    int fired(int tag = 1, int entering = 1) const {
        int n = 0;
        for (const Record& r : records())
            n += r.tag == tag && r.entering == entering ? 1 : 0;
        return n;
    }

    engine::BasicScene scene;
    engine::SearchNode* zone = nullptr;
    std::unique_ptr<engine::ToyManager> manager;
    engine::SphereCollisionObject* vehicle = nullptr;
};

// "[Triggers]" with one trigger of the given keys whose one action records tag 1 with the
// given keys.
inline std::string oneTrigger(const std::string& triggerKeys, const std::string& actionKeys = "") {
    return "[Triggers]\nNumberOfTriggers = 1\n[Trigger1]\nName = T\nNumberOfActions = 1\n" + triggerKeys +
           "\n[Trigger1Action1]\nActionType = Record\nTag = 1\n" + actionKeys + "\n";
}

} // namespace trigger_world
