#include "game/ui/pages/qv_pages_boot.h"

#include "engine/core/data/param_file.h"
#include "engine/pc/xbox_control_interface.h"
#include "engine/pc/xbox_joystick_device.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_param_reading.h"
#include "engine/ui/ui_text_component.h"
#include "engine/ui/ui_user.h"
#include "game/shell/qv_settings.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/layers/qv_background_layers.h"
#include "game/ui/layers/qv_navigation_layer.h"
#include "game/ui/pages/qv_pages_controller.h"
#include "game/ui/pages/qv_pages_services.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace game {
namespace {

void resumeMenuMusic(QvUIManager& ui) {
    const QvSettings* settings = QvSettings::current();
    if (settings && settings->keepMusic) return;
    ui.audio().resumeMusic();
}

std::unique_ptr<QvInitialStartupFlowChart> makeStartupChart(engine::FlowChartDoneListener* listener) {
    auto chart = std::make_unique<QvInitialStartupFlowChart>(qvPagesServices().flows);
    chart->prepare();
    chart->addDoneListener(listener);
    return chart;
}

// Whether the chart runs: without a flow engine to run it nothing would end it.
bool startChart(engine::FlowChart& chart) {
    QvPagesServices& services = qvPagesServices();
    services.startupChecked = true;
    if (!services.startChart) return false;
    services.startChart(chart);
    return true;
}

// The attract movie takes over: nobody may be told a controller went.
void leaveForAttract(QvUIManager& ui, const char* page) {
    ui.pushPage(page, 0);
    ui.controllerUnpluggedAllowed = 0;
    ui.unpluggedPlayer = -1;
}

} // namespace

// The boot page.

QvBootPage::QvBootPage(QvUIManager& manager) : QvPage(manager), chart_(makeStartupChart(this)) {}

QvBootPage::~QvBootPage() {
    chart_->clearDoneListeners();
}

void QvBootPage::onInputPressed(engine::UIInputEvent* event) {
    QvPage::onInputPressed(event);
    timer.idle = 0.0f;
}

void QvBootPage::beginShow() {
    timer = {};
    resumeMenuMusic(ui());
    unchecked_ = !startChart(*chart_);
}

void QvBootPage::update(float dt) {
    if (unchecked_) {
        unchecked_ = false;
        onFlowChartDone(chart_.get());
        return;
    }
    if (timer.expired()) {
        leaveForAttract(ui(), AttractPage);
        // Once: the attract movie arms the timer again when it closes.
        timer.armed = false;
    }
    if (timer.armed) timer.idle += dt;
    QvPage::update(dt);
}

void QvBootPage::onFlowChartDone(engine::FlowChart*) {
    QvUIManager& m = ui();
    m.popAllPages(0, 0);
    m.pushPage("Persistent Jukebox", 0);
    // The page's definition may put the title between the check and the menu.
    const bool next = !nextPageSetting.empty() && m.findPage(nextPageSetting);
    m.pushPage(next ? nextPageSetting.c_str() : QvMainMenu::PageName, 0);
}

// The title screen.

QvStartScreen::QvStartScreen(QvUIManager& manager) : QvPage(manager), chart_(makeStartupChart(this)) {}

QvStartScreen::~QvStartScreen() {
    chart_->clearDoneListeners();
}

float& QvStartScreen::runningTime() {
    static float time = 0.0f;
    return time;
}

int QvStartScreen::load(std::string_view name, engine::ParamFile& cfg) {
    const int loaded = QvPage::load(name, cfg);
    if (cfg.selectSection(name) == 0) return loaded;
    auto read = [&](const char* key, float& value) {
        const float v = engine::readParamFloat(cfg, key, value);
        if (std::isfinite(v)) value = v;
    };
    read("Amplitude", settings.amplitude);
    read("Period", settings.period);
    read("MinAlpha", settings.minAlpha);
    read("MaxAlpha", settings.maxAlpha);
    read("ShiftY", settings.shiftY);
    read("TextSpacing", settings.textSpacing);
    read("TextHeight", settings.textHeight);
    read("PillXPosition", settings.pillX);
    read("PillWidth", settings.pillWidth);
    return loaded;
}

