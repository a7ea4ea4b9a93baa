#include "game/ui/qv_front_end_pages.h"

#include "engine/ui/ui_3d_component.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_list_container.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_text_component.h"
#include "engine/ui/ui_user.h"
#include "game/shell/catalogues/qv_vehicle_stand.h"
#include "game/ui/core/qv_page.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/layers/qv_background_layers.h"
#include "game/ui/layers/qv_navigation_layer.h"
#include "game/ui/pages/qv_pages_boot.h"
#include "game/ui/pages/qv_pages_services.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace game {

namespace {

int wrapIndex(int index, int count) {
    if (count <= 0) return 0;
    index %= count;
    return index < 0 ? index + count : index;
}

bool pressed(const engine::UIInputEvent& event, std::int32_t code) {
    return event.hasInput(code, engine::UIInputPressed) || event.hasInput(code, engine::UIInputRepeated);
}

// The movie variables of the rows, in row order, then the movie's own.
constexpr const char* RowVariables[] = {"track",   "activity",   "vehicle", "opponents",
                                        "go",      "challenges", "store",   "multiplayer",
                                        "profile", "options",    "extras",  "quit"};
constexpr const char* GoneVariable = "gone";
constexpr const char* ValueNames[] = {"ValueTrack", "ValueActivity", "ValueVehicle", "ValueOpponents"};
// The movie's row buttons, in row order, by their instance names.
constexpr const char* RowButtons[] = {"trackRow",   "activityRow",   "vehicleRow", "opponentsRow",
                                      "goRow",      "challengesRow", "storeRow",   "multiplayerRow",
                                      "profileRow", "optionsRow",    "extrasRow",  "quitRow"};
static_assert(std::size(RowVariables) == QvPageMainMenu::RowCount);
static_assert(std::size(RowButtons) == QvPageMainMenu::RowCount);
// What the keys do on a value row, on Start and on Quit.
constexpr const char* HintValue = "STR_MENU_HINT";
constexpr const char* HintStart = "STR_MENU_HINT_START";
constexpr const char* HintQuit = "STR_MENU_HINT_QUIT";
constexpr const char* HintPage = "STR_MENU_HINT_PAGE";
constexpr const char* HintVehicle = "STR_MENU_HINT_VEHICLE";

double numberOf(const ui::SWFVariable& v) {
    switch (v.type) {
    case ui::SWFStackNode::Double:
        return std::isfinite(v.number) ? v.number : 0.0;
    case ui::SWFStackNode::Int:
        return v.integer;
    case ui::SWFStackNode::String:
        return std::atof(v.text.c_str());
    default:
        return 0.0;
    }
}

} // namespace

int stepMenuVehicle(const QvMenuSource& source, QvMenuChoice choice, int delta) {
    const int count = source.vehicleCount();
    if (count <= 0) return 0;
    const int from = wrapIndex(choice.vehicle, count);
    choice.vehicle = from;
    if (delta == 0) {
        for (int tried = 0; tried < count; ++tried) {
            if (source.vehicleAllowed(choice)) return choice.vehicle;
            choice.vehicle = wrapIndex(choice.vehicle + 1, count);
        }
        return from;
    }
    // Bounded by the list: a list the activity bars whole leaves the choice where it was.
    const int step = delta < 0 ? -1 : 1;
    int moves = std::abs(delta);
    for (long tried = 0; tried < long(count) * moves; ++tried) {
        choice.vehicle = wrapIndex(choice.vehicle + step, count);
        if (source.vehicleAllowed(choice) && --moves == 0) return choice.vehicle;
    }
    return from;
}

QvMenuChoice fitMenuChoice(const QvMenuSource& source, QvMenuChoice choice) {
    choice.track = wrapIndex(choice.track, source.trackCount());
    choice.activity = wrapIndex(choice.activity, source.activityCount(choice.track));
    choice.vehicle = stepMenuVehicle(source, choice, 0);
    choice.opponents = std::clamp(choice.opponents, 0, std::max(0, source.maxOpponents(choice)));
    return choice;
}

// Listening.

QvInputPage::~QvInputPage() {
    disableEvents();
}

void QvInputPage::enableEvents() {
    UIPage::enableEvents();
    if (listening_) return;
    for (int i = 0; i < manager_.userCount(); ++i)
        if (engine::UIUser* user = manager_.getUser(i)) user->addInputListener(this);
    listening_ = true;
}

