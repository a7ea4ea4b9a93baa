#include "game/ui/core/qv_page.h"

#include "engine/audio/music.h"
#include "engine/core/data/localization.h"
#include "engine/core/data/param_file.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_list_container.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_param_reading.h"
#include "engine/ui/ui_user.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/layers/qv_background_layers.h"
#include "game/ui/layers/qv_navigation_layer.h"
#include "platform/os/clock.h"
#include "platform/os/trace.h"

#include <cmath>
#include <typeinfo>

namespace game {

namespace {

constexpr const char* TitleEntry = "STR_DYN_PAGE_TITLE";

// The value of a key as the page list gives it, quotes stripped; empty when absent.
std::string rawValue(engine::ParamFile& cfg, const char* key) {
    std::string value = engine::readUIText(cfg, key, "", QvPage::NameCapacity);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return value;
}

int readInt(engine::ParamFile& cfg, const char* key, int fallback) {
    return engine::readParamInt(cfg, key, fallback);
}

int sound(QvUIManager& ui, engine::ParamFile& cfg, const char* key, const char* fallback) {
    const std::string name = engine::readUIText(cfg, key, fallback, QvPage::NameCapacity);
    return ui.audio().findSound(name.c_str());
}

bool namedOneOf(std::string_view name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (engine::sameUIName(name, n)) return true;
    return false;
}

} // namespace

QvUIInputLatches& qvUIInputLatches() {
    static QvUIInputLatches latches;
    return latches;
}

void relatchMouse(std::uint32_t nowMs) {
    if (nowMs - qvUIGlobals().lastAcceptTick >= QvUIInputLatches::MouseRelatchMs)
        qvUIInputLatches().mouse = true;
}

bool isTrimmedName(const char* text) {
    if (!text || !*text) return false;
    const std::string_view t(text);
    return t.front() != ' ' && t.back() != ' ';
}

// QvPage

QvPage::QvPage(QvUIManager& manager) : UIPage(manager) {
    // A page made for a new interface: the old interface's bar is gone.
    qvUIGlobals().navigationBar = nullptr;
}

QvPage::~QvPage() {
    if (listening_)
        if (engine::UIUser* user = manager_.getUser(0)) user->removeInputListener(this);
}

QvUIManager& QvPage::ui() const {
    return static_cast<QvUIManager&>(manager_);
}

engine::Localization* QvPage::texts() const {
    return manager_.getTextTableAt(textTable);
}

void QvPage::playSound(int handle) const {
    ui().audio().playSound(handle);
}

bool QvPage::isType(int type) const {
    return type == engine::UITypePage || type == 22;
}

int QvPage::load(std::string_view name, engine::ParamFile& cfg) {
    const int loaded = UIPage::load(name, cfg);
    QvUIManager& m = ui();
    const bool section = cfg.selectSection(name) != 0;
    auto text = [&](const char* key, const char* fallback) {
        return section ? engine::readUIText(cfg, key, fallback, NameCapacity) : std::string(fallback);
    };
    auto number = [&](const char* key, int fallback) {
        return section ? readInt(cfg, key, fallback) : fallback;
    };
    acceptSound = m.audio().findSound(text("AcceptSound", "Accept").c_str());
    backSound = m.audio().findSound(text("BackSound", "Back").c_str());
    hideSound = m.audio().findSound(text("HideSound", "Hide").c_str());
    // A page class that cannot be left by back (a popup) keeps that unless its section says.
    allowBack = number("AllowBack", allowBack);
    fadeOutBackgroundLayer = number("FadeOutBackgroundLayer", 0) != 0;
    controllerUnpluggedEnabled = number("ControllerUnpluggedEnabled", 1);
    const std::string table = section && engine::hasUIKey(cfg, "TitleGameText")
                                  ? text("TitleGameText", "")
                                  : std::string(m.uiMode == QvUIModeRace ? "INGAME" : "FRONTEND");
    textTable = m.findTextTableIndex(table);
    if (textTable < 0) m.reportMissing("text table", table);
    titleId = TitleLeave;
    if (section && engine::hasUIKey(cfg, "Title")) {
        const std::string title = text("Title", "");
        if (engine::sameUIName(title, "AlwaysClear")) {
            titleId = TitleClear;
        } else {
            engine::Localization* t = texts();
            const int index = t ? t->indexOf(title.c_str()) : -1;
            if (index < 0) m.reportMissing("text", title);
            titleId = index < 0 ? 0 : index;
        }
    }
    activePlayer = 0;
    if (section && engine::hasUIKey(cfg, "ActivePlayer"))
        activePlayer = number("ActivePlayer", 1) == 1 ? 1 : 2;
    nextPageSetting = section ? rawValue(cfg, "NextPage") : std::string();
    nextPage = nextPageSetting;
    popPreviousPage = number("PopPreviousPage", 1);
    listenToUser1 = number("ListenToUser1", -1);
    const std::string mainLayerName = section ? rawValue(cfg, "MainLayer") : std::string();
    mainLayerIndex = mainLayerName.empty() ? -1 : manager_.findLayerRow(mainLayerName);
    if (!mainLayerName.empty() && mainLayerIndex < 0) m.reportMissing("layer", mainLayerName);
    loadSettingsOnBack = number("LoadSettingsOnBack", m.loadSettingsOnBackDefault);
    return loaded;
}

void QvPage::onLoaded() {
    mainLayer_ = manager_.layerAt(mainLayerIndex);
}

void QvPage::applyActivePlayer() {
    QvUIInputLatches& latches = qvUIInputLatches();
    if (listenToUser1 != -1) latches.listenToUser1 = listenToUser1;
    if (engine::UIUser* user = manager_.getUser(0)) user->active = latches.listenToUser1;
}

void QvPage::enableEvents() {
    applyActivePlayer();
    UIPage::enableEvents();
    if (!listening_)
        if (engine::UIUser* user = manager_.getUser(0)) {
            user->addInputListener(this);
            listening_ = true;
        }
}

void QvPage::disableEvents() {
    UIPage::disableEvents();
    if (listening_)
        if (engine::UIUser* user = manager_.getUser(0)) user->removeInputListener(this);
    listening_ = false;
}

void QvPage::setTopState(int state) {
    const int was = topState;
    UIPage::setTopState(state);
    if (state == 1)
        onBecameTop();
    else if (was == 1 && state == 0)
        onLostTop();
}

void QvPage::onBecameTop() {
    refresh();
}

void QvPage::render() {
    // A page drawn under another (the pause menu under its question) shares the one bar with
    // it: drawn by both, its band would lie twice as dark.
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    engine::UIComponent* root = bar ? bar->root() : nullptr;
    if (topState == 1 || !root || !root->visible) {
        engine::UIPage::render();
        return;
    }
    root->visible = 0;
    engine::UIPage::render();
    root->visible = 1;
}

void QvPage::refresh() {
    UIPage::refresh();
    updateNavigationBar();
}

void QvPage::onActivated() {
    inputEnabled = 1;
    ui().controllerUnpluggedAllowed = controllerUnpluggedEnabled;
    if (!layersResolved) {
        layersResolved = 1;
        onLoaded();
    }
    refreshTitle();
    beginShow();
    if (enteredForward || loadSettingsOnBack) loadSettings();
    if (qvUIGlobals().navigationBar) updateNavigationBar();
}

void QvPage::reloadSettings() {
    if (!layersResolved) onLoaded();
    loadSettings();
    saveSettings();
}

void QvPage::onInputPressed(engine::UIInputEvent* event) {
    if (!inputEnabled || !event) return;
    QvUIInputLatches& latches = qvUIInputLatches();
    if (latches.enter) {
        // Cleared after the accept: a text entry asks it whether the text is finished.
        onAccept(event);
        latches.enter = false;
        return;
    }
    struct Route {
        int code;
        void (*handle)(QvPage&, engine::UIInputEvent*);
    };
    static constexpr Route Routes[] = {
        {QvCodeAccept, [](QvPage& p, engine::UIInputEvent* e) { p.onAccept(e); }},
        {QvCodeBack, [](QvPage& p, engine::UIInputEvent* e) { p.onBack(e); }},
        {QvCodeButtonX, [](QvPage& p, engine::UIInputEvent* e) { p.onButtonX(e); }},
        {QvCodeButtonY, [](QvPage& p, engine::UIInputEvent* e) { p.onButtonY(e); }},
        {QvCodeStart, [](QvPage& p, engine::UIInputEvent* e) { p.onStartButton(e); }},
        {QvCodeFurther, [](QvPage& p, engine::UIInputEvent* e) { p.onButton68(e); }},
        {QvCodeLeft, [](QvPage& p, engine::UIInputEvent* e) { p.onLeftRight(e, 1); }},
        {QvCodeRight, [](QvPage& p, engine::UIInputEvent* e) { p.onLeftRight(e, 0); }},
        {QvCodeUp, [](QvPage& p, engine::UIInputEvent* e) { p.onUpDown(e, 1); }},
        {QvCodeDown, [](QvPage& p, engine::UIInputEvent* e) { p.onUpDown(e, 0); }},
    };
    for (const Route& route : Routes)
        if (event->hasInput(route.code, engine::UIInputPressed) ||
            event->hasInput(route.code, engine::UIInputRepeated)) {
            const bool upDown = route.code == QvCodeUp || route.code == QvCodeDown;
            const auto* menu = upDown ? dynamic_cast<const QvBasicMenuPage*>(this) : nullptr;
            const int row = menu ? menu->plainMenuRow() : -1;
            forwardInputToLayers(event, route.code);
            route.handle(*this, event);
            if (menu) {
                // The engine's plain list walks silently: the page is heard in its place.
                if (row >= 0 && menu->plainMenuRow() != row) playSound(ui().audio().findSound(MoveSound));
                // Told on the log: a script driving the game moves on a page's rows by what it is on.
                platform::trace(platform::TraceLevel::Info, "UI", "the page %s is on the row %s",
                                name().c_str(), menu->getSelectedItemName().c_str());
            }
            return;
        }
    forwardInputToLayers(event, QvCodeWhole);
}

void QvPage::forwardInputToLayers(engine::UIInputEvent* event, int code) {
    engine::UIInputEvent single;
    engine::UIInputEvent* sent = event;
    if (code != QvCodeWhole) {
        std::uint8_t state = engine::UIInputPressed;
        for (int i = 0; i < event->count; ++i)
            if (event->codes[i] == code) {
                state = event->states[i];
                break;
            }
        single.addCode(code, state);
        single.user = event->user;
        single.controller = event->controller;
        single.deviceKind = event->deviceKind;
        sent = &single;
    }
    for (int i = 0; i < layerCount(); ++i)
        if (engine::UILayer* layer = getLayer(i))
            if (engine::UIComponent* root = layer->root()) root->onInputPressed(sent);
}

void QvPage::chooseNextPage() {
    nextPage = nextPageSetting;
}

void QvPage::onAccept(engine::UIInputEvent*) {
    inputEnabled = 0;
    playSound(acceptSound);
    saveSettings();
    chooseNextPage();
    goToNextPage();
}

void QvPage::onBack(engine::UIInputEvent*) {
    if (!allowBack) return;
    inputEnabled = 0;
    playSound(backSound);
    goBack();
}

void QvPage::goToNextPage() {
    QvUIManager& m = ui();
    if (nextPage.empty()) {
        if (m.isPageOnStack(this, 0)) m.popPage(0, 0, nullptr);
    } else if (engine::sameUIName(nextPage, "Start Game")) {
        if (m.onGameStateRequest) m.onGameStateRequest(4);
        m.pushPageHistory(this);
        inputEnabled = 0;
        enabled = 0;
    } else if (engine::sameUIName(nextPage, "Back")) {
        goBack();
    } else {
        auto* target = dynamic_cast<QvPage*>(m.findPage(nextPage));
        if (!m.findPage(nextPage)) m.reportMissing("page", nextPage);
        m.pushPageHistory(this);
        if (!m.findPage(nextPage)) {
            // A page the interface lacks never comes: this one takes its keys again rather
            // than wait for it without input.
            inputEnabled = 1;
            enteredForward = 0;
            beginShow();
            return;
        }
        if (target) {
            target->previousPage = name();
            target->enteredForward = 1;
        }
        if (target && target->popPreviousPage)
            replacePage(nextPage);
        else if (!target && m.findPage(nextPage))
            replacePage(nextPage);
        else
            m.pushPage(nextPage, 0);
    }
    auto* next = dynamic_cast<QvPage*>(m.findPage(nextPage));
    if (next &&
        !namedOneOf(nextPage, {"Juke Box", "Training", "Start Screen", "Training Movie", "Credits",
                               "Controller Presets"}) &&
        !next->fadeOutBackgroundLayer)
        refreshBackground();
}

void QvPage::goBack() {
    QvUIManager& m = ui();
    if (previousPage.empty()) {
        m.popPage(0, 0, nullptr);
    } else {
        engine::UIPage* previous = m.findPage(previousPage);
        if (auto* qv = dynamic_cast<QvPage*>(previous)) qv->enteredForward = 0;
        // A previous page still on the stack (this page was pushed above it) shows again when
        // this one goes; pushing it once more would put it on the stack twice.
        if (previous && m.isPageOnStack(previous, 0)) {
            m.popPage(0, 0, nullptr);
            // It stays active beneath: it shows itself again as a page entered backwards.
            if (auto* qv = dynamic_cast<QvPage*>(previous)) {
                qv->inputEnabled = 1;
                qv->beginShow();
            }
        } else
            replacePage(previousPage);
    }
    m.popPageHistory();
    if (!namedOneOf(name(), {"Juke Box", "Training", "Training Movie"}))
        if (auto* next = dynamic_cast<QvPage*>(m.findPage(nextPage)); next && !next->fadeOutBackgroundLayer)
            refreshBackground();
}

void QvPage::replacePage(const std::string& page) {
    manager_.popPage(0, 0, nullptr);
    manager_.pushPage(page, 0);
}

void QvPage::refreshBackground() {
    QvUIManager& m = ui();
    if (m.uiMode != QvUIModeFrontEnd) return;
    if (m.musicPlayer && m.musicPlayer->isPlaying()) return;
    if (QvBackgroundLayer* background = qvUIGlobals().background) background->refresh();
}

void QvPage::updateNavigationBar() {
    if (QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar) bar->setButtonCount(0);
}

void QvPage::setTitleText(const char* text) {
    engine::Localization* t = texts();
    const int index = t ? t->indexOf(TitleEntry) : -1;
    if (index < 0) {
        ui().reportMissing("text", TitleEntry);
        return;
    }
    t->setText(index, text ? text : "");
    if (ui().uiMode == QvUIModeFrontEnd)
        if (auto* frame = dynamic_cast<QvJerseyFrame*>(manager_.findLayer("QvJerseyFrame")))
            frame->setTitle(t->text(index));
}

void QvPage::setTitleById(int index) {
    engine::Localization* t = texts();
    const int title = t ? t->indexOf(TitleEntry) : -1;
    if (title < 0 || index < 0 || index >= t->entryCount()) return;
    const std::string text = t->text(index);
    t->setText(title, text.c_str());
}

void QvPage::setTitleByName(const char* id) {
    engine::Localization* t = texts();
    const int index = t && id ? t->indexOf(id) : -1;
    setTitleById(index < 0 ? 0 : index);
}

void QvPage::refreshTitle() {
    if (titleId == TitleLeave) return;
    if (titleId == TitleClear) {
        engine::Localization* t = texts();
        const int title = t ? t->indexOf(TitleEntry) : -1;
        if (title >= 0) t->setText(title, "");
        return;
    }
    engine::Localization* t = texts();
    if (!t || titleId >= t->entryCount()) return;
    const std::string text = t->text(titleId);
    setTitleText(text.c_str());
}

// QvMoviePage

namespace {
const std::vector<const char*> MovieVariables = {"AnimOnDone", "AnimOffDone"};
const std::vector<const char*> MenuVariables = {"LineOn", "LineOff", "ScrollerOnDone", "ScrollerOffDone"};
} // namespace

QvMoviePage::~QvMoviePage() {
    stopListening(MovieVariables);
}

double QvMoviePage::variableValue(const ui::SWFVariable& v) {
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

void QvMoviePage::listen(const std::vector<const char*>& names) {
    if (movie_)
        for (const char* n : names)
            movie_->addVariableListener(n, this);
}

void QvMoviePage::stopListening(const std::vector<const char*>& names) {
    if (movie_)
        for (const char* n : names)
            movie_->removeVariableListener(n, this);
}

int QvMoviePage::load(std::string_view name, engine::ParamFile& cfg) {
    const int loaded = QvPage::load(name, cfg);
    const bool section = cfg.selectSection(name) != 0;
    const std::string layer = section ? rawValue(cfg, "MovieLayer") : std::string();
    movieLayerIndex = layer.empty() ? mainLayerIndex : manager_.findLayerRow(layer);
    if (!layer.empty() && movieLayerIndex < 0) ui().reportMissing("layer", layer);
    animateOff = section ? readInt(cfg, "AnimateOff", 1) : 1;
    return loaded;
}

bool QvMoviePage::movieReports(const engine::UIFlashComponent* component) {
    if (!component || !component->player.root()) return false;
    for (const char* name : MovieVariables)
        if (!component->findVariable(name)) return false;
    return true;
}

void QvMoviePage::onLoaded() {
    QvPage::onLoaded();
    findPanel();
}

void QvMoviePage::findPanel() {
    engine::UILayer* layer = manager_.layerAt(movieLayerIndex);
    movie_ = layer ? dynamic_cast<engine::UIFlashComponent*>(layer->findComponent("Panel Slide")) : nullptr;
    // A movie missing, damaged or without the variables would hold the page for ever: the
    // page goes as one without a movie.
    if (movie_ && !movieReports(movie_)) {
        platform::trace(platform::TraceLevel::Warning, "UI",
                        "the page %s: its panel's movie cannot say when it is done", name().c_str());
        movie_ = nullptr;
    }
}

void QvMoviePage::beginShow() {
    // The page's layers may have come after the page itself (a group loaded later).
    if (!movie_) findPanel();
    if (!movie_) {
        onAnimOnDone();
        return;
    }
    listen(MovieVariables);
    if (QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar) bar->setButtonCount(0);
    // From its first frame: a page shown again without its off-animation finds the movie
    // resting where it left it.
    movie_->restart();
    playMovie(0);
    ui().controllerUnpluggedAllowed = 0;
}

void QvMoviePage::wait(int what) {
    waiting_ = what;
    waitLeft_ = MovieWaitSeconds;
}

void QvMoviePage::update(float dt) {
    QvPage::update(dt);
    if (!waiting_ || !(dt > 0.0f) || !std::isfinite(dt)) return;
    waitLeft_ -= dt;
    if (waitLeft_ > 0.0f) return;
    platform::trace(platform::TraceLevel::Warning, "UI", "the page %s goes on without its movie",
                    name().c_str());
    const int what = waiting_;
    waiting_ = 0;
    if (what == 1) {
        inputEnabled = 1;
        onAnimOnDone();
    } else {
        inputEnabled = 0;
        onAnimOffDone();
    }
}

void QvMoviePage::playMovie(int mode) {
    if (!movie_) return;
    inputEnabled = 0;
    wait(mode == 1 ? 2 : 1);
    setMovieMode(movie_, mode);
}

void QvMoviePage::setMovieMode(engine::UIFlashComponent* component, int mode) {
    if (!component || !component->findVariable("Mode")) return;
    ui::SWFVariable value;
    value.type = ui::SWFStackNode::Int;
    value.integer = static_cast<std::int16_t>(mode);
    component->setVariable("Mode", value);
}

void QvMoviePage::onFlashVariableChanged(const char* name, engine::UIFlashComponent*,
                                         const ui::SWFVariable& variable) {
    if (!name) return;
    const double value = variableValue(variable);
    if (engine::sameUIName(name, "AnimOffDone") && value == 1.0) {
        inputEnabled = 0;
        waiting_ = 0;
        onAnimOffDone();
    } else if (engine::sameUIName(name, "AnimOnDone") && value == 1.0) {
        inputEnabled = 1;
        waiting_ = 0;
        onAnimOnDone();
    }
}

void QvMoviePage::onAnimOnDone() {
    waiting_ = 0;
    ui().controllerUnpluggedAllowed = controllerUnpluggedEnabled;
    inputEnabled = 1;
    // Told on the log: a script driving the game presses its keys once the page takes them.
    platform::trace(platform::TraceLevel::Info, "UI", "the page %s takes its keys", name().c_str());
    updateNavigationBar();
    qvUIInputLatches().mouse = true;
}

void QvMoviePage::onAccept(engine::UIInputEvent*) {
    qvUIInputLatches().mouse = false;
    qvUIGlobals().lastAcceptTick = platform::tickCount();
    playSound(acceptSound);
    startHide(1);
}

void QvMoviePage::onBack(engine::UIInputEvent*) {
    qvUIInputLatches().mouse = false;
    qvUIGlobals().lastAcceptTick = platform::tickCount();
    if (!allowBack) return;
    playSound(backSound);
    startHide(0);
}

void QvMoviePage::startHide(int forward) {
    inputEnabled = 0;
    goingForward = forward;
    onHideStarted();
    if (movie_ && animateOff == 1)
        playMovie(1);
    else
        onAnimOffDone();
}

void QvMoviePage::onHideStarted() {
    ui().controllerUnpluggedAllowed = 0;
    if (QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar) bar->setButtonCount(0);
    if (ui().uiMode == QvUIModeFrontEnd)
        if (auto* frame = dynamic_cast<QvJerseyFrame*>(manager_.findLayer("QvJerseyFrame"))) frame->close();
}

void QvMoviePage::onAnimOffDone() {
    waiting_ = 0;
    if (goingForward) {
        saveSettings();
        chooseNextPage();
        goToNextPage();
    } else if (allowBack) {
        goBack();
    }
}

void QvMoviePage::onDeactivated() {
    stopListening(MovieVariables);
    waiting_ = 0;
}

// QvBasicMenuPage

QvBasicMenuPage::MenuSounds& QvBasicMenuPage::menuSounds() {
    static MenuSounds sounds;
    return sounds;
}

int QvBasicMenuPage::load(std::string_view name, engine::ParamFile& cfg) {
    const int loaded = QvMoviePage::load(name, cfg);
    const bool section = cfg.selectSection(name) != 0;
    MenuSounds& sounds = menuSounds();
    if (sounds.slideOn == -1 && section) {
        sounds.slideOn = sound(ui(), cfg, "SlideOnSound", "MenuOn");
        sounds.slideOff = sound(ui(), cfg, "SlideOffSound", "MenuOff");
        sounds.textFlash = sound(ui(), cfg, "TextFlashSound", "TextFlash");
    }
    nextPages.clear();
    nextPageCount = 0;
    if (section) {
        const std::vector<std::string> values =
            engine::readRepeatedValues(cfg, name, "NextPage", NameCapacity);
        nextPageCount = int(values.size());
        if (nextPageCount > 1)
            for (std::string v : values) {
                if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
                nextPages.push_back(v);
            }
        cfg.selectSection(name);
        menuName = engine::readUIText(cfg, "MenuName", "Menu", NameCapacity);
    }
    return loaded;
}

int QvBasicMenuPage::plainMenuRow() const {
    return menuList_ && typeid(*menuList_) == typeid(engine::UIListContainer) ? menuList_->selectedIndex()
                                                                              : -1;
}

void QvBasicMenuPage::pointAtMenuRow(int row) {
    if (!menuList_ || row == menuList_->selectedIndex()) return;
    menuList_->setSelectedIndex(row);
    menuList_->refresh();
}

void QvBasicMenuPage::onLoaded() {
    QvMoviePage::onLoaded();
    QvUIGlobals& g = qvUIGlobals();
    if (ui().uiMode == QvUIModeRace)
        g.background = nullptr;
    else if (!g.background)
        g.background = dynamic_cast<QvBackgroundLayer*>(manager_.findLayer("QvBackground"));
    menuList_ =
        mainLayer_ ? dynamic_cast<engine::UIListContainer*>(mainLayer_->findComponent(menuName)) : nullptr;
    if (!menuList_) ui().reportMissing("menu list", menuName);
}

void QvBasicMenuPage::onActivated() {
    QvMoviePage::onActivated();
}

void QvBasicMenuPage::beginShow() {
    ui().offerBikeClassUnlock();
    if (enteredForward && menuList_) {
        menuList_->setSelectedAll(0);
        for (int i = 0; i < menuList_->childCount(); ++i)
            if (engine::UIComponent* line = menuList_->getChild(i); line && line->selectable) {
                menuList_->setSelectedIndex(i);
                break;
            }
    }
    if (movie_) {
        if (menuList_) {
            menuList_->refresh();
            for (int i = 0; i < menuList_->childCount(); ++i)
                if (engine::UIComponent* line = menuList_->getChild(i)) line->setVisible(0);
            menuList_->setVisible(1);
        }
        listen(MenuVariables);
        playSound(menuSounds().slideOn);
    }
    if (fadeOutBackgroundLayer)
        if (QvBackgroundLayer* background = qvUIGlobals().background) background->startFade(-1);
    QvMoviePage::beginShow();
}

void QvBasicMenuPage::onFlashVariableChanged(const char* name, engine::UIFlashComponent* component,
                                             const ui::SWFVariable& variable) {
    if (!name) return;
    const int value = static_cast<int>(variableValue(variable));
    if (engine::sameUIName(name, "LineOn")) {
        showMenuLine(value - 1, 1);
        if (value == 2) playSound(menuSounds().textFlash);
    } else if (engine::sameUIName(name, "LineOff")) {
        showMenuLine(value - 1, 0);
    } else if (engine::sameUIName(name, "ScrollerOnDone") || engine::sameUIName(name, "ScrollerOffDone")) {
        if (value != 0)
            if (engine::UILayer* slider = manager_.findLayer("WinSlider"))
                if (auto* root = dynamic_cast<engine::UIContainer*>(slider->root()))
                    root->setVisibleAll(engine::sameUIName(name, "ScrollerOnDone") ? 1 : 0, 1);
    } else {
        QvMoviePage::onFlashVariableChanged(name, component, variable);
    }
}

void QvBasicMenuPage::showMenuLine(int index, int on) {
    if (!menuList_ || index < 0 || index >= menuList_->childCount()) return;
    if (engine::UIComponent* line = menuList_->getChild(index)) line->setVisible(on);
}

void QvBasicMenuPage::onAnimOnDone() {
    if (menuList_) {
        for (int i = menuList_->childCount() - 1; i >= 0; --i)
            if (engine::UIComponent* line = menuList_->getChild(i); line && line->selectable)
                line->setVisible(1);
        menuList_->setFocused(1);
        menuList_->refresh();
    }
    QvMoviePage::onAnimOnDone();
}

void QvBasicMenuPage::onHideStarted() {
    QvMoviePage::onHideStarted();
    if (menuList_) menuList_->setFocused(0);
    playSound(menuSounds().slideOff);
    if (!fadeOutBackgroundLayer) return;
    const std::string& target = engine::sameUIName(nextPage, "Back") ? previousPage
                                : goingForward                       ? nextPage
                                                                     : previousPage;
    auto* page = dynamic_cast<QvPage*>(manager_.findPage(target));
    if (!(page && page->fadeOutBackgroundLayer))
        if (QvBackgroundLayer* background = qvUIGlobals().background) background->startFade(1);
}

void QvBasicMenuPage::chooseNextPage() {
    if (nextPageCount == 0)
        nextPage = getSelectedItemName();
    else if (nextPageCount == 1)
        nextPage = nextPageSetting;
    else
        nextPage = nextPages[std::size_t(std::clamp(getSelectedIndex(), 0, nextPageCount - 1))];
}

void QvBasicMenuPage::updateNavigationBar() {
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    if (!bar) return;
    if (allowBack) {
        bar->setButtonCount(2);
        bar->setButton(0, 1, "STR_BACK", QvCodeBack);
        bar->setButton(1, 0, "STR_SELECT", QvCodeAccept);
    } else {
        bar->setButtonCount(1);
        bar->setButton(0, 0, "STR_SELECT", QvCodeAccept);
    }
}

void QvBasicMenuPage::onDeactivated() {
    stopListening(MenuVariables);
    QvMoviePage::onDeactivated();
}

int QvBasicMenuPage::getSelectedIndex() const {
    return menuList_ ? menuList_->selectedIndex() : -1;
}

std::string QvBasicMenuPage::getSelectedItemName() const {
    const engine::UIComponent* line = menuList_ ? menuList_->getSelectedComponent() : nullptr;
    return line ? std::string(line->name().c_str()) : std::string();
}

bool QvBasicMenuPage::isSelectedItem(const char* name) const {
    return name && engine::sameUIName(getSelectedItemName(), name);
}

// QvOptionPage

void QvOptionPage::onInputPressed(engine::UIInputEvent* event) {
    const int was = optionsChanged;
    QvBasicMenuPage::onInputPressed(event);
    if (optionsChanged != was) updateNavigationBar();
}

void QvOptionPage::update(float dt) {
    QvBasicMenuPage::update(dt);
    if (menuList_) lightSelectedRow(*menuList_);
}

int QvOptionPage::lightSelectedRow(engine::UIListContainer& list) {
    const int selected = list.selectedIndex();
    for (int i = 0; i < list.childCount(); ++i)
        if (auto* row = dynamic_cast<engine::UIContainer*>(list.getChild(i)))
            row->setSelectedAll(i == selected ? 1 : 0);
    return selected;
}

void QvOptionPage::updateNavigationBar() {
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    if (!bar) return;
    bar->insertButton(0, 1, "STR_BACK", QvCodeBack);
    if (optionsChanged) showAcceptButton();
}

void QvOptionPage::showAcceptButton() {
    if (QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar)
        bar->insertButton(1, 0, "STR_ACCEPT", QvCodeAccept);
}

void QvOptionPage::onAccept(engine::UIInputEvent*) {
    if (!optionsChanged) return;
    qvUIInputLatches().mouse = false;
    qvUIGlobals().lastAcceptTick = platform::tickCount();
    playSound(acceptSound);
    startHide(1);
}

void QvOptionPage::beginShow() {
    QvBasicMenuPage::beginShow();
    optionsChanged = 0;
}

// QvTextEntry

int QvTextEntry::load(std::string_view name, engine::ParamFile& cfg) {
    const int loaded = QvMoviePage::load(name, cfg);
    clearOnBegin = cfg.selectSection(name) ? readInt(cfg, "ClearOnBegin", 0) : 0;
    return loaded;
}

void QvTextEntry::onLoaded() {
    QvMoviePage::onLoaded();
    keyboard_ = mainLayer_ ? mainLayer_->findComponent("Keyboard") : nullptr;
}

QvTextEntryKeyboard* QvTextEntry::keys() const {
    return dynamic_cast<QvTextEntryKeyboard*>(keyboard_);
}

void QvTextEntry::beginShow() {
    // Hidden until the page is in: first, since a page without a movie is in at once (its
    // keyboard shown within the movie page's step).
    if (keyboard_) keyboard_->setVisible(0);
    accepted = 0;
    QvMoviePage::beginShow();
    if (QvTextEntryKeyboard* k = keys()) {
        k->setKeyMode(0);
        if (clearOnBegin) k->setText("");
    }
    playSound(QvBasicMenuPage::menuSounds().slideOn);
}

void QvTextEntry::onAnimOnDone() {
    QvMoviePage::onAnimOnDone();
    playSound(QvBasicMenuPage::menuSounds().textFlash);
    if (keyboard_) {
        keyboard_->setVisible(1);
        keyboard_->setFocused(1);
    }
}

void QvTextEntry::onAccept(engine::UIInputEvent* event) {
    const QvTextEntryKeyboard* k = keys();
    if (!fromMouse && !(k && k->cursorOnDoneKey())) return;
    playSound(acceptSound);
    accepted = 1;
    onBack(event);
}

void QvTextEntry::onButtonY(engine::UIInputEvent*) {
    if (const QvTextEntryKeyboard* k = keys()) setMovieMode(movie_, 2 * k->keyModeCount() - k->keyMode());
}

void QvTextEntry::onHideStarted() {
    QvMoviePage::onHideStarted();
    if (keyboard_) {
        keyboard_->setVisible(0);
        keyboard_->setFocused(0);
    }
    playSound(QvBasicMenuPage::menuSounds().slideOff);
}

void QvTextEntry::updateNavigationBar() {
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    if (!bar) return;
    bar->setButtonCount(2);
    bar->setButton(0, 1, "STR_BACK", QvCodeBack);
    bar->setButton(1, 0, "STR_SELECT", QvCodeAccept);
}

const char* QvTextEntry::getText() const {
    const QvTextEntryKeyboard* k = keys();
    return k ? k->text() : nullptr;
}

void QvTextEntry::setText(const char* text) {
    if (QvTextEntryKeyboard* k = keys()) k->setText(text);
}

} // namespace game
