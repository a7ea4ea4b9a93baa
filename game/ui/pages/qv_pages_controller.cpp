#include "game/ui/pages/qv_pages_controller.h"

#include "engine/core/data/localization.h"
#include "engine/pc/control_tables.h"
#include "engine/pc/xbox_control_interface.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_list_container.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_text_component.h"
#include "engine/ui/ui_user.h"
#include "game/shell/profile/qv_profile.h"
#include "game/shell/qv_settings.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/layers/qv_navigation_layer.h"
#include "game/ui/pages/qv_pages_services.h"
#include "game/ui/widgets/qv_ui_toggles.h"
#include "platform/os/clock.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <array>

namespace game {
namespace {

using platform::Binding;
using platform::BindingController;
using platform::BindingKeyboard;
using platform::BindingMouse;

// The input layer's device kinds of a raw press.
constexpr int DeviceMouse = 1;
constexpr int DevicePad = 2;
constexpr int DeviceKeyboard = 16;
// Pad codes: 1..20 axis directions in pairs, 21..49 buttons.
constexpr int LastAxisCode = 20;
constexpr int LastButtonCode = 49;
constexpr int RaceSlots = 2;
// The actions' names the player reads, by their rows of the action table.
constexpr std::array<const char*, 23> ActionTextIds = {
    "STR_CM_ACTION_0",  "STR_CM_ACTION_1",  "STR_CM_ACTION_2",  "STR_CM_ACTION_3",  "STR_CM_ACTION_4",
    "STR_CM_ACTION_5",  "STR_CM_ACTION_6",  "STR_CM_ACTION_7",  "STR_CM_ACTION_8",  "STR_CM_ACTION_9",
    "STR_CM_ACTION_10", "STR_CM_ACTION_11", "STR_CM_ACTION_12", "STR_CM_ACTION_13", "STR_CM_ACTION_14",
    "STR_CM_ACTION_15", "STR_CM_ACTION_16", "STR_CM_ACTION_17", "STR_CM_ACTION_18", "STR_CM_ACTION_19",
    "STR_CM_ACTION_20", "STR_CM_ACTION_21", "STR_CM_ACTION_22"};

const pc::ControlAction& action(int row) {
    return pc::ControlActionTable[static_cast<std::size_t>(row)];
}

// Every binding of that input in the set goes.
void clearInput(platform::BindingSet& set, std::int32_t kind, std::int32_t code) {
    for (const pc::ControlAction& a : pc::ControlActionTable)
        for (int slot = 0; slot < RaceSlots; ++slot)
            if (set.get(a.input, slot) == Binding{kind, code})
                set.set(a.input, slot, platform::BindingNone, -1);
}

int rowOfInput(std::int32_t input) {
    for (int row = 0; row < pc::ControlActionCount; ++row)
        if (action(row).input == input) return row;
    return -1;
}

void setDynamicText(QvUIManager& ui, const char* tableName, const char* id, const char* fromId) {
    engine::Localization* table = ui.findTextTable(tableName);
    if (!table) return;
    const int target = table->indexOf(id);
    const int from = table->indexOf(fromId);
    if (target < 0 || from < 0) {
        ui.reportMissing("text", target < 0 ? id : fromId);
        return;
    }
    const std::string value = table->text(from);
    if (table->setText(target, value.c_str())) ui.refreshStyles(tableName);
}

} // namespace

std::string& qvSelectedController() {
    static std::string text;
    return text;
}

std::string qvBindingName(const platform::DirectInputManager* input, const Binding& binding) {
    if (!input || binding.kind == platform::BindingNone || binding.code < 0) return {};
    if (binding.kind == BindingKeyboard) return input->keyDisplayName(binding.code);
    if (binding.kind == BindingMouse)
        return input->mouseName(
            std::clamp(binding.code, 0, platform::DirectInputManager::MouseNameCount - 1));
    if (binding.kind >= BindingController && binding.kind <= platform::BindingLastController &&
        binding.code > 0) {
        if (binding.code <= LastAxisCode)
            return std::string(input->padName(0)) + " " + std::to_string((binding.code + 1) / 2) +
                   (binding.code % 2 ? "+" : "-");
        return std::string(input->padName(2)) + " " + std::to_string(binding.code - LastAxisCode);
    }
    return {};
}

std::string qvActionBindingName(int row, int slot, QvBindingTable table) {
    const pc::XboxControlInterface* controls = qvPagesServices().controls;
    if (!controls || row < 0 || row >= pc::ControlActionCount) return {};
    const platform::BindingSet& set =
        table == QvBindingTable::Race ? controls->raceSet() : controls->menuSet();
    return qvBindingName(controls->inputManager(), set.get(action(row).input, slot));
}

std::string qvMenuInputName(int input) {
    const int row = rowOfInput(input);
    if (row < 0 || input == 0) return {};
    for (int slot = 0; slot < platform::BindingSlotCount; ++slot)
        if (std::string name = qvActionBindingName(row, slot, QvBindingTable::Menu); !name.empty())
            return name;
    return {};
}

bool qvBindCapture(platform::BindingSet& main, const QvCapture& c) {
    if (c.row < 0 || c.row >= pc::ControlActionCount || c.slot < 0 || c.slot >= RaceSlots) return false;
    const pc::ControlAction& a = action(c.row);
    if (c.deviceKind == DeviceKeyboard || c.deviceKind == DeviceMouse) {
        const std::int32_t kind = c.deviceKind == DeviceKeyboard ? BindingKeyboard : BindingMouse;
        // The fixed pause key stays the pause key.
        if (kind == BindingKeyboard && pc::isReservedKey(c.code)) return false;
        clearInput(main, kind, c.code);
        return main.set(a.input, c.slot, kind, c.code);
    }
    if (c.deviceKind != DevicePad) return false;
    const int pads = std::clamp(c.padCount, 0, platform::MaxControllers);
    for (int p = 0; p < pads; ++p)
        clearInput(main, BindingController + p, c.code);
    if (pads == 0) return false;
    if (c.code >= 1 && c.code <= LastAxisCode) {
        main.set(a.input, c.slot, BindingController, c.code);
        if (const int opposite = rowOfInput(a.opposite); a.opposite != 0 && opposite >= 0) {
            const int other = c.code % 2 ? c.code + 1 : c.code - 1;
            clearInput(main, BindingController, other);
            main.set(action(opposite).input, c.slot, BindingController, other);
        }
        return true;
    }
    if (c.code > LastAxisCode && c.code <= LastButtonCode)
        return main.set(a.input, c.slot, BindingController + std::clamp(c.player, 0, 1), c.code);
    return false;
}

// The controller settings page.

void QvControllerSettings::chooseNextPage() {
    // Each item leads to its own page: the presets to the presets, not to the mappings.
    nextPage = isSelectedItem("Controller Presets") ? "Controller Presets"
               : isSelectedItem("Control Mappings") ? "Control Mappings"
                                                    : "Stunt Mapping Vehicle";
    qvSelectedController() = "Controller 1";
}

void QvControllerSelect::chooseNextPage() {
    auto* from = dynamic_cast<QvBasicMenuPage*>(ui().findPage(previousPage));
    if (from) {
        if (from->isSelectedItem("Controller Presets"))
            nextPage = "Controller Presets";
        else if (from->isSelectedItem("Stunt Mapping"))
            nextPage = "Stunt Mapping Vehicle";
        else if (from->isSelectedItem("Control Mappings"))
            nextPage = "Control Mappings";
    }
    qvSelectedController() = getSelectedItemName();
}

// The control mappings page.

int QvControlMappings::load(std::string_view name, engine::ParamFile& cfg) {
    const int loaded = QvBasicMenuPage::load(name, cfg);
    captureRow = -1;
    return loaded;
}

std::uint32_t QvControlMappings::now() const {
    return clock ? clock() : platform::tickCount();
}

platform::BindingSet* QvControlMappings::mainSet() const {
    pc::XboxControlInterface* controls = qvPagesServices().controls;
    // The controls keep the first player's sets only.
    return controls && player == 0 ? &controls->raceSet() : nullptr;
}

void QvControlMappings::showBindingTexts(int on) {
    if (!mainLayer_) return;
    for (const char* name : {"Binding Type", "Binding Text"})
        if (engine::UIComponent* c = qvFindOnLayer(mainLayer_, name)) c->setVisible(on);
}

void QvControlMappings::redrawRows() {
    if (auto* list = dynamic_cast<QvUIDynamicList*>(menuList_)) list->formatRows();
}

void QvControlMappings::beginShow() {
    capturing = false;
    const std::string& controller = qvSelectedController();
    if (controller.find("Controller 1") != std::string::npos)
        player = 0;
    else if (controller.find("Controller 2") != std::string::npos)
        player = 1;
    if (ui().uiMode == QvUIModeFrontEnd)
        if (engine::Localization* tq = ui().findTextTable("TQ"))
            if (const int index = tq->indexOf("STR_CONTROL_MAPPINGS"); index >= 0)
                setTitleText(tq->text(index));
    if (auto* list = dynamic_cast<QvUIDynamicList*>(menuList_)) {
        list->setFormatter(this);
        list->setItemCount(MappedActionRows);
    }
    setDynamicText(ui(), "TQ", "STR_DYN_BINDING", "STR_BINDING_PRIMARY");
    primary = 1;
    showBindingTexts(0);
    QvBasicMenuPage::beginShow();
    refresh();
}

void QvControlMappings::onAnimOnDone() {
    QvBasicMenuPage::onAnimOnDone();
    showBindingTexts(1);
}

void QvControlMappings::onLeftRight(engine::UIInputEvent*, int) {
    primary = primary ? 0 : 1;
    setDynamicText(ui(), "TQ", "STR_DYN_BINDING", primary ? "STR_BINDING_PRIMARY" : "STR_BINDING_SECONDARY");
    redrawRows();
}

void QvControlMappings::formatRow(engine::UIComponent* component, int, int dataIndex) {
    auto* row = dynamic_cast<engine::UIContainer*>(component);
    if (!row) return;
    std::vector<engine::UITextComponent*> texts;
    for (int i = 0; i < row->childCount(); ++i)
        if (auto* t = dynamic_cast<engine::UITextComponent*>(row->getChild(i))) texts.push_back(t);
    if (dataIndex < 0 || dataIndex >= MappedActionRows) {
        for (engine::UITextComponent* t : texts)
            t->setTextRaw("");
        return;
    }
    // The action's name in the loaded language, its table name only when the texts lack it.
    if (!texts.empty()) {
        engine::Localization* table = ui().findTextTable("FRONTEND");
        const int index = table ? table->indexOf(ActionTextIds[std::size_t(dataIndex)]) : -1;
        texts[0]->setTextRaw(index >= 0 ? table->text(index) : action(dataIndex).name);
    }
    if (texts.size() > 1) {
        const platform::BindingSet* set = mainSet();
        const pc::XboxControlInterface* controls = qvPagesServices().controls;
        const std::string name =
            set ? qvBindingName(controls->inputManager(), set->get(action(dataIndex).input, primary ? 0 : 1))
                : std::string();
        texts[1]->setTextRaw(name.c_str());
    }
}

std::uint32_t QvControlMappings::blinkColor(std::uint32_t elapsedMs) {
    return (elapsedMs / BlinkMs) % 2 == 0 ? 0xFFFFFFFFu : 0xFF000000u;
}

void QvControlMappings::update(float dt) {
    if (menuList_)
        if (auto* row = dynamic_cast<engine::UIContainer*>(menuList_->getSelectedComponent())) {
            const std::uint32_t color = capturing ? blinkColor(now() - captureStartMs) : SelectedColor;
            for (int i = 0; i < row->childCount() && i < 2; ++i)
                if (auto* t = dynamic_cast<engine::UITextComponent*>(row->getChild(i))) t->setColor(color);
        }
    QvBasicMenuPage::update(dt);
}

void QvControlMappings::onInputPressed(engine::UIInputEvent* event) {
    if (!event) return;
    auto* list = dynamic_cast<QvUIDynamicList*>(menuList_);
    if (!capturing && event->hasInput(QvCodeAccept, engine::UIInputPressed)) {
        const int data = list ? list->getSelectedItemIndex() : -1;
        captureRow = data >= 0 && data < MappedActionRows ? data : -1;
        captureStartMs = now();
        capturing = true;
        engine::UIUser::rawCapture = true;
        return;
    }
    if (captureRow < 0) {
        engine::UIUser::rawCapture = false;
        if (capturing) {
            capturing = false;
            return;
        }
        QvBasicMenuPage::onInputPressed(event);
        return;
    }
    if (platform::BindingSet* set = mainSet()) {
        const pc::XboxControlInterface* controls = qvPagesServices().controls;
        const QvCapture capture{captureRow,       primary ? 0 : 1, event->deviceKind,
                                event->rawButton, player,          controls ? controls->padCount : 0};
        if (qvBindCapture(*set, capture)) qvPagesServices().controls->manualPadConfig = true;
    }
    captureRow = -1;
    capturing = false;
    redrawRows();
    engine::UIUser::rawCapture = false;
}

void QvControlMappings::onButtonX(engine::UIInputEvent*) {
    showPopupQuestion(ui(), "STR_DEFAULT_CONTROL_MAPPINGS_TITLE", "STR_DEFAULT_CONTROL_MAPPINGS_MSG", this,
                      "STR_YES", "STR_NO", "TQ");
}

void QvControlMappings::onPopupResult(QvPagePopup* popup, int result) {
    if (result == QvPagePopup::ResultFirst)
        if (pc::XboxControlInterface* controls = qvPagesServices().controls) {
            controls->resetPlayerDefaults(player);
            redrawRows();
        }
    if (popup) popup->removeListener(this);
    ui().popPage(0, 0, nullptr);
}

void QvControlMappings::updateNavigationBar() {
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    if (!bar) return;
    bar->setButtonCount(3);
    bar->setButton(0, 1, "STR_BACK", QvCodeBack);
    bar->setButton(1, 0, "STR_SELECT", QvCodeAccept);
    bar->setButton(2, 2, "STR_USE_DEFAULT", QvCodeButtonX);
}

bool QvControlMappings::writeSettings() const {
    const QvPagesServices& services = qvPagesServices();
    if (!services.controls || !services.registry) return false;
    if (!services.controls->saveMappings(*services.registry)) {
        platform::trace(platform::TraceLevel::Error, "ui", "the control mappings could not be written");
        return false;
    }
    return true;
}

void QvControlMappings::onHideStarted() {
    QvBasicMenuPage::onHideStarted();
    if (menuList_) menuList_->setVisible(0);
    showBindingTexts(0);
    engine::UIUser::rawCapture = false;
    writeSettings();
}

} // namespace game

