#include "engine/core/activity.h"

#include "engine/core/bit_field_registry.h"
#include "engine/core/tests/test_actors.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using engine::Activity;
using engine::Actor;
using engine::PlayerBase;
using testing_actors::TestActor;
using testing_actors::TestPlayer;

// Wants the race-status interface of its participants' actors.
class RaceActivity : public Activity {
public:
    explicit RaceActivity(const char* name = "LapRace") : Activity(name) {}
    std::uint32_t getObjectMask() override {
        return engine::interfaceRegistry().getBit("RaceStatusVehicleInterface", true);
    }
};

class ActivityTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Activity::liveCount(), 0); }

    TestActor camera{"Camera", {"CameraInterface"}};
    TestActor vehicle{"Vehicle", {"CameraInterface", "RaceStatusVehicleInterface"}};
    TestActor rider{"Rider", {"RaceStatusVehicleInterface"}};
};

TEST_F(ActivityTest, ParticipantNeedsAnActorWithAWantedInterface) {
    RaceActivity race;
    TestPlayer spectator, racer;
    spectator.addInput(&camera);
    racer.addInput(&camera);
    racer.addInput(&vehicle);
    racer.addInput(&rider);

    EXPECT_EQ(race.addParticipant(&spectator), 0);
    EXPECT_TRUE(race.participants().empty());
    EXPECT_TRUE(spectator.activities().empty());

    EXPECT_EQ(race.addParticipant(&racer), 1);
    ASSERT_EQ(race.registrations().size(), 1u);
    EXPECT_EQ(race.registrations()[0].actor, &vehicle) << "the first actor that offers the interface";
    EXPECT_EQ(race.interfaceOf(&vehicle), vehicle.queryInterface(race.getObjectMask()));
    EXPECT_NE(race.interfaceOf(&vehicle), nullptr);
    EXPECT_EQ(vehicle.activities, (std::vector<Activity*>{&race}));
    EXPECT_EQ(racer.activities(), (std::vector<Activity*>{&race}));
}

TEST_F(ActivityTest, AddingTwiceLeavesOneEntryEachSide) {
    RaceActivity race;
    TestPlayer racer;
    racer.addInput(&vehicle);
    EXPECT_EQ(race.addParticipant(&racer), 1);
    // The actor is registered already, so acceptance fails the second time.
    EXPECT_EQ(race.addParticipant(&racer), 0);
    EXPECT_EQ(race.participants().size(), 1u);
    EXPECT_EQ(racer.activities().size(), 1u);
    EXPECT_EQ(race.registerObject(&vehicle), 0);
    EXPECT_EQ(race.registerObject(&camera), 0) << "offers nothing the activity wants";
    EXPECT_EQ(race.registerObject(&rider), 1);
}

TEST_F(ActivityTest, RemovingAndResetting) {
    RaceActivity race;
    TestPlayer racer;
    racer.addInput(&camera);
    racer.addInput(&vehicle);
    ASSERT_EQ(race.addParticipant(&racer), 1);
    race.removeAllParticipants();
    EXPECT_TRUE(race.participants().empty());
    EXPECT_TRUE(racer.activities().empty());
    EXPECT_EQ(race.registrations().size(), 1u) << "registered actors stay";

    ASSERT_EQ(race.addParticipant(&racer), 0);
    race.reset();
    EXPECT_TRUE(race.registrations().empty());
    EXPECT_TRUE(vehicle.activities.empty());
    ASSERT_EQ(race.addParticipant(&racer), 1);

    EXPECT_EQ(race.removeParticipant(&racer), 1);
    EXPECT_TRUE(race.participants().empty());
    EXPECT_TRUE(race.registrations().empty());
    EXPECT_EQ(race.removeParticipant(&racer), 0);
    EXPECT_EQ(race.unregisterObject(&vehicle), 0);
}

TEST_F(ActivityTest, LastActivityGoneRestartsTheKindBits) {
    engine::activityRegistry().clear();
    auto lap = std::make_unique<RaceActivity>("LapRace");
    auto free = std::make_unique<RaceActivity>("Freestyle");
    EXPECT_EQ(lap->kindBit, 1u);
    EXPECT_EQ(free->kindBit, 2u);
    EXPECT_EQ(Activity::liveCount(), 2);
    lap.reset();
    EXPECT_EQ(engine::activityRegistry().size(), 2u);
    free.reset();
    EXPECT_EQ(engine::activityRegistry().size(), 0u);
    RaceActivity again("Freestyle");
    EXPECT_EQ(again.kindBit, 1u);
}

TEST_F(ActivityTest, DestructionOnEitherSideLeavesNoDanglingLinks) {
    TestPlayer racer;
    auto doomed =
        std::make_unique<TestActor>("Vehicle", std::vector<std::string>{"RaceStatusVehicleInterface"});
    racer.addInput(doomed.get());
    racer.addInput(&rider);
    {
        RaceActivity race;
        ASSERT_EQ(race.addParticipant(&racer), 1);
        ASSERT_EQ(race.registerObject(&rider), 1);
        doomed->notifyListeners(); // empties the actor's own list of activities
        doomed.reset();
        ASSERT_EQ(race.registrations().size(), 1u);
        EXPECT_EQ(race.registrations()[0].actor, &rider);
        EXPECT_EQ(racer.inputReceivers(), (std::vector<Actor*>{&rider}));
    }
    EXPECT_TRUE(racer.activities().empty());
    EXPECT_TRUE(rider.activities.empty());

    RaceActivity race;
    {
        TestPlayer shortLived;
        shortLived.addInput(&vehicle);
        ASSERT_EQ(race.addParticipant(&shortLived), 1);
    }
    EXPECT_TRUE(race.participants().empty());
}

} // namespace
