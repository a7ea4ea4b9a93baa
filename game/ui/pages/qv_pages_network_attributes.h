// The host's public choices for its game (session type, vehicles, players) and the vehicle
// filter either side sets: one bit per vehicle type and per bike class.
#pragma once

#include "game/shell/race_setup.h"
#include "game/ui/core/qv_page.h"
#include "game/ui/pages/qv_pages_network_port.h"
#include "game/ui/widgets/qv_ui_dynamic_lists.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// The mask's bits.
enum QvVehicleBit : int {
    QvBitMotocross = 0,
    QvBitAtv = 1,
    QvBitPlane = 2,
    QvBitHelicopter = 3,
    QvBitBuggy = 4,
    QvBitMonsterTruck = 5,
    QvBitBajaTruck = 6,
    QvBitGolfCart = 7,
    QvBitSandRail = 8,
    QvBitClass50 = 9,
    QvBitClass125 = 10,
    QvBitClass250 = 11,
    QvBitClass500 = 12,
};

// The reset mask narrowed by the host's vehicle choice (0 the 50 cc class, 1 bikes and ATVs,
// 2 all vehicles).
std::int32_t qvVehicleMaskOfChoice(int choice);
// The most players of a vehicle choice.
int qvMaxPlayersOfChoice(int choice);
// The mask with the vehicles the game does not offer taken out: offered holds a bit per vehicle
// type the game can race (bit 0 its bikes); without bikes their classes go too.
std::int32_t qvRaceableMask(std::int32_t mask, std::int32_t offered);
// Whether a vehicle choice leaves any vehicle the game offers.
bool qvChoiceLeavesVehicles(int choice, std::int32_t offered);
// The vehicle types of the game's vehicle kinds, a bit each.
std::int32_t qvOfferedVehicles();
// The kind a rider of that vehicle races in a game of that mask: its own when the mask allows
// it, else the first kind the mask allows; null when it allows none of the game's.
const QvVehicleKind* qvRaceableKind(std::string_view vehicle, std::int32_t mask);
// The first choice of 1, 2, 0 that leaves a vehicle the game offers (1 when none does).
int qvFirstRaceableChoice(std::int32_t offered);
// One "*" a digit of the password; empty without one.
std::string qvPasswordStars(int password);
// The filter's rows (their bits) for the searching player or the host's vehicle choice.
std::vector<int> qvVehicleFilterRows(bool search, int choice);
// The row's bit flipped; a bike class also sets bit 0 exactly when any class is left.
std::int32_t qvToggleVehicleBit(std::int32_t mask, int bit);
// The name of a row's bit in table "FRONTEND".
const char* qvVehicleBitName(int bit);

class QvPageNetEventPreferences : public QvBasicMenuPage {
public:
    QvPageNetEventPreferences(QvUIManager& manager, bool lan) : QvBasicMenuPage(manager), lan_(lan) {}
    explicit QvPageNetEventPreferences(QvUIManager& manager) : QvPageNetEventPreferences(manager, false) {}

    void beginShow() override;
    void loadSettings() override;
    void saveSettings() override;
    void chooseNextPage() override { chooseFor(getSelectedItemName()); }
    void onAccept(engine::UIInputEvent* event) override;
    void onBack(engine::UIInputEvent* event) override;
    void onLeftRight(engine::UIInputEvent* event, int left) override;
    void updateNavigationBar() override;

    void chooseFor(const std::string& item);
    // Whether the accept input leads anywhere from the item.
    bool acceptsOn(const std::string& item) const;
    // The vehicle choice changed: the players' range follows, the value at its most.
    void applyPlayerRule();
    // The choices into the game's records (the Continue item's save).
    void saveChoices();

    // The page's choices (the toggles and the spinner show them when the page file has them).
    int sessionType = 0, vehicleChoice = 1, players = 6, playersMax = 6;
    std::string passwordText, searchIdText;
    // Set by the game list's create command: the defaults are loaded on the next showing.
    bool resetPending = false;

private:
    void readWidgets();
    void writeWidgets();
    bool lan_;
};

class QvPageNetEventPreferencesLAN : public QvPageNetEventPreferences {
public:
    explicit QvPageNetEventPreferencesLAN(QvUIManager& manager) : QvPageNetEventPreferences(manager, true) {}
};

class QvPreferredVehiclePage : public QvOptionPage, public QvUIDynamicListFormatter {
public:
    explicit QvPreferredVehiclePage(QvUIManager& manager) : QvOptionPage(manager) {}

    void loadSettings() override;
    void saveSettings() override;
    void onAccept(engine::UIInputEvent* event) override;
    void onButtonY(engine::UIInputEvent* event) override;
    void updateNavigationBar() override;
    void formatRow(engine::UIComponent* row, int rowIndex, int dataIndex) override;

    bool searchFilter() const;
    // Flips the row's bit.
    void toggleRow(int row);
    // False (and the warning shown) when no vehicle type is left.
    bool acceptMask();

    std::int32_t mask = QvNetPagePort::ResetVehicleMask;
    std::vector<int> rows;
};

} // namespace game
