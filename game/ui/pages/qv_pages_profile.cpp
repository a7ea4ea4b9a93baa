#include "game/ui/pages/qv_pages_profile.h"

#include "engine/core/data/localization.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_text_component.h"
#include "game/shell/profile/qv_options.h"
#include "game/shell/profile/qv_profile.h"
#include "game/shell/qv_settings.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/pages/qv_pages_services.h"
#include "game/ui/widgets/qv_ui_keyboard.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace game {
namespace {

// The vehicle types' names, by type.
constexpr std::array<const char*, 9> VehicleTypeIds = {
    "STR_VEHICLE_MOTOCROSS_BIKE", "STR_VEHICLE_ATV",      "STR_VEHICLE_BIPLANE",
    "STR_VEHICLE_HELICOPTER",     "STR_VEHICLE_BUGGY",    "STR_VEHICLE_MONSTER_TRUCK",
    "STR_VEHICLE_BAJA_TRUCK",     "STR_VEHICLE_GOLFCART", "STR_VEHICLE_SAND_RAIL"};

void startChart(engine::FlowChart& chart) {
    if (qvPagesServices().startChart) qvPagesServices().startChart(chart);
}

void setText(engine::UILayer* layer, const char* name, const std::string& text) {
    if (!layer) return;
    if (auto* t = dynamic_cast<engine::UITextComponent*>(qvFindOnLayer(layer, name)))
        t->setTextRaw(text.c_str());
}

void markToLoad(QvUIManager& ui, const char* page) {
    if (auto* p = dynamic_cast<QvPage*>(ui.findPage(page))) p->enteredForward = 1;
}

} // namespace

std::string qvPercentText(float percent) {
    char text[32];
    // A figure that is no number shows as none done.
    std::snprintf(text, sizeof text, "%.1f%%",
                  std::isfinite(percent) ? std::clamp(percent, -1000.0f, 1000.0f) : 0.0f);
    return text;
}