void QvInputPage::disableEvents() {
    UIPage::disableEvents();
    if (!listening_) return;
    for (int i = 0; i < manager_.userCount(); ++i)
        if (engine::UIUser* user = manager_.getUser(i)) user->removeInputListener(this);
    listening_ = false;
}

// The splash.

void QvPageSplash::activate() {
    QvInputPage::activate();
    shown_ = 0;
    updates_ = 0;
    leaving_ = false;
}

void QvPageSplash::update(float dt) {
    QvInputPage::update(dt);
    // The front end's materials and music wait until the splash has been drawn once.
    if (++updates_ == 2)
        if (auto* ui = dynamic_cast<QvUIManager*>(&manager_)) ui->frontEndMaterialsRequested = 1;
    if (std::isfinite(dt) && dt > 0) shown_ += dt;
    if (shown_ >= ShowSeconds) goOn();
}

void QvPageSplash::onInputPressed(engine::UIInputEvent* event) {
    if (!event || !topState) return;
    if (pressed(*event, engine::UICodeAccept) || pressed(*event, engine::UICodeStart) ||
        pressed(*event, engine::UICodeBack))
        goOn();
}

void QvPageSplash::onPointer(float, float, bool down) {
    if (down && topState) goOn();
}

void QvPageSplash::goOn() {
    if (leaving_) return;
    leaving_ = true;
    manager_.popPage(0, 0, nullptr);
    // The start-up check and the title come first where the interface has them.
    manager_.pushPage(manager_.findPage(BootPage) ? BootPage : QvPageMainMenu::PageName, 0);
}

// The main menu.

const char* QvPageMainMenu::pageOfRow(int row) {
    switch (row) {
    case RowVehicle:
        return VehiclePage;
    case RowChampionships:
        // The seasons, and the challenges and awards beside them.
        return "Championships";
    case RowStore:
        return "Store";
    case RowMultiplayer:
        return "Multiplayer Type";
    case RowProfile:
        return "Profile";
    case RowOptions:
        return OptionsPage;
    case RowExtras:
        return ExtrasPage;
    default:
        return nullptr;
    }
}

QvPageMainMenu::QvPageMainMenu(engine::UIManager& manager) : QvInputPage(manager) {}

QvPageMainMenu::~QvPageMainMenu() {
    // The manager lets its pages go before their layers, so the movie is still there.
    unwatch();
}

void QvPageMainMenu::unwatch() {
    if (!watched_) return;
    for (const char* name : RowVariables)
        watched_->removeVariableListener(name, this);
    watched_->removeVariableListener(GoneVariable, this);
    watched_ = nullptr;
}

QvMenuSource* QvPageMainMenu::source() const {
    auto* game = dynamic_cast<QvUIManager*>(&manager_);
    return game ? game->menuSource() : nullptr;
}

engine::UILayer* QvPageMainMenu::menuLayer() const {
    engine::UILayer* first = nullptr;
    for (int i = 0; i < layerCount(); ++i)
        if (engine::UILayer* layer = getLayer(i)) {
            if (layer->findComponent("MenuItems")) return layer;
            if (!first && !dynamic_cast<QvBackgroundLayer*>(layer)) first = layer;
        }
    return first ? first : getLayer(0);
}

engine::UIFlashComponent* QvPageMainMenu::movie() const {
    engine::UILayer* layer = menuLayer();
    return layer ? dynamic_cast<engine::UIFlashComponent*>(layer->findComponent("MenuMovie")) : nullptr;
}

engine::UITextComponent* QvPageMainMenu::value(int row) const {
    engine::UILayer* layer = menuLayer();
    if (!layer || row < 0 || row >= RowStart) return nullptr;
    return dynamic_cast<engine::UITextComponent*>(layer->findComponent(ValueNames[row]));
}

engine::UIComponent* QvPageMainMenu::vehicleStand() const {
    engine::UILayer* layer = menuLayer();
    return layer ? layer->findComponent("VehicleStand") : nullptr;
}

engine::UIContainer* QvPageMainMenu::menuList() const {
    engine::UILayer* layer = menuLayer();
    return layer ? dynamic_cast<engine::UIContainer*>(layer->findComponent("MenuItems")) : nullptr;
}

