// The rules of the event setup pages: how many opponents an event allows, the vehicle group
// a player's vehicle belongs to, the opponents' vehicles drawn over the enabled types, and
// the participants the opponent page writes into the race setup (six distinct start slots,
// the local players first, computer riders after them, a ghost in ghost racing).
#pragma once

#include "game/shell/activities/activity_types.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

namespace game {

class QvSettings;
class QvUIRandom;
struct QvActivityInfo;

inline constexpr int EventOpponentLines = 5;

// The vehicle group the opponent page opens on for a player's vehicle type: the group of
// that type alone (14, every type, for none).
int vehicleGroupOfType(int vehicleType);
// The tracks raced alone: "fs09" to "fs13", without regard to case.
bool isSoloTrack(std::string_view trackName);
// 0 without a second player; with two, 1 when player one's profile splits the screen, else 2.
int splitScreenModeFor(int localPlayers, int playerOneSplitSetting);
// Ghost racing is offered to one local player in an activity type that has ghosts.
bool ghostRacingOffered(int localPlayers, int activityType);

struct QvEventOpponents {
    std::int32_t raceMode = 0;
    std::int32_t group = 14;
    std::int32_t localPlayers = 1;
    // Player one's and two's vehicle types (9: none).
    std::int32_t playerOneType = 0;
    std::int32_t playerTwoType = 9;
    std::int32_t bikeClass = 2;
    // What the activity's settings ask for.
    std::int32_t opponentCount = 0;
    std::array<std::int32_t, EventOpponentLines> opponentTypes{};
};

// 0 in ghost racing and on the solo tracks; 6 less the local players when the group is of
// bikes and ATVs (0 to 2) and every local player rides one; else 4 less the local players.
int maxOpponents(const QvEventOpponents& o, std::string_view trackName);
// The opponents the page shows: the activity's count within 0 .. the maximum.
int shownOpponents(const QvEventOpponents& o, std::string_view trackName);

// Draws each opponent line's vehicle type: the line steps forward from its current type a
// random number of times (0 .. the enabled types less one) over the types enabled for it.
// Line 0 is always drawn, the others while below the activity's opponent count. A line whose
// type is not enabled is first moved to the next enabled one; with none enabled it stays.
void randomizeOpponentTypes(QvEventOpponents& o, const std::function<bool(int type)>& enabled,
                            QvUIRandom& random);

// The player's place on a grid of the racers (the player and the opponents, at most six): six
// distinct start slots are drawn, the player's the first, and the place is the number of the
// racers' slots before it.
int drawPlayerGridPlace(int racers, QvUIRandom& random);

// Writes the race's participants: the participant table and the activity's are cleared, six
// distinct start slots are drawn, the local players join first, then the maximum's computer
// riders (those below the shown count join the activity, the rest stand by), and in ghost
// racing a ghost on the second slot. The race setup's rider and player counts and opponent
// group follow; the activity's opponent count becomes the shown one. The participant count.
int fillEventParticipants(QvSettings& settings, QvActivityInfo& activity, QvEventOpponents& o,
                          std::string_view trackName, QvUIRandom& random);

} // namespace game