std::string qvVehicleTypeText(engine::Localization* frontEnd, int type) {
    if (type < 0 || type >= int(VehicleTypeIds.size()) || !frontEnd) return "---";
    const int index = frontEnd->indexOf(VehicleTypeIds[std::size_t(type)]);
    if (index < 0) return "---";
    std::string name = frontEnd->text(index);
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

bool qvNameHasText(const char* text) {
    if (!text) return false;
    for (const char* c = text; *c; ++c)
        if (*c != ' ') return true;
    return false;
}

std::array<std::string, 8> qvProfileFigures(const QvProfileHeader& h, engine::Localization* frontEnd) {
    return {qvPercentText(h.overall),
            qvPercentText(h.supercrossMx),
            qvPercentText(h.supercrossAtv),
            qvPercentText(h.nationalMx),
            qvPercentText(h.nationalAtv),
            qvPercentText(h.challenges),
            qvVehicleTypeText(frontEnd, h.lastVehicleType),
            qvPercentText(h.catalogue)};
}

// The profile page.

QvProfileMemoryOptions::QvProfileMemoryOptions(QvUIManager& manager)
    : QvBasicMenuPage(manager), load_(std::make_unique<QvUILoadProfileChart>(qvPagesServices().flows)),
      delete_(std::make_unique<QvUIDeleteProfileFlowChart>(qvPagesServices().flows)),
      save_(std::make_unique<QvUISaveProfileFlowChart>(qvPagesServices().flows)) {
    for (engine::FlowChart* chart :
         {static_cast<engine::FlowChart*>(load_.get()), static_cast<engine::FlowChart*>(delete_.get()),
          static_cast<engine::FlowChart*>(save_.get())})
        chart->addDoneListener(this);
    load_->prepare();
    delete_->prepare();
}

QvProfileMemoryOptions::~QvProfileMemoryOptions() {
    load_->clearDoneListeners();
    delete_->clearDoneListeners();
    save_->clearDoneListeners();
}

void QvProfileMemoryOptions::showStatus(int on) {
    if (mainLayer_)
        if (engine::UIComponent* status = qvFindOnLayer(mainLayer_, "Profile Status")) status->setVisible(on);
}

void QvProfileMemoryOptions::beginShow() {
    // Hidden until the panel is in: first, since a page without a movie is in at once.
    showStatus(0);
    QvBasicMenuPage::beginShow();
    loadSettings();
}

void QvProfileMemoryOptions::loadSettings() {
    QvProfile* profile = qvPagesServices().profile;
    if (!profile) return;
    profile->updateCompletion(false);
    setText(mainLayer_, "Current Profile Value", profile->name);
    const std::array<std::string, 8> figures = qvProfileFigures(*profile, ui().findTextTable("FRONTEND"));
    for (std::size_t i = 0; i < figures.size(); ++i)
        setText(mainLayer_, ProfileFigureComponents[i], figures[i]);
}

void QvProfileMemoryOptions::onAnimOnDone() {
    QvBasicMenuPage::onAnimOnDone();
    showStatus(1);
}

void QvProfileMemoryOptions::onHideStarted() {
    QvBasicMenuPage::onHideStarted();
    showStatus(0);
}

void QvProfileMemoryOptions::chooseNextPage() {
    QvBasicMenuPage::chooseNextPage();
    if (isSelectedItem("Create")) nextPage = QvPageCreateProfile::PageName;
}

void QvProfileMemoryOptions::goToNextPage() {
    QvUIManager& m = ui();
    if (isSelectedItem("Load") || isSelectedItem("Delete")) {
        m.popPage(0, 0, nullptr);
        startChart(isSelectedItem("Load") ? static_cast<engine::FlowChart&>(*load_) : *delete_);
    } else if (isSelectedItem("Save")) {
        m.popPage(0, 0, nullptr);
        showPopupQuestion(m, "STR_TITLE_SAVE", "STR_QV_PROFILE_MANUAL_SAVE_QUESTION", this, "STR_YES",
                          "STR_NO", "TRC", nullptr, 0);
    } else {
        QvBasicMenuPage::goToNextPage();
    }
}

void QvProfileMemoryOptions::onPopupResult(QvPagePopup* popup, int result) {
    if (popup) popup->removeListener(this);
    ui().popPage(0, 0, nullptr);
    if (popup && popup->userValue != 0) return;
    if (result != QvPagePopup::ResultFirst) {
        startChart(*save_);
    } else if (ui().findPage(QvPageSaveProfile::PageName)) {
        ui().pushPage(QvPageSaveProfile::PageName, 0);
    } else {
        // An interface without the name page: the player is not left on an empty screen.
        ui().reportMissing("page", QvPageSaveProfile::PageName);
        ui().pushPage(name(), 0);
    }
}

void QvProfileMemoryOptions::onFlowChartDone(engine::FlowChart* chart) {
    if (chart == load_.get() && chart->result == QvResultDone) markToLoad(ui(), name().c_str());
    ui().pushPage(name(), 0);
}

// The name pages.

QvProfileNameEntry::QvProfileNameEntry(QvUIManager& manager)
    : QvTextEntry(manager), save_(std::make_unique<QvUISaveProfileFlowChart>(qvPagesServices().flows)) {
    save_->addDoneListener(this);
}

QvProfileNameEntry::~QvProfileNameEntry() {
    save_->clearDoneListeners();
}

void QvProfileNameEntry::beginShow() {
    QvTextEntry::beginShow();
    if (auto* keyboard = dynamic_cast<QvUIVisualKeyboard*>(keyboard_)) {
        keyboard->setMaxLength(ProfileNameLength);
        // The name becomes a save folder's: only the characters of the save-name rule.
        keyboard->nameEntry = 1;
        keyboard->row = keyboard->column = 0;
        keyboard->refresh();
        keys_.show(mainLayer_, *keyboard);
    }
    if (const QvProfile* profile = qvPagesServices().profile) showName(profile->name);
}

void QvProfileNameEntry::update(float dt) {
    QvTextEntry::update(dt);
    if (auto* keyboard = dynamic_cast<const QvUIVisualKeyboard*>(keyboard_))
        keys_.show(mainLayer_, *keyboard);
}

void QvProfileNameEntry::onPointer(float x, float y, int button) {
    auto* keyboard = dynamic_cast<QvUIVisualKeyboard*>(keyboard_);
    if (!keyboard || !inputEnabled || !topState) return;
    if (keys_.pointer(*keyboard, x, y, button, ui().getUser(0)) != QvKeyboardKeys::Press::Done) return;
    fromMouse = true;
    onAccept(nullptr);
    fromMouse = false;
}

const char* QvProfileNameEntry::typed() const {
    if (const QvTextEntryKeyboard* k = keys()) return k->text();
    if (auto* keyboard = dynamic_cast<const QvUIVisualKeyboard*>(keyboard_)) return keyboard->getText();
    return nullptr;
}

bool QvProfileNameEntry::onDoneKey() const {
    if (fromMouse) return true;
    if (const QvTextEntryKeyboard* k = keys()) return k->cursorOnDoneKey();
    auto* keyboard = dynamic_cast<const QvUIVisualKeyboard*>(keyboard_);
    return keyboard && keyboard->isCursorOnDone();
}

void QvProfileNameEntry::showName(const char* text) {
    if (auto* keyboard = dynamic_cast<QvUIVisualKeyboard*>(keyboard_))
        keyboard->setText(text);
    else
        setText(text);
}

std::string QvProfileNameEntry::typedName() const {
    const char* text = typed();
    return std::string(text ? text : "").substr(0, ProfileNameLength);
}

void QvProfileNameEntry::refuseBlankName(const char* title, int userValue) {
    showPopupMessage(ui(), title, "STR_PROFILE_INVALID_NAME", this, "STR_OK", "FRONTEND", "TRC", userValue);
}

namespace {

void writeName(QvProfile& profile, const std::string& name) {
    std::memset(profile.name, 0, sizeof profile.name);
    std::memcpy(profile.name, name.data(), std::min(name.size(), sizeof profile.name - 1));
}

} // namespace

void QvPageSaveProfile::beginShow() {
    QvProfileNameEntry::beginShow();
    previousName.clear();
}

void QvPageSaveProfile::goBack() {
    previousPage = QvProfileMemoryOptions::PageName;
    QvTextEntry::goBack();
}

void QvPageSaveProfile::onAccept(engine::UIInputEvent*) {
    if (!onDoneKey()) return;
    if (!qvNameHasText(typed())) {
        refuseBlankName("STR_PROFILE_TITLE_SAVE", 0);
        return;
    }
    QvProfile* profile = qvPagesServices().profile;
    ui().popPage(0, 0, nullptr);
    if (!profile) return;
    previousName = profile->name;
    writeName(*profile, typedName());
    platform::trace(platform::TraceLevel::Info, "UI", "the profile to be saved as %s", profile->name);
    startChart(*save_);
}

void QvPageSaveProfile::onPopupResult(QvPagePopup* popup, int) {
    if (popup) popup->removeListener(this);
    ui().popPage(0, 0, nullptr);
}

void QvPageSaveProfile::onFlowChartDone(engine::FlowChart* chart) {
    if (chart == save_.get() && chart->result == QvResultDeclined)
        if (QvProfile* profile = qvPagesServices().profile) writeName(*profile, previousName);
    ui().pushPage(QvProfileMemoryOptions::PageName, 0);
}

void QvPageCreateProfile::chooseNextPage() {
    nextPage = "Back";
    if (engine::sameUIName(previousPage, QvProfileMemoryOptions::PageName))
        markToLoad(ui(), QvProfileMemoryOptions::PageName);
}

void QvPageCreateProfile::onAccept(engine::UIInputEvent*) {
    if (!onDoneKey()) return;
    if (!qvNameHasText(typed())) {
        refuseBlankName("STR_PROFILE_TITLE_CREATE", 1);
        return;
    }
    typed_ = typedName();
    platform::trace(platform::TraceLevel::Info, "UI", "a new profile to be named %s", typed_.c_str());
    // The question leads on, not the page's own off-animation: its end would go back.
    playSound(acceptSound);
    QvUIManager& m = ui();
    m.popPage(0, 0, nullptr);
    showPopupQuestion(m, "STR_PROFILE_TITLE_CREATE", "STR_QV_CREATE_WARNING", this, "STR_YES", "STR_NO",
                      "FRONTEND", "TRC", -1);
}

void QvPageCreateProfile::onPopupResult(QvPagePopup* popup, int result) {
    if (popup) popup->removeListener(this);
    QvUIManager& m = ui();
    m.popPage(0, 0, nullptr);
    if (popup && popup->userValue == 1) return;
    if (result != QvPagePopup::ResultFirst) {
        markToLoad(m, QvProfileMemoryOptions::PageName);
        m.pushPage(QvProfileMemoryOptions::PageName, 0);
        return;
    }
    // A new profile replaces the current one: progress, settings and profile to defaults.
    QvPagesServices& services = qvPagesServices();
    if (services.resetUnlocks) services.resetUnlocks();
    if (QvSettings* settings = QvSettings::current()) {
        resetOptions(*settings);
        settings->customization[0].vehicle.vehicleType = 0;
        settings->customization[0].vehicle.bikeClass = 2;
    }
    if (QvProfile* profile = services.profile) {
        profile->reset();
        profile->useDefaultGearSet();
        profile->applyToPlayerSetup();
        writeName(*profile, typed_);
    }
    save_->chartId = NewProfileChartId;
    startChart(*save_);
}

void QvPageCreateProfile::onFlowChartDone(engine::FlowChart*) {
    markToLoad(ui(), QvProfileMemoryOptions::PageName);
    ui().pushPage(QvProfileMemoryOptions::PageName, 0);
}

} // namespace game
