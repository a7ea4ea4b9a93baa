#include "game/shell/activities/qv_activity_manager.h"

#include "engine/core/data/host_path.h"
#include "engine/core/input_event.h"
#include "game/shell/activities/activity_types.h"
#include "game/shell/activities/qv_activity.h"
#include "game/shell/activities/qv_activity_follow_leader.h"
#include "game/shell/activities/qv_activity_free_ride.h"
#include "game/shell/activities/qv_activity_ghost.h"
#include "game/shell/activities/qv_activity_high_score.h"
#include "game/shell/activities/qv_activity_info.h"
#include "game/shell/activities/qv_activity_race.h"
#include "game/shell/activities/qv_activity_waypoint.h"

#include <algorithm>
#include <new>

namespace game {

const QvActivityInfo* findActivityNamed(const QvTrackInfo& track, std::string_view name) {
    const std::string wanted = engine::lowerAscii(name);
    for (const QvActivityInfo& a : track.activities)
        if (engine::lowerAscii(a.name) == wanted) return &a;
    for (const QvActivityInfo& a : track.activities)
        if (engine::lowerAscii(a.name).find(wanted) != std::string::npos) return &a;
    return nullptr;
}

QvActivityManager::QvActivityManager() : VNObject(MessageGroup) {}

QvActivityManager::~QvActivityManager() {
    // The activities go before the tree lets their race status go.
    activities_.clear();
}

std::unique_ptr<QvActivity> QvActivityManager::newActivityOfType(std::int32_t type, std::int32_t raceMode) {
    if (type < 0 || type >= ActivityTypeCount) return nullptr;
    switch (type) {
    case ActivityGaps:
        return nullptr;
    case ActivityFreeRide:
        return std::unique_ptr<QvActivity>(new (std::nothrow) QvActivityFreeRide());
    case ActivityOpenClassWaypoint:
    case ActivityHillClimbWaypoint:
    case ActivityMachineChallengeWaypoint:
        return std::unique_ptr<QvActivity>(new (std::nothrow) QvActivityWaypointRace());
    case ActivityFollowTheLeader:
        return std::unique_ptr<QvActivity>(new (std::nothrow) QvActivityFollowTheLeader());
    case ActivityHighScoreChallenge:
    case ActivityComboChallenge:
    case ActivityBigAirChallenge:
        return std::unique_ptr<QvActivity>(new (std::nothrow) QvActivityHighScoreChallenge());
    default:
        if (raceMode == QvActivitySettings::RaceGhost && activityTypeAllowsGhost(type))
            return std::unique_ptr<QvActivity>(new (std::nothrow) QvActivityGhostRace());
        return std::unique_ptr<QvActivity>(new (std::nothrow) QvActivityRace("Race"));
    }
}

void QvActivityManager::initialize(QvActivityScene* scene, QvTrackInfo* track) {
    scene_ = scene;
    track_ = track && !track->activities.empty() ? track : nullptr;
}

std::int32_t QvActivityManager::getCount() const {
    return track_ ? track_->getActivityCount() : 0;
}

QvActivityInfo* QvActivityManager::findDefinition(const QvActivityInfo* after, bool withActivityOnly,
                                                  std::int32_t n) const {
    if (!track_ || n < 0) return nullptr;
    std::size_t i = 0;
    if (after) {
        while (i < track_->activities.size() && &track_->activities[i] != after)
            ++i;
        if (i == track_->activities.size()) return nullptr;
        ++i;
    }
    for (; i < track_->activities.size(); ++i) {
        QvActivityInfo* d = &track_->activities[i];
        if (withActivityOnly && !activityOf(d)) continue;
        if (n-- == 0) return d;
    }
    return nullptr;
}

QvActivityInfo* QvActivityManager::findDefinitionByName(std::string_view text) const {
    return track_ ? track_->findActivityByName(text) : nullptr;
}

QvActivity* QvActivityManager::activityOf(const QvActivityInfo* definition) const {
    for (const Entry& e : activities_)
        if (e.definition == definition) return e.activity.get();
    return nullptr;
}

QvActivity* QvActivityManager::createActivity(QvActivityInfo* definition) {
    if (!definition) return nullptr;
    if (QvActivity* existing = activityOf(definition)) return existing;
    if (scene_) {
        if (!definition->hasStartPosition) {
            definition->startPosition = scene_->defaultStartPosition();
            definition->hasStartPosition = true;
        }
        if (!definition->hasStartDirection) {
            definition->startDirection = scene_->defaultStartDirection();
            definition->hasStartDirection = true;
        }
    }
    std::unique_ptr<QvActivity> activity = newActivityOfType(definition->type, definition->settings.raceMode);
    if (!activity) return nullptr;
    QvActivity* a = activity.get();
    a->manager = this;
    a->scene = scene_;
    if (auto* networked = dynamic_cast<QvNetworkedActivity*>(a))
        networked->setupNetworked(definition, scene_ ? scene_->terrain() : nullptr, session);
    else
        a->setup(definition, scene_ ? scene_->terrain() : nullptr);
    a->load();
    activities_.push_back({definition, std::move(activity)});
    a->attachTo(this, ActivityEventMask);
    return a;
}

std::int32_t QvActivityManager::destroyActivity(const QvActivityInfo* definition) {
    auto it = std::find_if(activities_.begin(), activities_.end(),
                           [&](const Entry& e) { return e.definition == definition; });
    if (it == activities_.end()) return 1;
    if (engine::VirtualNetwork* bus = engine::VirtualNetwork::instance())
        bus->send(this, DestroyMessageKind, 0, it->activity.get(), 0);
    std::unique_ptr<QvActivity> gone = std::move(it->activity);
    activities_.erase(it);
    gone.reset();
    return 1;
}

void QvActivityManager::resetAll() {
    for (Entry& e : activities_)
        e.activity->reset();
}

void QvActivityManager::useMenuMap(bool menu) {
    const bool changed = menuInput != menu;
    menuInput = menu;
    inRaceInput = !menu;
    if (changed && onInputMap) onInputMap(menu);
}

void QvActivityManager::pauseActivities() {
    for (Entry& e : activities_)
        e.activity->pause();
    useMenuMap(true);
}

void QvActivityManager::resumeActivities() {
    for (Entry& e : activities_)
        e.activity->resume();
    useMenuMap(false);
}

void QvActivityManager::addMenuInputReason(std::uint32_t bits) {
    menuInputReasons |= bits;
    useMenuMap(true);
}

void QvActivityManager::clearMenuInput(std::int32_t bits) {
    if (bits > 0) {
        menuInputReasons &= ~static_cast<std::uint32_t>(bits);
        return;
    }
    menuInputReasons = 0;
    useMenuMap(false);
}

int QvActivityManager::keyDown(const engine::InputEvent& event, const engine::ControlState* control) {
    if ((menuInputReasons & ReasonUntilKey) && (event.kind & KeepReasonKinds) == 0)
        menuInputReasons &= ~ReasonUntilKey;
    return GameObject::keyDown(event, control);
}

int QvActivityManager::keyUp(const engine::InputEvent& event, const engine::ControlState* control) {
    return GameObject::keyUp(event, control);
}

} // namespace game
