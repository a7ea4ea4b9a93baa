#include "game/shell/activities/qv_activity_free_ride.h"

#include "engine/scene/toy_manager.h"
#include "game/shell/activities/qv_activity_start_zone.h"

namespace game {

using engine::RaceStatusClass;

QvActivityFreeRide::QvActivityFreeRide() : QvNetworkedActivity("FreeRide") {
    RaceStatusClass& r = race();
    r.racerTimeLimit = 0.0f;
    r.lapCount = 0;
    r.startDelay = 0.0f;
    r.raceMode = RaceStatusClass::ModeFreeRoam;
    r.raceKind = RaceStatusClass::KindPractice;
    installStartZoneTriggerAction();
}

QvActivityFreeRide::~QvActivityFreeRide() {
    enableStartZones(engine::ToyManager::current, false);
}

void QvActivityFreeRide::applySettings() {
    QvActivity::applySettings();
    RaceStatusClass& r = race();
    r.startDelay = 0.0f;
    r.racerTimeLimit = 0.0f;
    r.lapCount = 0;
    r.raceKind = RaceStatusClass::KindPractice;
    enableStartZones(engine::ToyManager::current, true);
}

void QvActivityFreeRide::onPrepared() {
    placeByTrack();
    QvNetworkedActivity::onPrepared();
}

} // namespace game
