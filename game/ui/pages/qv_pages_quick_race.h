// The quick race's rules: its selection record (eight 32-bit fields, 32 bytes, which a host
// also sends to its peers and which is therefore read back with every field checked), the
// opponents and race settings a selection gives, and the start, which waits for a silent
// sign-in to end before asking to start instead of leaving the player at a sign-out.
#pragma once

#include "game/shell/activities/activity_types.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace game {

struct QvActivitySettings;

struct QvQuickRaceSelection {
    static constexpr std::size_t Bytes = 32;
    static constexpr int NoVehicle = 9;
    static constexpr int NoBikeClass = 4;
    static constexpr int NoPhysics = 2;
    static constexpr int NoGroup = 15;

    std::int32_t event = EventNone;
    // The activity's place among its track's activities and the track's in its list; -1 none.
    std::int32_t activity = -1;
    std::int32_t track = -1;
    std::int32_t vehicle1 = NoVehicle;
    std::int32_t vehicle2 = NoVehicle;
    std::int32_t bikeClass = NoBikeClass;
    std::int32_t physicsModel = NoPhysics;
    std::int32_t vehicleGroup = NoGroup;

    int localPlayers() const { return vehicle2 != NoVehicle ? 2 : 1; }
    bool operator==(const QvQuickRaceSelection&) const = default;

    // The fields in order, each little-endian.
    std::array<std::uint8_t, Bytes> encode() const;
    // False, with the reason and out unchanged, for a record of another size or with a field
    // outside its range (the indexes also below the counts given, when they are not -1).
    static bool decode(const std::uint8_t* data, std::size_t size, QvQuickRaceSelection& out,
                       std::string* error, int trackCount = -1, int activityCount = -1);
};

// The computer opponents of a quick race: 3 (2 with two players) when a player rides no bike
// or ATV or the group is above 2, unless the group is 15 (each opponent rides player one's
// type); otherwise none in free ride and 5 (4 with two players); none on the solo tracks.
int quickRaceOpponents(const QvQuickRaceSelection& s, std::string_view trackName);
// The race settings a quick race writes into its activity: difficulty 80 and single play;
// the score events 180 s and no laps, the others 5 laps (1 on hill climbs and machine
// challenge ab) and no duration.
void applyQuickRaceSettings(const QvQuickRaceSelection& s, int activityType, int opponents,
                            QvActivitySettings& out);

// The start of a quick race from "Start Game", as a sequence of steps the page carries out.
class QvQuickRaceStart {
public:
    enum Step {
        Nothing,
        // Show the wait popup ("STR_QV_LOGIN_TITLE", "STR_QV_WAIT_FOR_SILENT_SIGNIN").
        ShowSignInWait,
        // Pop the wait popup and ask for confirmation.
        AskConfirmation,
        // Pop the question; the page's accept runs (the front end) or the countdown starts.
        StartRace,
        // Pop the question and leave the setup as it was.
        Cancel,
    };
    static constexpr int Yes = 9;
    static constexpr int RaceCountdown = 3;
    static constexpr int FrontEndCountdown = 1;

    // Accept on "Start Game": asks at once, or waits while a silent sign-in runs.
    Step accept(bool signInPending);
    // Every update: the wait ends with the question once the sign-in has ended; in a race
    // the countdown after a yes ends with StartRace.
    Step update(bool signInPending);
    // The question's answer. In a race a yes starts the countdown (the race restarts three
    // updates later); in the front end it starts at once.
    Step answer(int result, bool inRace);

    bool waiting() const { return waiting_; }
    bool asking() const { return asking_; }
    int countdown() const { return countdown_; }

private:
    bool waiting_ = false;
    bool asking_ = false;
    int countdown_ = 0;
};

} // namespace game
