// The lap race's crowd and its prizes: the flash and crowd groups a stadium's scene gives the
// activity, shown by the crowd level, the flashes a trick or a podium sets off, the dash for
// cash's lap bonus and the racers put out for lack of headway.
#include "engine/core/data/param_file.h"
#include "engine/core/virtual_network.h"
#include "engine/race/track_gate_class.h"
#include "game/shell/activities/activity_types.h"
#include "game/shell/activities/qv_activity_manager.h"
#include "game/shell/activities/qv_activity_props.h"
#include "game/shell/activities/qv_activity_race.h"
#include "game/shell/tests/mode_riders.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace game {
namespace {

struct Prop : QvPropObject {
    void setHidden(bool h) override { hidden = h; }
    void setFade(float) override {}
    bool hidden = false;
};

// A stadium of three sections: flashes 2, 0 and 1 a section, a crowd and seats in each.
class Stadium : public QvActivityScene {
public:
    Stadium() {
        const std::map<std::string, int> counts = {{"cameraflash01", 2}, {"cameraflash03", 1}, {"crowd01", 2},
                                                   {"crowd02", 1},       {"crowd03", 1},       {"seats01", 1},
                                                   {"seats02", 1},       {"seats03", 2}};
        for (const auto& [name, n] : counts)
            for (int i = 0; i < n; ++i)
                props[name].push_back(std::make_unique<Prop>());
    }
    engine::TerrainSurface* terrain() const override { return nullptr; }
    engine::Vec3 defaultStartPosition() const override { return {0, 0, 0, 1}; }
    engine::Vec3 defaultStartDirection() const override { return {0, 0, 1, 1}; }
    void findObjects(const std::string& name, std::vector<QvPropObject*>& out) override {
        auto it = props.find(name);
        if (it != props.end())
            for (auto& p : it->second)
                out.push_back(p.get());
    }
    std::int32_t crowdLevel() const override { return level; }
    QvPropMovable* findCollection(const std::string& name) override {
        return name == "Funnel" ? &funnel : nullptr;
    }
    QvPropAnimator* findAnimator(const std::string& name) override {
        if (name == "HoleShotBoard") return &holeShotBoard;
        if (name == "LeaderBoard") return &leaderBoard;
        if (name == "ZoneLights") return &zoneLights;
        return nullptr;
    }
    struct Blocks : QvPropMovable {
        void moveBy(const engine::Vec3& o) override { y += o.y; }
        float y = 0.0f;
    } funnel;
    QvPropAnimator holeShotBoard, leaderBoard, zoneLights;
    void playCrowdSound(std::int32_t l) override { sounds.push_back(l); }
    bool allHidden(const std::string& name, bool hidden) {
        for (auto& p : props[name])
            if (p->hidden != hidden) return false;
        return true;
    }
    std::map<std::string, std::vector<std::unique_ptr<Prop>>> props;
    std::int32_t level = 0;
    std::vector<std::int32_t> sounds;
};

struct Race {
    explicit Race(int type, Stadium* stadium, int riders = 3, const std::string& props = "") {
        info.type = type;
        info.name = "Stadium";
        activity.scene = stadium;
        activity.setup(&info, nullptr);
        engine::ParamFile file;
        file.loadText("[CameraFlashGroups]\nNumFlashGroups = 3\n[CrowdGroups]\nNumCrowdGroups = 3\n" + props);
        activity.readParameters(file);
        activity.load();
        crew = std::make_unique<test::ModeRiders>(activity, riders);
        activity.settings.raceMode = QvActivitySettings::RaceCompetition;
        activity.applySettings();
        activity.enable();
        activity.start();
        crew->racing();
    }
    QvActivityInfo info;
    QvActivityRace activity;
    std::unique_ptr<test::ModeRiders> crew;
};

TEST(LapRace, TheCrowdLevelShowsItsSectionsAndTheirFlashes) {
    engine::VirtualNetwork bus(true);
    for (std::int32_t level : {0, 1, 2}) {
        Stadium stadium;
        stadium.level = level;
        Race race(ActivitySupercross, &stadium);
        ASSERT_EQ(race.activity.flashGroups().size(), 3u);
        ASSERT_EQ(race.activity.crowdGroups().size(), 3u);
        for (int g = 0; g < 3; ++g) {
            const std::string n = std::to_string(g + 1);
            const bool shown = g <= level;
            EXPECT_TRUE(stadium.allHidden("crowd0" + n, !shown)) << level << " " << g;
            EXPECT_TRUE(stadium.allHidden("seats0" + n, shown)) << level << " " << g;
            EXPECT_EQ(race.activity.flashGroups()[static_cast<std::size_t>(g)]->isActive(), shown);
        }
        EXPECT_EQ(stadium.sounds, std::vector<std::int32_t>{level});
        // The flashes run with the race status, the empty group too.
        for (int t = 0; t < 30; ++t)
            race.activity.race().tick(1.0f / 30.0f);
    }
}

TEST(LapRace, TricksAndAPodiumSetTheFlashesOff) {
    engine::VirtualNetwork bus(true);
    Stadium stadium;
    stadium.level = 1;
    Race race(ActivitySupercross, &stadium);
    const auto bursting = [&] {
        std::vector<bool> b;
        for (const StadiumCameraFlashManager* f : race.activity.flashGroups())
            b.push_back(f->burstLeft > 0.0f);
        return b;
    };
    EXPECT_EQ(bursting(), (std::vector<bool>{false, false, false}));
    race.crew->trick(1, {3}, 100.0f);
    EXPECT_EQ(bursting(), (std::vector<bool>{true, true, false})) << "the active groups";
    for (auto* f : race.activity.flashGroups())
        f->burstLeft = 0.0f;
    engine::RacerRecord* r = race.crew->racer(2);
    r->position = 4;
    race.activity.onRacerFinished(&race.activity.race(), r);
    EXPECT_EQ(bursting(), (std::vector<bool>{false, false, false})) << "fourth home";
    r->position = 3;
    race.activity.onRacerFinished(&race.activity.race(), r);
    EXPECT_EQ(bursting(), (std::vector<bool>{true, true, false}));
}

class Heard : public engine::VNObject {
public:
    explicit Heard(engine::VNObject* source) : VNObject(0) {
        engine::VirtualNetwork::instance()->connect(this, source, engine::VNConnectMessages);
    }
    std::int32_t onMessage(engine::VNObject*, const engine::VNMessage& m) override {
        types.push_back(m.type);
        return 1;
    }
    std::vector<std::int32_t> types;
};

TEST(LapRace, ADashForCashPaysItsLeaderAfterTheFirstLap) {
    engine::VirtualNetwork bus(true);
    for (int type : {ActivityDashForCash, ActivityNational}) {
        Race race(type, nullptr, 2);
        Heard heard(&race.activity);
        engine::RacerRecord* first = race.crew->racer(0);
        engine::RacerRecord* second = race.crew->racer(1);
        first->position = 1;
        second->position = 2;
        first->laps = second->laps = 1;
        race.activity.onLapCompleted(&race.activity.race(), race.activity.race().firstRacer());
        const bool paid = type == ActivityDashForCash;
        EXPECT_EQ(first->score, paid ? 15000.0f : 0.0f) << type;
        EXPECT_EQ(second->score, 0.0f);
        EXPECT_EQ(std::count(heard.types.begin(), heard.types.end(), QvActivityRace::MessageLapBonus),
                  paid ? 1 : 0);
        first->laps = 2;
        race.activity.onLapCompleted(&race.activity.race(), first);
        EXPECT_EQ(first->score, paid ? 15000.0f : 0.0f) << "once";
    }
}

TEST(LapRace, ARacerWithoutHeadwayIsOutExceptInAHillClimbsPractice) {
    engine::VirtualNetwork bus(true);
    for (int type : {ActivityNational, ActivityHillClimb})
        for (int mode : {QvActivitySettings::RaceCompetition, QvActivitySettings::RacePractice}) {
            Race race(type, nullptr, 1);
            race.activity.raceMode = mode;
            Heard heard(&race.activity);
            race.activity.onDisqualified(&race.activity.race(), race.crew->racer(0));
            const bool out = !(type == ActivityHillClimb && mode == QvActivitySettings::RacePractice);
            EXPECT_EQ(heard.types, out ? std::vector<std::int32_t>{QvActivity::MessageRacerFinished}
                                       : std::vector<std::int32_t>{})
                << type << " " << mode;
        }
}

const char* const PropsFile = "[FunnelBlockUp]\nCollectionName = Funnel\nTriggerPosition = 0, 0, 100\n"
                              "MoveDistance = 4\nMoveRate = 8\n"
                              "[FunnelBlockDown]\nCollectionName = Missing\n"
                              "[LeaderIndicators]\nNumberOfIndicators = 3\n"
                              "[IndicatorTrigger1]\nTextureAnimatorName = HoleShotBoard\nIsHoleShot = T\n"
                              "[IndicatorTrigger2]\nTextureAnimatorName = LeaderBoard\n"
                              "[TripleLights]\nNumberOfTripleLightZones = 1\n"
                              "[TripleLightZone1]\nTextureAnimatorName = ZoneLights\nLookVector = 0, 0, 1\n";

TEST(LapRace, FunnelBlocksMoveOnceTheirGateIsPassedAndComeBack) {
    engine::VirtualNetwork bus(true);
    Stadium stadium;
    Race race(ActivitySupercross, &stadium, 2, PropsFile);
    QvActivityRace& a = race.activity;
    ASSERT_NE(a.funnelUp.gate, nullptr);
    ASSERT_NE(a.funnelUp.mover, nullptr);
    EXPECT_EQ(a.funnelDown.mover, nullptr) << "its collection is not in the scene";
    EXPECT_EQ(a.funnelUp.gate->position.z, 100.0f);
    a.onTriggerPassed(&a.race(), race.crew->racer(1), a.funnelUp.gate);
    EXPECT_EQ(a.funnelUp.gate->flags & 1u, 0u) << "passed once";
    for (int t = 0; t < 30; ++t)
        a.race().tick(1.0f / 30.0f);
    EXPECT_FLOAT_EQ(stadium.funnel.y, 4.0f);
    a.reset();
    EXPECT_NEAR(stadium.funnel.y, 0.0f, 1e-5f);
    EXPECT_NE(a.funnelUp.gate->flags & 1u, 0u);
    ASSERT_EQ(a.zoneLightControllers.size(), 1u);
}

TEST(LapRace, TheInRacePageKeepsTheFunnelBlocksOrAsksThemBackAndNoOtherSenderCounts) {
    engine::VirtualNetwork bus(true);
    Stadium stadium;
    Race race(ActivitySupercross, &stadium, 2, PropsFile);
    QvActivityRace& a = race.activity;
    ASSERT_NE(a.funnelUp.gate, nullptr);
    struct Page : engine::VNObject {
        Page() : VNObject(0) {}
    } page, stranger;
    a.inRacePage = &page;
    for (engine::VNObject* s :
         {static_cast<engine::VNObject*>(&page), static_cast<engine::VNObject*>(&stranger)})
        bus.connect(&a, s, engine::VNConnectMessages);
    const auto moved = [&] {
        a.onTriggerPassed(&a.race(), race.crew->racer(1), a.funnelUp.gate);
        for (int t = 0; t < 30; ++t)
            a.race().tick(1.0f / 30.0f);
        ASSERT_FLOAT_EQ(stadium.funnel.y, 4.0f);
    };
    moved();
    bus.send(&stranger, QvActivityRace::PageMessageKind, QvActivityRace::PageReturnProps, nullptr, 0);
    EXPECT_FLOAT_EQ(stadium.funnel.y, 4.0f) << "not the activity's page";
    bus.send(&page, QvActivityRace::PageMessageKind, QvActivityRace::PageReturnProps, nullptr, 0);
    EXPECT_NEAR(stadium.funnel.y, 0.0f, 1e-5f);
    EXPECT_NE(a.funnelUp.gate->flags & 1u, 0u);

    moved();
    bus.send(&stranger, QvActivityRace::PageMessageKind, QvActivityRace::PageKeepFunnelBlocks, nullptr, 0);
    EXPECT_EQ(a.keepFunnelBlocks, 0);
    bus.send(&page, QvActivityRace::PageMessageKind, QvActivityRace::PageKeepFunnelBlocks, nullptr, 0);
    EXPECT_EQ(a.keepFunnelBlocks, 1);
    a.onFinished();
    bus.send(&page, QvActivityRace::PageMessageKind, QvActivityRace::PageReturnProps, nullptr, 0);
    EXPECT_FLOAT_EQ(stadium.funnel.y, 4.0f) << "kept where they are";
}

TEST(LapRace, AHillClimbMarksAVehiclePutBackBeforeItRacesAndOtherTypesDoNot) {
    engine::VirtualNetwork bus(true);
    for (int type : {ActivityHillClimb, ActivityNational}) {
        SCOPED_TRACE(type);
        Stadium stadium;
        Race race(type, &stadium, 2);
        engine::RacerRecord* waiting = race.crew->racer(0);
        engine::RacerRecord* racing = race.crew->racer(1);
        waiting->flags &= ~static_cast<std::uint32_t>(engine::RacerRecord::FlagRacing);
        test::KinematicCar outsider;
        for (QvVehicle* v :
             {static_cast<QvVehicle*>(race.crew->cars[0].get()),
              static_cast<QvVehicle*>(race.crew->cars[1].get()), static_cast<QvVehicle*>(&outsider)})
            bus.send(v, QvVehicle::MessageKind, QvActivityRace::VehicleRepositionMessage, nullptr, 0);
        const bool hillClimb = type == ActivityHillClimb;
        EXPECT_EQ((waiting->flags & QvActivityRace::RepositionedRacerFlag) != 0, hillClimb);
        EXPECT_EQ(racing->flags & QvActivityRace::RepositionedRacerFlag, 0u) << "already racing";
    }
}

TEST(LapRace, TheHoleShotPaysTheLeaderOnceInACompetitionOfMoreThanOne) {
    engine::VirtualNetwork bus(true);
    for (int riders : {1, 2})
        for (int mode : {QvActivitySettings::RaceCompetition, QvActivitySettings::RacePractice}) {
            Stadium stadium;
            Race race(ActivitySupercross, &stadium, riders, PropsFile);
            QvActivityRace& a = race.activity;
            a.raceMode = mode;
            ASSERT_EQ(a.leaderIndicators.size(), 3u);
            ASSERT_EQ(a.leaderIndicators[2].gate, nullptr) << "no board of its name";
            engine::RacerRecord* leader = race.crew->racer(0);
            leader->position = 1;
            const bool paid = riders > 1 && mode == QvActivitySettings::RaceCompetition;
            for (int pass = 0; pass < 2; ++pass) {
                a.onTriggerPassed(&a.race(), leader, a.leaderIndicators[0].gate);
                a.onTriggerPassed(&a.race(), leader, a.leaderIndicators[1].gate);
            }
            EXPECT_EQ(leader->score, paid ? 5000.0f : 0.0f) << riders << " " << mode;
            EXPECT_EQ(stadium.holeShotBoard.enable, 1.0f);
            EXPECT_EQ(stadium.leaderBoard.enable, 1.0f);
            if (riders > 1) {
                engine::RacerRecord* second = race.crew->racer(1);
                second->position = 2;
                a.onTriggerPassed(&a.race(), second, a.leaderIndicators[0].gate);
                EXPECT_EQ(second->score, 0.0f) << "only the leader";
            }
            // A new race pays again.
            a.reset();
            a.onTriggerPassed(&a.race(), leader, a.leaderIndicators[0].gate);
            EXPECT_EQ(leader->score, paid ? 10000.0f : 0.0f);
        }
}

TEST(LapRace, NumberedPropsAreBoundedByWhatAFileMayDescribe) {
    QvActivityRace a;
    engine::ParamFile file;
    file.loadText("[LeaderIndicators]\nNumberOfIndicators = 100000000\n[TripleLights]\n"
                  "NumberOfTripleLightZones = -5\n");
    a.readParameters(file);
    EXPECT_EQ(a.leaderIndicators.size(), static_cast<std::size_t>(QvActivityRace::MaxNumberedProps));
    EXPECT_TRUE(a.zoneLights.empty());
}

// A hill climb, a dash for cash and a machine challenge ab run one lap whatever their file and
// settings say, in every race mode and through the start; the other lap races run the file's.
TEST(LapRace, TheOneLapTypesRunOneLapThroughTheStartInEveryMode) {
    engine::VirtualNetwork bus(true);
    const struct {
        int type;
        std::int32_t laps;
    } cases[] = {{ActivityHillClimb, 1},  {ActivityDashForCash, 1}, {ActivityMachineChallengeAB, 1},
                 {ActivitySupercross, 5}, {ActivityNational, 5},    {ActivityMachineChallenge, 5}};
    for (const auto& c : cases)
        for (std::int32_t mode : {QvActivitySettings::RaceCompetition, QvActivitySettings::RacePractice}) {
            Stadium stadium;
            QvActivityInfo info;
            info.type = c.type;
            info.name = "Stadium";
            QvActivityRace activity;
            activity.scene = &stadium;
            activity.setup(&info, nullptr);
            engine::ParamFile file;
            file.loadText("[RaceStatus]\nDefaultLapCount = 5\n");
            activity.readParameters(file);
            activity.load();
            test::ModeRiders crew(activity, 2);
            activity.settings.raceMode = mode;
            activity.applySettings();
            EXPECT_EQ(activity.race().lapCount, c.laps) << getActivityTypeName(c.type) << " " << mode;
            activity.enable();
            activity.start();
            EXPECT_EQ(activity.race().lapCount, c.laps) << getActivityTypeName(c.type) << " " << mode;
            activity.setRaceMode(mode);
            EXPECT_EQ(activity.race().lapCount, c.laps) << getActivityTypeName(c.type) << " " << mode;
        }
}

} // namespace
} // namespace game
