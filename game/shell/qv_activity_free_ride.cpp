#include "game/shell/qv_activity_free_ride.h"

namespace game {

using engine::RaceStatusClass;

QvActivityFreeRide::QvActivityFreeRide() : QvActivity("FreeRide") {
    RaceStatusClass& r = race();
    r.racerTimeLimit = 0.0f;
    r.lapCount = 0;
    r.startDelay = 0.0f;
    r.raceMode = RaceStatusClass::ModeFreeRoam;
    r.raceKind = RaceStatusClass::KindPractice;
}

void QvActivityFreeRide::applySettings() {
    QvActivity::applySettings();
    RaceStatusClass& r = race();
    r.startDelay = 0.0f;
    r.racerTimeLimit = 0.0f;
    r.lapCount = 0;
    r.raceKind = RaceStatusClass::KindPractice;
}

void QvActivityFreeRide::onPrepared() {
    placeByTrack();
    QvActivity::onPrepared();
}

} // namespace game
