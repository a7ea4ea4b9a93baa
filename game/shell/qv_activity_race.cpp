#include "game/shell/qv_activity_race.h"

#include "engine/race/racer_record.h"
#include "game/shell/qv_activity_manager.h"
#include "game/shell/qv_player.h"
#include "game/vehicles/qv_vehicle.h"

#include <algorithm>
#include <cstring>

namespace game {

using engine::RaceStatusClass;
using engine::Vec3;

QvActivityRace::QvActivityRace(std::string_view name) : QvNetworkedActivity(name) {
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
    QvNetworkedActivity::onPrepared();
}

void QvActivityRace::onCountdown() {
    race().startDelay = CountdownSeconds;
    QvNetworkedActivity::onCountdown();
}

std::int32_t QvActivityRace::onLapCompleted(RaceStatusClass* r, engine::RacerRecord* racer) {
    QvNetworkedActivity::onLapCompleted(r, racer);
    if (getActivityType() != ActivityDashForCash || raceMode != QvActivitySettings::RaceCompetition) return 0;
    for (engine::RacerRecord* x = racer; x; x = x->next)
        if (x->position == 1 && x->laps == 1) {
            race().addPoints(x, LapBonusPoints);
            announce(MessageLapBonus, x);
        }
    return 0;
}

std::int32_t QvActivityRace::onRacerFinished(RaceStatusClass* r, engine::RacerRecord* racer) {
    if (raceMode == QvActivitySettings::RaceCompetition && !flashGroups().empty() && racer &&
        racer->position >= 1 && racer->position <= 3) {
        const bool winner = (racer->flags & 0x4u) && racer->position == 1;
        burstFlashes(scene ? scene->flashBurstTime() : 1.0f,
                     scene ? (winner ? scene->winnerFlashLevel() : scene->finisherFlashLevel()) : 1.0f);
    }
    return QvNetworkedActivity::onRacerFinished(r, racer);
}

std::int32_t QvActivityRace::onDisqualified(RaceStatusClass*, engine::RacerRecord* racer) {
    if (getActivityType() == ActivityHillClimb && raceMode == QvActivitySettings::RacePractice) return 0;
    announce(MessageRacerFinished, racer);
    return 0;
}

void QvActivityRace::sendResults() {
    std::uint8_t payload[2 + QvActivitySettings::MaxParticipants * ResultEntrySize] = {};
    payload[0] = static_cast<std::uint8_t>(kindBit & 0xFF);
    std::size_t n = 0;
    for (engine::PlayerBase* p : participants()) {
        const auto* player = dynamic_cast<const QvPlayer*>(p);
        const QvVehicle* v = vehicleOf(p);
        if (!player || player->getEffectivePlayerType() != QvPlayer::LocalHuman || !v || !v->racer())
            continue;
        if (n == QvActivitySettings::MaxParticipants) break;
        std::uint8_t* e = payload + 2 + n * ResultEntrySize;
        e[0] = static_cast<std::uint8_t>(session ? session->indexOnMachine(p) : player->slot);
        const float values[3] = {v->racer()->score, v->racer()->raceTime, v->racer()->bestLapTime};
        std::memcpy(e + 1, values, sizeof values);
        ++n;
    }
    payload[1] = static_cast<std::uint8_t>(n);
    sendMessage(MsgResults, payload, 2 + n * ResultEntrySize, true);
    QvNetworkedActivity::sendResults();
}

void QvActivityRace::onResultsMessage(const std::uint8_t* payload, std::size_t length,
                                      std::int32_t connection) {
    QvNetworkedActivity::onResultsMessage(payload, length, connection);
    if (length < 2 || payload[0] != static_cast<std::uint8_t>(kindBit & 0xFF) || !session) return;
    // No more entries than the message holds.
    const std::size_t n = std::min<std::size_t>(payload[1], (length - 2) / ResultEntrySize);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* e = payload + 2 + i * ResultEntrySize;
        for (engine::PlayerBase* p : participants()) {
            if (!playsFrom(p, connection) || session->indexOnMachine(p) != e[0]) continue;
            QvVehicle* v = vehicleOf(p);
            if (!v || !v->racer()) break;
            float values[3];
            std::memcpy(values, e + 1, sizeof values);
            v->racer()->score = values[0];
            v->racer()->raceTime = values[1];
            v->racer()->bestLapTime = values[2];
            break;
        }
    }
}

} // namespace game