void QvStartScreen::onLoaded() {
    QvPage::onLoaded();
    start_ = mainLayer_ ? qvFindOnLayer(mainLayer_, "Start") : nullptr;
}

void QvStartScreen::onInputPressed(engine::UIInputEvent* event) {
    QvPage::onInputPressed(event);
    timer.idle = 0.0f;
}

void QvStartScreen::beginShow() {
    timer.armed = true;
    timer.idle = 0.0f;
    ui().controllerUnpluggedAllowed = 0;
    acceptTaken = false;
    resumeMenuMusic(ui());
    layOutPrompt();
}

int QvStartScreen::pulseAlpha(const Settings& s, float t) {
    const float phase =
        s.period > 0.0f && std::isfinite(s.period) ? 2.0f * std::numbers::pi_v<float> * t / s.period : 0.0f;
    float alpha = std::fabs(std::sin(phase)) * s.amplitude * 255.0f + s.shiftY;
    if (!std::isfinite(alpha)) alpha = s.minAlpha;
    const float low = std::min(s.minAlpha, s.maxAlpha);
    const float high = std::max(s.minAlpha, s.maxAlpha);
    return static_cast<int>(std::clamp(alpha, low, high));
}

float QvStartScreen::promptX(const Settings& s, float press, float start, float toBegin) {
    const float total = press + start + toBegin + 2.0f * s.textSpacing;
    return total >= s.pillWidth ? s.pillX : s.pillX + (s.pillWidth - total) * 0.5f;
}

void QvStartScreen::layOutPrompt() {
    if (!mainLayer_) return;
    auto* press = dynamic_cast<engine::UITextComponent*>(qvFindOnLayer(mainLayer_, "Press Text"));
    auto* start = dynamic_cast<engine::UITextComponent*>(qvFindOnLayer(mainLayer_, "Start Text"));
    auto* toBegin = dynamic_cast<engine::UITextComponent*>(qvFindOnLayer(mainLayer_, "ToBegin Text"));
    if (!press || !start || !toBegin) return;
    const std::string key = qvActionBindingName(PauseActionRow, 0, QvBindingTable::Menu);
    if (!key.empty()) start->setTextRaw(key.c_str());
    start->setColor(PromptColor);
    const float wPress = press->getWidth(), wStart = start->getWidth();
    const float x = promptX(settings, wPress, wStart, toBegin->getWidth());
    const float y = settings.textHeight;
    press->setPosition(x, y);
    const float startX = x + wPress + settings.textSpacing + 1.0f;
    start->setPosition(startX, y);
    toBegin->setPosition(startX + wStart + settings.textSpacing, y);
}

void QvStartScreen::onAccept(engine::UIInputEvent* event) {
    if (acceptTaken) return;
    acceptTaken = true;
    timer.armed = false;
    if (engine::UIUser* user = ui().getUser(0)) {
        user->removeControllerMask(0xFFu);
        const int controller = event ? std::clamp(event->controller, 0, 7) : 0;
        user->addControllerMask(1u << controller);
    }
    leavePending = true;
}

void QvStartScreen::update(float dt) {
    QvUIManager& m = ui();
    if (timer.expired()) {
        m.popAllPages(0, 1);
        m.pushPage("Persistent Jukebox", 0);
        leaveForAttract(m, AttractPage);
        timer.armed = false;
    }
    timer.idle += dt;
    QvPage::update(dt);
    if (start_) start_->setAlpha(pulseAlpha(settings, runningTime()));
    runningTime() += dt;
    if (leavePending) {
        m.popPage(0, 0, nullptr);
        leavePending = false;
        // The boot page asked already (or nothing runs the check): the menu at once.
        if (qvPagesServices().startupChecked || !startChart(*chart_)) onFlowChartDone(chart_.get());
    }
}

void QvStartScreen::onFlowChartDone(engine::FlowChart* chart) {
    if (chart != chart_.get()) return;
    ui().pushPage(invited ? "Popup Network Invited To Game" : QvMainMenu::PageName, 0);
}

// The main menu.

QvMainMenu::QvMainMenu(QvUIManager& manager) : QvBasicMenuPage(manager), chart_(makeStartupChart(this)) {}

