#include "game/ui/pages/qv_pages_network_attributes.h"
#include "game/ui/pages/tests/network_pages_fixture.h"

namespace game::testing {
namespace {

constexpr std::int32_t bit(int n) {
    return std::int32_t(1u << n);
}

TEST(VehicleMask, TheHostsChoiceNarrowsTheResetMask) {
    const std::int32_t reset = QvNetPagePort::ResetVehicleMask;
    EXPECT_EQ(reset & (bit(2) | bit(3)), 0);
    EXPECT_EQ(qvVehicleMaskOfChoice(2), reset & ~bit(9));
    // Choice 0: the motocross bit, the 50 cc class and the bits above the classes.
    EXPECT_EQ(qvVehicleMaskOfChoice(0), std::int32_t(bit(0) | bit(9) | ~0x1FFF));
    const std::int32_t bikes = qvVehicleMaskOfChoice(1);
    for (int n = 0; n <= 12; ++n) {
        SCOPED_TRACE(n);
        const bool allowed = n == 0 || n == 1 || n == 10 || n == 11 || n == 12;
        EXPECT_EQ((bikes & bit(n)) != 0, allowed);
    }
}

TEST(VehicleMask, ABikeClassKeepsTheMotocrossBitInStep) {
    std::int32_t mask = bit(0) | bit(9) | bit(10) | bit(1);
    mask = qvToggleVehicleBit(mask, 9);
    EXPECT_TRUE(mask & bit(0));
    mask = qvToggleVehicleBit(mask, 10);
    EXPECT_FALSE(mask & bit(0));
    EXPECT_TRUE(mask & bit(1));
    mask = qvToggleVehicleBit(mask, 12);
    EXPECT_EQ(mask, bit(0) | bit(1) | bit(12));
    mask = qvToggleVehicleBit(mask, 1);
    EXPECT_EQ(mask, bit(0) | bit(12));
    // A bit outside the rows changes nothing.
    EXPECT_EQ(qvToggleVehicleBit(mask, 13), mask);
    EXPECT_EQ(qvToggleVehicleBit(mask, -1), mask);
    EXPECT_EQ(qvToggleVehicleBit(mask, 31), mask);
}

TEST(VehicleMask, TheFilterRowsFollowThePageAndTheChoice) {
    EXPECT_EQ(qvVehicleFilterRows(true, 1).size(), 10u);
    EXPECT_EQ(qvVehicleFilterRows(false, 1), (std::vector<int>{10, 11, 12, 1}));
    EXPECT_EQ(qvVehicleFilterRows(false, 2).size(), 9u);
    EXPECT_EQ(qvVehicleFilterRows(false, 0).size(), 9u);
    for (int n : qvVehicleFilterRows(true, 0))
        EXPECT_STRNE(qvVehicleBitName(n), "STR_NONE") << n;
}

// Our game offers cars and aircraft, no bikes or ATVs: a game allows a vehicle of ours exactly
// when the host's choice has it and it is no aircraft, and a rider's vehicle gives way to the
// first the game allows.
TEST(VehicleMask, AGameAllowsOnlyTheVehiclesOfOursItsChoiceHas) {
    const std::int32_t offered = qvOfferedVehicles();
    for (const QvVehicleKind& kind : QvVehicleKinds)
        EXPECT_TRUE(offered & bit(kind.type)) << kind.name;
    EXPECT_EQ(offered & (bit(0) | bit(1)), 0);
    for (int choice = 0; choice < 3; ++choice) {
        SCOPED_TRACE(choice);
        const std::int32_t mask = qvRaceableMask(qvVehicleMaskOfChoice(choice), offered);
        // No bike class, ATV or aircraft is ever published by a game of ours.
        for (int n : {0, 1, 2, 3, 9, 10, 11, 12})
            EXPECT_FALSE(mask & bit(n)) << n;
        for (const QvVehicleKind& kind : QvVehicleKinds) {
            const bool allowed = choice == 2 && !kind.flies;
            EXPECT_EQ((mask & bit(kind.type)) != 0, allowed) << kind.name;
            // A rider of any vehicle races one the game allows: its own when allowed.
            const QvVehicleKind* raced = qvRaceableKind(kind.name, mask);
            if (choice != 2) {
                EXPECT_EQ(raced, nullptr) << kind.name;
                continue;
            }
            ASSERT_NE(raced, nullptr) << kind.name;
            EXPECT_TRUE(mask & bit(raced->type)) << kind.name;
            EXPECT_STREQ(raced->name, kind.flies ? QvVehicleKinds[0].name : kind.name);
        }
        EXPECT_EQ(qvChoiceLeavesVehicles(choice, offered), choice == 2);
        // A game that offers everything keeps the choice's mask whole.
        EXPECT_EQ(qvRaceableMask(qvVehicleMaskOfChoice(choice), -1), qvVehicleMaskOfChoice(choice));
    }
    EXPECT_EQ(qvFirstRaceableChoice(offered), 2);
    EXPECT_EQ(qvFirstRaceableChoice(-1), 1);
    // A mask of one car sends every rider to it; an unknown vehicle too; none of ours: null.
    const std::int32_t bajaOnly = bit(VehicleBaja) | ~0x1FFF;
    for (const char* vehicle : {"buggy", "helicopter", "Baja", "", "bike"})
        EXPECT_STREQ(qvRaceableKind(vehicle, bajaOnly)->name, "baja") << vehicle;
    EXPECT_EQ(qvRaceableKind("buggy", bit(0) | bit(1) | bit(10)), nullptr);
}

TEST(VehicleMask, APasswordShowsAsStars) {
    EXPECT_EQ(qvPasswordStars(1234), "****");
    EXPECT_EQ(qvPasswordStars(-1), "");
    EXPECT_EQ(qvPasswordStars(0), "*");
}

class HostPreferences : public NetworkPagesTest {};

TEST_F(HostPreferences, AllVehiclesDropThePlayersToFourAndBackToSix) {
    auto* prefs = page<QvPageNetEventPreferences>("Network Event Preferences");
    prefs->loadSettings();
    EXPECT_EQ(prefs->vehicleChoice, 1);
    EXPECT_EQ(prefs->playersMax, 6);
    EXPECT_EQ(prefs->players, 6);
    prefs->vehicleChoice = 2;
    prefs->applyPlayerRule();
    EXPECT_EQ(prefs->playersMax, 4);
    EXPECT_EQ(prefs->players, 4);
    prefs->vehicleChoice = 1;
    prefs->applyPlayerRule();
    EXPECT_EQ(prefs->players, 6);
}

TEST_F(HostPreferences, TheOnlinePageShowsThePasswordAsStarsAndContinuesOnRouteTwo) {
    port.networkMode = QvNetOnline;
    port.sessionPassword = 1234;
    port.gameSearchId = 77;
    open("Network Event Preferences");
    auto* prefs = page<QvPageNetEventPreferences>("Network Event Preferences");
    EXPECT_EQ(prefs->passwordText, "****");
    EXPECT_EQ(prefs->searchIdText, "77");
    prefs->chooseFor("Continue");
    EXPECT_EQ(port.networkRoute, QvRouteHostPreferences);
    EXPECT_EQ(prefs->nextPage, "Network Player Options");
    prefs->chooseFor("Password");
    EXPECT_EQ(prefs->nextPage, "Network Session Password");
    EXPECT_TRUE(prefs->acceptsOn("Game Search ID"));
    EXPECT_FALSE(prefs->acceptsOn("Session Type"));

    auto* lan = page<QvPageNetEventPreferencesLAN>("Network Event Preferences LAN");
    EXPECT_FALSE(lan->acceptsOn("Password"));
    lan->chooseFor("Vehicle Preferences");
    EXPECT_EQ(lan->nextPage, "Network Vehicle Filter");
}

TEST_F(HostPreferences, BackGoesToTheHub) {
    port.networkMode = QvNetOnline;
    open("Network Main");
    open("Network Event Preferences");
    page<QvPageNetEventPreferences>("Network Event Preferences")->onBack(nullptr);
    ui.tick(0);
    EXPECT_EQ(top(), "Network Main");
}

TEST_F(HostPreferences, ContinueWritesTheChoicesAndTheirMask) {
    port.networkMode = QvNetOnline;
    auto* prefs = page<QvPageNetEventPreferences>("Network Event Preferences");
    prefs->sessionType = 1;
    prefs->vehicleChoice = 0;
    prefs->applyPlayerRule();
    prefs->players = 9; // beyond the spinner's range
    prefs->saveChoices();
    EXPECT_EQ(port.sessionType, 1);
    EXPECT_EQ(port.allVehicles, 0);
    EXPECT_EQ(port.maxPlayers, 6);
    EXPECT_EQ(port.playerCount, 1);
    EXPECT_EQ(port.vehicleMask, qvVehicleMaskOfChoice(0));
}

// Without bikes the host's choices that leave none of the game's vehicles cannot be taken:
// the page opens on all vehicles (four players) and publishes the cars alone.
TEST_F(HostPreferences, AGameWithoutBikesTakesTheChoiceThatLeavesItsVehicles) {
    port.offeredVehicles = qvOfferedVehicles();
    auto* prefs = page<QvPageNetEventPreferences>("Network Event Preferences LAN");
    prefs->loadSettings();
    EXPECT_EQ(prefs->vehicleChoice, 2);
    EXPECT_EQ(prefs->playersMax, 4);
    prefs->vehicleChoice = 1;
    open("Network Event Preferences LAN");
    EXPECT_EQ(prefs->vehicleChoice, 2);
    EXPECT_EQ(prefs->players, 4);
    prefs->saveChoices();
    EXPECT_EQ(port.allVehicles, 2);
    EXPECT_EQ(port.vehicleMask & 0x1FFF, bit(4) | bit(5) | bit(6) | bit(7) | bit(8));
}

TEST_F(HostPreferences, ALockedFiftyIsNeverTheChoice) {
    port.fiftyCcUnlocked = false;
    auto* prefs = page<QvPageNetEventPreferences>("Network Event Preferences");
    prefs->vehicleChoice = 0;
    open("Network Event Preferences");
    EXPECT_EQ(prefs->vehicleChoice, 1);
}

TEST_F(HostPreferences, TheVehicleFilterRefusesAMaskWithoutAnyVehicle) {
    port.allVehicles = 1;
    port.vehicleMask = bit(0) | bit(10);
    auto* filter = page<QvPreferredVehiclePage>("Network Vehicle Filter");
    filter->loadSettings();
    EXPECT_EQ(filter->rows.size(), 4u);
    filter->toggleRow(0); // 125 cc off: no bike class, no motocross bit
    EXPECT_EQ(filter->mask, 0);
    EXPECT_EQ(filter->optionsChanged, 1);
    EXPECT_FALSE(filter->acceptMask());
    ui.tick(0);
    EXPECT_EQ(top(), "Popup");
    ui.popPage(0, 0, nullptr);
    ui.tick(0);
    filter->toggleRow(3); // ATV
    filter->toggleRow(99);
    EXPECT_TRUE(filter->acceptMask());
    filter->saveSettings();
    EXPECT_EQ(port.vehicleMask, bit(1));
}

} // namespace
} // namespace game::testing
