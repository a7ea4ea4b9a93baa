#include "game/ui/qv_quick_race_page.h"

#include "engine/core/data/localization.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_list_container.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_text_component.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/core/qv_ui_random.h"
#include "game/ui/layers/qv_background_layers.h"
#include "game/ui/layers/qv_navigation_layer.h"
#include "game/ui/pages/qv_pages_event_setup.h"
#include "game/ui/pages/qv_pages_services.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <string>

namespace game {
namespace {

constexpr const char* EventLine = "Event";
constexpr const char* TrackLine = "Track";
constexpr const char* ActivityLine = "Activity Instance";
constexpr const char* VehicleLine = "Vehicle 1";
constexpr const char* GroupLine = "Vehicle Group";
constexpr const char* BikeClassLine = "Qv Bike Classes";
constexpr const char* PhysicsLine = "Physics Model";

// The text that names an event; the free ride, the big air and the activities of no event
// have none among the events' own.
const char* eventText(int event) {
    if (const char* id = eventTextId(event)) return id;
    switch (event) {
    case EventBigAir:
        return "STR_EVENT_BIG_AIR_CHALLENGE";
    case EventFreeRide:
        return "STR_MODE_FREE_RIDE";
    default:
        return "STR_EVENT_OTHER";
    }
}

// The value after the current one delta steps away in the list (wrapping); the list's
// first when the current one is not in it.
int stepIn(const std::vector<int>& list, int current, int delta) {
    if (list.empty()) return current;
    const auto at = std::find(list.begin(), list.end(), current);
    if (at == list.end()) return list.front();
    const int n = int(list.size());
    const int i = int(at - list.begin());
    return list[std::size_t(((i + delta) % n + n) % n)];
}

int within(const std::vector<int>& list, int current) {
    if (list.empty() || std::find(list.begin(), list.end(), current) != list.end()) return current;
    return list.front();
}

int pick(const std::vector<int>& list, int current, QvUIRandom& random) {
    return list.empty() ? current : list[std::size_t(random.between(0, int(list.size()) - 1))];
}

} // namespace

QvMenuSource* QvQuickRacePage::source() const {
    auto* game = dynamic_cast<QvUIManager*>(&manager_);
    return game ? game->menuSource() : nullptr;
}

bool QvQuickRacePage::listed(int track) const {
    const QvMenuSource* s = source();
    return s && !s->userTrack(track);
}

std::vector<int> QvQuickRacePage::events() const {
    std::vector<int> out;
    const QvMenuSource* s = source();
    if (!s) return out;
    for (int e = 0; e <= EventNone; ++e) {
        bool offered = false;
        for (int t = 0; t < s->trackCount() && !offered; ++t)
            for (int a = 0; listed(t) && a < s->activityCount(t) && !offered; ++a)
                offered = s->activityEvent(t, a) == e;
        if (offered) out.push_back(e);
    }
    return out;
}

std::vector<int> QvQuickRacePage::tracksOf(int event) const {
    std::vector<int> out;
    const QvMenuSource* s = source();
    if (!s) return out;
    for (int t = 0; t < s->trackCount(); ++t)
        if (!activitiesOf(t, event).empty()) out.push_back(t);
    return out;
}

std::vector<int> QvQuickRacePage::activitiesOf(int track, int event) const {
    std::vector<int> out;
    const QvMenuSource* s = source();
    if (!s || track < 0 || track >= s->trackCount() || !listed(track)) return out;
    for (int a = 0; a < s->activityCount(track); ++a)
        if (s->activityEvent(track, a) == event) out.push_back(a);
    return out;
}

std::vector<int> QvQuickRacePage::groups() const {
    std::vector<int> types, out;
    const QvMenuSource* s = source();
    if (!s) return out;
    for (int v = 0; v < s->vehicleCount(); ++v) {
        QvMenuChoice c = choice_;
        c.vehicle = v;
        if (s->vehicleType(v) >= 0 && s->vehicleAllowed(c) && s->maxOpponents(c) > 0)
            types.push_back(s->vehicleType(v));
    }
    for (int g = 0; g < QvQuickRaceSelection::NoGroup; ++g)
        if (std::any_of(types.begin(), types.end(), [g](int t) { return vehicleGroupIncludes(g, t); }))
            out.push_back(g);
    return out;
}

QvMenuChoice QvQuickRacePage::raceChoice(QvUIRandom& random) const {
    QvMenuChoice c = choice_;
    c.opponentVehicles.fill(-1);
    const QvMenuSource* s = source();
    if (!s) return c;
    if (group_ == QvQuickRaceSelection::NoGroup) {
        c.gridSlot = drawPlayerGridPlace(c.opponents + 1, random);
        return c;
    }
    std::vector<int> vehicles;
    for (int v = 0; v < s->vehicleCount(); ++v) {
        QvMenuChoice other = choice_;
        other.vehicle = v;
        if (vehicleGroupIncludes(group_, s->vehicleType(v)) && s->vehicleAllowed(other) &&
            s->maxOpponents(other) > 0)
            vehicles.push_back(v);
    }
    for (int i = 0; i < c.opponents && i < MenuOpponentLines; ++i)
        c.opponentVehicles[std::size_t(i)] = pick(vehicles, -1, random);
    c.gridSlot = drawPlayerGridPlace(c.opponents + 1, random);
    return c;
}

QvQuickRaceSelection QvQuickRacePage::selection() const {
    QvQuickRaceSelection out;
    out.event = event_;
    out.track = choice_.track;
    out.activity = choice_.activity;
    const QvMenuSource* s = source();
    const int type = s ? s->vehicleType(choice_.vehicle) : -1;
    out.vehicle1 = type >= 0 && type < VehicleTypeCount ? type : QvQuickRaceSelection::NoVehicle;
    out.vehicleGroup = group_;
    return out;
}

int QvQuickRacePage::opponents() const {
    const QvMenuSource* s = source();
    if (!s || s->trackCount() == 0) return 0;
    return std::clamp(quickRaceOpponents(selection(), s->trackName(choice_.track)), 0,
                      s->maxOpponents(choice_));
}

void QvQuickRacePage::refill() {
    QvMenuSource* s = source();
    if (!s) return;
    const std::vector<int> offered = events();
    if (offered.empty()) {
        event_ = EventNone;
        choice_ = fitMenuChoice(*s, choice_);
        return;
    }
    event_ = within(offered, event_);
    choice_.track = within(tracksOf(event_), choice_.track);
    choice_.activity = within(activitiesOf(choice_.track, event_), choice_.activity);
    choice_ = fitMenuChoice(*s, choice_);
    // The group follows the vehicle unless one the choice offers was chosen.
    const std::vector<int> kinds = groups();
    if (freeRideAlone_ && event_ == EventFreeRide)
        group_ = QvQuickRaceSelection::NoGroup;
    else if (std::find(kinds.begin(), kinds.end(), group_) == kinds.end()) {
        const int own = vehicleGroupOfType(s->vehicleType(choice_.vehicle));
        group_ = std::find(kinds.begin(), kinds.end(), own) != kinds.end() ? own
                 : kinds.empty()                                           ? QvQuickRaceSelection::NoGroup
                                                                           : kinds.back();
    }
    choice_.opponents = opponents();
}

void QvQuickRacePage::step(const char* line, int delta) {
    QvMenuSource* s = source();
    if (!s) return;
    if (engine::sameUIName(line, EventLine))
        event_ = stepIn(events(), event_, delta);
    else if (engine::sameUIName(line, TrackLine))
        choice_.track = stepIn(tracksOf(event_), choice_.track, delta);
    else if (engine::sameUIName(line, ActivityLine))
        choice_.activity = stepIn(activitiesOf(choice_.track, event_), choice_.activity, delta);
    else if (engine::sameUIName(line, VehicleLine)) {
        choice_.vehicle = stepMenuVehicle(*s, choice_, delta);
        group_ = vehicleGroupOfType(s->vehicleType(choice_.vehicle));
    } else if (engine::sameUIName(line, GroupLine))
        group_ = stepIn(groups(), group_, delta);
    else
        return;
    refill();
    show();
}

void QvQuickRacePage::randomize(QvUIRandom& random) {
    QvMenuSource* s = source();
    if (!s) return;
    event_ = pick(events(), event_, random);
    refill();
    choice_.track = pick(tracksOf(event_), choice_.track, random);
    refill();
    choice_.activity = pick(activitiesOf(choice_.track, event_), choice_.activity, random);
    refill();
    std::vector<int> vehicles;
    for (int v = 0; v < s->vehicleCount(); ++v)
        if (s->vehicleAllowed({choice_.track, choice_.activity, v, 0})) vehicles.push_back(v);
    choice_.vehicle = pick(vehicles, choice_.vehicle, random);
    group_ = QvQuickRaceSelection::NoGroup;
    refill();
    group_ = pick(groups(), group_, random);
    refill();
    show();
}

void QvQuickRacePage::beginShow() {
    QvBasicMenuPage::beginShow();
    // Entered from its hub the page starts from the last race's choice; back from the
    // question it keeps its own.
    if (QvMenuSource* s = source(); s && enteredForward) {
        // The last race's choice, not an event's options: the quick race sets its own.
        const QvMenuChoice last = s->lastChoice();
        choice_ = fitMenuChoice(*s, {last.track, last.activity, last.vehicle, last.opponents});
        event_ = s->trackCount() > 0 ? s->activityEvent(choice_.track, choice_.activity) : EventNone;
    }
    refill();
    show();
}

void QvQuickRacePage::show() {
    const QvMenuSource* s = source();
    if (!s) return;
    engine::Localization* texts = manager_.findTextTable("FRONTEND");
    const auto set = [this](const char* name, const std::string& text) {
        if (auto* value = dynamic_cast<engine::UITextComponent*>(qvFindOnLayer(mainLayer_, name)))
            value->setTextRaw(text.c_str());
    };
    const bool any = !events().empty();
    const char* eventName = texts ? texts->getText(eventText(event_)) : nullptr;
    set("Event Value", any && eventName ? eventName : "-");
    set("Track Value", any ? s->trackName(choice_.track) : "-");
    set("Activity Instance Value", any ? s->activityName(choice_.track, choice_.activity) : "-");
    set("Vehicle 1 Value", s->vehicleCount() > 0 ? s->vehicleName(choice_.vehicle) : "-");
    set("Opponents Value", std::to_string(any ? choice_.opponents : 0));
    // Our vehicles have neither bike classes nor physics models to choose.
    const char* na = texts ? texts->getText("STR_NOT_AVAILABLE") : nullptr;
    set("Qv Bike Classes Value", na ? na : "-");
    set("Physics Model Value", na ? na : "-");
    const std::string groupText = "STR_VEHICLE_GROUP_" + std::to_string(group_);
    const char* groupName =
        texts && group_ != QvQuickRaceSelection::NoGroup ? texts->getText(groupText.c_str()) : nullptr;
    set("Vehicle Group Value", groupName ? groupName : na ? na : "-");
    if (menuList_)
        for (int i = 0; i < menuList_->childCount(); ++i)
            if (engine::UIComponent* line = menuList_->getChild(i)) {
                const bool offered = engine::sameUIName(line->name(), GroupLine) ? groups().size() > 1
                                     : engine::sameUIName(line->name(), BikeClassLine) ||
                                             engine::sameUIName(line->name(), PhysicsLine)
                                         ? false
                                         : true;
                line->setSelectable(offered ? 1 : 0);
                line->setFocusable(offered ? 1 : 0);
            }
    platform::trace(
        platform::TraceLevel::Info, "UI",
        "the quick race shows event %d, track %d, activity %d, vehicle %d, group %d, %d opponents", event_,
        choice_.track, choice_.activity, choice_.vehicle, group_, choice_.opponents);
    // The chosen track's pictures on the page's preview, when it has one.
    qvPreviewTrack(manager_, any ? s->trackFileName(choice_.track) : std::string(),
                   any && s->userTrack(choice_.track));
}

void QvQuickRacePage::onLeftRight(engine::UIInputEvent*, int left) {
    step(getSelectedItemName().c_str(), left ? -1 : 1);
}

void QvQuickRacePage::onAccept(engine::UIInputEvent*) {
    if (!isSelectedItem(StartLine) || events().empty()) return;
    // Our game has no silent sign-in to wait for: the question comes at once.
    if (start_.accept(false) != QvQuickRaceStart::AskConfirmation) return;
    playSound(acceptSound);
    showPopupQuestion(ui(), "STR_QUICK_RACE_TITLE", "STR_CONFIRM_QUICK_RACE", this, "STR_YES", "STR_NO",
                      "FRONTEND");
}

void QvQuickRacePage::onButtonY(engine::UIInputEvent*) {
    if (!isSelectedItem(StartLine)) return;
    randomize(QvUIRandom::shared());
}

void QvQuickRacePage::onPopupResult(QvPagePopup* popup, int result) {
    if (popup) popup->removeListener(this);
    const QvQuickRaceStart::Step step = start_.answer(result, false);
    ui().popPage(0, 0, nullptr);
    if (step != QvQuickRaceStart::StartRace) return;
    if (QvMenuSource* s = source()) {
        platform::trace(platform::TraceLevel::Info, "UI", "the quick race starts in group %d", group_);
        s->startRace(raceChoice(QvUIRandom::shared()));
    }
}

void QvQuickRacePage::updateNavigationBar() {
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    if (!bar) return;
    if (isSelectedItem(StartLine)) {
        bar->setButtonCount(3);
        bar->setButton(0, 1, "STR_BACK", QvCodeBack);
        bar->setButton(1, 0, "STR_SELECT", QvCodeAccept);
        bar->setButton(2, 3, "STR_RANDOMIZE", QvCodeButtonY);
    } else {
        bar->setButtonCount(1);
        bar->setButton(0, 1, "STR_BACK", QvCodeBack);
    }
}

void QvQuickRacePage::update(float dt) {
    QvBasicMenuPage::update(dt);
    if (!menuList_) return;
    const int selected = menuList_->selectedIndex();
    for (int i = 0; i < menuList_->childCount(); ++i)
        if (auto* row = dynamic_cast<engine::UIContainer*>(menuList_->getChild(i)))
            row->setSelectedAll(i == selected ? 1 : 0);
    if (selected != barRow_) {
        barRow_ = selected;
        updateNavigationBar();
    }
}

bool QvCustomTracksPage::listed(int track) const {
    const QvMenuSource* s = source();
    return s && s->userTrack(track);
}

void QvCustomTracksPage::beginShow() {
    QvQuickRacePage::beginShow();
    // Entered from its hub the page opens on the free ride when a track of the player's has one.
    if (!enteredForward) return;
    const std::vector<int> offered = events();
    if (std::find(offered.begin(), offered.end(), int(EventFreeRide)) == offered.end()) return;
    while (event_ != EventFreeRide)
        step("Event", 1);
}

} // namespace game