QvMainMenu::~QvMainMenu() {
    chart_->clearDoneListeners();
}

bool& QvMainMenu::firstShowDone() {
    static bool done = false;
    return done;
}

void QvMainMenu::beginShow() {
    QvPagesServices& services = qvPagesServices();
    if (services.enterMenu) services.enterMenu();
    QvSettings* settings = QvSettings::current();
    if (settings) settings->userTrackMode = 0;
    // The first show runs the start-up check unless a page before it did.
    if (!firstShowDone() && !services.startupChecked) {
        ui().popAllPages(0, 0);
        firstShowDone() = true;
        startChart(*chart_);
        return;
    }
    firstShowDone() = true;
    QvBasicMenuPage::beginShow();
    if (settings) {
        settings->networkMode = 0;
        std::array<QvStuntTable*, 3> tables{};
        for (std::size_t i = 0; i < tables.size(); ++i)
            tables[i] = const_cast<QvStuntTable*>(settings->stuntTables[i]);
        if (tables[0] && tables[1] && tables[2]) settings->applyStuntKeyMappings(tables);
        settings->isHost = 1;
    }
    if (services.restoreOffline) services.restoreOffline();
    resumeMenuMusic(ui());
    services.mainMenuReached = 1;
}

void qvEnablePads(pc::XboxControlInterface* controls) {
    if (!controls) return;
    for (int slot = 0; slot < pc::XboxControlInterface::PadSlots; ++slot)
        if (pc::XboxJoystickDevice* pad = controls->xboxPad(slot)) {
            if (!pad->isActive()) pad->setActive(true);
            pad->setVibrationEnabled(true);
        }
}

void qvMainMenuSettings(pc::XboxControlInterface* controls) {
    qvEnablePads(controls);
    if (auto* room = dynamic_cast<QvRiderVehicleLayer*>(qvUIGlobals().riderVehicleLayer))
        room->withRider = false;
}

void QvMainMenu::loadSettings() {
    qvMainMenuSettings(qvPagesServices().controls);
}

void QvMainMenu::updateNavigationBar() {
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    if (!bar) return;
    bar->setButtonCount(2);
    bar->setButton(0, 1, "STR_NAV_QUIT", QvCodeBack);
    bar->setButton(1, 0, "STR_SELECT", QvCodeButtonX);
}

void QvMainMenu::chooseNextPage() {
    QvBasicMenuPage::chooseNextPage();
    if (isSelectedItem("Single Player"))
        nextPage = "Event Type";
    else if (isSelectedItem("Multiplayer"))
        nextPage = "Multiplayer Type";
}

void QvMainMenu::goToNextPage() {
    if (isSelectedItem(QuitItem)) return;
    QvBasicMenuPage::goToNextPage();
}

void QvMainMenu::askToQuit() {
    showPopupQuestion(ui(), "STR_EXIT_CONFIRM_TITLE", "STR_EXIT_CONFIRM_MSG", this, "STR_YES", "STR_NO",
                      "TQ");
}

void QvMainMenu::onAccept(engine::UIInputEvent* event) {
    if (isSelectedItem(QuitItem)) {
        askToQuit();
        return;
    }
    QvBasicMenuPage::onAccept(event);
}

void QvMainMenu::onBack(engine::UIInputEvent*) {
    askToQuit();
}

void QvMainMenu::onPopupResult(QvPagePopup* popup, int result) {
    if (popup) popup->removeListener(this);
    if (result == QvPagePopup::ResultFirst) {
        ui().popPage(0, 0, nullptr);
        if (qvPagesServices().closeWindow) qvPagesServices().closeWindow();
    } else if (result == QvPagePopup::ResultSecond) {
        ui().popPage(0, 0, nullptr);
    } else {
        replacePage("Multiplayer Type");
    }
}

void QvMainMenu::onFlowChartDone(engine::FlowChart* chart) {
    if (chart != chart_.get()) return;
    QvUIManager& m = ui();
    if (m.getTopPage(0) && m.isPageOnStack(PageName, 0)) return;
    m.pushPage(PageName, 0);
}

} // namespace game
