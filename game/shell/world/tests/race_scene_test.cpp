// The race scene's own static models: their types chosen by the section, the activity models
// hidden after the load and shown by name or all at once (with their collision), the
// waypoints as the waypoint race takes them, and the models that turn towards a racer.
#include "game/shell/world/qv_scene.h"

#include "engine/physics/collision_file_writer.h"
#include "engine/physics/collision_object.h"
#include "engine/physics/collision_type_registry.h"
#include "engine/race/track_definition_text.h"
#include "engine/race/track_definition_writer.h"
#include "engine/race/track_type.h"
#include "engine/render/geometry_file_writer.h"
#include "engine/render/light_manager.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/renderable_object.h"
#include "engine/scene/collision_object_model.h"
#include "engine/scene/scene_file_writer.h"
#include "engine/scene/tests/scene_test_support.h"
#include "engine/scene/tests/scene_writing_fixture.h"
#include "engine/world/searchable_object.h"
#include "engine/world/streaming_manager.h"
#include "game/shell/activities/activity_types.h"
#include "game/shell/activities/qv_activity_info.h"
#include "game/shell/activities/qv_activity_waypoint.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>

namespace game {
namespace {

using engine::ParamSectionSource;
using engine::SceneFileSource;
using engine::Vec3;
using scene_test::boxGeometry;
using scene_test::boxMesh;
using scene_test::keys;
using scene_test::v;

class RaceScene : public scene_test::SceneWritingFixture {
protected:
    void SetUp() override {
        SceneWritingFixture::SetUp();
        // The models are read from the archive's root, whatever folder the last load used.
        geometry = engine::geometryFolderPrefix();
        engine::geometryFolderPrefix() = "";
    }
    void TearDown() override { engine::geometryFolderPrefix() = geometry; }
    QvScene& load(std::vector<ParamSectionSource> models, std::vector<ParamSectionSource> objects = {}) {
        SceneFileSource s = scene_test::oneZone();
        s.models = std::move(models);
        s.objects = std::move(objects);
        const std::string name = writeScene("Env\\Test", s);
        scene.reset();
        scene = std::make_unique<QvScene>();
        EXPECT_EQ(scene->load(name.c_str()), 1);
        EXPECT_EQ(scene->models().size(), s.models.size()) << "every model reads";
        return *scene;
    }
    template <typename T> T& model(std::size_t i) { return dynamic_cast<T&>(*scene->models().at(i)); }

