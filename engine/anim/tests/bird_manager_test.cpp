#include "engine/scene/bird_manager_toy.h"

#include "engine/anim/tests/toy_world_support.h"
#include "engine/scene/bird_path.h"
#include "engine/scene/toy_file_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using engine::Bird;
using engine::BirdKeyFrame;
using engine::BirdManagerToy;
using engine::ParamSectionSource;
using engine::Vec3;

std::vector<std::uint8_t> pathFile(const std::vector<BirdKeyFrame>& frames) {
    const std::string text = engine::writeBirdPath(frames);
    return {text.begin(), text.end()};
}

// A circle of frames 20 ft round the point (0, 30, 0).
std::vector<BirdKeyFrame> circle(int frames) {
    std::vector<BirdKeyFrame> out;
    for (int i = 0; i < frames; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(frames);
        out.push_back({Vec3{20.0f * std::cos(a), 30.0f, 20.0f * std::sin(a), 1}, Vec3{0, 1, 0, 1}});
    }
    return out;
}

// Frames in a straight line from a to b.
std::vector<BirdKeyFrame> line(const Vec3& a, const Vec3& b, int frames) {
    std::vector<BirdKeyFrame> out;
    for (int i = 0; i < frames; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(frames - 1);
        out.push_back(
            {Vec3{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, 1}, Vec3{0, 1, 0, 1}});
    }
    return out;
}

constexpr int LoopFrames = 12;
const Vec3 Perch{0.5f, 0, 0, 1};

struct Birds : toy_world::Level {
    void SetUp() override {
        Level::SetUp();
        const std::vector<BirdKeyFrame> loop = circle(LoopFrames);
        world.addFiles({{"loop.vue", pathFile(loop)},
                        {"land.vue", pathFile(line(loop[3].position, Vec3{0, 0, 0, 1}, 8))},
                        {"takeoff.vue", pathFile(line(Vec3{0, 0, 0, 1}, loop[0].position, 8))},
                        {"long.vue", pathFile(circle(90))}});
    }
    // A loop, a landing path that leaves it at its fourth frame for a perch of one point, a
    // take-off path back; one bird flying from the loop's start.
    engine::ToyBirdsSource perchedLevel() {
        engine::ToyBirdsSource b;
        ParamSectionSource loop, land, takeOff, perch, bird;
        loop.set("Name", "Loop").set("VUE", "loop.vue").set("FPS", 20.0f);
        land.set("Name", "Land").set("VUE", "land.vue").set("LoopSequence", 0).set("FPS", 10.0f);
        land.set("FromSplineName", "loop").set("FromNode", 4).set("ToSplineName", "TakeOff").set("ToNode", 1);
        land.set("WaitToBeTriggered", 1).set("PerchLookVector", Vec3{1, 0, 0, 1});
        takeOff.set("Name", "TakeOff").set("VUE", "takeoff.vue").set("LoopSequence", 0).set("FPS", 10.0f);
        takeOff.set("FromSplineName", "Land").set("ToSplineName", "Loop").set("ToNode", 1);
        takeOff.set("WaitToBeTriggered", 1);
        perch.set("FromSplineName", "Land").set("ToSplineName", "TakeOff").set("NumberOfPoints", 1);
        perch.set("Perch1Point1", Perch);
        bird.set("MCFName", "gate")
            .set("IsFlying", 1)
            .set("StartingSplineName", "Loop")
            .set("StartingSplineNode", 1);
        bird.set("SoundType", 2);
        b.splines = {loop, land, takeOff};
        b.perches = {perch};
        b.birds = {bird};
        return b;
    }
    BirdManagerToy* loadBirds(const engine::ToyBirdsSource& birds) {
        engine::ToyFileSource f;
        f.birds = birds;
        load(engine::writeToyFile(f));
        return BirdManagerToy::current;
    }
    // Ticks until the condition holds or the time runs out; the seconds it took.
    template <typename Done> float tickUntil(Done done, float most = 60.0f) {
        float t = 0;
        while (!done() && t < most) {
            tick(0.05f);
            t += 0.05f;
        }
        return t;
    }
};

