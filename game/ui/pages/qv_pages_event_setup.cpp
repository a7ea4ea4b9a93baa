#include "game/ui/pages/qv_pages_event_setup.h"

#include "game/shell/activities/qv_activity_info.h"
#include "game/shell/qv_settings.h"
#include "game/ui/core/qv_ui_random.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace game {
namespace {

bool ridesBikeOrAtv(int type) {
    return type == 0 || type == 1;
}

} // namespace

int vehicleGroupOfType(int vehicleType) {
    static constexpr std::array<int, VehicleTypeCount> Groups = {0, 1, 7, 8, 5, 3, 4, 9, 6};
    return vehicleType >= 0 && vehicleType < VehicleTypeCount ? Groups[std::size_t(vehicleType)] : 14;
}

bool isSoloTrack(std::string_view trackName) {
    if (trackName.size() != 4) return false;
    const char f = char(std::tolower(static_cast<unsigned char>(trackName[0])));
    const char s = char(std::tolower(static_cast<unsigned char>(trackName[1])));
    if (f != 'f' || s != 's' || !std::isdigit(static_cast<unsigned char>(trackName[2])) ||
        !std::isdigit(static_cast<unsigned char>(trackName[3])))
        return false;
    const int n = (trackName[2] - '0') * 10 + (trackName[3] - '0');
    return n >= 9 && n <= 13;
}

int splitScreenModeFor(int localPlayers, int playerOneSplitSetting) {
    if (localPlayers < 2) return 0;
    return playerOneSplitSetting != 0 ? 1 : 2;
}

bool ghostRacingOffered(int localPlayers, int activityType) {
    return localPlayers == 1 && activityTypeAllowsGhost(activityType);
}

int maxOpponents(const QvEventOpponents& o, std::string_view trackName) {
    if (o.raceMode == 1 || isSoloTrack(trackName)) return 0;
    const int locals = std::clamp<int>(o.localPlayers, 1, 2);
    const bool bikes = o.group >= 0 && o.group <= 2 && ridesBikeOrAtv(o.playerOneType) &&
                       (locals < 2 || ridesBikeOrAtv(o.playerTwoType));
    return (bikes ? 6 : 4) - locals;
}

int shownOpponents(const QvEventOpponents& o, std::string_view trackName) {
    return std::clamp<int>(o.opponentCount, 0, maxOpponents(o, trackName));
}

void randomizeOpponentTypes(QvEventOpponents& o, const std::function<bool(int type)>& enabled,
                            QvUIRandom& random) {
    for (int i = 0; i < EventOpponentLines; ++i) {
        if (i > 0 && i >= o.opponentCount) continue;
        std::vector<int> options;
        for (int t = 0; t < VehicleTypeCount; ++t)
            if (!enabled || enabled(t)) options.push_back(t);
        if (options.empty()) continue;
        const int current = o.opponentTypes[std::size_t(i)];
        // The option the line holds, or the next enabled one after it.
        auto at = std::find_if(options.begin(), options.end(), [current](int t) { return t >= current; });
        std::size_t pos = at == options.end() ? 0 : std::size_t(at - options.begin());
        const int steps = int(double(random.next()) / 32768.0 * double(options.size()));
        pos = (pos + std::size_t(steps)) % options.size();
        o.opponentTypes[std::size_t(i)] = options[pos];
    }
}

int drawPlayerGridPlace(int racers, QvUIRandom& random) {
    std::array<int, QvParticipantTable::Slots> slots{};
    drawRandomIntegers(slots.data(), QvParticipantTable::Slots, 0, QvParticipantTable::Slots - 1, true,
                       random);
    const int n = std::clamp(racers, 1, QvParticipantTable::Slots);
    int place = 0;
    for (int i = 1; i < n; ++i)
        place += slots[std::size_t(i)] < slots[0] ? 1 : 0;
    return place;
}

int fillEventParticipants(QvSettings& settings, QvActivityInfo& activity, QvEventOpponents& o,
                          std::string_view trackName, QvUIRandom& random) {
    const int max = maxOpponents(o, trackName);
    const int shown = shownOpponents(o, trackName);
    const int locals = std::clamp<int>(o.localPlayers, 1, 2);
    o.opponentCount = shown;
    activity.settings.opponentCount = shown;
    activity.settings.removeAllParticipants();
    // Whatever activity the last race's participants joined lets them go before the table
    // forgets them, so that no activity keeps a participant the table hands out again.
    for (int n = 0; n < settings.participants.count(); ++n)
        if (QvPlayerInfo* p = settings.participants.getAt(n)) p->leaveActivity();
    settings.participants.clear();
    settings.vehicleSetups.clear();
    settings.raceSetup.numComputerRiders = 0;

    std::array<int, QvParticipantTable::Slots> slots{};
    drawRandomIntegers(slots.data(), QvParticipantTable::Slots, 0, QvParticipantTable::Slots - 1, true,
                       random);

    for (int p = 0; p < locals; ++p) {
        QvPlayerInfo* local = settings.participants.add(QvPlayerInfo::Local, p);
        if (!local) break;
        local->vehicleClass = o.bikeClass;
        local->startSlot = slots[std::size_t(p)];
        local->joinActivity(&activity);
    }
    for (int i = 0; i < max && i + locals < QvParticipantTable::Slots; ++i) {
        QvPlayerInfo* computer = settings.participants.add(QvPlayerInfo::Computer, i);
        if (!computer) break;
        computer->vehicleClass = o.bikeClass;
        computer->startSlot = slots[std::size_t(i + locals)];
        if (i < shown) computer->joinActivity(&activity);
    }
    if (o.raceMode == 1 && locals == 1)
        if (QvPlayerInfo* ghost = settings.participants.add(QvPlayerInfo::Ghost, 0)) {
            ghost->vehicleClass = o.bikeClass;
            ghost->startSlot = slots[1];
            ghost->joinActivity(&activity);
        }
    settings.raceSetup.numRiders = static_cast<std::uint8_t>(settings.participants.count());
    settings.raceSetup.numLocalPlayers = static_cast<std::uint8_t>(locals);
    settings.raceSetup.opponentGroup = o.group;
    return settings.participants.count();
}

} // namespace game