    std::unique_ptr<QvScene> scene;
    std::string geometry;
};

TEST_F(RaceScene, TheSectionsTypeChoosesTheClassWithoutRegardToCaseAndTheActivityModelsStartHidden) {
    QvScene& s = load({
        keys({{"Type", "waypoint"}, {"SLT", "box"}, {"Activity", "Waypoints"}, {"Waypoint", "3"}}),
        keys({{"Type", "ActivitySpecific"}, {"SLT", "box"}}),
        keys({{"Type", "STARTZONE"}, {"SLT", "box"}}),
        keys({{"Type", "PlayerFacing"}, {"SLT", "box"}}),
        keys({{"Type", "Tree"}, {"SLT", "box"}}),
        keys({{"SLT", "box"}}),
    });
    ASSERT_EQ(s.models().size(), 6u);
    const auto& w = model<WaypointStaticModel>(0);
    EXPECT_EQ(w.waypoint, 3);
    EXPECT_EQ(w.typeMask, QvScene::waypointBit());
    EXPECT_EQ(model<ActivityStaticModel>(1).typeMask, QvScene::activityBit());
    EXPECT_EQ(model<ActivityStaticModel>(1).activityNames, "None");
    EXPECT_EQ(model<ActivityStaticModel>(1).flags,
              ActivityStaticModel::FlagHide | ActivityStaticModel::FlagHasCol);
    EXPECT_NE(dynamic_cast<StartZoneStaticModel*>(s.models()[2]), nullptr);
    EXPECT_EQ(model<PlayerFacingStaticModel>(3).kind(), 2);
    EXPECT_EQ(model<PlayerFacingStaticModel>(3).playerToFace, -1);
    EXPECT_EQ(model<PlayerFacingStaticModel>(3).maxHeading, FLT_MAX);
    for (std::size_t i : {4u, 5u}) {
        const engine::StaticModel& m = *s.models()[i];
        EXPECT_EQ(dynamic_cast<const ActivityStaticModel*>(&m), nullptr) << "the base scene's model";
        EXPECT_EQ(typeid(m), typeid(engine::StaticModel));
    }
    EXPECT_NE(QvScene::activityBit() & QvScene::waypointBit(), QvScene::waypointBit());
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_FALSE(s.models()[i]->renderable->isActive()) << "activity model " << i << " starts hidden";
    for (std::size_t i = 3; i < 6; ++i)
        EXPECT_TRUE(s.models()[i]->renderable->isActive());
}

TEST_F(RaceScene, TheCompiledFormsAreReadBeforeTheText) {
    // Each form holds a different number of models or sounds: what the scene took shows which
    // form it read.
    const auto boxes = [](int n) { return std::vector<ParamSectionSource>(n, keys({{"SLT", "box"}})); };
    struct Case {
        bool compiled, text;
        std::size_t models, sounds;
    };
    for (const Case& c :
         {Case{true, true, 2 + 3, 2}, Case{false, true, 1 + 0, 1}, Case{true, false, 2 + 3, 2}}) {
        SCOPED_TRACE(std::string(c.compiled ? "compiled" : "") + (c.text ? " text" : ""));
        const std::string name = "Env\\Forms\\forms" + std::to_string(++scenes);
        SceneFileSource s = scene_test::oneZone();
        engine::SolFileSource sol;
        engine::AudioFileSource audio;
        if (c.text) {
            s.models = boxes(1);
            audio.ambientSounds = {ParamSectionSource{}};
            files.add(name + ".scn", engine::writeSceneFile(s));
            files.add(name + ".sol", engine::writeSolFile(sol));
            files.add(name + ".aud", engine::writeAudioFile(audio));
        }
        if (c.compiled) {
            s.models = boxes(2);
            sol.models = boxes(3);
            audio.ambientSounds = {ParamSectionSource{}, ParamSectionSource{}};
            files.add(name + ".scb", engine::writeSceneFile(s));
            files.add(name + ".sob", engine::writeSolFile(sol));
            files.add(name + ".aub", engine::writeAudioFile(audio));
        }
        files.mount();
        scene.reset();
        scene = std::make_unique<QvScene>();
        ASSERT_EQ(scene->load(name.c_str()), 1);
        EXPECT_EQ(scene->models().size(), c.models);
        EXPECT_EQ(scene->sounds().size(), c.sounds);
    }
    files.mount();
    scene.reset();
    scene = std::make_unique<QvScene>();
    EXPECT_EQ(scene->load("Env\\Forms\\none"), 0) << "neither form: no scene";
}

TEST_F(RaceScene, ActivityModelsAreFoundByAPartOfTheirNamesInOrderAndOnlyOfTheTypesAsked) {
    QvScene& s = load({
        keys({{"Type", "ActivitySpecific"}, {"SLT", "box"}, {"Activity", "Supercross Nationals"}}),
        keys({{"Type", "Waypoint"}, {"SLT", "box"}, {"Activity", "NATIONALS, Freestyle"}}),
        keys({{"Type", "ActivitySpecific"}, {"SLT", "box"}, {"Activity", "Freestyle"}}),
        keys({{"Type", "StartZone"}, {"SLT", "box"}, {"Activity", "nationals"}}),
    });
    ASSERT_EQ(s.models().size(), 4u);
    int at = 0;
    EXPECT_EQ(s.findActivityModel("nationals", QvScene::allActivityBits(), &at), s.models()[0]);
    EXPECT_EQ(at, 0);
    ++at;
    EXPECT_EQ(s.findActivityModel("nationals", QvScene::allActivityBits(), &at), s.models()[1]);
    EXPECT_EQ(at, 1);
    ++at;
    EXPECT_EQ(s.findActivityModel("nationals", QvScene::allActivityBits(), &at), s.models()[3]);
    ++at;
    EXPECT_EQ(s.findActivityModel("nationals", QvScene::allActivityBits(), &at), nullptr);
    at = 0;
    EXPECT_EQ(s.findActivityModel("Nationals", QvScene::waypointBit(), &at), s.models()[1]);
    at = 0;
    EXPECT_EQ(s.findActivityModel("Enduro", QvScene::allActivityBits(), &at), nullptr);
    at = 0;
    EXPECT_EQ(s.findActivityModel("", QvScene::allActivityBits(), &at), nullptr) << "no name matches nothing";

    s.showActivityModels("freestyle", QvScene::allActivityBits());
    EXPECT_FALSE(s.models()[0]->renderable->isActive());
    EXPECT_TRUE(s.models()[1]->renderable->isActive());
    EXPECT_TRUE(s.models()[2]->renderable->isActive());
    s.hideActivityModels("FREESTYLE", QvScene::activityBit());
    EXPECT_TRUE(s.models()[1]->renderable->isActive()) << "a waypoint is not of the activity type";
    EXPECT_FALSE(s.models()[2]->renderable->isActive());
}

TEST_F(RaceScene, TheStadiumsOwnCollisionIsTaggedAndNoOtherObject) {
    files.add("Col\\sxcl.col", boxMesh(1.0f));
    QvScene& s = load({}, {keys({{"COL", "sxcl"}, {"Position", "100, 0, 100"}}),
                           keys({{"COL", "box"}, {"Position", "300, 0, 300"}}),
                           keys({{"COL", "SXCL.col"}, {"Position", "500, 0, 500"}})});
    ASSERT_EQ(s.collisionModels().size(), 3u);
    QvSceneActivities activities(s);
    const std::uint32_t stadium =
        engine::collisionTypeRegistry().getTypeBit(QvActivity::StadiumCollisionType);
    ASSERT_NE(stadium, 0u);
    EXPECT_EQ(activities.addCollisionType(QvActivity::StadiumCollisionFile, stadium), 2);
    std::vector<bool> tagged;
    for (const engine::CollisionObjectModel* c : s.collisionModels())
        tagged.push_back((c->collision->typeBits & stadium) != 0);
    EXPECT_EQ(tagged, (std::vector<bool>{true, false, true}));
    // The activity's load does it.
    for (const engine::CollisionObjectModel* c : s.collisionModels())
        c->collision->typeBits &= ~stadium;
    QvActivityInfo info;
    info.name = "Stadium";
    QvActivity activity("Stadium");
    activity.scene = &activities;
    activity.setup(&info, nullptr);
    activity.load();
    EXPECT_NE(s.collisionModels()[0]->collision->typeBits & stadium, 0u);
    EXPECT_EQ(s.collisionModels()[1]->collision->typeBits & stadium, 0u);
}

TEST_F(RaceScene, AnElevatedPathNodeStandsOnTheDeckBelowItAndNoOtherNodeMoves) {
    files.add("Col\\deck.col", boxMesh(10.0f));
    files.add("Col\\car.col", boxMesh(30.0f));
    QvScene& s = load({}, {keys({{"COL", "deck"}, {"Position", "100, 0, 100"}}),
                           keys({{"COL", "car"}, {"Position", "500, 0, 500"}})});
    ASSERT_EQ(s.collisionModels().size(), 2u);
    // The vehicles' own bodies are no ground.
    s.collisionModels()[1]->collision->typeBits |= engine::collisionTypeRegistry().getTypeBit("VEHICLE");
    QvSceneActivities activities(s);
    float top = 0.0f;
    ASSERT_TRUE(activities.highestSurface({100, 900, 100, 1}, 1000.0f, &top));
    EXPECT_NEAR(top, 10.0f, 1e-3f);
    EXPECT_FALSE(activities.highestSurface({300, 900, 300, 1}, 1000.0f, &top)) << "nothing there";
    EXPECT_FALSE(activities.highestSurface({500, 900, 500, 1}, 1000.0f, &top)) << "a vehicle";
    EXPECT_FALSE(activities.highestSurface({100, 900, 100, 1}, 800.0f, &top)) << "out of reach";

    engine::TrackDefinitionSource source;
    std::string error;
    ASSERT_TRUE(engine::parseTrackDefinitionText("segment 0\nnext 0\n"
                                                 "node 100 -5 98 width 4 flags elevated\n"
                                                 "node 100 -5 102 width 4\n"
                                                 "node 300 -5 300 width 4 flags elevated\n"
                                                 "node 500 -5 500 width 4 flags elevated\n",
                                                 source, &error))
        << error;
    engine::TrackType track;
    ASSERT_TRUE(track.loadFromMemory(engine::writeTrackDefinition(source),
                                     engine::TrackType::RouteModeShortest, &error))
        << error;
    QvActivityInfo info;
    info.name = "Deck";
    QvActivity activity("Deck");
    activity.scene = &activities;
    activity.setup(&info, nullptr);
    activity.onTrackLoaded(&track);
    std::vector<float> heights;
    for (const engine::TrackNode* n = track.segment(0)->firstNode; n; n = n->next)
        heights.push_back(n->centre.y);
    ASSERT_EQ(heights.size(), 4u);
    EXPECT_NEAR(heights[0], 10.0f, 1e-3f) << "on the deck";
    EXPECT_FLOAT_EQ(heights[1], -5.0f) << "not elevated";
    EXPECT_FLOAT_EQ(heights[2], -5.0f) << "nothing below";
    EXPECT_FLOAT_EQ(heights[3], -5.0f) << "only a vehicle below";
}

TEST_F(RaceScene, TheRaceMapIsInTheMaterialTableWhileItsActivityLives) {
    QvScene& s = load({keys({{"SLT", "box"}})});
    engine::RenderStringTables tables;
    QvSceneActivities activities(s);
    QvActivityInfo info;
    info.name = "Mapped";
    info.raceMap = "ValleyMap";
    auto activity = std::make_unique<QvActivity>("Mapped");
    activity->scene = &activities;
    activity->setup(&info, nullptr);
    activity->load();
    const int row = tables.materials.findMaterial("UI\\Tex\\ValleyMap", 0);
    ASSERT_GE(row, 0);
    EXPECT_EQ(activity->raceMapTexture, row);
    EXPECT_EQ(tables.materials.useCount(row), 1);
    activity.reset();
    EXPECT_EQ(tables.materials.useCount(row), 0) << "given back with the activity";
    // A definition without one uses none.
    info.raceMap.clear();
    QvActivity plain("Mapped");
    plain.scene = &activities;
    plain.setup(&info, nullptr);
    plain.load();
    EXPECT_EQ(plain.raceMapTexture, -1);
}

TEST_F(RaceScene, HidingTreatsEachModelAsItsFlagsSay) {
    QvScene& s = load(
        {
            keys({{"Type", "ActivitySpecific"},
                  {"SLT", "box"},
                  {"Activity", "Race"},
                  {"Invisible", "T"},
                  {"Hide", "F"}}),
            keys({{"Type", "ActivitySpecific"},
                  {"SLT", "box"},
                  {"Activity", "Race"},
                  {"AlphaFade", "T"},
                  {"Hide", "F"},
                  {"Position", "100, 0, 100"}}),
            keys({{"Type", "ActivitySpecific"},
                  {"SLT", "box"},
                  {"Activity", "Race"},
                  {"HasCOL", "F"},
                  {"Position", "300, 0, 300"}}),
        },
        {keys({{"COL", "box"}, {"Position", "100, 0, 100"}}),
         keys({{"COL", "box"}, {"Position", "300, 0, 300"}})});
    ASSERT_EQ(s.models().size(), 3u);
    ASSERT_EQ(s.collisionModels().size(), 2u);
    auto& invisible = model<ActivityStaticModel>(0);
    auto& fading = model<ActivityStaticModel>(1);
    auto& noCol = model<ActivityStaticModel>(2);
    engine::CollisionObject* fadingCol = s.collisionModels()[0]->collision;
    engine::CollisionObject* otherCol = s.collisionModels()[1]->collision;

    // After the load (the hide-all form): Invisible without Hide keeps its render object.
    EXPECT_TRUE(invisible.renderable->isActive());
    EXPECT_TRUE(fading.renderable->isActive());
    EXPECT_FLOAT_EQ(fading.renderable->opacity, 0.5f);
    EXPECT_NE(fadingCol->searchFlags & engine::SearchFlagHidden, 0) << "its collision left the world";
    EXPECT_FALSE(fadingCol->isActive());
    EXPECT_EQ(otherCol->searchFlags & engine::SearchFlagHidden, 0) << "without HasCOL the collision stays";
    EXPECT_FALSE(noCol.renderable->isActive());

    s.hideActivityModels("race", QvScene::activityBit());
    EXPECT_FALSE(invisible.renderable->isActive()) << "the named form hides an Invisible model";
    s.showActivityModels("race", QvScene::activityBit());
    EXPECT_FALSE(invisible.renderable->isActive()) << "and its show leaves it off";
    EXPECT_FLOAT_EQ(fading.renderable->opacity, 1.0f);
    EXPECT_EQ(fadingCol->searchFlags & engine::SearchFlagHidden, 0);
    EXPECT_TRUE(fadingCol->isActive());
    EXPECT_TRUE(noCol.renderable->isActive());

    s.showAllActivityModels(QvScene::activityBit());
    EXPECT_FALSE(invisible.renderable->isActive()) << "show-all activates only models that Hide";
    invisible.flags |= ActivityStaticModel::FlagHide;
    s.showAllActivityModels(QvScene::activityBit());
    EXPECT_TRUE(invisible.renderable->isActive()) << "show-all does not skip Invisible";
}

TEST_F(RaceScene, WaypointsReachTheRaceWithTheirNumbersFlagsAndFacing) {
    QvScene& s = load({
        keys({{"Type", "Waypoint"},
              {"SLT", "box"},
              {"Activity", "Hill Waypoints"},
              {"Waypoint", "2"},
              {"IsTrigger", "T"},
              {"AlphaFade", "T"},
              {"Position", "10, 0, 20"},
              {"LookVector", "3, 0, 4"}}),
        keys({{"Type", "Waypoint"}, {"SLT", "box"}, {"Activity", "Hill Waypoints"}}),
        keys({{"Type", "Waypoint"}, {"SLT", "box"}, {"Activity", "Other"}, {"Waypoint", "1"}}),
        keys({{"Type", "ActivitySpecific"}, {"SLT", "box"}, {"Activity", "Hill Waypoints"}}),
    });
    ASSERT_EQ(s.models().size(), 4u);
    std::vector<QvWaypointModel> out;
    s.findWaypoints("waypoints", out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].number, 2);
    EXPECT_EQ(out[0].flags & (QvWaypointModel::Gate | QvWaypointModel::Fades),
              QvWaypointModel::Gate | QvWaypointModel::Fades);
    EXPECT_FLOAT_EQ(out[0].position.x, 10.0f);
    EXPECT_FLOAT_EQ(out[0].forward.x, 0.6f);
    EXPECT_FLOAT_EQ(out[0].forward.z, 0.8f);
    EXPECT_GT(out[0].halfWidth, 0.0f);
    EXPECT_EQ(out[1].number, 2147483647) << "a waypoint without its number comes last";
    EXPECT_EQ(out[1].flags & QvWaypointModel::Gate, 0u);
    // The race's fade reaches the model.
    ASSERT_NE(out[0].model, nullptr);
    out[0].model->setFade(0.25f);
    EXPECT_FLOAT_EQ(s.models()[0]->renderable->opacity, 0.25f);
    out[0].model->setFade(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(s.models()[0]->renderable->opacity, 1.0f);
}

TEST_F(RaceScene, TheWaypointRaceTakesItsWaypointsFromTheScene) {
    load({
        keys({{"Type", "Waypoint"},
              {"SLT", "box"},
              {"Activity", "Hill Waypoints"},
              {"Waypoint", "2"},
              {"IsTrigger", "T"},
              {"AlphaFade", "T"},
              {"Position", "10, 0, 200"}}),
        keys({{"Type", "Waypoint"},
              {"SLT", "box"},
              {"Activity", "Hill Waypoints"},
              {"Waypoint", "1"},
              {"IsTrigger", "T"},
              {"Position", "10, 0, 100"}}),
        keys({{"Type", "Waypoint"}, {"SLT", "box"}, {"Activity", "Freestyle"}, {"Waypoint", "1"}}),
    });
    QvSceneActivities view(*scene);
    QvActivityInfo info;
    info.type = ActivityOpenClassWaypoint;
    info.name = "Hill Waypoints";
    QvActivityWaypointRace race;
    race.scene = &view;
    race.setup(&info, nullptr);
    race.load();
    ASSERT_EQ(race.waypoints.size(), 2u) << "only the activity's own";
    EXPECT_EQ(race.waypoints[0].model.number, 1);
    EXPECT_EQ(race.waypoints[1].model.number, 2);
    EXPECT_NE(race.waypoints[0].gate, nullptr);
    EXPECT_NE(race.waypoints[1].gate, nullptr);
    EXPECT_LT(scene->models()[0]->renderable->opacity, 1.0f) << "a fading waypoint fades when not next";
}

TEST_F(RaceScene, APlayerFacingModelTurnsTowardsItsRacerWithinItsBounds) {
    load({
        keys({{"Type", "PlayerFacing"},
              {"SLT", "box"},
              {"Position", "500, 0, 500"},
              {"MinHeading", "-45"},
              {"MaxHeading", "45"},
              {"MaxPitch", "10"},
              {"PlayerToFace", "1"},
              {"Activity", "Race"}}),
    });
    auto& m = model<PlayerFacingStaticModel>(0);
    EXPECT_NEAR(m.minHeading, -0.785398f, 1e-4f);
    EXPECT_NEAR(m.maxPitch, 0.174533f, 1e-4f);
    EXPECT_FLOAT_EQ(m.target.z, 501.0f) << "it starts looking ahead";

    // The direction from the racer through the model, in every quarter and straight above.
    const struct {
        Vec3 racer;
        float heading;
    } cases[] = {
        {v(500, 0, 400), 0.0f},      {v(400, 0, 500), 0.785398f}, {v(600, 0, 500), -0.785398f},
        {v(500, 0, 600), 0.785398f}, {v(450, 0, 400), 0.463648f}, {v(550, 0, 400), -0.463648f},
    };
    for (const auto& c : cases) {
        m.direction = Vec3{0, 0, 1, 0};
        m.reportPosition(1, "race", c.racer);
        for (int i = 0; i < 60; ++i)
            m.tick(1.0f / 30.0f);
        EXPECT_GE(m.heading, -0.7854f);
        EXPECT_LE(m.heading, 0.7854f);
        if (c.racer.z != 600.0f) {
            EXPECT_NEAR(m.heading, c.heading, 2e-3f) << c.racer.x << ", " << c.racer.z;
        }
    }
    m.reportPosition(1, "race", v(500, -1000, 499));
    for (int i = 0; i < 60; ++i)
        m.tick(1.0f / 30.0f);
    EXPECT_LE(m.pitch, 0.174533f + 1e-5f) << "the pitch keeps its bound";

    const Vec3 before = m.target;
    m.reportPosition(2, "race", v(0, 0, 0));
    m.reportPosition(1, "Freestyle", v(0, 0, 0));
    m.reportPosition(1, "race", v(std::numeric_limits<float>::quiet_NaN(), 0, 0));
    EXPECT_EQ(m.target.x, before.x) << "another racer, another activity or a broken report is not faced";
    m.tick(std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isfinite(m.heading));
}

TEST(RaceSceneHeading, HeadingFromDirectionCoversTheCircle) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        Vec3 d;
        float heading;
    } cases[] = {
        {Vec3{0, 0, 1, 0}, 0.0f},       {Vec3{1, 0, 0, 0}, 1.5707963f}, {Vec3{0, 0, -1, 0}, 3.1415927f},
        {Vec3{-1, 0, 0, 0}, 4.712389f}, {Vec3{-1, 5, 1, 0}, 5.497787f}, {Vec3{0, 1, 0, 0}, 0.0f},
        {Vec3{0, 0, 0, 0}, 0.0f},       {Vec3{nan, 0, 1, 0}, 0.0f},     {Vec3{1e30f, 0, 1e30f, 0}, 0.0f},
    };
    for (const auto& c : cases) {
        const float h = QvScene::headingFromDirection(c.d);
        EXPECT_GE(h, 0.0f);
        EXPECT_LE(h, 6.2831854f);
        if (c.d.x < 1e29f) {
            EXPECT_NEAR(h, c.heading, 1e-5f) << c.d.x << ", " << c.d.z;
        }
    }
}

} // namespace
} // namespace game
