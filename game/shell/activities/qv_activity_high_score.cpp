#include "game/shell/activities/qv_activity_high_score.h"

#include "engine/race/racer_record.h"
#include "game/shell/world/qv_player.h"
#include "game/vehicles/qv_vehicle.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace game {

using engine::PlayerBase;
using engine::RacerRecord;
using engine::RaceStatusClass;

QvActivityHighScoreChallenge::QvActivityHighScoreChallenge() : QvNetworkedActivity("HighScoreChallenge") {
    RaceStatusClass& r = race();
    r.racerTimeLimit = DefaultDuration;
    r.startDelay = 0.0f;
    r.raceMode = RaceStatusClass::ModeFreeRoam;
    r.minTimeOnGround = 0.5f;
    settings.duration = DefaultDuration;
}

void QvActivityHighScoreChallenge::setup(const QvActivityInfo* definition, engine::TerrainSurface* terrain) {
    QvNetworkedActivity::setup(definition, terrain);
    // A definition that gives no time of its own runs the challenge's.
    if (settings.duration <= 0.0f) settings.duration = DefaultDuration;
    isCombo = getActivityType() == ActivityComboChallenge ? 1 : 0;
    isBigAir = getActivityType() == ActivityBigAirChallenge ? 1 : 0;
}

QvActivityHighScoreChallenge::ScoreRecord* QvActivityHighScoreChallenge::recordOf(const PlayerBase* player) {
    if (!player) return nullptr;
    for (ScoreRecord& s : scores)
        if (s.player == player) return &s;
    return nullptr;
}

std::int32_t QvActivityHighScoreChallenge::addParticipant(PlayerBase* player) {
    if (!QvNetworkedActivity::addParticipant(player)) return 0;
    if (!recordOf(player))
        for (ScoreRecord& s : scores)
            if (!s.player) {
                s = ScoreRecord{};
                s.player = player;
                break;
            }
    return 1;
}

std::int32_t QvActivityHighScoreChallenge::removeParticipant(PlayerBase* player) {
    if (!QvNetworkedActivity::removeParticipant(player)) return 0;
    if (ScoreRecord* s = recordOf(player)) *s = ScoreRecord{};
    return 1;
}

void QvActivityHighScoreChallenge::reset() {
    for (ScoreRecord& s : scores) {
        if (isBigAir) s.best = 0.0f;
        s.last = 0.0f;
        s.combos = s.biggestCombo = s.totalStunts = 0;
    }
    QvNetworkedActivity::reset();
}

void QvActivityHighScoreChallenge::onCountdown() {
    race().startDelay = CountdownSeconds;
    QvNetworkedActivity::onCountdown();
}

void QvActivityHighScoreChallenge::rank() {
    const auto before = [](const ScoreRecord& a, const ScoreRecord& b) {
        if ((a.player != nullptr) != (b.player != nullptr)) return a.player != nullptr;
        if (a.best != b.best) return a.best > b.best;
        if (a.combos != b.combos) return a.combos > b.combos;
        return a.biggestCombo > b.biggestCombo;
    };
    for (std::size_t pass = 0; pass + 1 < scores.size(); ++pass)
        for (std::size_t i = 0; i + 1 < scores.size(); ++i)
            if (before(scores[i + 1], scores[i])) std::swap(scores[i], scores[i + 1]);
}

void QvActivityHighScoreChallenge::onFinished() {
    rank();
    QvNetworkedActivity::onFinished();
}

int QvActivityHighScoreChallenge::tick(float dt) {
    const int result = QvNetworkedActivity::tick(dt);
    // Points the racer earned outside a trick (a gap cleared) count as a trick's would; a big
    // air challenge counts its jumps alone.
    if (!isBigAir)
        for (ScoreRecord& s : scores) {
            const QvVehicle* v = s.player ? vehicleOf(s.player) : nullptr;
            const RacerRecord* r = v ? v->racer() : nullptr;
            if (!r || r->score == s.last || !std::isfinite(r->score)) continue;
            s.last = r->score;
            s.best = std::max(s.best, s.last);
        }
    if (state == StateRacing) {
        float left = race().racerTimeLimit - race().raceTime;
        announceKind(ScoreMessageKind, ScoreTimeLeft, &left);
    }
    return result;
}

