#include "game/shell/qv_activity_race.h"

namespace game {

using engine::RaceStatusClass;
using engine::Vec3;

QvActivityRace::QvActivityRace(std::string_view name) : QvActivity(name) {
    RaceStatusClass& r = race();
    r.startDelay = 2.35f;
    r.targetLookAheadFactor = 1.0f;
    r.raceMode = RaceStatusClass::ModePathRace;
}

void QvActivityRace::setRaceMode(std::int32_t mode) {
    QvActivity::setRaceMode(mode);
    if (mode == QvActivitySettings::RaceCompetition) racerFlagMask |= CompetitionRacerFlags;
    if (getActivityType() == ActivityHillClimb || mode == QvActivitySettings::RacePractice)
        racerFlagMask &= ~OffTrackResetRacerFlag;
    else
        racerFlagMask |= OffTrackResetRacerFlag;
}

void QvActivityRace::applySettings() {
    QvActivity::applySettings();
    const std::int32_t type = getActivityType();
    if (type == ActivityHillClimb || type == ActivityDashForCash || type == ActivityMachineChallengeAB)
        race().lapCount = 1;
}

void QvActivityRace::onPrepared() {
    placeByTrack();
    QvActivity::onPrepared();
}

void QvActivityRace::onCountdown() {
    race().startDelay = CountdownSeconds;
    QvActivity::onCountdown();
}

} // namespace game