TEST_F(Birds, BirdLandsOnItsPerchTakesOffWhenScaredAndComesBack) {
    BirdManagerToy* manager = loadBirds(perchedLevel());
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->splineCount(), 3);
    ASSERT_EQ(manager->birdCount(), 1);
    Bird* bird = manager->birds[0];
    ASSERT_NE(bird->character, nullptr);
    EXPECT_TRUE(bird->flying());
    EXPECT_EQ(bird->playing, Bird::Flying);
    EXPECT_EQ(bird->soundType, 1);
    const int loop = 0, land = 1, takeOff = 2;
    EXPECT_EQ(manager->splines[land]->fromSpline, loop);
    EXPECT_EQ(manager->splines[land]->fromNode, 3);
    EXPECT_TRUE(manager->splines[land]->flags & engine::BirdSpline::FlagHasPerch);

    const float circling = tickUntil([&] { return bird->splineIndex == land; });
    ASSERT_EQ(bird->splineIndex, land) << "the bird leaves the loop at the landing path's node";
    EXPECT_GT(circling, 0.5f) << "after flying part of the loop";
    EXPECT_EQ(bird->mode, Bird::Descending);
    EXPECT_TRUE(manager->splines[land]->occupied()) << "the perch's one point is spoken for";
    EXPECT_EQ(manager->perches[0].occupancy, 1);

    const float landing = tickUntil([&] { return !bird->flying(); });
    ASSERT_FALSE(bird->flying()) << "it lands";
    EXPECT_GT(landing, 1.0f) << "down a path of some 30 ft";
    EXPECT_NEAR(bird->position.x, Perch.x, 1e-4f);
    EXPECT_NEAR(bird->position.y, Perch.y, 1e-4f);
    EXPECT_EQ(bird->playing, Bird::Sitting);
    EXPECT_EQ(manager->perches[0].points[0].taken, 1);
    EXPECT_NEAR(bird->character->worldObject()->getLocalPosition().x, Perch.x, 1e-4f);
    tick(0.05f, 40);
    EXPECT_FALSE(bird->flying()) << "its path waits to be triggered: no startle";

    manager->scare(Vec3{0, 0, 0, 1}, 2.0f, 0.0f);
    EXPECT_TRUE(bird->flying());
    EXPECT_EQ(bird->splineIndex, takeOff);
    EXPECT_EQ(bird->playing, Bird::TakingOff);
    EXPECT_EQ(manager->perches[0].points[0].taken, 0) << "the point is free again";
    EXPECT_EQ(manager->perches[0].occupancy, 0);
    EXPECT_FALSE(manager->splines[land]->occupied());

    tickUntil([&] { return bird->splineIndex == loop; });
    EXPECT_EQ(bird->splineIndex, loop) << "back on the loop";
    EXPECT_TRUE(bird->flying());
    tickUntil([&] { return !bird->flying(); });
    EXPECT_FALSE(bird->flying()) << "and down again";

    manager->reset();
    EXPECT_TRUE(bird->flying()) << "a reset puts it back at its start";
    EXPECT_EQ(bird->splineIndex, loop);
    EXPECT_EQ(bird->node, 0);
    EXPECT_EQ(manager->perches[0].points[0].taken, 0);
}

TEST_F(Birds, ScareActionWaitsForItsDelayAndRunsOnce) {
    BirdManagerToy* manager = loadBirds(perchedLevel());
    Bird* bird = manager->birds[0];
    tickUntil([&] { return !bird->flying(); });
    ASSERT_FALSE(bird->flying());
    engine::ParamFile actionFile;
    ASSERT_EQ(actionFile.loadText("[A]\nActionType = ScareBirds\nScarePosition = 0, 0, 0\nScareDistance = 3\n"
                                  "ScareDelay = 1.5\n"),
              1);
    actionFile.selectSection("A");
    auto scare = toys->createTriggerAction(&actionFile);
    ASSERT_NE(scare, nullptr);
    scare->execute(nullptr, nullptr, 1);
    tick(0.05f, 29);
    EXPECT_FALSE(bird->flying()) << "1.45 s: still waiting";
    tick(0.05f, 2);
    EXPECT_TRUE(bird->flying()) << "1.55 s: scared";
}

TEST_F(Birds, UnwatchedPerchesAreStartledEveryFiveSeconds) {
    engine::ToyBirdsSource level = perchedLevel();
    level.splines[1].keys.pop_back(); // "PerchLookVector"
    level.splines[1].keys.pop_back(); // "WaitToBeTriggered"
    BirdManagerToy* manager = loadBirds(level);
    Bird* bird = manager->birds[0];
    tickUntil([&] { return !bird->flying(); });
    ASSERT_FALSE(bird->flying());
    const float sat = tickUntil([&] { return bird->flying(); }, 6.0f);
    EXPECT_TRUE(bird->flying()) << "the periodic startle reaches the landing path's end";
    EXPECT_LE(sat, 5.05f);
}