bool QvPageMainMenu::hasRows() const {
    const engine::UIContainer* list = menuList();
    return list && list->childCount() >= RowCount;
}

void QvPageMainMenu::activate() {
    QvInputPage::activate();
    qvMainMenuSettings(qvPagesServices().controls);
    leaving_ = -1;
    hoverRow_ = -1;
    if (QvMenuSource* s = source()) choice_ = fitMenuChoice(*s, keepChoice_ ? choice_ : s->lastChoice());
    keepChoice_ = false;
    if (engine::UIFlashComponent* m = movie()) {
        m->restart();
        if (watched_ != m) {
            for (const char* name : RowVariables)
                m->addVariableListener(name, this);
            m->addVariableListener(GoneVariable, this);
            watched_ = m;
        }
    }
    selectRow(row_);
    show();
}

void QvPageMainMenu::deactivate() {
    unwatch();
    QvInputPage::deactivate();
}

void QvPageMainMenu::update(float dt) {
    QvInputPage::update(dt);
}

void QvPageMainMenu::selectRow(int row) {
    row_ = wrapIndex(row, RowCount);
    // Told on the log, so that a script driving the menu knows where it stands.
    platform::trace(platform::TraceLevel::Info, "UI", "the main menu on row %d", row_);
    if (auto* list = dynamic_cast<engine::UIListContainer*>(menuList())) list->setSelectedIndex(row_);
    if (engine::UILayer* layer = menuLayer())
        if (auto* hint = dynamic_cast<engine::UITextComponent*>(layer->findComponent("MenuHint"))) {
            const char* id = row_ == RowStart     ? HintStart
                             : row_ == RowQuit    ? HintQuit
                             : row_ == RowVehicle ? HintVehicle
                             : pageOfRow(row_)    ? HintPage
                                                  : HintValue;
            hint->setTextId(id);
            hint->setTextById(id);
        }
}

void QvPageMainMenu::moveTo(int row) {
    const int before = row_;
    selectRow(row);
    if (row_ != before) play(MoveSound);
}

void QvPageMainMenu::play(const char* sound) const {
    if (auto* game = dynamic_cast<QvUIManager*>(&manager_))
        game->audio().playSound(game->audio().findSound(sound));
}

int QvPageMainMenu::rowAt(float x, float y) const {
    engine::UIFlashComponent* m = movie();
    const auto pixel = [](float v) {
        return std::isfinite(v) ? static_cast<std::int32_t>(std::clamp(v, -1e6f, 1e6f)) : 0;
    };
    const ui::SWFDLDepthNodeButton* button = m ? m->player.buttonAt(pixel(x), pixel(y)) : nullptr;
    if (!button || !button->placement.hasName) return -1;
    for (int row = 0; row < RowCount; ++row)
        if (button->placement.name == RowButtons[row]) return row;
    return -1;
}

void QvPageMainMenu::step(int row, int delta) {
    QvMenuSource* s = source();
    if (!s || leaving_ >= 0) return;
    const QvMenuChoice before = choice_;
    switch (row) {
    case RowTrack:
        choice_.track = wrapIndex(choice_.track + delta, s->trackCount());
        break;
    case RowActivity:
        choice_.activity = wrapIndex(choice_.activity + delta, s->activityCount(choice_.track));
        break;
    case RowVehicle:
        choice_.vehicle = stepMenuVehicle(*s, choice_, delta);
        break;
    case RowOpponents:
        choice_.opponents = wrapIndex(choice_.opponents + delta, std::max(0, s->maxOpponents(choice_)) + 1);
        break;
    default:
        return;
    }
    choice_ = fitMenuChoice(*s, choice_);
    if (!(choice_ == before)) play(ValueSound);
    show();
}

std::string QvPageMainMenu::shownValue(int row) const {
    const QvMenuSource* s = source();
    if (!s) return "-";
    switch (row) {
    case RowTrack:
        return s->trackCount() > 0 ? s->trackName(choice_.track) : "-";
    case RowActivity:
        return s->activityCount(choice_.track) > 0 ? s->activityName(choice_.track, choice_.activity) : "-";
    case RowVehicle:
        return s->vehicleCount() > 0 ? s->vehicleName(choice_.vehicle) : "-";
    case RowOpponents:
        return std::to_string(choice_.opponents);
    default:
        return {};
    }
}

