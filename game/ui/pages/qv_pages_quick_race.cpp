#include "game/ui/pages/qv_pages_quick_race.h"

#include "game/shell/activities/qv_activity_info.h"
#include "game/ui/pages/qv_pages_event_setup.h"

namespace game {
namespace {

void put(std::uint8_t* at, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int b = 0; b < 4; ++b)
        at[b] = static_cast<std::uint8_t>(u >> (8 * b));
}

std::int32_t get(const std::uint8_t* at) {
    std::uint32_t u = 0;
    for (int b = 0; b < 4; ++b)
        u |= std::uint32_t(at[b]) << (8 * b);
    return static_cast<std::int32_t>(u);
}

bool bikeOrAtv(int type) {
    return type == 0 || type == 1;
}

bool isScoreEvent(int event) {
    return event >= EventHighScoreChallenge && event <= EventBigAir;
}

} // namespace

std::array<std::uint8_t, QvQuickRaceSelection::Bytes> QvQuickRaceSelection::encode() const {
    std::array<std::uint8_t, Bytes> out{};
    const std::int32_t fields[8] = {event,    activity,  track,        vehicle1,
                                    vehicle2, bikeClass, physicsModel, vehicleGroup};
    for (int f = 0; f < 8; ++f)
        put(out.data() + 4 * f, fields[f]);
    return out;
}

bool QvQuickRaceSelection::decode(const std::uint8_t* data, std::size_t size, QvQuickRaceSelection& out,
                                  std::string* error, int trackCount, int activityCount) {
    auto fail = [error](const char* why) {
        if (error) *error = why;
        return false;
    };
    if (!data || size != Bytes) return fail("a quick-race selection is 32 bytes");
    QvQuickRaceSelection s;
    s.event = get(data);
    s.activity = get(data + 4);
    s.track = get(data + 8);
    s.vehicle1 = get(data + 12);
    s.vehicle2 = get(data + 16);
    s.bikeClass = get(data + 20);
    s.physicsModel = get(data + 24);
    s.vehicleGroup = get(data + 28);
    if (s.event < 0 || s.event > EventNone) return fail("the selection's event is out of range");
    if (s.track < -1 || (trackCount >= 0 && s.track >= trackCount))
        return fail("the selection's track is out of range");
    if (s.activity < -1 || (activityCount >= 0 && s.activity >= activityCount))
        return fail("the selection's activity is out of range");
    if (s.vehicle1 < 0 || s.vehicle1 > NoVehicle || s.vehicle2 < 0 || s.vehicle2 > NoVehicle)
        return fail("the selection's vehicle is out of range");
    if (s.bikeClass < 0 || s.bikeClass > NoBikeClass)
        return fail("the selection's bike class is out of range");
    if (s.physicsModel < 0 || s.physicsModel > NoPhysics)
        return fail("the selection's physics model is out of range");
    if (s.vehicleGroup < 0 || s.vehicleGroup > NoGroup)
        return fail("the selection's vehicle group is out of range");
    out = s;
    return true;
}

int quickRaceOpponents(const QvQuickRaceSelection& s, std::string_view trackName) {
    if (isSoloTrack(trackName)) return 0;
    const int locals = s.localPlayers();
    const bool machines =
        !bikeOrAtv(s.vehicle1) || (locals == 2 && !bikeOrAtv(s.vehicle2)) || s.vehicleGroup > 2;
    if (machines && s.vehicleGroup != QvQuickRaceSelection::NoGroup) return locals == 2 ? 2 : 3;
    if (s.event == EventFreeRide) return 0;
    return locals == 2 ? 4 : 5;
}

void applyQuickRaceSettings(const QvQuickRaceSelection& s, int activityType, int opponents,
                            QvActivitySettings& out) {
    out.difficulty = 80;
    out.raceMode = QvActivitySettings::RaceCompetition;
    out.opponentCount = opponents;
    if (isScoreEvent(s.event)) {
        out.duration = 180.0f;
        out.laps = 0;
    } else {
        out.duration = 0.0f;
        out.laps = 5;
    }
    if (activityType == ActivityHillClimb || activityType == ActivityHillClimbWaypoint ||
        activityType == ActivityMachineChallengeAB)
        out.laps = 1;
}

QvQuickRaceStart::Step QvQuickRaceStart::accept(bool signInPending) {
    if (waiting_ || asking_ || countdown_ > 0) return Nothing;
    if (signInPending) {
        waiting_ = true;
        return ShowSignInWait;
    }
    asking_ = true;
    return AskConfirmation;
}

QvQuickRaceStart::Step QvQuickRaceStart::update(bool signInPending) {
    if (waiting_) {
        if (signInPending) return Nothing;
        waiting_ = false;
        asking_ = true;
        return AskConfirmation;
    }
    if (countdown_ > 0 && --countdown_ == 0) return StartRace;
    return Nothing;
}

QvQuickRaceStart::Step QvQuickRaceStart::answer(int result, bool inRace) {
    if (!asking_) return Nothing;
    asking_ = false;
    if (result != Yes) return Cancel;
    if (inRace) {
        countdown_ = RaceCountdown;
        return Nothing;
    }
    return StartRace;
}

} // namespace game