TEST_F(Birds, FlocksStartInGroupsAlongTheirLoopInFormation) {
    engine::ToyBirdsSource b;
    b.flockOffset = 2;
    ParamSectionSource path, flock;
    path.set("Name", "Long").set("VUE", "long.vue");
    flock.set("LoopingSpline", "Long").set("NumFlyingBirds", 7).set("MCFName", "gate");
    b.splines = {path};
    b.flocks = {flock};
    BirdManagerToy* manager = loadBirds(b);
    ASSERT_EQ(manager->birdCount(), 7);
    std::multiset<int> nodes;
    for (Bird* bird : manager->birds) {
        EXPECT_FALSE(bird->flags & Bird::FlagUnplaced);
        EXPECT_TRUE(bird->flying());
        EXPECT_EQ(bird->playing, Bird::Flying);
        nodes.insert(bird->node);
    }
    for (int node : nodes)
        EXPECT_TRUE(node == 0 || node == 38 || node == 77) << node;
    EXPECT_GE(nodes.count(0), 3u);
    EXPECT_LE(nodes.count(0), 4u);

    // Bird 9 of a flock with offset 2 flies on the second ring, straight above: (0, +4).
    engine::ToyBirdsSource big = b;
    big.flocks[0].keys[1].second = "12";
    toys = std::make_unique<engine::ToyManager>();
    BirdManagerToy* many = loadBirds(big);
    ASSERT_EQ(many->birdCount(), 12);
    EXPECT_EQ(many->birds[0]->offset.x, 0.0f);
    EXPECT_EQ(many->birds[0]->offset.y, 0.0f);
    EXPECT_EQ(many->birds[9]->offset.x, 0.0f);
    EXPECT_EQ(many->birds[9]->offset.y, 4.0f);
    EXPECT_EQ(many->birds[4]->offset.x, -2.0f) << "bird 4: slot 3 of the first ring";
}

TEST_F(Birds, AnimationDistanceShrinksWithTheRecentCount) {
    engine::ToyBirdsSource b = perchedLevel();
    b.farDistanceToAnimate = 200.0f;
    b.maxAnimatingPerTick = 10;
    BirdManagerToy* manager = loadBirds(b);
    const struct {
        int count;
        float distance;
    } cases[] = {{0, 200.0f}, {5, 200.0f}, {6, 150.0f}, {10, 150.0f}, {12, 100.0f}};
    for (const auto& c : cases) {
        manager->animatingCount = c.count;
        EXPECT_EQ(manager->animationDistance(), c.distance) << c.count;
    }
}

TEST_F(Birds, PathFilesReadBoundedLines) {
    std::vector<BirdKeyFrame> frames;
    std::string error;
    ASSERT_TRUE(engine::readBirdPath("transform a 1 2 3 4 5 6 7 8 9 10 11 12\n" // before any frame: not used
                                     "FRAME 0\ntransform node 0 0 0 0 0 0 0.5 0.25 1 10 20 30\n"
                                     "FRAME 1\ncomment\ntransform n 0 0 0 0 0 0 0 0 1 1 2 3\n"
                                     "transform n 0 0 0 0 0 0 0 0 1 4 5 6\n",
                                     frames, &error))
        << error;
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].position.x, 10.0f);
    EXPECT_EQ(frames[0].position.y, 30.0f) << "the file's third axis is up";
    EXPECT_EQ(frames[0].position.z, 20.0f);
    EXPECT_EQ(frames[0].axis.y, 1.0f);
    EXPECT_EQ(frames[0].axis.z, 0.25f);
    EXPECT_EQ(frames[1].position.x, 4.0f) << "later lines fill the last frame";

    const std::string longWord(64, 'w');
    for (const std::string& bad :
         {std::string("FRAME\ntransform ") + longWord + " 1 2 3 4 5 6 7 8 9 10 11 12\n",
          std::string("FRAME\ntransform n 1 2 3\n"),
          std::string("FRAME\ntransform n 1 2 3 4 5 6 7 8 9 10 11 x\n"),
          std::string("FRAME\ntransform n 1 2 3 4 5 6 7 8 9 10 11 inf\n"),
          // Two words after "transform": the second is no number.
          std::string("FRAME\ntransform bird path 1 2 3 4 5 6 7 8 9 10 11 12\n"),
          std::string("FRAME\n") + std::string(2000, 'x') + "\n"}) {
        std::vector<BirdKeyFrame> out{BirdKeyFrame{}};
        EXPECT_FALSE(engine::readBirdPath(bad, out, &error)) << bad.substr(0, 40);
        EXPECT_EQ(out.size(), 1u) << "a refused file leaves the frames alone";
    }
    const std::vector<BirdKeyFrame> written = circle(5);
    const std::string text = engine::writeBirdPath(written);
    EXPECT_EQ(text.substr(0, text.find('\n', 8) + 1).substr(8, 15), "transform path ") << text.substr(0, 60);
    ASSERT_TRUE(engine::readBirdPath(text, frames, &error));
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_NEAR(frames[2].position.z, written[2].position.z, 1e-5f);
}

} // namespace
