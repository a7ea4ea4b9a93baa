#include "game/ui/pages/qv_pages_player_options.h"

#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_text_component.h"
#include "game/shell/qv_settings.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/layers/qv_navigation_layer.h"
#include "game/ui/pages/qv_pages_services.h"
#include "game/ui/widgets/qv_ui_typed_toggles.h"

namespace game {
namespace {

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool fourStroke(std::string_view name) {
    return contains(name, "_450F_") || contains(name, "_250F_");
}

char colourOf(std::string_view name) {
    return name.empty() ? '\0' : name.back();
}

bool valid(const std::vector<QvVehicleRow>& rows, int index) {
    return index >= 0 && index < int(rows.size());
}

} // namespace

const char* qvEngineText(std::string_view modelName) {
    return fourStroke(modelName) ? "STR_FOUR_STROKE" : "STR_TWO_STROKE";
}

std::string_view qvEngineCounterpart(std::string_view name) {
    // The four-stroke names first: "_250F_" holds no "_250_", but the test order keeps the
    // pairs apart whatever a name holds.
    if (contains(name, "_450F_")) return "_250_";
    if (contains(name, "_250F_")) return "_125_";
    if (contains(name, "_250_")) return "_450F_";
    if (contains(name, "_125_")) return "_250F_";
    return {};
}

int qvFindEngineCounterpart(const std::vector<QvVehicleRow>& rows, int shown) {
    if (!valid(rows, shown)) return -1;
    const QvVehicleRow& from = rows[std::size_t(shown)];
    const std::string_view part = qvEngineCounterpart(from.name);
    if (part.empty()) return -1;
    const int n = int(rows.size());
    for (int step = 1; step < n; ++step) {
        const QvVehicleRow& row = rows[std::size_t((shown + step) % n)];
        if (row.group == from.group && colourOf(row.name) == colourOf(from.name) && contains(row.name, part))
            return (shown + step) % n;
    }
    return -1;
}

int qvNextColourVariant(const std::vector<QvVehicleRow>& rows, int shown) {
    if (!valid(rows, shown)) return -1;
    const QvVehicleRow& from = rows[std::size_t(shown)];
    const int n = int(rows.size());
    for (int step = 1; step < n; ++step) {
        const QvVehicleRow& row = rows[std::size_t((shown + step) % n)];
        if (row.group == from.group && fourStroke(row.name) == fourStroke(from.name) &&
            colourOf(row.name) != colourOf(from.name))
            return (shown + step) % n;
    }
    return -1;
}

int qvStepModel(const std::vector<QvVehicleRow>& rows, int pending, int direction) {
    if (!valid(rows, pending)) return -1;
    const int n = int(rows.size());
    const int group = rows[std::size_t(pending)].group;
    const int d = direction < 0 ? -1 : 1;
    for (int step = 1; step < n; ++step) {
        const int at = ((pending + d * step) % n + n) % n;
        if (rows[std::size_t(at)].group == group) continue;
        if (d > 0) return at;
        // Back lands on the first entry of the group found.
        int first = at;
        const int other = rows[std::size_t(at)].group;
        for (int k = 1; k < n; ++k) {
            const int before = ((at - k) % n + n) % n;
            if (rows[std::size_t(before)].group != other) break;
            first = before;
        }
        return first;
    }
    return -1;
}

int qvStepUnlocked(const std::vector<QvVehicleRow>& rows, int shown, int direction) {
    if (!valid(rows, shown)) return -1;
    const int n = int(rows.size());
    const int d = direction < 0 ? -1 : 1;
    for (int step = 1; step < n; ++step) {
        const int at = ((shown + d * step) % n + n) % n;
        if (rows[std::size_t(at)].unlocked) return at;
    }
    return -1;
}

// The player options page.

namespace {

constexpr const char* LeadingRows[] = {"Continue", "Customize Rider", "Customize Vehicle", "Load Profile"};

bool secondPlayersSetup() {
    QvSettings* settings = QvSettings::current();
    return settings && QvSettings::currentCustomization() == &settings->customization[1];
}

bool twoLocalPlayers() {
    const QvPagesServices& s = qvPagesServices();
    return s.localPlayers && s.localPlayers() >= 2;
}

bool hasOpponents() {
    const QvPagesServices& s = qvPagesServices();
    return s.activityHasOpponents && s.activityHasOpponents();
}

} // namespace

QvUIPagePlayerOptions::QvUIPagePlayerOptions(QvUIManager& manager)
    : QvBasicMenuPage(manager), load_(std::make_unique<QvUILoadProfileChart>(qvPagesServices().flows)) {
    load_->prepare();
    load_->addDoneListener(this);
}

QvUIPagePlayerOptions::~QvUIPagePlayerOptions() {
    load_->clearDoneListeners();
}

void QvUIPagePlayerOptions::onLoaded() {
    QvBasicMenuPage::onLoaded();
    vehicle_ = dynamic_cast<QvUITextToggleVehicle*>(qvFindOnLayer(mainLayer_, "Vehicle Value"));
    bikeClass_ = dynamic_cast<QvUITextToggleBikeClass*>(qvFindOnLayer(mainLayer_, "Qv Bike Classes Value"));
    physics_ = dynamic_cast<QvUITextTogglePhysicsModel*>(qvFindOnLayer(mainLayer_, "Physics Model Value"));
}

const char* QvUIPagePlayerOptions::continueText() const {
    const QvPagesServices& s = qvPagesServices();
    const QvSettings* settings = QvSettings::current();
    const bool noActivity = !s.currentActivity || !s.currentActivity();
    const bool network = settings && settings->networkMode != 0;
    if (noActivity || network || (twoLocalPlayers() && !secondPlayersSetup()) || hasOpponents())
        return "STR_UI_CONTINUE";
    return "STR_CUSTOMIZE_START_EVENT";
}

void QvUIPagePlayerOptions::beginShow() {
    QvBasicMenuPage::beginShow();
    if (auto* row = dynamic_cast<engine::UITextComponent*>(qvFindOnLayer(mainLayer_, "Continue")))
        row->setTextById(continueText());
}

void QvUIPagePlayerOptions::refreshTypeToggles() {
    const int type = vehicle_ ? vehicle_->getSelectedIndex() : 9;
    if (physics_) physics_->refreshAvailable(type);
    if (bikeClass_) bikeClass_->refreshAvailable(type != 0, false);
}

void QvUIPagePlayerOptions::loadSettings() {
    QvRiderCustomization* setup = QvSettings::currentCustomization();
    QvSettings* settings = QvSettings::current();
    if (!setup || !settings) return;
    const QvPagesServices& s = qvPagesServices();
    if (vehicle_) {
        vehicle_->refreshAvailable(VehicleGroup, s.currentActivity ? s.currentActivity() : nullptr);
        vehicle_->selectIndexOrFirstEnabled(setup->vehicle.vehicleType);
    }
    refreshTypeToggles();
    if (vehicle_) setup->setVehicleType(vehicle_->getSelectedIndex(), settings->assets);
    if (bikeClass_) bikeClass_->selectIndexOrFirstEnabled(setup->vehicle.bikeClass);
    if (physics_) physics_->selectIndexOrFirstEnabled(setup->vehicle.physicsMode);
}

void QvUIPagePlayerOptions::saveSettings() {
    QvRiderCustomization* setup = QvSettings::currentCustomization();
    QvSettings* settings = QvSettings::current();
    if (!setup || !settings) return;
    const int type = vehicle_ ? vehicle_->getSelectedIndex() : setup->vehicle.vehicleType;
    const int bikeClass = bikeClass_ ? bikeClass_->getSelectedIndex() : setup->vehicle.bikeClass;
    // A changed type or class takes that class's first vehicle.
    if (type != setup->vehicle.vehicleType || (type == 0 && bikeClass != setup->vehicle.bikeClass))
        setup->setVehicleTypeAndClass(type, bikeClass, settings->assets);
    if (physics_) setup->vehicle.physicsMode = physics_->getSelectedIndex();
}

void QvUIPagePlayerOptions::onLeftRight(engine::UIInputEvent* event, int left) {
    QvBasicMenuPage::onLeftRight(event, left);
    if (isSelectedItem("Vehicle") || isSelectedItem("Vehicle Setting")) refreshTypeToggles();
}

bool QvUIPagePlayerOptions::onLeadingRow() const {
    for (const char* row : LeadingRows)
        if (isSelectedItem(row)) return true;
    return false;
}

void QvUIPagePlayerOptions::updateNavigationBar() {
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    if (!bar) return;
    const bool leads = onLeadingRow();
    bar->setButtonCount(leads ? 2 : 1);
    bar->setButton(0, 1, "STR_BACK", QvCodeBack);
    if (leads) bar->setButton(1, 0, "STR_SELECT", QvCodeAccept);
}

void QvUIPagePlayerOptions::onAccept(engine::UIInputEvent* event) {
    if (onLeadingRow()) QvBasicMenuPage::onAccept(event);
}

void QvUIPagePlayerOptions::chooseNextPage() {
    if (isSelectedItem("Continue")) {
        if (twoLocalPlayers() && !secondPlayersSetup()) {
            nextPage = "Player Options P2";
        } else if (hasOpponents()) {
            nextPage = "Opponent Vehicles";
        } else {
            nextPage = "Start Game";
            // The opponents still get vehicles: their page loads and saves once, unseen.
            if (auto* opponents = dynamic_cast<QvPage*>(ui().findPage("Opponent Vehicles"))) {
                opponents->reloadSettings();
                opponents->saveSettings();
            }
        }
        return;
    }
    if (isSelectedItem("Load Profile")) return;
    QvBasicMenuPage::chooseNextPage();
}

void QvUIPagePlayerOptions::goToNextPage() {
    if (isSelectedItem("Load Profile")) {
        ui().popPage(0, 0, nullptr);
        if (qvPagesServices().startChart) qvPagesServices().startChart(*load_);
        return;
    }
    QvBasicMenuPage::goToNextPage();
}

void QvUIPagePlayerOptions::onFlowChartDone(engine::FlowChart* chart) {
    if (chart != load_.get()) return;
    if (chart->result == QvResultDone) enteredForward = 1;
    ui().pushPage(name(), 0);
}

} // namespace game