std::int32_t QvActivityHighScoreChallenge::onTricksCommitted(RacerRecord* racer, std::int32_t landed,
                                                             float multiplier) {
    const std::int32_t stunts = racer ? racer->trickCount : 0;
    ScoreRecord* s =
        landed && racer && (!isCombo || stunts > 1) ? recordOf(findPlayerOfRacer(racer)) : nullptr;
    if (s) {
        bool better = true;
        if (isBigAir) {
            const float unit = race().scoreUnit > 0.0f ? race().scoreUnit : 1.0f;
            const float jump = unit * std::floor(racer->pendingTrickPoints / unit * multiplier);
            better = jump > s->best;
            racer->score = std::max(s->best, jump);
        }
        s->last = racer->score;
        s->best = std::max(s->best, racer->score);
        if (stunts > 1) ++s->combos;
        s->biggestCombo = std::max(s->biggestCombo, stunts);
        s->totalStunts += stunts;
        sendResults();
        announceKind(ScoreMessageKind, better ? ScoreTrick : ScoreBigAirNotBetter, s);
    }
    return QvNetworkedActivity::onTricksCommitted(racer, landed, multiplier);
}

void QvActivityHighScoreChallenge::sendResults() {
    std::uint8_t payload[2 + QvActivitySettings::MaxParticipants * ResultEntrySize] = {};
    payload[0] = static_cast<std::uint8_t>(kindBit & 0xFF);
    std::size_t n = 0;
    for (const ScoreRecord& s : scores) {
        const auto* player = dynamic_cast<const QvPlayer*>(s.player);
        if (!player || player->getEffectivePlayerType() != QvPlayer::LocalHuman) continue;
        std::uint8_t* e = payload + 2 + n * ResultEntrySize;
        e[0] = static_cast<std::uint8_t>(session ? session->indexOnMachine(s.player) : player->slot);
        std::memcpy(e + 1, &s.last, 4);
        std::memcpy(e + 5, &s.combos, 4);
        std::memcpy(e + 9, &s.biggestCombo, 4);
        std::memcpy(e + 13, &s.totalStunts, 4);
        ++n;
    }
    payload[1] = static_cast<std::uint8_t>(n);
    sendMessage(MsgResults, payload, 2 + n * ResultEntrySize, true);
    QvNetworkedActivity::sendResults();
}

void QvActivityHighScoreChallenge::onResultsMessage(const std::uint8_t* payload, std::size_t length,
                                                    std::int32_t connection) {
    QvNetworkedActivity::onResultsMessage(payload, length, connection);
    if (length < 2 || payload[0] != static_cast<std::uint8_t>(kindBit & 0xFF) || !session) return;
    const std::size_t n = std::min<std::size_t>(payload[1], (length - 2) / ResultEntrySize);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* e = payload + 2 + i * ResultEntrySize;
        for (ScoreRecord& s : scores) {
            if (!s.player || !playsFrom(s.player, connection) || session->indexOnMachine(s.player) != e[0])
                continue;
            float last = 0;
            std::int32_t combos = 0, biggest = 0, total = 0;
            std::memcpy(&last, e + 1, 4);
            std::memcpy(&combos, e + 5, 4);
            std::memcpy(&biggest, e + 9, 4);
            std::memcpy(&total, e + 13, 4);
            if (QvVehicle* v = vehicleOf(s.player))
                if (v->racer()) v->racer()->score = last;
            s.last = last;
            s.best = std::max(s.best, last);
            if (biggest > 1) ++s.combos;
            s.biggestCombo = std::max(s.biggestCombo, biggest);
            s.combos = combos;
            s.totalStunts = total;
            break;
        }
    }
}

} // namespace game
