#include "game/ui/pages/qv_pages_network_attributes.h"

#include "engine/core/data/localization.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_text_component.h"
#include "game/shell/activities/activity_types.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/flows/qv_ui_pages_popup.h"
#include "game/ui/layers/qv_navigation_layer.h"
#include "game/ui/widgets/qv_ui_small_widgets.h"
#include "game/ui/widgets/qv_ui_toggles.h"

#include <algorithm>

namespace game {

namespace {

constexpr std::int32_t bit(int n) {
    return std::int32_t(1u << n);
}
constexpr std::int32_t ClassBits =
    bit(QvBitClass50) | bit(QvBitClass125) | bit(QvBitClass250) | bit(QvBitClass500);
constexpr std::int32_t CarBits =
    bit(QvBitBuggy) | bit(QvBitMonsterTruck) | bit(QvBitBajaTruck) | bit(QvBitGolfCart) | bit(QvBitSandRail);
// The vehicle types (bits 0 to 8): a filter without any lets nobody race.
constexpr std::int32_t TypeBits = 0x1FF;

const char* const ChoiceTexts[3] = {"STR_NETWORK_EVENT_PREFERENCES_50CC",
                                    "STR_NETWORK_EVENT_PREFERENCES_QV_AND_ATV",
                                    "STR_NETWORK_EVENT_PREFERENCES_ALL_VEHICLES"};

bool named(const std::string& item, const char* name) {
    return engine::sameUIName(item, name);
}

template <class T> T* componentOn(engine::UILayer* layer, const char* name) {
    return layer ? dynamic_cast<T*>(layer->findComponent(name)) : nullptr;
}

} // namespace

std::int32_t qvVehicleMaskOfChoice(int choice) {
    std::int32_t mask = QvNetPagePort::ResetVehicleMask;
    switch (choice) {
    case 2:
        return mask & ~bit(QvBitClass50);
    case 1:
        return mask & ~(bit(QvBitClass50) | CarBits);
    case 0:
        return mask &
               ~(bit(QvBitClass125) | bit(QvBitClass250) | bit(QvBitClass500) | bit(QvBitAtv) | CarBits);
    default:
        return mask;
    }
}

std::int32_t qvRaceableMask(std::int32_t mask, std::int32_t offered) {
    std::int32_t absent = TypeBits & ~offered;
    if (absent & bit(QvBitMotocross)) absent |= ClassBits;
    return mask & ~absent;
}

bool qvChoiceLeavesVehicles(int choice, std::int32_t offered) {
    return (qvRaceableMask(qvVehicleMaskOfChoice(choice), offered) & TypeBits) != 0;
}

std::int32_t qvOfferedVehicles() {
    std::int32_t offered = 0;
    for (const QvVehicleKind& kind : QvVehicleKinds)
        offered |= bit(kind.type);
    return offered;
}

const QvVehicleKind* qvRaceableKind(std::string_view vehicle, std::int32_t mask) {
    // A bike needs its class's bit too: the game's kinds are no bikes.
    const auto allows = [mask](const QvVehicleKind& kind) {
        return kind.type != VehicleBike && (mask & bit(kind.type)) != 0;
    };
    if (const QvVehicleKind* own = findVehicleKind(vehicle); own && allows(*own)) return own;
    for (const QvVehicleKind& kind : QvVehicleKinds)
        if (allows(kind)) return &kind;
    return nullptr;
}

int qvFirstRaceableChoice(std::int32_t offered) {
    for (int choice : {1, 2, 0})
        if (qvChoiceLeavesVehicles(choice, offered)) return choice;
    return 1;
}

int qvMaxPlayersOfChoice(int choice) {
    return choice == 2 ? 4 : 6;
}

std::string qvPasswordStars(int password) {
    if (password == -1) return {};
    return std::string(std::to_string(password).size(), '*');
}

std::vector<int> qvVehicleFilterRows(bool search, int choice) {
    if (search)
        return {QvBitClass50, QvBitClass125,     QvBitClass250,  QvBitClass500, QvBitAtv,
                QvBitBuggy,   QvBitMonsterTruck, QvBitBajaTruck, QvBitGolfCart, QvBitSandRail};
    if (choice == 1) return {QvBitClass125, QvBitClass250, QvBitClass500, QvBitAtv};
    return {QvBitClass125,     QvBitClass250,  QvBitClass500, QvBitAtv,     QvBitBuggy,
            QvBitMonsterTruck, QvBitBajaTruck, QvBitGolfCart, QvBitSandRail};
}

std::int32_t qvToggleVehicleBit(std::int32_t mask, int n) {
    if (n < 0 || n > QvBitClass500) return mask;
    mask ^= bit(n);
    if (n >= QvBitClass50)
        mask = (mask & ClassBits) ? (mask | bit(QvBitMotocross)) : (mask & ~bit(QvBitMotocross));
    return mask;
}

const char* qvVehicleBitName(int n) {
    switch (n) {
    case QvBitClass50:
        return "STR_VEHICLE_MOTOCROSS_BIKE_50CC";
    case QvBitClass125:
        return "STR_VEHICLE_MOTOCROSS_BIKE_125CC";
    case QvBitClass250:
        return "STR_VEHICLE_MOTOCROSS_BIKE_250CC";
    case QvBitClass500:
        return "STR_VEHICLE_MOTOCROSS_BIKE_500CC";
    case QvBitAtv:
        return "STR_VEHICLE_ATV";
    case QvBitPlane:
        return "STR_VEHICLE_BIPLANE";
    case QvBitHelicopter:
        return "STR_VEHICLE_HELICOPTER";
    case QvBitBuggy:
        return "STR_VEHICLE_BUGGY";
    case QvBitMonsterTruck:
        return "STR_VEHICLE_MONSTER_TRUCK";
    case QvBitBajaTruck:
        return "STR_VEHICLE_BAJA_TRUCK";
    case QvBitGolfCart:
        return "STR_VEHICLE_GOLFCART";
    case QvBitSandRail:
        return "STR_VEHICLE_SAND_RAIL";
    default:
        return "STR_NONE";
    }
}

// QvPageNetEventPreferences

void QvPageNetEventPreferences::readWidgets() {
    if (auto* type = componentOn<QvUITextToggle>(mainLayer_, "Session Type Value"))
        sessionType = type->isSelectedText("STR_FRIENDS") ? 1 : 0;
    if (auto* vehicles = componentOn<QvUITextToggle>(mainLayer_, "Vehicle Types Value"))
        for (int i = 0; i < 3; ++i)
            if (vehicles->isSelectedText(ChoiceTexts[i])) vehicleChoice = i;
    if (auto* count = componentOn<QvUISpinner>(mainLayer_, "Number of Players Value")) players = count->value;
}

void QvPageNetEventPreferences::writeWidgets() {
    if (auto* type = componentOn<QvUITextToggle>(mainLayer_, "Session Type Value"))
        type->selectByText(sessionType ? "STR_FRIENDS" : "STR_PUBLIC");
    if (auto* vehicles = componentOn<QvUITextToggle>(mainLayer_, "Vehicle Types Value")) {
        const QvNetPagePort* port = qvNetPagePort();
        // A choice that leaves none of the game's vehicles cannot be the game's.
        const std::int32_t offered = port ? port->offeredVehicles : -1;
        for (int i = 0; i < 3; ++i)
            vehicles->setOptionEnabledByText(ChoiceTexts[i], qvChoiceLeavesVehicles(i, offered) &&
                                                                 (i != 0 || (port && port->fiftyCcUnlocked)));
        vehicles->selectByText(ChoiceTexts[std::clamp(vehicleChoice, 0, 2)]);
    }
    if (auto* count = componentOn<QvUISpinner>(mainLayer_, "Number of Players Value")) {
        count->min = 1;
        count->max = playersMax;
        count->setValue(players, 0);
    }
    if (auto* password = componentOn<engine::UITextComponent>(mainLayer_, "Password Value"))
        password->setTextRaw(passwordText.c_str());
    if (auto* id = componentOn<engine::UITextComponent>(mainLayer_, "Game Search ID Value"))
        id->setTextRaw(searchIdText.c_str());
}

void QvPageNetEventPreferences::beginShow() {
    QvBasicMenuPage::beginShow();
    const QvNetPagePort* port = qvNetPagePort();
    // A locked class cannot be the game's choice.
    if (port && !port->fiftyCcUnlocked && vehicleChoice == 0) vehicleChoice = 1;
    if (port && !qvChoiceLeavesVehicles(vehicleChoice, port->offeredVehicles)) {
        vehicleChoice = qvFirstRaceableChoice(port->offeredVehicles);
        applyPlayerRule();
    }
    if (resetPending) {
        loadSettings();
        resetPending = false;
    }
    if (port && !lan_) {
        passwordText = qvPasswordStars(port->sessionPassword);
        searchIdText = port->gameSearchId == -1 ? std::string() : std::to_string(port->gameSearchId);
    }
    writeWidgets();
}

void QvPageNetEventPreferences::loadSettings() {
    if (!lan_) sessionType = 0;
    const QvNetPagePort* port = qvNetPagePort();
    vehicleChoice = port ? qvFirstRaceableChoice(port->offeredVehicles) : 1;
    applyPlayerRule();
    writeWidgets();
}

void QvPageNetEventPreferences::applyPlayerRule() {
    playersMax = qvMaxPlayersOfChoice(vehicleChoice);
    players = playersMax;
}

void QvPageNetEventPreferences::saveSettings() {
    readWidgets();
    if (named(getSelectedItemName(), "Continue")) saveChoices();
}

void QvPageNetEventPreferences::saveChoices() {
    QvNetPagePort* port = qvNetPagePort();
    if (!port) return;
    if (!lan_) port->sessionType = sessionType;
    port->allVehicles = std::clamp(vehicleChoice, 0, 2);
    port->maxPlayers = std::clamp(players, 1, playersMax);
    port->playerCount = 1;
    port->vehicleMask = qvRaceableMask(qvVehicleMaskOfChoice(port->allVehicles), port->offeredVehicles);
}

void QvPageNetEventPreferences::chooseFor(const std::string& item) {
    QvNetPagePort* port = qvNetPagePort();
    if (named(item, "Continue")) {
        if (port) port->networkRoute = QvRouteHostPreferences;
        nextPage = "Network Player Options";
    } else if (named(item, "Vehicle Preferences")) {
        nextPage = "Network Vehicle Filter";
    } else if (!lan_ && named(item, "Password")) {
        nextPage = "Network Session Password";
    } else if (!lan_ && named(item, "Game Search ID")) {
        nextPage = "Network Session Name";
    }
}

bool QvPageNetEventPreferences::acceptsOn(const std::string& item) const {
    return named(item, "Continue") || named(item, "Vehicle Preferences") ||
           (!lan_ && (named(item, "Password") || named(item, "Game Search ID")));
}

void QvPageNetEventPreferences::onAccept(engine::UIInputEvent* event) {
    if (acceptsOn(getSelectedItemName())) QvBasicMenuPage::onAccept(event);
}

void QvPageNetEventPreferences::onBack(engine::UIInputEvent* event) {
    const QvNetPagePort* port = qvNetPagePort();
    previousPage = lan_ || !port ? "Lan Main" : qvNetworkMainPage(*port);
    QvBasicMenuPage::onBack(event);
}

void QvPageNetEventPreferences::onLeftRight(engine::UIInputEvent*, int) {
    if (!named(getSelectedItemName(), "Vehicle Types")) return;
    readWidgets();
    applyPlayerRule();
    writeWidgets();
}

void QvPageNetEventPreferences::updateNavigationBar() {
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    if (!bar) return;
    const std::string item = getSelectedItemName();
    const bool select = named(item, "Continue") || named(item, "Vehicle Preferences");
    bar->setButtonCount(select ? 2 : 1);
    bar->setButton(0, 1, "STR_BACK", QvCodeBack);
    if (select) bar->setButton(1, 0, "STR_SELECT", QvCodeAccept);
}

// QvPreferredVehiclePage

bool QvPreferredVehiclePage::searchFilter() const {
    return engine::sameUIName(name(), "Network Vehicle Filter Search");
}

void QvPreferredVehiclePage::loadSettings() {
    const QvNetPagePort* port = qvNetPagePort();
    mask = port ? port->vehicleMask : QvNetPagePort::ResetVehicleMask;
    rows = qvVehicleFilterRows(searchFilter(), port ? port->allVehicles : 1);
    if (auto* list = dynamic_cast<QvUIDynamicList*>(menuList_)) {
        list->setFormatter(this);
        list->setItemCount(int(rows.size()));
        list->setVisible(1);
        list->selectItem(0);
        list->formatRows();
    }
}

void QvPreferredVehiclePage::saveSettings() {
    if (QvNetPagePort* port = qvNetPagePort()) port->vehicleMask = mask;
}

void QvPreferredVehiclePage::toggleRow(int row) {
    if (row < 0 || row >= int(rows.size())) return;
    mask = qvToggleVehicleBit(mask, rows[std::size_t(row)]);
    optionsChanged = 1;
    if (auto* list = dynamic_cast<QvUIDynamicList*>(menuList_)) list->formatRows();
    updateNavigationBar();
}

void QvPreferredVehiclePage::onButtonY(engine::UIInputEvent*) {
    const auto* list = dynamic_cast<QvUIDynamicList*>(menuList_);
    toggleRow(list ? list->getSelectedItemIndex() : 0);
}

void QvPreferredVehiclePage::onLeftRight(engine::UIInputEvent* event, int) {
    onButtonY(event);
}

bool QvPreferredVehiclePage::acceptMask() {
    if (mask & TypeBits) return true;
    showPopupMessage(ui(), "STR_WARNING", "STR_WARNING_VEHICLE_MASK", nullptr, "STR_OK", "FRONTEND",
                     "NETWORK");
    return false;
}

void QvPreferredVehiclePage::onAccept(engine::UIInputEvent* event) {
    if (acceptMask()) QvOptionPage::onAccept(event);
}

void QvPreferredVehiclePage::updateNavigationBar() {
    QvOptionPage::updateNavigationBar();
}

void QvPreferredVehiclePage::formatRow(engine::UIComponent* row, int, int dataIndex) {
    auto* container = dynamic_cast<engine::UIContainer*>(row);
    if (!container || dataIndex < 0 || dataIndex >= int(rows.size())) return;
    const int n = rows[std::size_t(dataIndex)];
    const bool allowed = (mask & bit(n)) != 0;
    // The vehicle by its name in the tables: the code characters need an icon font our
    // content has not. A mark is a check box, or a text saying whether the row is allowed.
    engine::Localization* t = ui().findTextTable("FRONTEND");
    const auto say = [&](const char* id) {
        const int index = t ? t->indexOf(id) : -1;
        const char* shown = index >= 0 ? t->text(index) : nullptr;
        if (!shown) ui().reportMissing("text", id);
        return shown ? shown : "";
    };
    if (auto* label = dynamic_cast<engine::UITextComponent*>(container->getChild(0)))
        label->setTextRaw(say(qvVehicleBitName(n)));
    if (container->childCount() < 2) return;
    engine::UIComponent* mark = container->getChild(1);
    if (auto* check = dynamic_cast<QvUICheckBox*>(mark))
        check->setChecked(allowed ? 1 : 0);
    else if (auto* word = dynamic_cast<engine::UITextComponent*>(mark))
        word->setTextRaw(say(allowed ? "STR_NET_FILTER_ALLOWED" : "STR_NET_FILTER_LEFT_OUT"));
}

} // namespace game
