// Jump gaps with a fake world and fake riders: the gap's keys and their bounds, who becomes
// pending on entering, the landing's distance, stunt count and specific stunts, computer
// riders, the two holding states, and the messages that go out and come in.
#include "engine/core/data/param_file.h"
#include "engine/core/virtual_network.h"
#include "engine/scene/toy_manager.h"
#include "game/shell/world/qv_gap.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace game {
namespace {

// A player of the fake world, its collision object a plain token.
struct FakeRider : QvGapRider {
    int type = 0;
    const void* body = nullptr;
    bool ground = false, record = true, held = false, spoilt = false;
    int player = 1;
    QvGapJump jump;
    bool jumped = false;
    std::int32_t points = 0;

    int vehicleType() const override { return type; }
    bool ownsCollisionObject(const engine::CollisionObject* o) const override { return o == body; }
    bool hasGroundContact() const override { return ground; }
    bool racerRecordReady() const override { return record; }
    bool landingHeld() const override { return held; }
    bool landingSpoilt() const override { return spoilt; }
    int playerType() const override { return player; }
    const QvGapJump* lastJump() const override { return jumped ? &jump : nullptr; }
    void addPoints(std::int32_t p) override { points += p; }
};

struct FakeWorld : QvGapWorld {
    std::vector<FakeRider*> riders;
    engine::GameObject* root = new engine::GameObject(true);
    ~FakeWorld() override { root->release(); }
    int gapPlayerCount() const override { return int(riders.size()); }
    QvGapRider* gapPlayer(int i) const override { return riders[std::size_t(i)]; }
    engine::GameObject* gapParent() override { return root; }
};

// Hears the gaps' group and keeps what it hears.
struct Listener : engine::VNObject {
    Listener() : engine::VNObject(0) {}
    std::int32_t onMessage(engine::VNObject*, const engine::VNMessage& m) override {
        if (m.kind != GapMessageKind) return 1;
        if (m.type == GapEntered) entered.push_back(*static_cast<QvGapEnteredMessage*>(m.data));
        if (m.type == GapResult) results.push_back(*static_cast<QvGapResultMessage*>(m.data));
        return 1;
    }
    std::vector<QvGapEnteredMessage> entered;
    std::vector<QvGapResultMessage> results;
};

const engine::CollisionObject* token(int n) {
    static char tokens[8];
    return reinterpret_cast<const engine::CollisionObject*>(&tokens[n]);
}

class Gaps : public ::testing::Test {
protected:
    void SetUp() override {
        QvGapWorld::current = &world;
        for (int i = 0; i < 3; ++i) {
            riders[i].body = token(i);
            world.riders.push_back(&riders[i]);
        }
        network.subscribeMask(&listener, GapGroupMask, engine::VNConnectMessages);
    }
    void TearDown() override {
        action.reset();
        QvGapWorld::current = nullptr;
    }
    // A gap trigger action read from a section of keys.
    QvGap* makeGap(const std::string& keys) {
        EXPECT_EQ(file.loadText("[Gap]\n" + keys), 1);
        file.selectSection("Gap");
        action = std::make_unique<GapTriggerAction>();
        action->readParameters(&file);
        return action->gap();
    }
    // Rider r flies into the gap, then lands d feet from where it took off with the stunts.
    void jumpOver(QvGap* gap, int r, float d, std::vector<std::int32_t> stunts = {}) {
        riders[r].ground = false;
        action->execute(const_cast<engine::CollisionObject*>(token(r)), nullptr, 1);
        riders[r].jump.takeOff = {10, 5, 10, 1};
        riders[r].jump.landing = {10, 5, 10 + d, 1};
        riders[r].jump.stunts = std::move(stunts);
        riders[r].jump.score = 1234;
        riders[r].ground = true;
        QvJumpEndedMessage ended{&riders[r], &riders[r].jump, 1};
        engine::VNMessage m;
        m.kind = PlayerMessageKind;
        m.type = PlayerJumpEnded;
        m.data = &ended;
        gap->handleMessage(m);
    }