void QvPageMainMenu::show() {
    for (int row = 0; row < RowStart; ++row)
        if (engine::UITextComponent* text = value(row)) text->setText(shownValue(row).c_str());
    showVehicle();
}

namespace {

// The vehicle's model on a stand, fitted to it; none for an empty name.
void showOnStand(engine::UIManager& manager, engine::UIComponent* component, const std::string& model) {
    auto* stand = dynamic_cast<engine::UIStatic3DComponent*>(component);
    if (!stand) return;
    if (model.empty()) {
        stand->unloadModel();
        return;
    }
    if (stand->isLoaded() && engine::sameUIName(stand->modelName, model)) return;
    stand->allocate = 1;
    stand->setGeometryDirectory(StandGeometryFolder);
    stand->setTextureDirectory(StandTextureFolder);
    stand->setModel(model.c_str());
    fitOnStand(*stand);
    // What the new model draws with is readied before its first frame.
    if (auto* game = dynamic_cast<QvUIManager*>(&manager); game && game->onModelsLoaded)
        game->onModelsLoaded();
}

} // namespace

void QvPageMainMenu::showVehicle() {
    const QvMenuSource* s = source();
    if (!s) return;
    showOnStand(manager_, vehicleStand(),
                s->vehicleCount() > 0 ? s->vehicleModel(choice_.vehicle) : std::string());
}

void QvPageMainMenu::keepVehicle(int vehicle) {
    choice_.vehicle = vehicle;
    if (QvMenuSource* s = source()) choice_ = fitMenuChoice(*s, choice_);
    keepChoice_ = true;
}

void QvPageMainMenu::onInputPressed(engine::UIInputEvent* event) {
    if (!event || !topState || leaving_ >= 0) return;
    if (pressed(*event, engine::UICodeUp)) moveTo(row_ - 1);
    if (pressed(*event, engine::UICodeDown)) moveTo(row_ + 1);
    if (pressed(*event, engine::UICodeLeft)) step(row_, -1);
    if (pressed(*event, engine::UICodeRight)) step(row_, 1);
    if (event->hasInput(engine::UICodeAccept, engine::UIInputPressed) ||
        event->hasInput(engine::UICodeStart, engine::UIInputPressed)) {
        if (row_ == RowQuit || pageOfRow(row_))
            act(row_);
        else if (row_ == RowStart || event->hasInput(engine::UICodeStart, engine::UIInputPressed))
            start();
        else
            step(row_, 1);
    }
    if (event->hasInput(engine::UICodeBack, engine::UIInputPressed)) quit();
}

void QvPageMainMenu::onFlashVariableChanged(const char* name, engine::UIFlashComponent*,
                                            const ui::SWFVariable& variable) {
    if (!name || numberOf(variable) <= 0) return;
    if (std::strcmp(name, GoneVariable) == 0) {
        if (leaving_ >= 0) finish();
        return;
    }
    if (!topState || leaving_ >= 0) return;
    for (int row = 0; row < RowCount; ++row) {
        if (std::strcmp(name, RowVariables[row]) != 0) continue;
        selectRow(row);
        if (row < RowStart)
            step(row, 1);
        else
            act(row);
    }
}

void QvPageMainMenu::act(int row) {
    if (row == RowStart)
        start();
    else if (row == RowQuit)
        leave(RowQuit);
    else if (pageOfRow(row))
        open(row);
}

void QvPageMainMenu::onPointer(float x, float y, bool down) {
    engine::UIFlashComponent* m = movie();
    if (!m || !topState || leaving_ >= 0) return;
    m->setPointer(x, y, down);
    // The row the pointer comes onto is selected; one it rests on leaves the keys alone.
    const int row = rowAt(x, y);
    if (row == hoverRow_) return;
    hoverRow_ = row;
    if (row >= 0) moveTo(row);
}

void QvPageMainMenu::onWheel(float notches) {
    if (!topState || leaving_ >= 0 || !std::isfinite(notches) || notches == 0) return;
    moveTo(row_ + (notches > 0 ? -1 : 1));
}

