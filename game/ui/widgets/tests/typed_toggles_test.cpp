#include "game/ui/widgets/qv_ui_typed_toggles.h"

#include "game/shell/activities/activity_types.h"
#include "game/ui/tests/track_list_fixture.h"
#include "game/ui/widgets/tests/widget_fixture.h"

namespace game {
namespace {

class TypedToggles : public testing::WidgetTest {
protected:
    template <class T> T* make(const char* type, std::vector<std::pair<std::string, std::string>> keys = {}) {
        engine::UIFileSection row{"Row", {{"Type", "UIContainer"}, {"component", "Toggle"}}};
        engine::UIFileSection toggle{"Toggle", {{"Type", type}, {"Option", "Ignored"}}};
        for (auto& k : keys)
            toggle.add(k.first, k.second);
        layer = loadLayer({root({"Row"}), row, toggle});
        return dynamic_cast<T*>(layer->findComponent("Toggle"));
    }
    bool rowSelectable() { return layer->findComponent("Row")->selectable != 0; }
    std::unique_ptr<engine::UILayer> layer;
};

TEST_F(TypedToggles, TheVehicleToggleOffersWhatTheGroupAllows) {
    auto* v = make<QvUITextToggleVehicle>("QvUITextToggleVehicle");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->optionCount(), 10);
    EXPECT_EQ(v->remembered, 0);
    v->remembered = 1;
    // Bikes only: one choice, the row is passed over, the bike shows.
    v->refreshAvailable(0, nullptr);
    EXPECT_FALSE(rowSelectable());
    EXPECT_EQ(v->getSelectedIndex(), 0);
    // Bikes against ATVs: the remembered ATV comes back.
    v->refreshAvailable(2, nullptr);
    EXPECT_TRUE(rowSelectable());
    EXPECT_EQ(v->getSelectedIndex(), 1);
    EXPECT_FALSE(v->isOptionEnabled(QvUITextToggleVehicle::NoneOption));
    auto* none = make<QvUITextToggleVehicle>("QvUITextToggleVehicle", {{"AllowNone", "1"}});
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->getSelectedIndex(), QvUITextToggleVehicle::NoneOption);
    none->refreshAvailable(15, nullptr);
    EXPECT_TRUE(none->isOptionEnabled(QvUITextToggleVehicle::NoneOption));
}

TEST_F(TypedToggles, ABikeClassForAVehicleThatIsNoBike) {
    auto* c = make<QvUITextToggleBikeClass>("QvUITextToggleBikeClass");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getSelectedIndex(), 2);
    c->refreshAvailable(true, false);
    EXPECT_EQ(c->countEnabledOptions(), 1);
    EXPECT_EQ(c->getSelectedIndex(), QvUITextToggleBikeClass::NotAvailable);
    EXPECT_FALSE(rowSelectable());
    c->refreshAvailable(false, false);
    EXPECT_EQ(c->getSelectedIndex(), 2);
    EXPECT_TRUE(rowSelectable());
}

TEST_F(TypedToggles, PhysicsOnlyForTheRiddenVehicles) {
    auto* p = make<QvUITextTogglePhysicsModel>("QvUITextTogglePhysicsModel");
    ASSERT_NE(p, nullptr);
    for (int type = 0; type < 9; ++type) {
        p->refreshAvailable(type);
        const bool ridden = type <= 1;
        EXPECT_EQ(p->isOptionEnabled(QvUITextTogglePhysicsModel::NotAvailable), !ridden) << type;
        EXPECT_EQ(rowSelectable(), ridden) << type;
        EXPECT_TRUE(p->isOptionEnabled(p->getSelectedIndex())) << type;
    }
}

TEST_F(TypedToggles, GroupsOfVehicleTypes) {
    const int expected[] = {0, 1, 7, 8, 5, 3, 4, 9, 6};
    for (int type = 0; type < 9; ++type)
        EXPECT_EQ(QvUITextToggleVehicleGroup::groupOfVehicleType(type), expected[type]);
    EXPECT_EQ(QvUITextToggleVehicleGroup::groupOfVehicleType(-1), QvUITextToggleVehicleGroup::NoneOption);
    auto* g = make<QvUITextToggleVehicleGroup>("QvUITextToggleVehicleGroup");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->optionCount(), 16);
    g->refreshForActivity(nullptr);
    EXPECT_EQ(g->countEnabledOptions(), 16);
}

TEST_F(TypedToggles, TheChallengesAreNotOfferedInModeTwo) {
    auto* e = make<QvUITextToggleEvent>("QvUITextToggleEvent");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->optionCount(), 12);
    EXPECT_EQ(e->countEnabledOptions(), 12);
    e->refreshAvailable(2, nullptr);
    for (int event = 7; event <= 10; ++event)
        EXPECT_FALSE(e->isOptionEnabled(event)) << event;
    EXPECT_FALSE(e->isOptionEnabled(11)); // free ride needs a list
}

TEST_F(TypedToggles, FillsWithoutDataLeaveNoOptions) {
    auto* t = make<QvUITextToggleTrack>("QvUITextToggleTrack", {{"CheckLockedStatus", "1"}});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->optionCount(), 0);
    t->fillFromTrackList(0, nullptr);
    EXPECT_EQ(t->getSelectedValue(), nullptr);
    auto* a = make<QvUITextToggleActivity>("QvUITextToggleActivity");
    ASSERT_NE(a, nullptr);
    a->fillFromTrack(nullptr, 0);
    EXPECT_EQ(a->getSelectedValue(), nullptr);
    EXPECT_FALSE(rowSelectable());
}

