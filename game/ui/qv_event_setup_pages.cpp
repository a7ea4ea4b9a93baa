#include "game/ui/qv_event_setup_pages.h"

#include "engine/core/data/localization.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_list_container.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_text_component.h"
#include "game/shell/race_setup.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/core/qv_ui_random.h"
#include "game/ui/layers/qv_background_layers.h"
#include "game/ui/layers/qv_navigation_layer.h"
#include "game/ui/pages/qv_pages_services.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace game {
namespace {

constexpr const char* Table = "FRONTEND";
constexpr const char* LapsLine = "Number of Laps";
constexpr const char* OpponentsLine = "Number of Opponents";
constexpr const char* SkillLine = "Opponent Difficulty";
constexpr const char* HillClimbLine = "Hill Climb";
constexpr const char* FreeRideLine = "Free Ride";
constexpr const char* CustomTracksLine = "Custom Tracks";

struct EventLine {
    const char* line;
    int event;
};
constexpr EventLine EventLines[] = {
    {"Supercross", EventSupercross},
    {"Nationals", EventNationals},
    {"Short Track", EventShortTrack},
    {"Waypoint", EventWaypoint},
    {"Hill Climb", EventHillClimb},
    {"Open Class", EventOpenClassRacing},
    {"Supermoto", EventSupermoto},
    {"High Score Challenge", EventHighScoreChallenge},
    {"Combo Challenge", EventComboChallenge},
    {"Follow the Leader", EventFollowTheLeader},
    {"Big Air", EventBigAir},
};

QvMenuSource* sourceOf(engine::UIManager& manager) {
    auto* game = dynamic_cast<QvUIManager*>(&manager);
    return game ? game->menuSource() : nullptr;
}

std::string upper(std::string text) {
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

engine::UIComponent* lineOf(engine::UIListContainer* list, const char* name) {
    if (!list) return nullptr;
    for (int i = 0; i < list->childCount(); ++i)
        if (engine::UIComponent* line = list->getChild(i); line && engine::sameUIName(line->name(), name))
            return line;
    return nullptr;
}

void offer(engine::UIComponent* line, bool on) {
    if (!line) return;
    line->setSelectable(on ? 1 : 0);
    line->setFocusable(on ? 1 : 0);
}

void setText(engine::UILayer* layer, const std::string& name, const std::string& text) {
    if (auto* value = dynamic_cast<engine::UITextComponent*>(qvFindOnLayer(layer, name)))
        value->setTextRaw(text.c_str());
}

std::string textOf(QvUIManager& ui, const char* id) {
    engine::Localization* texts = ui.findTextTable(Table);
    const char* text = texts ? texts->getText(id) : nullptr;
    return text ? text : "";
}

// The selected row lit whole, its name and its value; the bar told again when the row moves.
void lightRows(engine::UIListContainer* list, int& barRow, QvBasicMenuPage& page) {
    if (!list) return;
    const int selected = QvOptionPage::lightSelectedRow(*list);
    if (selected != barRow) {
        barRow = selected;
        page.updateNavigationBar();
    }
}

bool isScoreEvent(int event) {
    return event >= EventHighScoreChallenge && event <= EventBigAir;
}

// The tracks the chain races on: the player's own, or the game's.
bool onChainTracks(const QvMenuSource& s, const QvEventChain& chain, int track) {
    return s.userTrack(track) == chain.userTracks;
}

} // namespace

int eventOfLine(std::string_view line) {
    for (const EventLine& e : EventLines)
        if (engine::sameUIName(line, e.line)) return e.event;
    return EventNone;
}

QvEventChain* eventChainOf(QvUIManager& ui) {
    auto* page = dynamic_cast<QvEventTypePage*>(ui.findPage(QvEventTypePage::PageName));
    return page ? &page->chain : nullptr;
}

// The event type page.

void QvEventTypePage::beginShow() {
    if (enteredForward) {
        chain = QvEventChain{};
        chain.choice.opponents = -1;
        // The player's vehicle: the main menu's, else the last race's.
        if (auto* menu = dynamic_cast<QvPageMainMenu*>(ui().findPage(QvPageMainMenu::PageName)))
            chain.choice.vehicle = menu->choice().vehicle;
        else if (const QvMenuSource* s = sourceOf(manager_))
            chain.choice.vehicle = s->lastChoice().vehicle;
    }
    if (const QvMenuSource* s = sourceOf(manager_)) {
        bool stock = false;
        for (int t = 0; t < s->trackCount() && !stock; ++t)
            stock = !s->userTrack(t) && s->activityCount(t) > 0;
        offer(lineOf(menuList_, "Event Selection"), stock);
        offer(lineOf(menuList_, FreeRideLine), stock);
    }
    QvBasicMenuPage::beginShow();
}

void QvEventTypePage::onAccept(engine::UIInputEvent* event) {
    chain.userTracks = isSelectedItem(CustomTracksLine);
    chain.freeRide = isSelectedItem(FreeRideLine);
    if (chain.userTracks) {
        const QvMenuSource* s = sourceOf(manager_);
        bool any = false;
        for (int t = 0; s && t < s->trackCount() && !any; ++t)
            any = s->userTrack(t) && s->activityCount(t) > 0;
        if (!any) {
            chain.userTracks = false;
            showPopupMessage(ui(), "STR_NO_CUSTOM_TRACK", "STR_NO_CUSTOM_TRACK_MSG", this, "STR_OK_BUTTON",
                             "TQ");
            return;
        }
    }
    chain.event = chain.freeRide ? EventFreeRide : EventNone;
    chain.track = -1;
    QvBasicMenuPage::onAccept(event);
}

void QvEventTypePage::chooseNextPage() {
    if (isSelectedItem(FreeRideLine))
        nextPage = QvActivitySelectionPage::PageName;
    else
        nextPage = QvEventSelectionPage::PageName;
}

void QvEventTypePage::onPopupResult(QvPagePopup* popup, int) {
    if (popup) popup->removeListener(this);
    ui().popPage(0, 0, nullptr);
}

// The event page.

int QvEventSelectionPage::activitiesOf(int event) const {
    const QvMenuSource* s = sourceOf(manager_);
    QvEventChain* chain = eventChainOf(ui());
    if (!s || !chain || event == EventNone) return 0;
    int count = 0;
    for (int t = 0; t < s->trackCount(); ++t)
        if (onChainTracks(*s, *chain, t))
            for (int a = 0; a < s->activityCount(t); ++a)
                count += s->activityEvent(t, a) == event ? 1 : 0;
    return count;
}

void QvEventSelectionPage::beginShow() {
    if (menuList_)
        for (int i = 0; i < menuList_->childCount(); ++i)
            if (engine::UIComponent* line = menuList_->getChild(i)) {
                const bool on = activitiesOf(eventOfLine(line->name().c_str())) > 0;
                offer(line, on);
                line->setEnabled(on ? 1 : 0);
            }
    QvBasicMenuPage::beginShow();
}

void QvEventSelectionPage::saveSettings() {
    if (QvEventChain* chain = eventChainOf(ui())) {
        chain->event = eventOfLine(getSelectedItemName());
        chain->track = -1;
    }
}

void QvEventSelectionPage::chooseNextPage() {
    nextPage =
        isSelectedItem(HillClimbLine) ? QvTrackSelectionPage::PageName : QvActivitySelectionPage::PageName;
}

// The list pages.

int QvEventListPage::lines() const {
    return menuList_ ? std::min(menuList_->childCount(), rows()) : 0;
}

void QvEventListPage::beginShow() {
    collect();
    if (enteredForward) top_ = 0;
    top_ = std::clamp(top_, 0, std::max(rows() - lines(), 0));
    if (menuList_) {
        for (int i = 0; i < menuList_->childCount(); ++i)
            if (engine::UIComponent* line = menuList_->getChild(i)) {
                const bool row = i < rows();
                offer(line, row);
                line->setVisible(row ? 1 : 0);
                line->setEnabled(row ? 1 : 0);
            }
        if (!enteredForward && menuList_->selectedIndex() >= rows()) menuList_->setSelectedIndex(0);
    }
    QvBasicMenuPage::beginShow();
    before_ = getSelectedIndex();
    // Another page may have shown another track on the preview since.
    previewed_ = -1;
    show();
}

void QvEventListPage::show() {
    if (!menuList_) return;
    for (int i = 0; i < lines(); ++i)
        if (auto* text = dynamic_cast<engine::UITextComponent*>(menuList_->getChild(i)))
            text->setTextRaw(names_[std::size_t(top_ + i)].first.c_str());
    preview();
}

void QvEventListPage::preview() {
    const int entry = selectedEntry();
    const QvMenuSource* s = sourceOf(manager_);
    if (!s) return;
    // An empty list has no track: -2 stands for it, -1 for one not shown yet.
    const int track = entry >= 0 ? trackOf(entry) : -2;
    if (track == previewed_) return;
    previewed_ = track;
    qvPreviewTrack(manager_, track >= 0 ? s->trackFileName(track) : std::string(),
                   track >= 0 && s->userTrack(track));
}

void QvEventListPage::onUpDown(engine::UIInputEvent*, int up) {
    const int n = lines(), row = getSelectedIndex();
    if (!menuList_ || n == 0 || rows() <= n) {
        before_ = row;
        return;
    }
    // The list wrapped from its last line to its first, or back: the entries scroll instead,
    // and wrap only at the ends of the entries.
    if (!up && before_ == n - 1 && row == 0) {
        if (top_ + n < rows()) {
            ++top_;
            menuList_->setSelectedIndex(n - 1);
        } else {
            top_ = 0;
        }
    } else if (up && before_ == 0 && row == n - 1) {
        if (top_ > 0) {
            --top_;
            menuList_->setSelectedIndex(0);
        } else {
            top_ = rows() - n;
        }
    }
    before_ = getSelectedIndex();
    show();
    updateNavigationBar();
}

int QvEventListPage::selectedEntry() const {
    const int i = getSelectedIndex();
    return i >= 0 && i < lines() ? top_ + i : -1;
}

bool QvEventListPage::canRace() const {
    const int i = selectedEntry();
    return i >= 0 && names_[std::size_t(i)].second;
}

void QvEventListPage::onAccept(engine::UIInputEvent* event) {
    if (!canRace()) return;
    QvBasicMenuPage::onAccept(event);
}

void QvEventListPage::updateNavigationBar() {
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    if (!bar) return;
    if (canRace()) {
        bar->setButtonCount(2);
        bar->setButton(0, 1, "STR_BACK", QvCodeBack);
        bar->setButton(1, 0, "STR_SELECT", QvCodeAccept);
    } else {
        bar->setButtonCount(1);
        bar->setButton(0, 1, "STR_BACK", QvCodeBack);
    }
}

void QvEventListPage::update(float dt) {
    QvBasicMenuPage::update(dt);
    before_ = getSelectedIndex();
    preview();
    if (menuList_ && menuList_->selectedIndex() != barRow_) {
        barRow_ = menuList_->selectedIndex();
        updateNavigationBar();
    }
}

void QvTrackSelectionPage::collect() {
    names_.clear();
    tracks_.clear();
    const QvMenuSource* s = sourceOf(manager_);
    QvEventChain* chain = eventChainOf(ui());
    if (!s || !chain) return;
    for (int t = 0; t < s->trackCount(); ++t) {
        if (!onChainTracks(*s, *chain, t)) continue;
        bool held = false;
        for (int a = 0; a < s->activityCount(t) && !held; ++a)
            held = s->activityEvent(t, a) == chain->event;
        if (!held) continue;
        tracks_.push_back(t);
        names_.emplace_back(upper(s->trackName(t)), true);
    }
}

void QvTrackSelectionPage::saveSettings() {
    if (QvEventChain* chain = eventChainOf(ui()); chain && selectedEntry() >= 0)
        chain->track = tracks_[std::size_t(selectedEntry())];
}

void QvActivitySelectionPage::collect() {
    names_.clear();
    activities_.clear();
    const QvMenuSource* s = sourceOf(manager_);
    QvEventChain* chain = eventChainOf(ui());
    if (!s || !chain) return;
    const bool ofTrack =
        chain->track >= 0 && engine::sameUIName(previousPage, QvTrackSelectionPage::PageName);
    for (int t = 0; t < s->trackCount(); ++t) {
        if (!onChainTracks(*s, *chain, t) || (ofTrack && t != chain->track)) continue;
        for (int a = 0; a < s->activityCount(t); ++a) {
            if (s->activityEvent(t, a) != chain->event) continue;
            // Raced when one of the vehicles is taken.
            bool raced = false;
            for (int v = 0; v < s->vehicleCount() && !raced; ++v)
                raced = s->vehicleAllowed({t, a, v, 0});
            activities_.emplace_back(t, a);
            names_.emplace_back(upper(s->activityName(t, a)), raced);
        }
    }
}

void QvActivitySelectionPage::saveSettings() {
    QvMenuSource* s = sourceOf(manager_);
    QvEventChain* chain = eventChainOf(ui());
    if (!s || !chain || selectedEntry() < 0) return;
    const auto [t, a] = activities_[std::size_t(selectedEntry())];
    QvMenuChoice& c = chain->choice;
    const bool same = c.track == t && c.activity == a;
    c.track = t;
    c.activity = a;
    // The player's vehicle gives way to one the activity takes.
    c = fitMenuChoice(*s, c);
    if (!same || c.laps == 0) {
        c.laps = s->activityLaps(t, a);
        c.opponents = -1;
    }
}

void QvActivitySelectionPage::chooseNextPage() {
    nextPage = QvEventOptionsPage::PageName;
}

void QvActivitySelectionPage::onAccept(engine::UIInputEvent* event) {
    QvEventChain* chain = eventChainOf(ui());
    if (!canRace() || !chain) return;
    if (!chain->freeRide) {
        QvEventListPage::onAccept(event);
        return;
    }
    // The free ride has no options: it starts at once, alone.
    playSound(acceptSound);
    saveSettings();
    chain->choice.opponents = 0;
    chain->choice.laps = 0;
    if (QvMenuSource* s = sourceOf(manager_)) {
        platform::trace(platform::TraceLevel::Info, "UI", "the event's free ride starts");
        s->startRace(chain->choice);
    }
}

// The event's options.

int QvEventOptionsPage::mostOpponents() const {
    const QvMenuSource* s = sourceOf(manager_);
    QvEventChain* chain = eventChainOf(ui());
    if (!s || !chain) return 0;
    QvEventOpponents o;
    o.playerOneType = s->vehicleType(chain->choice.vehicle);
    o.group = vehicleGroupOfType(o.playerOneType);
    return std::clamp(
        std::min(maxOpponents(o, s->trackName(chain->choice.track)), s->maxOpponents(chain->choice)), 0,
        MenuOpponentLines);
}

void QvEventOptionsPage::beginShow() {
    QvEventChain* chain = eventChainOf(ui());
    const QvMenuSource* s = sourceOf(manager_);
    if (chain && s) {
        QvMenuChoice& c = chain->choice;
        const int most = mostOpponents();
        if (c.opponents < 0 || c.opponents > most) c.opponents = most;
        if (c.skill < 0) c.skill = RaceSetup{}.computerSkill;
        const bool score = isScoreEvent(chain->event);
        if (score) c.laps = 0;
        offer(lineOf(menuList_, LapsLine), !score);
        offer(lineOf(menuList_, OpponentsLine), most > 0);
        offer(lineOf(menuList_, SkillLine), most > 0);
    }
    QvBasicMenuPage::beginShow();
    show();
}

void QvEventOptionsPage::step(const char* line, int delta) {
    QvEventChain* chain = eventChainOf(ui());
    if (!chain) return;
    QvMenuChoice& c = chain->choice;
    const auto wrap = [](int value, int low, int high) {
        const int n = high - low + 1;
        return low + ((value - low) % n + n) % n;
    };
    if (engine::sameUIName(line, LapsLine) && !isScoreEvent(chain->event))
        c.laps = wrap(std::max(c.laps, 1) + delta, 1, MostLaps);
    else if (engine::sameUIName(line, OpponentsLine) && mostOpponents() > 0)
        c.opponents = wrap(c.opponents + delta, 0, mostOpponents());
    else if (engine::sameUIName(line, SkillLine) && mostOpponents() > 0)
        c.skill = wrap(c.skill / SkillStep + delta, 0, 100 / SkillStep) * SkillStep;
    else
        return;
    show();
}

void QvEventOptionsPage::show() {
    QvEventChain* chain = eventChainOf(ui());
    if (!chain) return;
    const QvMenuChoice& c = chain->choice;
    const std::string na = textOf(ui(), "STR_NOT_AVAILABLE");
    const bool most = mostOpponents() > 0;
    setText(mainLayer_, "Number of Laps Value", isScoreEvent(chain->event) ? na : std::to_string(c.laps));
    setText(mainLayer_, "Number of Opponents Value", most ? std::to_string(c.opponents) : na);
    setText(mainLayer_, "Opponent Difficulty Value", most ? std::to_string(c.skill) : na);
}

void QvEventOptionsPage::onLeftRight(engine::UIInputEvent*, int left) {
    step(getSelectedItemName().c_str(), left ? -1 : 1);
}

void QvEventOptionsPage::onAccept(engine::UIInputEvent* event) {
    if (isSelectedItem(ContinueLine)) QvBasicMenuPage::onAccept(event);
}

void QvEventOptionsPage::updateNavigationBar() {
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    if (!bar) return;
    const bool on = isSelectedItem(ContinueLine);
    bar->setButtonCount(on ? 2 : 1);
    bar->setButton(0, 1, "STR_BACK", QvCodeBack);
    if (on) bar->setButton(1, 0, "STR_SELECT", QvCodeAccept);
}

void QvEventOptionsPage::update(float dt) {
    QvBasicMenuPage::update(dt);
    lightRows(menuList_, barRow_, *this);
}

// The opponents' vehicles.

std::vector<int> QvOpponentVehiclesPage::opponentTypes() const {
    std::vector<int> out;
    const QvMenuSource* s = sourceOf(manager_);
    QvEventChain* chain = eventChainOf(ui());
    if (!s || !chain) return out;
    for (int v = 0; v < s->vehicleCount(); ++v) {
        QvMenuChoice c = chain->choice;
        c.vehicle = v;
        const int type = s->vehicleType(v);
        if (type < 0 || std::find(out.begin(), out.end(), type) != out.end()) continue;
        // Raced with others on the activity: the aircraft take the track alone.
        if (s->vehicleAllowed(c) && s->maxOpponents(c) > 0) out.push_back(type);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<int> QvOpponentVehiclesPage::groups() const {
    std::vector<int> out;
    const std::vector<int> types = opponentTypes();
    for (int g = 0; g <= 14; ++g)
        if (std::any_of(types.begin(), types.end(), [g](int t) { return vehicleGroupIncludes(g, t); }))
            out.push_back(g);
    return out;
}

QvEventOpponents QvOpponentVehiclesPage::opponents() const {
    QvEventOpponents o;
    const QvMenuSource* s = sourceOf(manager_);
    QvEventChain* chain = eventChainOf(ui());
    if (!s || !chain) return o;
    o.playerOneType = s->vehicleType(chain->choice.vehicle);
    o.group = chain->group;
    o.opponentCount = chain->choice.opponents;
    o.opponentTypes = chain->opponentTypes;
    return o;
}

int QvOpponentVehiclesPage::shown() const {
    const QvMenuSource* s = sourceOf(manager_);
    QvEventChain* chain = eventChainOf(ui());
    if (!s || !chain) return 0;
    return std::min(shownOpponents(opponents(), s->trackName(chain->choice.track)),
                    std::max(s->maxOpponents(chain->choice), 0));
}

void QvOpponentVehiclesPage::randomize(QvUIRandom& random) {
    QvEventChain* chain = eventChainOf(ui());
    if (!chain) return;
    QvEventOpponents o = opponents();
    const std::vector<int> types = opponentTypes();
    randomizeOpponentTypes(
        o,
        [&](int type) {
            return vehicleGroupIncludes(o.group, type) &&
                   std::find(types.begin(), types.end(), type) != types.end();
        },
        random);
    chain->opponentTypes = o.opponentTypes;
}

void QvOpponentVehiclesPage::beginShow() {
    QvEventChain* chain = eventChainOf(ui());
    const QvMenuSource* s = sourceOf(manager_);
    if (chain && s && enteredForward) {
        const std::vector<int> offered = groups();
        chain->group = vehicleGroupOfType(s->vehicleType(chain->choice.vehicle));
        if (!offered.empty() && std::find(offered.begin(), offered.end(), chain->group) == offered.end())
            chain->group = offered.back();
        const std::vector<int> types = opponentTypes();
        chain->opponentTypes.fill(types.empty() ? 0 : types.front());
        randomize(QvUIRandom::shared());
    }
    // The lines offered before the menu chooses its first.
    show();
    QvBasicMenuPage::beginShow();
    show();
}

void QvOpponentVehiclesPage::step(const char* line, int delta) {
    QvEventChain* chain = eventChainOf(ui());
    if (!chain) return;
    const auto stepIn = [](const std::vector<int>& list, int current, int d) {
        if (list.empty()) return current;
        auto at = std::find(list.begin(), list.end(), current);
        const int n = int(list.size());
        const int i = at == list.end() ? 0 : int(at - list.begin());
        return list[std::size_t(((i + d) % n + n) % n)];
    };
    if (engine::sameUIName(line, GroupLine)) {
        const std::vector<int> offered = groups();
        if (offered.size() < 2 || chain->choice.opponents == 0) return;
        chain->group = stepIn(offered, chain->group, delta);
        randomize(QvUIRandom::shared());
    } else {
        for (int i = 0; i < shown(); ++i)
            if (engine::sameUIName(line, "Opponent " + std::to_string(i + 1))) {
                std::vector<int> types;
                for (const int t : opponentTypes())
                    if (vehicleGroupIncludes(chain->group, t)) types.push_back(t);
                chain->opponentTypes[std::size_t(i)] =
                    stepIn(types, chain->opponentTypes[std::size_t(i)], delta);
            }
    }
    show();
}

QvMenuChoice QvOpponentVehiclesPage::raceChoice() const {
    QvEventChain* chain = eventChainOf(ui());
    const QvMenuSource* s = sourceOf(manager_);
    if (!chain || !s) return {};
    QvMenuChoice c = chain->choice;
    c.opponents = shown();
    c.opponentVehicles.fill(-1);
    for (int i = 0; i < c.opponents; ++i)
        for (int v = 0; v < s->vehicleCount(); ++v)
            if (s->vehicleType(v) == chain->opponentTypes[std::size_t(i)]) {
                c.opponentVehicles[std::size_t(i)] = v;
                break;
            }
    return c;
}

void QvOpponentVehiclesPage::show() {
    QvEventChain* chain = eventChainOf(ui());
    const QvMenuSource* s = sourceOf(manager_);
    if (!chain || !s) return;
    const int count = shown();
    const bool some = count > 0;
    offer(lineOf(menuList_, GroupLine), some && groups().size() > 1);
    setText(mainLayer_, "Vehicle Group Value",
            some ? textOf(ui(), ("STR_VEHICLE_GROUP_" + std::to_string(chain->group)).c_str())
                 : textOf(ui(), "STR_NA"));
    const QvMenuChoice c = raceChoice();
    for (int i = 0; i < EventOpponentLines; ++i) {
        const std::string line = "Opponent " + std::to_string(i + 1);
        int types = 0;
        for (const int t : opponentTypes())
            types += vehicleGroupIncludes(chain->group, t) ? 1 : 0;
        offer(lineOf(menuList_, line.c_str()), i < count && types > 1);
        const int v = c.opponentVehicles[std::size_t(i)];
        setText(mainLayer_, line + " Value",
                i < count && v >= 0 ? s->vehicleName(v) : textOf(ui(), "STR_NA"));
    }
    platform::trace(platform::TraceLevel::Info, "UI", "the event's opponents: %d in group %d", count,
                    chain->group);
}

void QvOpponentVehiclesPage::onLeftRight(engine::UIInputEvent*, int left) {
    step(getSelectedItemName().c_str(), left ? -1 : 1);
}

void QvOpponentVehiclesPage::onAccept(engine::UIInputEvent*) {
    if (!isSelectedItem(StartLine)) return;
    QvMenuSource* s = sourceOf(manager_);
    if (!s) return;
    playSound(acceptSound);
    QvMenuChoice c = raceChoice();
    c.gridSlot = drawPlayerGridPlace(c.opponents + 1, QvUIRandom::shared());
    platform::trace(platform::TraceLevel::Info, "UI",
                    "the event starts: %s, %s, %d laps, %d opponents, place %d",
                    s->trackName(c.track).c_str(), s->activityName(c.track, c.activity).c_str(), c.laps,
                    c.opponents, c.gridSlot + 1);
    s->startRace(c);
}

void QvOpponentVehiclesPage::updateNavigationBar() {
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    if (!bar) return;
    const bool on = isSelectedItem(StartLine);
    bar->setButtonCount(on ? 2 : 1);
    bar->setButton(0, 1, "STR_BACK", QvCodeBack);
    if (on) bar->setButton(1, 0, "STR_SELECT", QvCodeAccept);
}

void QvOpponentVehiclesPage::update(float dt) {
    QvBasicMenuPage::update(dt);
    lightRows(menuList_, barRow_, *this);
}

} // namespace game
