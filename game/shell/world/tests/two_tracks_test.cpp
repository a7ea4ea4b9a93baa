// Two tracks loaded side by side, as a tool that draws each track's preview in one process
// or the editor's test drive does: each world's toys and triggers belong to that world's own
// toy manager and lie in its own scene, and a world let go (first or last) leaves no search
// registration behind, so that the next load finds nothing freed.
#include "engine/core/data/pak_file_system.h"
#include "engine/core/game_object.h"
#include "engine/core/math/math_random.h"
#include "engine/core/math/trig_tables.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/physics/collision_object.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/toy_manager.h"
#include "engine/scene/toy_object.h"
#include "engine/scene/trigger_object.h"
#include "engine/world/searchable_object.h"
#include "game/shell/world/track_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace game {
namespace {

struct Track {
    std::unique_ptr<TrackView> view = std::make_unique<TrackView>();
    engine::GameObject* parent = new engine::GameObject(true);

    ~Track() {
        view.reset();
        parent->release();
    }
    // The toy manager under the track's world.
    engine::ToyManager* toys() const {
        for (engine::GameObject* c = parent->firstChild(); c; c = c->nextSibling())
            for (engine::GameObject* g = c->firstChild(); g; g = g->nextSibling())
                if (auto* m = dynamic_cast<engine::ToyManager*>(g)) return m;
        return nullptr;
    }
};

class TwoTracks : public ::testing::Test {
protected:
    void SetUp() override {
        engine::buildMathTables();
        engine::randomInt(0, 0);
        for (const char* archive : {"Common.pak", "Valley.pak", "Arena.pak"})
            ASSERT_GE(files.paks->addArchive(std::string(KESTRUN_DATA) + "/" + archive), 0)
                << "build the content first: " << archive;
    }

    std::unique_ptr<Track> load(const char* name) {
        auto track = std::make_unique<Track>();
        std::string error;
        EXPECT_TRUE(track->view->load(name, track->parent, nullptr, nullptr, error)) << error;
        return track;
    }

    // Every toy and trigger of the track is its own manager's, and every trigger's search
    // entries lie in the track's scene.
    static void expectOwnWorld(const Track& track, const char* name) {
        SCOPED_TRACE(name);
        engine::ToyManager* manager = track.toys();
        ASSERT_NE(manager, nullptr);
        for (int i = 0; i < manager->toyCount(); ++i) {
            EXPECT_EQ(manager->toy(i)->manager(), manager);
            EXPECT_EQ(manager->toy(i)->parent(), manager);
        }
        engine::BasicScene* scene = track.view->scene();
        ASSERT_NE(scene, nullptr);
        std::set<const engine::SearchNode*> nodes;
        for (int z = 0; z < scene->zoneCount(); ++z)
            nodes.insert(scene->getCollisionSearchNode(z));
        for (int i = 0; i < manager->triggerCount(); ++i) {
            engine::TriggerObject* trigger = manager->trigger(i);
            if (!trigger || !trigger->shape()) continue;
            EXPECT_EQ(trigger->parent(), manager);
            const engine::SearchRegistration* r = trigger->shape()->registration();
            ASSERT_NE(r, nullptr) << "trigger " << i << " is placed";
            for (const engine::SearchLink* link = r; link; link = link->next)
                EXPECT_TRUE(nodes.count(link->node)) << "trigger " << i << " is in another world's scene";
        }
    }

    engine::test::FileSystemFixture files;
};

TEST_F(TwoTracks, EachWorldKeepsItsOwnToysAndTriggersAndLeavesNothingBehindInEitherOrder) {
    const int registrations = engine::liveSearchRegistrations();
    int alone[2] = {0, 0}, toysAlone[2] = {0, 0};
    const char* names[2] = {"Valley", "Arena"};
    for (int k = 0; k < 2; ++k) {
        std::unique_ptr<Track> t = load(names[k]);
        ASSERT_NE(t->toys(), nullptr);
        alone[k] = t->toys()->triggerCount();
        toysAlone[k] = t->toys()->toyCount();
    }
    EXPECT_GT(alone[0] + alone[1], 0) << "the tracks have triggers to test with";
    EXPECT_EQ(engine::ToyManager::current, nullptr);
    EXPECT_EQ(engine::liveSearchRegistrations(), registrations);

    for (bool firstGoesFirst : {true, false}) {
        SCOPED_TRACE(firstGoesFirst ? "the first let go first" : "the second let go first");
        std::unique_ptr<Track> tracks[2] = {load(names[0]), load(names[1])};
        ASSERT_NE(tracks[0]->toys(), tracks[1]->toys());
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(tracks[k]->toys()->triggerCount(), alone[k]) << names[k];
            EXPECT_EQ(tracks[k]->toys()->toyCount(), toysAlone[k]) << names[k];
            expectOwnWorld(*tracks[k], names[k]);
        }
        const int gone = firstGoesFirst ? 0 : 1, kept = 1 - gone;
        tracks[gone].reset();
        // The other world goes on with its own manager.
        EXPECT_EQ(engine::ToyManager::current, tracks[kept]->toys());
        expectOwnWorld(*tracks[kept], names[kept]);
        // And the track let go loads again beside it.
        tracks[gone] = load(names[gone]);
        expectOwnWorld(*tracks[gone], names[gone]);
        expectOwnWorld(*tracks[kept], names[kept]);
        tracks[kept].reset();
        tracks[gone].reset();
        EXPECT_EQ(engine::ToyManager::current, nullptr);
        EXPECT_EQ(engine::liveSearchRegistrations(), registrations) << "a registration outlived its world";
    }
}

} // namespace
} // namespace game