namespace game {

// The presets page.

QvControllerPrefs& qvSecondControllerPrefs() {
    static QvControllerPrefs prefs;
    return prefs;
}

std::string QvControllerPresets::pictureName(const char* typeText, int presetIndex) {
    const std::string_view type = typeText ? typeText : "";
    const char* word = type == "STR_DRIVING_PRESET"  ? "driving"
                       : type == "STR_CAMERA_PRESET" ? "camera"
                                                     : "stunt";
    return std::string("UI\\Tex\\") + word + "presets_" + std::to_string(std::max(presetIndex, 0) + 1);
}

bool QvControllerPresets::firstController() const {
    auto* from = dynamic_cast<QvBasicMenuPage*>(ui().findPage(previousPage));
    // Entered from anywhere but the controller choice, it is the first controller's page.
    if (!from || !dynamic_cast<QvControllerSelect*>(from)) return true;
    return from->isSelectedItem("Controller 1");
}

void QvControllerPresets::onLoaded() {
    QvOptionPage::onLoaded();
    auto find = [&](const char* name) {
        return mainLayer_ ? dynamic_cast<QvUITextToggle*>(qvFindOnLayer(mainLayer_, name)) : nullptr;
    };
    vibration_ = find("Vibration Value");
    type_ = find("View Preset Type Value");
    preset_ = find("Select Preset Value");
}

// The icon's material is the framework's to switch: the page keeps the name it shows.
void QvControllerPresets::setPicture(const std::string& material) {
    picture_ = material;
}

void QvControllerPresets::refreshPicture() {
    setPicture(
        pictureName(type_ ? type_->getSelectedText() : nullptr, preset_ ? preset_->getSelectedIndex() : 0));
}

void QvControllerPresets::loadSettings() {
    QvControllerPrefs prefs = qvSecondControllerPrefs();
    const QvProfile* profile = qvPagesServices().profile;
    if (firstController() && profile) prefs = {profile->vibration, profile->controllerPreset};
    if (vibration_) vibration_->selectByText(prefs.vibration ? "STR_VALUE_ON" : "STR_VALUE_OFF");
    if (preset_) preset_->selectIndexOrFirstEnabled(prefs.preset);
    if (type_) type_->selectByText("STR_DRIVING_PRESET");
    if (mainLayer_)
        if (engine::UIComponent* layout = qvFindOnLayer(mainLayer_, "Button Layout")) layout->setVisible(0);
    refreshPicture();
}

void QvControllerPresets::saveSettings() {
    const bool first = firstController();
    QvControllerPrefs prefs;
    prefs.vibration = vibration_ && vibration_->isSelectedText("STR_VALUE_ON") ? 1 : 0;
    prefs.preset = preset_ ? std::max(preset_->getSelectedIndex(), 0) : 0;
    QvProfile* profile = qvPagesServices().profile;
    if (first && profile) {
        profile->vibration = prefs.vibration;
        profile->controllerPreset = prefs.preset;
    } else if (!first) {
        qvSecondControllerPrefs() = prefs;
    }
    if (QvSettings* settings = QvSettings::current())
        settings->controllerPreset[first ? 0 : 1] = prefs.preset;
    qvSettingsKept();
}

void QvControllerPresets::onLeftRight(engine::UIInputEvent* event, int left) {
    const bool vibrationRow = isSelectedItem("Vibration Setting");
    const bool typeRow = isSelectedItem("View Preset Type");
    if (!vibrationRow) refreshPicture();
    // Looking at another preset type is no change.
    if (!typeRow) QvOptionPage::onLeftRight(event, left);
}

void QvControllerPresets::onAnimOnDone() {
    QvOptionPage::onAnimOnDone();
    if (mainLayer_)
        if (engine::UIComponent* layout = qvFindOnLayer(mainLayer_, "Button Layout")) layout->setVisible(1);
}

void QvControllerPresets::onHideStarted() {
    QvOptionPage::onHideStarted();
    if (mainLayer_)
        if (engine::UIComponent* layout = qvFindOnLayer(mainLayer_, "Button Layout")) layout->setVisible(0);
}

void QvControllerPresets::onDeactivated() {
    setPicture("UI\\Tex\\white");
    QvOptionPage::onDeactivated();
}

} // namespace game
