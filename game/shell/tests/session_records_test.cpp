// The session record: participants in their slots, vehicle setups, rider and vehicle choices,
// the activity's participants, units, and the fixed fields that never overflow.
#include "game/shell/activities/qv_activity_info.h"
#include "game/shell/qv_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace game {
namespace {

// A library that knows one unlocked bike and ATV per class and one gear set.
class FakeAssets : public QvAssetQueries {
public:
    const char* firstUnlockedVehicle(int type, int bikeClass) override {
        if (type == 0 && bikeClass == 2) return "Bike250";
        if (type == 0 && bikeClass == 3) return "Bike500";
        if (type == 1) return "Quad450";
        return nullptr;
    }
    int pickMachineVariant(int type, int variant) override {
        picked[type] = variant;
        return type;
    }
    bool gearSetItems(std::string_view set, std::array<const char*, 4>& out) override {
        if (set != "Team") return false;
        out = {"TeamHelmet", "TeamJersey", "TeamBoots", "TeamGoggles"};
        return true;
    }
    std::map<int, int> picked;
};

TEST(SessionRecord, DefaultsAndTheProcessWideParts) {
    QvSettings s;
    EXPECT_EQ(QvSettings::current(), &s);
    EXPECT_EQ(QvSettings::currentRaceSetup(), &s.raceSetup);
    EXPECT_EQ(QvSettings::currentParticipants(), &s.participants);
    EXPECT_EQ(QvSettings::currentVehicleSetups(), &s.vehicleSetups);
    EXPECT_EQ(QvSettings::currentCustomization(), &s.customization[0]);
    EXPECT_STREQ(s.customization[0].look.riderNumber, "1");
    EXPECT_STREQ(s.customization[1].look.riderNumber, "2");
    EXPECT_STREQ(s.pageNames[0], "Main");
    EXPECT_STREQ(s.pageNames[1], "ZUV Splash");
    EXPECT_EQ(s.raceSetup.opponentGroup, 14);
    EXPECT_EQ(s.raceSetup.raceStage, 2);
    EXPECT_EQ(s.raceSetup.zoneFriction[15], -1);
    for (int i = 0; i < QvParticipantTable::Slots; ++i) {
        EXPECT_EQ(s.participants.slot(i).index, i);
        EXPECT_EQ(s.participants.slot(i).gridPosition, i);
        EXPECT_EQ(s.participants.slot(i).rider.riderSlot, 8 + i);
    }
    {
        QvSettings newer;
        EXPECT_EQ(QvSettings::current(), &newer);
    }
    EXPECT_EQ(QvSettings::current(), nullptr) << "the record's pointers go with it";
}

TEST(SessionRecord, MetricChangesTheFactorsAndUnitsTogether) {
    QvSettings s;
    EXPECT_FALSE(s.isMetric());
    s.setMetric(true);
    EXPECT_TRUE(s.isMetric());
    EXPECT_FLOAT_EQ(s.distanceFactor, 0.3048f);
    EXPECT_FLOAT_EQ(s.longDistanceFactor, 1.609344f);
    EXPECT_FLOAT_EQ(s.speedFactor, 1.08f);
    EXPECT_STREQ(s.speedUnit, "kph");
    EXPECT_STREQ(s.distanceUnit, "m");
    EXPECT_STREQ(s.longDistanceUnit, "km");
    s.setMetric(false);
    EXPECT_FALSE(s.isMetric());
    EXPECT_FLOAT_EQ(s.speedFactor, 0.68182f);
    EXPECT_STREQ(s.speedUnit, "mph");
    EXPECT_STREQ(s.longDistanceUnit, "mi");
}

TEST(Participants, SlotsAreTakenLowestFirstAndOnlyOnceAKindAndKey) {
    QvSettings s;
    QvParticipantTable& t = s.participants;
    QvPlayerInfo* a = t.add(QvPlayerInfo::Local, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(t.add(QvPlayerInfo::Local, 0), a) << "the same kind and key is the same slot";
    EXPECT_EQ(t.count(), 1);
    for (int k = 0; k < 5; ++k)
        ASSERT_NE(t.add(QvPlayerInfo::Computer, k), nullptr);
    EXPECT_EQ(t.add(QvPlayerInfo::Computer, 5), nullptr) << "six slots";
    EXPECT_EQ(t.count(), 6);
    EXPECT_EQ(t.countOfKind(QvPlayerInfo::Computer), 5);
    t.remove(1);
    t.remove(4);
    t.remove(2);
    EXPECT_EQ(t.count(), 3);
    EXPECT_EQ(t.getAt(1), &t.slot(3));
    EXPECT_EQ(t.getAt(2), &t.slot(5)) << "occupied slots 0, 3 and 5";
    EXPECT_EQ(t.getAt(3), nullptr);
    EXPECT_EQ(t.getAt(-1), nullptr);
    EXPECT_EQ(t.slot(1).kind, QvPlayerInfo::Free);
    EXPECT_EQ(t.slot(1).key, -1);
    EXPECT_EQ(t.add(QvPlayerInfo::Ghost, 0), &t.slot(1)) << "the lowest free slot";
    EXPECT_EQ(t.findComputer(2), &t.slot(3));
    EXPECT_EQ(t.findLocal(0), a);
    t.remove(1);
    t.remove(1);
    t.remove(-1);
    t.remove(6);
    EXPECT_EQ(t.count(), 3);
    t.removeKind(QvPlayerInfo::Computer);
    EXPECT_EQ(t.count(), 1);
    t.clear();
    EXPECT_EQ(t.count(), 0);
}

TEST(VehicleSetups, SixSlotsAndForeignPointersIgnored) {
    QvVehicleSetupTable t;
    QvVehicleSetup* slots[6];
    for (auto& p : slots)
        ASSERT_NE(p = t.acquire(), nullptr);
    EXPECT_EQ(t.acquire(), nullptr);
    EXPECT_EQ(slots[3]->numbers[0], 5);
    QvVehicleSetup stranger;
    t.release(&stranger);
    t.release(nullptr);
    EXPECT_EQ(t.count(), 6);
    t.release(slots[2]);
    t.release(slots[2]);
    EXPECT_EQ(t.count(), 5);
    EXPECT_EQ(t.getAt(2), slots[3]);
    EXPECT_EQ(t.acquire(), slots[2]);
    t.clear();
    EXPECT_EQ(t.count(), 0);
    EXPECT_EQ(t.getAt(0), nullptr);
}

TEST(Participants, VehicleSetupsByKindWithTheirStuntTables) {
    QvSettings s;
    FakeAssets assets;
    s.assets = &assets;
    QvStuntTable tables[3];
    tables[QvStuntTable::Atv].getStunt(0)->multiplier = 0.5f;
    s.stuntTables = {&tables[0], &tables[1], &tables[2]};

    QvRiderCustomization& c = s.customization[0];
    c.setVehicleTypeAndClass(0, 0, &assets);
    EXPECT_STREQ(c.vehicle.vehicleName, FallbackBikeModel) << "no unlocked 50cc bike: the fixed model";
    c.setVehicleTypeAndClass(0, 3, &assets);
    EXPECT_STREQ(c.vehicle.vehicleName, "Bike500");
    c.vehicle.physicsMode = 1;

    QvPlayerInfo* local = s.participants.add(QvPlayerInfo::Local, 0);
    EXPECT_EQ(local->setupFromCustomization(c), 0);
    ASSERT_NE(local->vehicleSetup, nullptr);
    EXPECT_EQ(local->vehicleSetup, local->ownedVehicleSetup);
    EXPECT_EQ(local->vehicleSetup->stuntTable, &tables[QvStuntTable::Motocross]);
    EXPECT_STREQ(local->vehicleSetup->choice.vehicleName, "Bike500");
    EXPECT_STREQ(local->vehicleSetup->choice.suffix, "");
    EXPECT_EQ(local->vehicleSetup->choice.physicsMode, 1);
    EXPECT_EQ(local->startSlot, 0);
    EXPECT_EQ(s.vehicleSetups.count(), 1);
    local->setupFromCustomization(c);
    EXPECT_EQ(s.vehicleSetups.count(), 1) << "a new setup releases the old";

    QvComputerRiderEntry entry;
    entry.fullName = "JO ANNE RIVERS";
    entry.uniform = "Team";
    entry.number = 12345;
    entry.skill = 70;
    entry.atv = "QuadAI";
    QvPlayerInfo* ai = s.participants.add(QvPlayerInfo::Computer, 0);
    EXPECT_EQ(ai->setupComputerRider(entry, 1, 0, 1), 1);
    EXPECT_EQ(ai->vehicleClass, 2) << "ATVs are class 2";
    EXPECT_STREQ(ai->vehicleSetup->choice.vehicleName, "QuadAI");
    EXPECT_STREQ(ai->vehicleSetup->choice.suffix, "_AI");
    EXPECT_EQ(ai->vehicleSetup->stuntTable, &tables[QvStuntTable::Atv]);
    EXPECT_FLOAT_EQ(ai->stuntState.getStunt(0)->multiplier, 0.5f)
        << "the participant copies its table's entries";
    EXPECT_STREQ(ai->rider.look.gearSetName, "Team_AI.sub");
    EXPECT_STREQ(ai->rider.look.riderName, "JO ANNE RIVERS");
    EXPECT_STREQ(ai->rider.look.riderNumber, "345") << "the number field holds three digits";
    EXPECT_EQ(ai->skill, 70);
    EXPECT_EQ(ai->rider.riderSource, 1);

    c.setMachine(5, 3);
    QvPlayerInfo* net = s.participants.add(QvPlayerInfo::Network, 0);
    EXPECT_EQ(net->setupNetworkPlayer(c), 5);
    EXPECT_EQ(assets.picked[5], 3);
    EXPECT_EQ(net->vehicleSetup->stuntTable, nullptr) << "machines have no stunts";
    EXPECT_EQ(net->vehicleSetup->choice.physicsMode, 0);
    EXPECT_EQ(net->startSlot, -1);
    EXPECT_EQ(net->rider.riderSource, 3);

    QvPlayerInfo* ghost = s.participants.add(QvPlayerInfo::Ghost, 0);
    ghost->setupGhost(s.customization[0], *local);
    EXPECT_EQ(ghost->vehicleSetup->numbers[0], local->vehicleSetup->numbers[0]);
    EXPECT_EQ(ghost->rider.riderSource, 2);

    EXPECT_EQ(s.vehicleSetups.count(), 4);
    s.participants.remove(ai->index);
    EXPECT_EQ(s.vehicleSetups.count(), 3) << "a participant that leaves frees its vehicle";
}

TEST(Participants, OverlongCatalogueTextsStayInTheirFields) {
    QvSettings s;
    const std::string uniform(200, 'u');
    const std::string name(200, 'n');
    QvComputerRiderEntry entry;
    entry.fullName = name.c_str();
    entry.uniform = uniform.c_str();
    entry.number = -7;
    QvPlayerInfo* ai = s.participants.add(QvPlayerInfo::Computer, 0);
    ai->setupComputerRider(entry, 4, 2, 1);
    EXPECT_STREQ(ai->rider.look.gearSetName, "ZUV1")
        << "a uniform too long for its field is not cut into another name";
    EXPECT_EQ(std::strlen(ai->rider.look.riderName), 31u);
    EXPECT_STREQ(ai->rider.look.riderNumber, "0");
    s.raceSetup.setCustomTrackName(std::string(400, 't'));
    EXPECT_EQ(std::strlen(s.raceSetup.customTrackName), 259u);
}

TEST(Activities, ParticipantsJoinAndLeaveWithTheComputerCount) {
    QvSettings s;
    QvActivityInfo race;
    EXPECT_EQ(s.participants.add(QvPlayerInfo::Local, 0)->joinActivity(nullptr), -1);
    for (int k = 0; k < 6; ++k) {
        QvPlayerInfo* p =
            s.participants.add(k == 0 ? QvPlayerInfo::Local : QvPlayerInfo::Computer, k == 0 ? 0 : k);
        EXPECT_EQ(p->joinActivity(&race), k);
    }
    EXPECT_EQ(s.raceSetup.numComputerRiders, 5);
    EXPECT_EQ(race.settings.countParticipants(), 6);
    EXPECT_EQ(race.settings.countOfKind(QvPlayerInfo::Computer), 5);
    QvActivityInfo other;
    QvPlayerInfo* extra = &s.participants.slot(0);
    EXPECT_EQ(extra->joinActivity(&race), 0) << "joining again keeps the slot";
    s.participants.remove(2);
    EXPECT_EQ(race.settings.countParticipants(), 5);
    EXPECT_EQ(s.raceSetup.numComputerRiders, 4);
    EXPECT_EQ(race.settings.getParticipant(1), &s.participants.slot(1));
    EXPECT_EQ(race.settings.getParticipant(2), &s.participants.slot(3));
    race.settings.removeParticipantsOfKind(QvPlayerInfo::Computer);
    EXPECT_EQ(s.raceSetup.numComputerRiders, 0);
    EXPECT_EQ(s.participants.slot(3).activityInfo, nullptr);
    race.settings.removeAllParticipants();
    EXPECT_EQ(race.settings.countParticipants(), 0);
    EXPECT_EQ(s.participants.slot(0).activityInfo, nullptr);
    race.settings.laps = 9;
    race.settings.copyTo(other.settings, false);
    EXPECT_EQ(other.settings.laps, 9);
}

TEST(RiderChoices, TypeAndClassChangesFollowTheirRules) {
    FakeAssets assets;
    QvRiderCustomization c;
    c.setVehicleType(1, &assets);
    EXPECT_EQ(c.vehicle.vehicleType, 1);
    EXPECT_STREQ(c.vehicle.vehicleName, "Quad450");
    std::strcpy(c.vehicle.vehicleName, "Mine");
    c.setVehicleTypeAndClass(1, 0, &assets);
    EXPECT_STREQ(c.vehicle.vehicleName, "Mine") << "an ATV stays as it is";
    c.setVehicleType(4, &assets);
    EXPECT_EQ(c.vehicle.variant, 1);
    EXPECT_STREQ(c.vehicle.vehicleName, "");
    c.vehicle.variant = 6;
    c.setVehicleTypeAndClass(4, 0, &assets);
    EXPECT_EQ(c.vehicle.variant, 6) << "the same machine keeps its skin";
    c.setVehicleVariant(4, 2, nullptr);
    EXPECT_EQ(c.vehicle.variant, 2);
    c.setVehicle(0, 2, nullptr, &assets);
    EXPECT_STREQ(c.vehicle.vehicleName, "Bike250");
    c.setVehicleVariant(0, 0, "Bike250Red");
    EXPECT_STREQ(c.vehicle.vehicleName, "Bike250Red");
    EXPECT_EQ(c.vehicle.vehicleType, 0);
    QvVehicleChoice v;
    v.resetForType(0, nullptr);
    EXPECT_STREQ(v.vehicleName, FallbackBikeModel);
    v.resetForType(1, nullptr);
    EXPECT_STREQ(v.vehicleName, FallbackAtvModel);

    QvRiderLook look;
    EXPECT_TRUE(look.setGearFromSet("Team", &assets));
    EXPECT_EQ(look.customGear, 1);
    EXPECT_STREQ(look.gear[3], "TeamGoggles");
    EXPECT_FALSE(look.setGearFromSet("Nobody", &assets));
    look.clearGear();
    EXPECT_EQ(look.customGear, 0);
    EXPECT_STREQ(look.gear[0], "");
    look.setGearItem(7, "x");
    look.setGearItem(1, std::string(100, 'j'));
    EXPECT_EQ(std::strlen(look.gear[1]), 63u);
}

TEST(StuntKeyMappings, TheSettingsKeysReachTheTables) {
    QvSettings s;
    std::array<std::array<std::uint8_t, QvStuntTable::KeyedStunts>, 3> defaults{};
    defaults[2][40] = StuntKeyL;
    s.resetStuntKeys(defaults);
    QvStuntTable a, b, c;
    s.applyStuntKeyMappings({&a, &b, &c});
    EXPECT_EQ(c.getStunt(40)->keyFlags, StuntKeyL);
    EXPECT_EQ(a.getStunt(40)->keyFlags, 0);
}

} // namespace
} // namespace game
