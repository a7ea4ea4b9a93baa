#include "game/ui/core/qv_ui_manager.h"

#include "engine/core/data/async_file_loader.h"
#include "engine/core/data/data_access.h"
#include "engine/core/data/localization.h"
#include "engine/core/data/param_file.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_page.h"
#include "engine/ui/ui_param_reading.h"
#include "engine/ui/ui_user.h"
#include "game/shell/catalogues/qv_assets.h"
#include "game/shell/qv_settings.h"
#include "game/ui/core/qv_page.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/core/qv_ui_random.h"
#include "game/ui/hud/qv_hud_family.h"
#include "game/ui/hud/qv_overlay.h"
#include "game/ui/layers/qv_navigation_layer.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cctype>

namespace game {

namespace {

// Mounts a bundle for one read when it exists; unmounts it when the read is done.
class MountedBundle {
public:
    explicit MountedBundle(std::string path) : path_(std::move(path)) {
        files_ = engine::DataAccess::current();
        mounted_ = files_ && files_->exists(path_) && files_->mount(path_);
    }
    ~MountedBundle() {
        if (mounted_) files_->unmount(path_, false);
    }
    MountedBundle(const MountedBundle&) = delete;
    MountedBundle& operator=(const MountedBundle&) = delete;

private:
    std::string path_;
    engine::DataAccess* files_ = nullptr;
    bool mounted_ = false;
};

QvRacePageHooks* hooksOf(engine::UIPage* page) {
    return dynamic_cast<QvRacePageHooks*>(page);
}

} // namespace

QvUIManager::QvUIManager(engine::ScreenTextFontList* fonts) : UIManager(fonts) {
    pageHistory_.reserve(20);
}

QvUIManager::~QvUIManager() {
    if (engine::UIUser* user = getUser(0)) user->removeControllerListener(this);
    unloadAll();
    if (qvUIGlobals().audio == &audio_) qvUIGlobals().audio = nullptr;
    if (qvUIGlobals().asyncLoader == loader_.get()) qvUIGlobals().asyncLoader = nullptr;
}

int QvUIManager::init(int userCount) {
    const int done = UIManager::init(userCount);
    // Not a child: the tree's release of the manager frees its children before the manager.
    if (!loader_) loader_ = std::make_unique<engine::AsyncFileLoader>(true);
    qvUIGlobals().asyncLoader = loader_.get();
    if (engine::UIUser* user = getUser(0)) {
        user->setRepeat(65, 1);
        user->setRepeat(64, 1);
        user->addControllerListener(this);
    }
    qvUIGlobals().audio = &audio_;
    return done;
}

std::string QvUIManager::uiBundleName(std::string_view name) {
    return "UI\\" + std::string(name) + ".res";
}

std::string QvUIManager::groupBundleName(std::string_view group) {
    // Every space of the whole path goes.
    std::string path = "UI\\Group_" + std::string(group) + ".res";
    path.erase(std::remove(path.begin(), path.end(), ' '), path.end());
    return path;
}

std::string QvUIManager::layerFileName(std::string_view layoutName) {
    return "UI\\" + std::string(layoutName) + ".lyr";
}

QvBikeClassUnlock QvUIManager::offerBikeClassUnlock() {
    const QvSettings* settings = QvSettings::current();
    const bool network = settings && (settings->networkMode == 1 || settings->networkMode == 2);
    QvAssetLibrary* assets = QvAssetLibrary::current();
    if (uiMode == QvUIModeRace || race_ || network || !assets || !profileCompletion) return {};
    if (const engine::UIPageStack* stack = getPageStack(0))
        for (int i = 0; i < stack->count(); ++i)
            if (engine::sameUIName(stack->pageAt(i)->name(), "Popup")) return {};
    const QvBikeClassUnlock offer = game::offerBikeClassUnlock(*assets, profileCompletion());
    if (offer.classReward >= 0) {
        platform::trace(platform::TraceLevel::Info, "ui", "bike class reward %d unlocked", offer.classReward);
        if (engine::Localization* texts = findTextTable("FRONTEND")) {
            const int name = texts->indexOf(offer.classText);
            const int dynamic = texts->indexOf("STR_DYN_CHAMP_BIKE_CLASS");
            // A copy: the entry written may move the table's texts.
            const std::string value = name >= 0 ? std::string(texts->text(name)) : std::string();
            if (name >= 0 && dynamic >= 0 && texts->setText(dynamic, value.c_str()))
                refreshStyles("FRONTEND");
        }
    }
    if (offer.popup) {
        if (onBikeClassPopup)
            onBikeClassPopup(offer);
        else
            showBikeClassPopup(*this);
    }
    return offer;
}

void QvUIManager::reportMissing(const char* what, std::string_view name) const {
    std::string key = std::string(what) + ":" + std::string(name);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (reported_.insert(key).second)
        platform::trace(platform::TraceLevel::Info, "ui", "no %s %.*s", what, int(name.size()), name.data());
}

// Factories.

engine::UIPage* QvUIManager::createPage(std::string_view name, engine::ParamFile& cfg) {
    std::string type = "*none*";
    if (cfg.selectSection(name)) type = engine::readUIText(cfg, "Type", "*none*", 80);
    // The in-race activity pages, by their names and split-screen slots.
    if (std::unique_ptr<engine::UIPage> page = makeActivityPage(name, *this)) return page.release();
    if (const QvPageRow* row = findPageRow(uiMode, name, type))
        if (std::unique_ptr<engine::UIPage> page = row->make(*this, row->playerSlot)) return page.release();
    return UIManager::createPage(name, cfg);
}

engine::UILayer* QvUIManager::createLayer(std::string_view layerName, std::string_view layerTypeName) {
    const QvLayerRow* row = game::findLayerRow(layerName);
    if (!row) row = game::findLayerRow(layerTypeName);
    std::unique_ptr<engine::UILayer> layer = row ? row->make() : nullptr;
    // The HUD's overlays by their layer files; any other layer is the framework's.
    if (!layer) layer = makeOverlay(layerTypeName.empty() ? layerName : layerTypeName);
    if (!layer) layer = std::make_unique<engine::UILayer>();
    const std::string_view file = layerTypeName.empty() ? layerName : layerTypeName;
    engine::ParamFile cfg;
    if (!cfg.load(layerFileName(file))) {
        reportMissing("layer file", layerFileName(file));
        return nullptr;
    }
    layer->load(layerName, cfg);
    return layer.release();
}

engine::UIComponent* QvUIManager::createComponent(std::string_view name, engine::ParamFile& cfg,
                                                  engine::UILayer* layer) {
    const std::string type = componentType(name, cfg);
    if (const QvWidgetRow* row = findWidgetRow(type))
        if (std::unique_ptr<engine::UIComponent> widget = row->make())
            return adoptComponent(std::move(widget), name, cfg, layer);
    return UIManager::createComponent(name, cfg, layer);
}

void QvUIManager::createComponentLayout(std::string_view typeName, std::string_view sectionName,
                                        engine::ParamFile& cfg, engine::UILayout* layout,
                                        int fromLayoutFile) {
    if (layout)
        if (const QvLayoutRow* row = game::findLayoutRow(typeName))
            if (std::unique_ptr<engine::UIComponentLayout> entry = row->make(sectionName)) {
                cfg.selectSection(sectionName);
                entry->load(cfg);
                layout->addLayout(std::move(entry));
                return;
            }
    UIManager::createComponentLayout(typeName, sectionName, cfg, layout, fromLayoutFile);
}

int QvUIManager::loadPages(engine::ParamFile& cfg) {
    loadSettingsOnBackDefault = 1;
    if (cfg.selectSection("General"))
        loadSettingsOnBackDefault = engine::readParamInt(cfg, "LoadSettingsOnBack", 1);
    return UIManager::loadPages(cfg);
}

int QvUIManager::loadUI(std::string_view name) {
    lastRaceTrack = -1;
    unpluggedPlayer = -1;
    // The front end's pages stand over one another (a popup over its page): each layer hides
    // what lies under it. The race's overlays keep drawing by their passes, over the world.
    drawByLayer = uiMode == QvUIModeFrontEnd;
    const MountedBundle bundle(uiBundleName(name));
    return UIManager::loadUI(name);
}

int QvUIManager::loadGroup(std::string_view name, std::string_view pageToPush) {
    unpluggedPlayer = -1;
    int loaded = 0;
    {
        const MountedBundle bundle(groupBundleName(name));
        loaded = loadResourceGroup(name, 0, 1, 0);
    }
    if (!pageToPush.empty()) pushPage(pageToPush, 0);
    return loaded;
}

void QvUIManager::resetUIState() {
    for (int i = 0; i < getPageStackCount(); ++i)
        popAllPages(i, 0);
    resultsFlags_ = 0;
    resultsDelay_ = 0.0f;
    finishedActivity = nullptr;
    audio_.unload();
    unpluggedPlayer = -1;
    uiMode = QvUIModeNone;
}

int QvUIManager::tick(float dt) {
    if (clockHeld) {
        dt = 0.0f;
    } else if (ticksBeforeHold > 0) {
        dt = 1.0f / 30.0f;
        clockHeld = --ticksBeforeHold == 0;
    }
    // The reads asked for last frame are done before the pages' updates.
    if (loader_) loader_->tick(dt);
    if (frontEndMaterialsRequested) {
        frontEndMaterialsRequested = 0;
        if (onFrontEndMaterials) onFrontEndMaterials();
    }
    const int done = UIManager::tick(dt);
    // The results countdown holds while paused and while a controller is missing.
    if (resultsPending() && resultsDelay_ >= 0.0f) {
        if (!paused() && unpluggedPlayer < 0) resultsDelay_ -= dt;
        if (resultsDelay_ < 0.0f && !paused()) showResults();
    }
    return done;
}

// Pause.

int QvUIManager::stackDepth() const {
    const engine::UIPageStack* stack = getPageStack(0);
    return stack ? stack->depth(1) : 0;
}

engine::UIPage* QvUIManager::pushNamed(const std::string& name) {
    engine::UIPage* page = findPage(name);
    if (!page) {
        reportMissing("page", name);
        return nullptr;
    }
    pushPage(name, 0);
    return page;
}

std::string QvUIManager::choosePausePage() const {
    if (race_ && race_->ghostMode(activeLocalPlayer)) return "Pause Main Ghost";
    if (race_ && race_->localPlayerCount() > 1) return "Pause Main Multiplayer";
    if (race_ && (race_->championshipCurrent() || race_->challengeCurrent()))
        return "Pause Main Championship";
    if (race_ && race_->networkGame())
        return race_->networkMode() == 2 ? "Pause Main Network LAN" : "Pause Main Network";
    return "Pause Main Activity";
}

void QvUIManager::setPaused(int paused, int showMenu, int keepPages) {
    const int on = paused ? 1 : 0;
    if (on == (pauseFlags_ & 1)) return;
    pauseFlags_ = (pauseFlags_ & ~1) | on;
    pauseShowMenu_ = showMenu;
    const int depth = stackDepth();
    if (on) {
        savedStackDepth_ = depth;
        if (showMenu)
            if (engine::UIPage* page = pushNamed(choosePausePage()))
                if (auto* qv = dynamic_cast<QvPage*>(page)) {
                    qv->enteredForward = 1;
                    qv->previousPage.clear();
                    qv->nextPage.clear();
                    qv->playSound(qv->acceptSound);
                }
    } else {
        if (keepPages) savedStackDepth_ = depth + 1;
        if (savedStackDepth_ != -1 && depth > savedStackDepth_)
            for (int i = savedStackDepth_; i < depth; ++i)
                popPage(0, 0, nullptr);
        savedStackDepth_ = -1;
        if (engine::UIUser* user = getUser(0)) user->active = race_ && race_->localPlayerCount() > 0 ? 1 : 0;
        controllerUnpluggedAllowed = 1;
    }
    if (getPageStackCount() > 2)
        for (int user = 1; user <= 2; ++user) {
            setStackUpdate(on ? 0 : 1, user);
            setStackRender(on ? 0 : 1, user);
        }
}

void QvUIManager::enableRaceInput() {
    if (engine::UIUser* user = getUser(0)) user->active = race_ && race_->localPlayerCount() > 0 ? 1 : 0;
    controllerUnpluggedAllowed = 1;
}

// Race messages.

void QvUIManager::onRaceMessage(const QvUIRaceMessage& message) {
    QvUIActivityRecord* record = message.activity;
    auto clearPause = [&] {
        pauseFlags_ &= ~1;
        pauseAllowed = 0;
        pauseShowMenu_ = 0;
    };
    if (message.kind == 1) {
        switch (message.type) {
        case 5:
        case 6:
            if (record) detachActivityOverlays(*record);
            clearPause();
            break;
        case 15:
            clearPause();
            enableRaceInput();
            if (QvRacePageHooks* hooks = hooksOf(findPage("Champ Start Selection")))
                hooks->setRaceSetup(record);
            break;
        case 4:
            if (QvRacePageHooks* hooks = hooksOf(findPage("Race Results")))
                hooks->recordRaceScore(message.raceScore);
            break;
        case 16:
            resultsFlags_ &= ~1;
            if (QvRacePageHooks* hooks = hooksOf(findPage("Race Results"))) hooks->clearRaceScore();
            enableRaceInput();
            if (record) lastRaceTrack = record->track;
            if (QvRacePageHooks* hooks = hooksOf(findPage("Track Name"))) hooks->proceed();
            if (record) attachActivityOverlays(*record);
            pauseAllowed = 1;
            if (QvRacePageHooks* hooks = hooksOf(findPage("Record Broken"))) hooks->clearBrokenRecords();
            break;
        case 9:
        case 19: {
            if (resultsPending()) break;
            if (message.racerPlayerType != QvUIParticipant::LocalHuman && message.type != 19) break;
            if (message.type == 9 && race_ && race_->localPlayerCount() >= 2) {
                const std::string layerName = "OverlayRaceResults" + std::to_string(message.racerLocalNumber);
                if (engine::UILayer* layer = findLayer(layerName))
                    layer->setVisible(1);
                else
                    reportMissing("layer", layerName);
                break;
            }
            resultsFlags_ |= 1;
            resultsDelay_ = message.type == 19 ? ResultsDelayRaceOver : ResultsDelayFinish;
            pauseAllowed = 0;
            activeLocalPlayer = 0;
            finishedActivity = record;
            break;
        }
        default:
            break;
        }
    } else if (message.kind == 7 && message.type == 0) {
        if (record) detachActivityOverlays(*record);
    } else if (message.kind == 14 && message.type == 0) {
        clearPause();
        const bool champ = race_ && race_->championshipCurrent();
        const bool card =
            champ ? race_->championshipStage() == 7 : (record && record->track != lastRaceTrack);
        engine::UIPage* trackName = card ? findPage("Track Name") : nullptr;
        if (trackName) {
            if (QvRacePageHooks* hooks = hooksOf(trackName)) hooks->setRaceSetup(record);
            pushPage("Track Name", 0);
        } else {
            // Without the card nothing would release the activities: they go on at once.
            if (card) reportMissing("page", "Track Name");
            if (race_) race_->clearMenuInputReasons();
        }
    }
}

void QvUIManager::showResults() {
    QvUIActivityRecord* record = finishedActivity;
    std::string name;
    QvRacePageHooks* broken = hooksOf(findPage("Record Broken"));
    if (broken && broken->brokenRecord()) {
        name = "Record Broken";
    } else {
        name = chooseResultsPage();
        activeLocalPlayer = 0;
        const engine::UIPage* top = getTopPage(0);
        if (!name.empty() && top && engine::sameUIName(top->name(), name)) name.clear();
    }
    engine::UIPage* page = name.empty() ? nullptr : findPage(name);
    if (!name.empty() && !page) reportMissing("page", name);
    // The world pauses for a results page only: without one nothing would resume it.
    if (page && (!race_ || !race_->networkGame())) {
        if (race_) race_->pauseWorld(true);
        if (record) detachActivityOverlays(*record);
    }
    if (!page) return;
    pushPage(name, 0);
    if (onResultsShown) onResultsShown();
}

std::string QvUIManager::chooseResultsPage() {
    QvUIActivityRecord* record = finishedActivity;
    if (!record || record->activityKind == 2 || record->raceMode != 0) return {};
    std::string name;
    if (race_ && race_->championshipCurrent()) {
        if (race_->challengeCurrent()) {
            name = "Race Results Challenge";
        } else {
            race_->setChampionshipRandom(randomInt(0, 20000));
            const int stage = race_->championshipStage();
            if (!race_->supercross())
                name = stage == 0 ? "Race Results Champ" : "Race Results National Heat";
            else
                name = stage == 2 || stage == 3 ? "Race Results SX Heat" : "Race Results Champ";
        }
    } else if (race_ && race_->challengeCurrent()) {
        name = "Race Results Challenge";
    } else if (record->everyLocalPlayer) {
        name = "Race Results";
    }
    if (!name.empty())
        if (QvRacePageHooks* hooks = hooksOf(findPage(name))) hooks->setFinishedActivity(record);
    return name;
}

std::string QvUIManager::activityPageName(int type, int localNumber) const {
    const char* kind = nullptr;
    if ((type >= 0 && type <= 3) || (type >= 7 && type <= 9) || type == 11)
        kind = "Activity Race";
    else if (type == 4 || type == 6 || type == 10)
        kind = "Activity Waypoint";
    else if (type == 5)
        kind = "Activity Hill Climb";
    else if (type >= 13 && type <= 15)
        kind = "Activity HSC";
    else if (type == 16)
        kind = "Activity FTL";
    else if (type == 17)
        kind = "Activity Free Ride";
    if (!kind) return {};
    const int layout = race_ ? race_->splitScreenLayout() : 0;
    std::string name = kind;
    if (layout == 1 || layout == 2) {
        name += layout == 1 ? " Horizontal" : " Vertical";
        name += localNumber <= 1 ? "1" : "2";
    }
    return name;
}

void QvUIManager::attachActivityOverlay(QvUIParticipant& participant) {
    if (participant.kind != QvUIParticipant::LocalHuman || participant.overlay ||
        participant.activityType < 0)
        return;
    const int layout = race_ ? race_->splitScreenLayout() : 0;
    const bool split = layout == 1 || layout == 2;
    // The race's first local player is the lowest player number of the local humans.
    const int localNumber = participant.player <= 0 ? 1 : 2;
    const std::string name = activityPageName(participant.activityType, localNumber);
    if (name.empty()) return;
    engine::UIPage* page = findPage(name);
    if (!page) {
        reportMissing("page", name);
        return;
    }
    if (QvRacePageHooks* hooks = hooksOf(page))
        hooks->attachPlayer(participant.player, split ? localNumber : 0);
    participant.overlay = page;
}

void QvUIManager::attachActivityOverlays(QvUIActivityRecord& record) {
    for (QvUIParticipant& p : record.participants)
        attachActivityOverlay(p);
}

void QvUIManager::detachActivityOverlay(QvUIParticipant& participant) {
    if (!participant.overlay) return;
    if (QvRacePageHooks* hooks = hooksOf(participant.overlay)) hooks->detachPlayer();
    participant.overlay = nullptr;
}

void QvUIManager::detachActivityOverlays(QvUIActivityRecord& record) {
    for (QvUIParticipant& p : record.participants)
        detachActivityOverlay(p);
}

// Page history.

void QvUIManager::pushPageHistory(const engine::UIPage* page) {
    if (uiMode != QvUIModeFrontEnd || !page) return;
    const int index = getPageIndex(page->name());
    if (index >= 0) pageHistory_.push_back(index);
}

void QvUIManager::popPageHistory() {
    if (!pageHistory_.empty()) pageHistory_.pop_back();
}

void QvUIManager::applyPageHistory() {
    for (std::size_t i = 1; i < pageHistory_.size(); ++i) {
        auto* page = dynamic_cast<QvPage*>(getPage(pageHistory_[i]));
        const engine::UIPage* previous = getPage(pageHistory_[i - 1]);
        if (page && previous) page->previousPage = previous->name();
    }
    pageHistory_.clear();
}

// Navigation bar clicks.

bool QvUIManager::clickNavigationButton(int button) {
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    const int code = bar ? bar->clickCode(button) : -1;
    auto* page = dynamic_cast<QvPage*>(getTopPage(0));
    if (code < 0 || !page) return false;
    engine::UIInputEvent event;
    event.addCode(code, engine::UIInputPressed);
    event.user = getUser(0);
    page->onInputPressed(&event);
    return true;
}

bool QvUIManager::clickNavigationBar(float x, float y) {
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    return bar && clickNavigationButton(bar->buttonAt(x, y));
}

// Controllers.

bool QvUIManager::isControllerUnplugged(int player) const {
    if (!controllerUnpluggedAllowed || player < 0 || player >= Players || !watched[player]) return false;
    const engine::UIUser* user = getUser(player);
    return user && !user->isAnyControllerConnected();
}

void QvUIManager::onControllerRemoved(engine::UIControllerEvent* event) {
    if (event && event->user == getUser(0)) removedPort = event->controller;
}

void QvUIManager::onControllerFlowChartDone() {
    unpluggedPlayer = -1;
    if (uiMode != QvUIModeRace || !race_) return;
    if (race_->networkGame())
        setPaused(0, 0, 1);
    else
        race_->pauseWorld(false);
}

} // namespace game