void QvPageMainMenu::leave(int action, const char* sound) {
    if (leaving_ >= 0) return;
    leaving_ = action;
    play(sound);
    engine::UIFlashComponent* m = movie();
    ui::SWFDLDepthNodeSprite* root = m ? m->player.root() : nullptr;
    const int out = root ? root->findLabel("out") : 0;
    // Without the movie's way out there is nothing to wait for.
    if (out <= 0) {
        finish();
        return;
    }
    root->targetFrame = out;
    root->goTo(true);
}

void QvPageMainMenu::finish() {
    const int action = leaving_;
    if (const char* page = pageOfRow(action)) {
        openPage(page);
        return;
    }
    QvMenuSource* s = source();
    if (!s || action < 0) return;
    // The menu's own race: none of an event's options.
    if (action == RowStart)
        s->startRace({choice_.track, choice_.activity, choice_.vehicle, choice_.opponents});
    else
        s->quitGame();
}

// The page takes the main menu's place and comes back to it on Back; the choice made
// stays. A page the interface lacks leaves the menu where it was.
void QvPageMainMenu::openPage(const char* page) {
    auto* next = dynamic_cast<QvPage*>(manager_.findPage(page));
    if (!next) {
        platform::trace(platform::TraceLevel::Warning, "UI", "the main menu has no page %s to open", page);
        leaving_ = -1;
        if (engine::UIFlashComponent* m = movie()) m->restart();
        return;
    }
    next->previousPage = PageName;
    next->enteredForward = 1;
    keepChoice_ = true;
    platform::trace(platform::TraceLevel::Info, "UI", "the main menu opens the page %s", page);
    manager_.popPage(0, 0, nullptr);
    manager_.pushPage(page, 0);
}

// The vehicle's customization.

QvPageMainMenu* QvCustomizeVehicle::menu() const {
    return dynamic_cast<QvPageMainMenu*>(manager_.findPage(QvPageMainMenu::PageName));
}

engine::UIComponent* QvCustomizeVehicle::stand() const {
    return qvFindOnLayer(mainLayer_, "VehicleStand");
}

void QvCustomizeVehicle::beginShow() {
    QvBasicMenuPage::beginShow();
    // Entered from the menu, the page starts from the menu's machine; back from a page it
    // leads to, it keeps its own.
    if (enteredForward)
        if (const QvPageMainMenu* m = menu()) shown_ = m->choice().vehicle;
    show();
}

void QvCustomizeVehicle::show() {
    auto* game = dynamic_cast<QvUIManager*>(&manager_);
    const QvMenuSource* s = game ? game->menuSource() : nullptr;
    if (!s) return;
    if (auto* value = dynamic_cast<engine::UITextComponent*>(qvFindOnLayer(mainLayer_, "Model Value")))
        value->setTextRaw(s->vehicleCount() > 0 ? s->vehicleName(shown_).c_str() : "-");
    platform::trace(platform::TraceLevel::Info, "UI", "the vehicle customization shows vehicle %d", shown_);
    showOnStand(manager_, stand(), s->vehicleCount() > 0 ? s->vehicleModel(shown_) : std::string());
}

void QvCustomizeVehicle::onLeftRight(engine::UIInputEvent*, int left) {
    auto* game = dynamic_cast<QvUIManager*>(&manager_);
    const QvMenuSource* s = game ? game->menuSource() : nullptr;
    const QvPageMainMenu* m = menu();
    if (!s || !isSelectedItem("Model")) return;
    QvMenuChoice choice = m ? m->choice() : QvMenuChoice{};
    choice.vehicle = shown_;
    shown_ = stepMenuVehicle(*s, choice, left ? -1 : 1);
    show();
}

void QvCustomizeVehicle::saveSettings() {
    if (QvPageMainMenu* m = menu()) m->keepVehicle(shown_);
}

void QvCustomizeVehicle::updateNavigationBar() {
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    if (!bar) return;
    bar->setButtonCount(2);
    bar->setButton(0, 1, "STR_BACK", QvCodeBack);
    bar->setButton(1, 0, "STR_ACCEPT", QvCodeAccept);
}

void QvCustomizeVehicle::update(float dt) {
    QvBasicMenuPage::update(dt);
    if (!menuList_) return;
    for (int i = 0; i < menuList_->childCount(); ++i)
        if (auto* row = dynamic_cast<engine::UIContainer*>(menuList_->getChild(i)))
            row->setSelectedAll(i == menuList_->selectedIndex() ? 1 : 0);
}

} // namespace game
