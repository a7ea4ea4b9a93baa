#include "game/ui/pause/qv_pause_events.h"

#include "engine/ui/ui_component.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_list_container.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_text_component.h"
#include "game/shell/activities/activity_types.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/layers/qv_navigation_layer.h"
#include "game/ui/pause/qv_pause_activity.h"
#include "platform/os/trace.h"

#include <algorithm>

namespace game {

// The offered lines closed up from the first line's place, the others hidden.
void QvPauseLineArrangement::arrange(engine::UIListContainer* list, float spacing) {
    if (!list || list->childCount() == 0) return;
    if (!placed_) {
        float x = 0;
        list->getChild(0)->getPosition(&x, &top_);
        placed_ = true;
    }
    int shown = 0, first = -1;
    for (int i = 0; i < list->childCount(); ++i) {
        engine::UIComponent* line = list->getChild(i);
        line->setVisible(line->selectable ? 1 : 0);
        if (!line->selectable) continue;
        if (first < 0) first = i;
        float x = 0, y = 0;
        line->getPosition(&x, &y);
        line->setPosition(x, top_ + float(shown++) * spacing);
    }
    const engine::UIComponent* selected = list->getSelectedComponent();
    if ((!selected || !selected->selectable) && first >= 0) list->setSelectedIndex(first);
}

namespace {

bool offered(const QvUIManager& ui, std::initializer_list<int> types) {
    return std::any_of(types.begin(), types.end(),
                       [&](int type) { return !listedActivitiesOfType(ui, type).empty(); });
}

} // namespace

std::array<bool, 9> localVehicleTypes(const QvUIManager& ui) {
    std::array<bool, 9> types{};
    const QvUIRace* race = ui.race();
    if (!race) return types;
    for (int player = 0; player < race->localPlayerCount(); ++player)
        if (const int type = race->vehicleType(player); type >= 0 && type < int(types.size()))
            types[std::size_t(type)] = true;
    return types;
}

std::vector<QvUIActivityChoice> listedActivitiesOfType(const QvUIManager& ui, int type) {
    std::vector<QvUIActivityChoice> out;
    const QvUIRace* race = ui.race();
    if (!race) return out;
    const std::array<bool, 9> vehicles = localVehicleTypes(ui);
    const bool anyVehicle = std::any_of(vehicles.begin(), vehicles.end(), [](bool b) { return b; });
    for (QvUIActivityChoice& a : race->listedActivities())
        if (a.type == type && a.unlocked && (a.takesPlayer || (a.takesOther && anyVehicle)))
            out.push_back(std::move(a));
    return out;
}

// QvPagePauseEventType

void QvPagePauseEventType::loadSettings() {
    engine::UIListContainer* list = menuList();
    if (!list) return;
    const bool racing = offered(ui(), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    const bool freestyle = offered(ui(), {12, 13, 14, 15, 16});
    const bool freeRide = offered(ui(), {ActivityFreeRide});
    for (int i = 0; i < list->childCount(); ++i) {
        engine::UIComponent* line = list->getChild(i);
        const std::string_view name = line->name();
        if (engine::sameUIName(name, "Racing Selection")) line->setSelectable(racing ? 1 : 0);
        if (engine::sameUIName(name, "Freestyle Selection")) line->setSelectable(freestyle ? 1 : 0);
        if (engine::sameUIName(name, QvPagePauseTrackSelection::PageName))
            line->setSelectable(freeRide ? 1 : 0);
    }
    lines_.arrange(list, Spacing);
}

// QvPagePauseEventSelection

std::vector<int> QvPagePauseEventSelection::typesOfLine(std::string_view line) {
    const int type = findActivityType(line);
    // Dash for cash and gaps have no line of their own.
    if (type < 0 || type >= ActivityFreeRide || type == ActivityDashForCash || type == ActivityGaps)
        return {};
    if (type == ActivityOpenClass) return {ActivityOpenClass, ActivityOpenClassWaypoint};
    if (type == ActivityHillClimb) return {ActivityHillClimb, ActivityHillClimbWaypoint};
    if (type == ActivityMachineChallenge) return {ActivityMachineChallenge, ActivityMachineChallengeAB};
    return {type};
}

void QvPagePauseEventSelection::loadSettings() {
    engine::UIListContainer* list = menuList();
    if (!list) return;
    const bool racing = mainLayer_ && engine::sameUIName(mainLayer_->name(), RacingLayer);
    for (int i = 0; i < list->childCount(); ++i) {
        engine::UIComponent* line = list->getChild(i);
        bool available = false;
        for (const int type : typesOfLine(line->name()))
            if ((type < ActivityGaps) == racing && !listedActivitiesOfType(ui(), type).empty())
                available = true;
        line->setSelectable(available ? 1 : 0);
    }
    lines_.arrange(list, Spacing);
}

// QvPagePauseTrackSelection

void QvPagePauseTrackSelection::loadSettings() {
    // The free ride from the event type page, else the event chosen on the page before.
    type_ = ActivityFreeRide;
    std::vector<int> types{ActivityFreeRide};
    if (!engine::sameUIName(previousPage, QvPagePauseEventType::PageName)) {
        auto* before = dynamic_cast<QvBasicMenuPage*>(ui().findPage(previousPage));
        const engine::UIListContainer* lines = before ? before->menuList() : nullptr;
        const engine::UIComponent* chosen = lines ? lines->getSelectedComponent() : nullptr;
        types = chosen ? QvPagePauseEventSelection::typesOfLine(chosen->name()) : std::vector<int>{};
        type_ = types.empty() ? -1 : types.front();
    }
    tracks_.clear();
    for (const int type : types)
        for (QvUIActivityChoice& a : listedActivitiesOfType(ui(), type)) {
            // A track once, with its first activity of the event.
            const bool seen = std::any_of(tracks_.begin(), tracks_.end(), [&](const QvUIActivityChoice& t) {
                return engine::sameUIName(t.track, a.track);
            });
            if (!seen) tracks_.push_back(std::move(a));
        }
    fillList();
    platform::trace(platform::TraceLevel::Info, "UI", "the pause lists %d tracks of activity type %d",
                    int(tracks_.size()), type_);
    if (!movie()) showList(true);
}

void QvPagePauseTrackSelection::formatRow(engine::UIComponent* row, int, int dataIndex) {
    // The track list's own name of the track.
    const bool entry = dataIndex >= 0 && std::size_t(dataIndex) < tracks_.size();
    formatPauseListRow(row, entry ? std::string_view(tracks_[std::size_t(dataIndex)].displayName) : "", 79);
}

void QvPagePauseTrackSelection::beginShow() {
    QvPagePauseMenu::beginShow();
    showLines(0, false);
    showList(false);
}

void QvPagePauseTrackSelection::chooseNextPage() {
    const QvUIDynamicList* l = list();
    const int index = l ? l->getSelectedItemIndex() : -1;
    auto* options =
        dynamic_cast<QvPagePauseActivityOptions*>(ui().findPage(QvPagePauseActivityOptions::PageName));
    if (index < 0 || std::size_t(index) >= tracks_.size() || !options) {
        nextPage = name();
        return;
    }
    // The track's activity, loaded with the world once its options are confirmed.
    options->setTarget(tracks_[std::size_t(index)], QvPagePauseActivityOptions::LoadOtherTrack);
    nextPage = QvPagePauseEventOptions::PageName;
}

} // namespace game