// The toggles over the built-in tracks: the valley's nationals, waypoint races and free ride,
// the stadium's supercross and free ride.
class TrackToggles : public TypedToggles {
protected:
    void SetUp() override {
        TypedToggles::SetUp();
        test::loadBuiltInTracks(files, tracks);
        valley = tracks.findTrackByName("Valley");
        ASSERT_NE(valley, nullptr);
    }
    template <class T> std::vector<std::string> options(const T& toggle) {
        std::vector<std::string> out;
        for (int i = 0; i < toggle.optionCount(); ++i)
            out.push_back(toggle.optionText(i));
        return out;
    }
    engine::test::FileSystemFixture files;
    QvSettings settings;
    QvAssetLibrary library{&settings};
    QvTrackList tracks{true, &library};
    QvTrackInfo* valley = nullptr;
};

TEST_F(TrackToggles, TheEventsTracksAreTheOnesWithItsActivities) {
    using Names = std::vector<std::string>;
    struct Case {
        int event;
        Names tracks;
    } cases[] = {
        {EventFreeRide, {"VALLEY", "ARENA"}},
        {EventNationals, {"VALLEY"}},
        {EventSupercross, {"ARENA"}},
        {EventWaypoint, {"VALLEY"}},
        {EventHighScoreChallenge, {"VALLEY"}},
        {EventShortTrack, {}},
        {EventBigAir, {}},
        {EventNone, {}},
        {-1, {}},
    };
    auto* t = make<QvUITextToggleTrack>("QvUITextToggleTrack");
    ASSERT_NE(t, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        t->fillFromTrackList(c.event, &tracks);
        EXPECT_EQ(options(*t), c.tracks);
        EXPECT_EQ(rowSelectable(), c.tracks.size() > 1);
        if (c.tracks.empty()) {
            EXPECT_EQ(t->getSelectedValue(), nullptr);
        } else {
            ASSERT_NE(t->getSelectedValue(), nullptr);
            EXPECT_TRUE(engine::sameUIName(t->getSelectedValue()->displayName, c.tracks[0]));
        }
    }
    // The event toggle over the same list offers exactly the events with activities.
    auto* e = make<QvUITextToggleEvent>("QvUITextToggleEvent");
    ASSERT_NE(e, nullptr);
    e->refreshAvailable(0, &tracks);
    for (int event = 0; event < EventNone; ++event)
        EXPECT_EQ(e->isOptionEnabled(event), event == EventSupercross || event == EventNationals ||
                                                 event == EventWaypoint || event == EventFreeRide ||
                                                 event == EventHighScoreChallenge)
            << event;
    EXPECT_TRUE(rowSelectable());
}

TEST_F(TrackToggles, LockedActivitiesCountOnlyWithoutTheLockCheck) {
    for (QvActivityInfo& a : valley->activities)
        if (a.type == ActivityFreeRide) a.setLocked(true);
    ASSERT_TRUE(valley->findActivityByName("FreeRide")->isLocked());
    struct Case {
        const char* check;
        bool givenList;
        std::vector<std::string> tracks;
    } cases[] = {
        {"1", false, {"ARENA"}},          // the game's list, its locked valley free ride left out
        {"1", true, {"VALLEY", "ARENA"}}, // a list given counts every activity
        {"0", false, {"VALLEY", "ARENA"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.check) + (c.givenList ? " given" : " the game's"));
        auto* t = make<QvUITextToggleTrack>("QvUITextToggleTrack", {{"CheckLockedStatus", c.check}});
        ASSERT_NE(t, nullptr);
        t->fillFromTrackList(EventFreeRide, c.givenList ? &tracks : nullptr);
        EXPECT_EQ(options(*t), c.tracks);
    }

    // The activity toggle: the track's activities of the event, locked ones left out when it
    // checks, except in user-track mode.
    valley->findActivityByName("WaypointRace")->setLocked(true);
    auto* a = make<QvUITextToggleActivity>("QvUITextToggleActivity", {{"CheckLockedStatus", "1"}});
    ASSERT_NE(a, nullptr);
    a->fillFromTrack(valley, EventWaypoint);
    EXPECT_EQ(options(*a), (std::vector<std::string>{"VALLEY"}));
    ASSERT_NE(a->getSelectedValue(), nullptr);
    EXPECT_EQ(a->getSelectedValue()->name, "AirRace");
    EXPECT_FALSE(rowSelectable());
    QvTrackList::enterUserTrackMode(&tracks);
    a->fillFromTrack(valley, EventWaypoint);
    QvTrackList::enterUserTrackMode(nullptr);
    EXPECT_EQ(options(*a), (std::vector<std::string>{"VALLEY", "VALLEY"}));
    EXPECT_EQ(a->getSelectedValue()->name, "WaypointRace");
    EXPECT_TRUE(rowSelectable());
    a->fillFromTrack(valley, EventSupercross);
    EXPECT_EQ(a->optionCount(), 0);
    EXPECT_EQ(a->getSelectedValue(), nullptr);
}

} // namespace
} // namespace game
