// The network side of a LAN race, on every machine of it: the race the host's start record
// prepared becomes the game's race, the race's start time and results cross the game session,
// each machine tells the others where its own racer is and follows theirs, and sets what it
// hears against where it showed those racers at the same race time.
#pragma once

#include "net/manager/net_manager.h"

#include <functional>
#include <memory>
#include <string>

namespace game {

class QvGame;

// The tracks a LAN game races, by their id in the game setup: the stock ones, which every
// machine holds under the same names (a peer's text never names a track). -1: none of them.
int lanTrackId(const std::string& track);

// A run of fixed steps takes them as fast as its machine runs them, every machine at a pace of
// its own, so a clock that counted them would run apart on each: there the shared clock counts
// real seconds, times the run's time-lapse, and runs alike on every machine of the game. A
// game on the real clock counts its steps, which follow it.
class QvSharedClockPace {
public:
    // The seconds the shared clock counts for a step of the game.
    float seconds(const QvGame* game, float step);
    // A longer gap between two steps (a clock that jumped) counts nothing.
    static constexpr float MostCounted = 600.0f;
    // Real seconds: a steady clock unless a test sets its own.
    std::function<double()> realSeconds;

private:
    double last_ = -1.0;
};

// The local rider's records, full and short, tell the others the type of the vehicle the
// game's race names when the records are sent (-1, none of ours, for a name of no kind).
void qvRecordOwnVehicle(net::NetManager& manager, const QvGame* game);

class QvLanRace {
public:
    QvLanRace(net::NetworkSession& session, net::NetworkGlobalTime& clock);
    ~QvLanRace();
    QvLanRace(const QvLanRace&) = delete;
    QvLanRace& operator=(const QvLanRace&) = delete;

    // Sets the game's race from the start record, on every machine the same: its track and
    // laps, the participants' grid with this machine's own racer, and the session's id as the
    // seed; and the game's races run on this session. False, with why, for a start record
    // this game cannot race.
    bool prepare(const net::PreparedRace& race, bool hosting, QvGame& game, std::string& error);
    // One step of the race's network, after the session's own turn.
    void turn(float seconds);
    // The game's race has gone: nothing more looks at it.
    void leaveGame();
    // "LAN racers: ..." on standard output: the states sent and heard, the largest difference
    // of a racer's position against its machine, and the bytes sent a race second.
    void printFigures() const;

    struct Parts;

private:
    std::unique_ptr<Parts> parts_;
};

} // namespace game