    engine::VirtualNetwork network{true};
    Listener listener;
    FakeWorld world;
    FakeRider riders[3];
    engine::ParamFile file;
    std::unique_ptr<GapTriggerAction> action;
};

TEST_F(Gaps, TheKeysAndTheirDefaults) {
    QvGap* gap = makeGap("GapName = Canyon\n");
    ASSERT_NE(gap, nullptr);
    EXPECT_EQ(gap->gapName, "Canyon");
    EXPECT_FLOAT_EQ(gap->gapDistance, 50.0f);
    EXPECT_EQ(gap->requiredStuntCount, 0);
    EXPECT_EQ(gap->specificStuntCount, 0);
    EXPECT_EQ(gap->pointValue, 10000);
    EXPECT_EQ(gap->parent(), world.root);
    EXPECT_NE(action->kindBit, 0u);

    gap = makeGap("GapName = " + std::string(80, 'x') +
                  "\nGapDistance = 72.5\nRequiredStuntCount = 2\nPointValue = 500\n"
                  "SpecificStuntCount = 2\nSpecificStunt01 = 4\nSpecificStunt02 = 88\n");
    EXPECT_EQ(gap->gapName.size(), 47u);
    EXPECT_FLOAT_EQ(gap->gapDistance, 72.5f);
    EXPECT_EQ(gap->requiredStuntCount, 2);
    EXPECT_EQ(gap->pointValue, 500);
    ASSERT_EQ(gap->specificStuntCount, 2);
    EXPECT_EQ(gap->specificStunts[0], 3) << "1-based in the file";
    EXPECT_EQ(gap->specificStunts[1], 87);
}

// Level data from a user's track: more than nine stunts, a missing key, a stunt that does
// not exist, a count below zero. The gap keeps what it can hold.
TEST_F(Gaps, SpecificStuntsAreBoundedByTheSlotsTheKeysAndTheStunts) {
    std::string twelve = "SpecificStuntCount = 12\n";
    for (int n = 1; n <= 12; ++n)
        twelve += "SpecificStunt" + std::string(n < 10 ? "0" : "") + std::to_string(n) + " = 1\n";
    const struct {
        const char* name;
        std::string keys;
        int expected;
    } cases[] = {
        {"twelve asked", twelve, 9},
        {"the second missing", "SpecificStuntCount = 3\nSpecificStunt01 = 5\nSpecificStunt03 = 5\n", 1},
        {"no such stunt", "SpecificStuntCount = 2\nSpecificStunt01 = 89\nSpecificStunt02 = 1\n", 0},
        {"zero is no stunt", "SpecificStuntCount = 1\nSpecificStunt01 = 0\n", 0},
        {"below zero", "SpecificStuntCount = -4\n", 0},
        {"not finite distance", "GapDistance = nan\n", 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        QvGap* gap = makeGap(k.keys);
        EXPECT_EQ(gap->specificStuntCount, k.expected);
        EXPECT_TRUE(std::isfinite(gap->gapDistance));
    }
}

TEST_F(Gaps, OnlyBikesAndAtvsInTheAirOwningTheObjectArePending) {
    QvGap* gap = makeGap("GapName = G\n");
    riders[0].type = 0;
    riders[1].type = 1;
    riders[2].type = 4; // a buggy flying through
    for (FakeRider& r : riders)
        r.ground = false;
    for (int i = 0; i < 3; ++i)
        action->execute(const_cast<engine::CollisionObject*>(token(i)), nullptr, 1);
    ASSERT_EQ(gap->pendingPlayers().size(), 2u);
    EXPECT_EQ(listener.entered.size(), 2u);
    EXPECT_EQ(listener.entered[0].gap, gap);
    EXPECT_EQ(listener.entered[0].player, &riders[0]);
    // Touching again in the same jump keeps one entry; the wheels on the ground, none.
    action->execute(const_cast<engine::CollisionObject*>(token(0)), nullptr, 1);
    EXPECT_EQ(gap->pendingPlayers().size(), 2u);
    gap->removePending(&riders[0]);
    riders[0].ground = true;
    action->execute(const_cast<engine::CollisionObject*>(token(0)), nullptr, 1);
    EXPECT_EQ(gap->pendingPlayers().size(), 1u);
    // Another player's object makes nobody pending.
    action->execute(const_cast<engine::CollisionObject*>(token(7)), nullptr, 1);
    EXPECT_EQ(gap->pendingPlayers().size(), 1u);
}

TEST_F(Gaps, TheLandingsDistanceDecides) {
    const struct {
        float distance;
        int success;
    } cases[] = {{49.9f, 0}, {50.0f, 1}, {120.0f, 1}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    QvGap* gap = makeGap("GapName = G\n");
    for (const auto& k : cases) {
        SCOPED_TRACE(k.distance);
        listener.results.clear();
        riders[0].points = 0;
        jumpOver(gap, 0, k.distance);
        ASSERT_EQ(listener.results.size(), 1u);
        EXPECT_EQ(listener.results[0].success, k.success);
        EXPECT_EQ(listener.results[0].jumpScore, k.success ? 1234 : 0);
        EXPECT_EQ(riders[0].points, k.success ? 10000 : 0);
        EXPECT_TRUE(gap->pendingPlayers().empty());
    }
}

TEST_F(Gaps, StuntCountsAndSpecificStuntsEachNeedTheirOwnStunt) {
    const struct {
        const char* name;
        std::string keys;
        std::vector<std::int32_t> stunts;
        int success;
    } cases[] = {
        {"two stunts asked, one done", "RequiredStuntCount = 2\n", {5}, 0},
        {"two stunts asked, two done", "RequiredStuntCount = 2\n", {5, 6}, 1},
        {"stunt 3 twice asked, once done",
         "SpecificStuntCount = 2\nSpecificStunt01 = 3\nSpecificStunt02 = 3\n",
         {2},
         0},
        {"stunt 3 twice asked, twice done",
         "SpecificStuntCount = 2\nSpecificStunt01 = 3\nSpecificStunt02 = 3\n",
         {2, 7, 2},
         1},
        {"the wrong stunt", "SpecificStuntCount = 1\nSpecificStunt01 = 3\n", {3}, 0},
        {"stunts out of range are nobody's",
         "SpecificStuntCount = 1\nSpecificStunt01 = 3\n",
         {-1, 88, 9999},
         0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        listener.results.clear();
        QvGap* gap = makeGap("GapName = G\n" + k.keys);
        jumpOver(gap, 0, 60.0f, k.stunts);
        ASSERT_EQ(listener.results.size(), 1u);
        EXPECT_EQ(listener.results[0].success, k.success);
        for (std::uint8_t c : QvGap::stuntCounters())
            ASSERT_EQ(c, 0) << "the counters are left clear";
    }
}

TEST_F(Gaps, ComputerRidersGetNoResultAndTheBlockingStatesHoldOrSpoil) {
    QvGap* gap = makeGap("GapName = G\n");
    riders[1].player = 3;
    jumpOver(gap, 1, 80.0f);
    EXPECT_EQ(listener.entered.size(), 1u);
    EXPECT_TRUE(listener.results.empty());
    // It stays pending until it leaves play.
    ASSERT_EQ(gap->pendingPlayers().size(), 1u);
    engine::VNMessage left;
    left.kind = PlayerMessageKind;
    left.type = PlayerLeftPlay;
    left.data = static_cast<QvGapRider*>(&riders[1]);
    gap->handleMessage(left);
    EXPECT_TRUE(gap->pendingPlayers().empty());

    riders[0].spoilt = true;
    jumpOver(gap, 0, 80.0f);
    ASSERT_EQ(listener.results.size(), 1u);
    EXPECT_EQ(listener.results[0].success, 0);
    riders[0].spoilt = false;

    // Landed on the ground as the world ticks: held while the first state is set or the
    // racer has no live record, checked with the last jump once free.
    riders[0].ground = false;
    action->execute(const_cast<engine::CollisionObject*>(token(0)), nullptr, 1);
    riders[0].ground = true;
    riders[0].held = true;
    riders[0].jumped = true;
    riders[0].jump.takeOff = {0, 0, 0, 1};
    riders[0].jump.landing = {0, 0, 70, 1};
    riders[0].jump.stunts.clear();
    gap->tick(1.0f / 30.0f);
    EXPECT_EQ(gap->pendingPlayers().size(), 1u);
    riders[0].held = false;
    riders[0].record = false;
    gap->tick(1.0f / 30.0f);
    EXPECT_EQ(gap->pendingPlayers().size(), 1u);
    riders[0].record = true;
    gap->tick(1.0f / 30.0f);
    EXPECT_TRUE(gap->pendingPlayers().empty());
    ASSERT_EQ(listener.results.size(), 2u);
    EXPECT_EQ(listener.results[1].success, 1);
    EXPECT_FLOAT_EQ(listener.results[1].distance, 70.0f);
}

TEST_F(Gaps, ThePlayersJumpMessagesReachTheGapOverTheNetwork) {
    QvGap* gap = makeGap("GapName = G\n");
    engine::VNObject player(PlayerGroupMask);
    riders[0].ground = false;
    action->execute(const_cast<engine::CollisionObject*>(token(0)), nullptr, 1);
    riders[0].jump.landing = {0, 0, 55, 1};
    QvJumpEndedMessage notLanded{&riders[0], &riders[0].jump, 0};
    network.send(&player, PlayerMessageKind, PlayerJumpEnded, &notLanded, 0);
    EXPECT_TRUE(listener.results.empty()) << "a jump that did not land checks nothing";
    QvJumpEndedMessage landed{&riders[0], &riders[0].jump, 1};
    network.send(&player, PlayerMessageKind, PlayerJumpEnded, &landed, 0);
    ASSERT_EQ(listener.results.size(), 1u);
    EXPECT_EQ(listener.results[0].gap, gap);
    EXPECT_EQ(listener.results[0].success, 1);
}

TEST_F(Gaps, TheGapActionIsMadeByTheToyManagersTypeTable) {
    registerGapTriggerAction();
    engine::ToyManager manager;
    ASSERT_EQ(file.loadText("[T]\nActionType = Gap\nGapName = Made\n"), 1);
    file.selectSection("T");
    std::unique_ptr<engine::TriggerAction> made = manager.createTriggerAction(&file);
    auto* gapAction = dynamic_cast<GapTriggerAction*>(made.get());
    ASSERT_NE(gapAction, nullptr);
    ASSERT_NE(gapAction->gap(), nullptr);
    EXPECT_EQ(gapAction->gap()->gapName, "Made");
    // The world's tree and the action may let go of the gap in either order.
    world.root->release();
    world.root = new engine::GameObject(true);
    made.reset();
}

} // namespace
} // namespace game
