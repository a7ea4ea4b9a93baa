// The four championship seasons: weekly rounds on the stock tracks against computer riders,
// each round raced as two motos (national) or heats, a last-chance qualifier and a main event
// (supercross); the races the player does not ride are simulated. Points, standings, the
// unlock triggers of "Championships.dat" and the season's part of the profile's bits.
#pragma once

#include "game/shell/catalogues/qv_assets.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class BitStream;
class ParamFile;
} // namespace engine

namespace game {

// Time values that are no result yet.
inline constexpr float TimeToSimulate = 654321.0f;
inline constexpr float TimeFromFile = 654322.0f;
inline constexpr float TimeDidNotStart = 654323.0f;

struct QvChampionshipRound {
    std::uint8_t roundPoints = 0;
    std::uint8_t moto1Position = 0;
    std::uint8_t moto2Position = 0;
    std::uint8_t moto1Points = 0;
    std::uint8_t moto2Points = 0;
    std::uint8_t heat1 = 0;
    std::uint8_t inLcq = 0;
    std::uint8_t inMain = 0;
    std::uint8_t heatPosition = 0;
    std::uint8_t lcqPosition = 0;
    // Overall place (national) or main-event place (supercross); -1 none.
    std::int8_t finalPosition = -1;
    std::uint8_t awardedPoints = 0;
    float qualifyingTime = TimeToSimulate;
    float heatTime = TimeToSimulate;
};

class QvChampionshipRider {
public:
    static constexpr int Rounds = 16;
    void reset(bool isPlayer);
    bool isPlayer() const { return riderIndex == 0; }

    // Season points; -1 before the first booked round.
    std::int32_t totalPoints = -1;
    std::uint8_t standing = 255;
    std::uint8_t riderIndex = 255;
    std::uint8_t assetIndex = 255;
    std::uint8_t redrawn = 0;
    float lapTime = TimeToSimulate;
    std::int8_t gridPosition = -1;
    std::int32_t participantId = -1;
    // 0..2 the pro-rider lists of those kinds, 3 the computer riders.
    std::int32_t assetKind = 3;
    std::array<QvChampionshipRound, Rounds> rounds{};
};

struct QvChampionshipTrigger {
    enum Kind : std::int32_t {
        None = -1,
        WeekNumber,
        NatPoints,
        SXPoints,
        ConsecutiveWins,
        StuntScore,
        HoleShots
    };
    enum : std::uint8_t { Reached = 1, Pending = 2 };
    std::uint8_t challengeTier = 255;
    std::uint8_t flags = 0;
    std::int32_t kind = None;
    std::int32_t threshold = -1;
};

// One finisher of a race, in finishing order, as the race status gives it.
struct QvRaceFinish {
    std::int32_t participantId = -1;
    float totalTime = 0.0f;
    float timeValue = 0.0f;
    std::int32_t value = 0;
    float stuntScore = 0.0f;
};

class QvChampionship : public Serializable {
public:
    enum Type : std::int32_t { National = 0, SuperCross = 1 };
    enum Phase : std::int32_t {
        Practice = 0,
        Start = 1,
        Race1 = 2,
        Race2 = 3,
        Lcq = 4,
        Main = 5,
        Out = 6,
        NoRace = 7
    };
    static constexpr int Weeks = 16;
    static constexpr int Seats = 6;
    static constexpr int MaxTriggers = 255;
    static constexpr std::array<std::uint8_t, 8> PointsTable{10, 8, 7, 6, 5, 4, 3, 2};

    QvChampionship() = default;
    ~QvChampionship() override;
    QvChampionship(const QvChampionship&) = delete;
    QvChampionship& operator=(const QvChampionship&) = delete;

    static QvChampionship* current();
    static void setCurrentChampionship(QvChampionship* season);

    void init(int vehicleType, int riderCount, int type);
    void reset();
    // The library gives the opponents; null leaves their catalogue entries unset.
    void startSeason(QvAssetLibrary* library = nullptr);
    void chooseOpponents(QvAssetLibrary* library);
    // Seats the week's first race without a race world (the front end's case).
    void startRound();
    void nextWeek();
    int nextPhase() const;
    // What the results pages showed for the player's last heat or qualifier.
    void setShownPlace(int place) { shownPlace_ = place; }
    void advanceToNextRace();
    void collectRaceResults(const std::vector<QvRaceFinish>& finishers);
    // A race the player does not ride: finishing order from simulated times of the seated.
    void simulateRace();
    void prepareNextRace();
    void finishRound();
    // A national week raced as one race (the front end's season of our machines): the first
    // moto is simulated, then the race ridden is the second, where the player finished at
    // `place` (0 first) among the seated, the computer riders of the seats in their order
    // around the player; the week booked and the season moved to the next. False, with nothing changed,
    // outside a national's weeks 1 to 16 or without a player.
    bool bookWeekRace(int place);
    // The same in two steps, for the results pages between them: the week's races collected
    // and its points counted with the week counter still on the week raced, then the week
    // closed and the season moved on. A week is collected once until it is closed; closing
    // does nothing (false) without a collected week. `times` are the race's by place (a time
    // that is no finite, positive number is replaced by one in order).
    bool collectWeekRace(int place, const std::vector<float>& times);
    bool closeRacedWeek();
    // A collected week given up (the player failed it and races it again, or left): its
    // results gone, the counter still on it; false without a collected week.
    bool dropCollectedWeek();
    bool weekCollected() const { return weekCollected_; }
    void resetRoundResults();
    void sortRiders(int key, int round = -1);
    void assignParticipants();
    void simulateTimes();
    // The library's challenges decide which pending trigger is offered; 0 when none is.
    int checkTriggers(QvAssetLibrary* library);
    QvChampionshipTrigger* pendingTrigger() const { return pendingTrigger_; }
    // Writes a dynamic entry of the "INGAME" text table.
    using DynamicText = std::function<void(const char* id, const std::string& text)>;
    // The text that tells the player what reached the trigger: the value reached (the week,
    // the points, the wins in a row, the round's stunt score; a holeshot trigger's threshold)
    // goes into "STR_DYN_CHALLENGED_NUMBER", then the kind's text ("STR_TRIGGERED_...") is
    // copied through the lookup, cut to size. Empty for a trigger of no kind.
    void triggerText(const QvChampionshipTrigger& trigger, char* out, std::size_t size,
                     const TextLookup& lookup = {}, const DynamicText& dynamic = {}) const;

    int playerPoints() const;
    int consecutiveWins() const;
    int countRoundsAtPlace(int place) const;
    int playerFinalStanding();
    bool placedInBoth(const QvChampionship& partner, int place) const;
    bool playerInHeat1() const;
    bool hasStarted() const { return week > 1; }
    int lapsOfRace() const { return type == SuperCross && phase != Lcq ? 5 : 3; }
    float completion() const { return week == 0 ? 0.0f : float(week - 1) * 0.0625f; }
    bool isFinalRace() const { return type == National ? phase == Race2 : phase == Main; }
    QvChampionshipRider* findRider(int participantId) const;
    QvChampionshipRider* player() const;
    int riderCount() const { return static_cast<int>(riders_.size()); }
    QvChampionshipRider& rider(int i) { return *riders_[static_cast<std::size_t>(i)]; }
    const QvChampionshipRider& rider(int i) const { return *riders_[static_cast<std::size_t>(i)]; }
    std::vector<QvChampionshipTrigger>& triggers() { return triggers_; }
    // The tracks the file gives the season's rounds, in round order; they repeat when fewer
    // than the weeks.
    std::vector<std::string>& tracks() { return tracks_; }
    const std::vector<std::string>& tracks() const { return tracks_; }
    // The catalogue entries the season's end may unlock, in order (the cars' season's; the
    // four others unlock by their rules).
    std::vector<std::string>& unlocks() { return unlocks_; }
    const std::vector<std::string>& unlocks() const { return unlocks_; }
    // The index in trackNames (the main track list's names, in order) of the track of round
    // `round` (0..15): the season's own tracks when the file gives them, else the round-th
    // track whose name holds "SX" (supercross) or "Nat" (national). -1 when there is none.
    int trackOfRound(int round, const std::vector<std::string>& trackNames) const;
    // Key 2 sorts by these names; without one, riders are named by their row.
    void setNameSource(std::function<std::string(const QvChampionshipRider&)> names) {
        names_ = std::move(names);
    }
    std::string displayName(const QvChampionshipRider& r) const;
    void seedRandom(std::uint32_t seed) { random_ = seed ? seed : 1; }

    // The season's part of the profile's bits. A read that does not fit this season (another
    // type or vehicle, values out of range, more riders or triggers than it has) reads the
    // whole record to stay in step but changes nothing and reports false.
    void serialize(engine::BitStream& stream) override;
    void deserialize(engine::BitStream& stream) override { read(stream); }
    bool read(engine::BitStream& stream);

    std::int32_t type = National;
    std::int32_t phase = NoRace;
    std::int32_t week = 0;
    std::int32_t physicsMode = 0;
    std::int32_t vehicleType = 0;
    std::int32_t difficulty = 0;
    std::int32_t bikeClass = 2;
    std::int32_t sortKey = 0;
    std::int32_t expectedPhase = NoRace;
    // Bits 0..2 completed on difficulty 0..2; bit 3 the player took the current holeshot.
    std::uint8_t flags = 0;
    std::uint8_t holeshots = 0;
    std::int32_t lastPhase = NoRace;
    float raceTime = 0.0f;
    std::int32_t raceValue = 0;
    float bestTime = 60000.0f;
    std::int32_t bestValue = 60000;
    std::int32_t bestPhase = NoRace;
    float stuntScore = 0.0f;
    float raceStunts = 0.0f;

private:
    int currentRound() const;
    int randomBits15();
    // n unique numbers 0..n-1 in random order.
    std::vector<int> draw(int n);
    void bookRace();
    bool laterMovesAhead(const QvChampionshipRider& earlier, const QvChampionshipRider& later, int key,
                         int round) const;

    std::vector<std::unique_ptr<QvChampionshipRider>> riders_;
    std::vector<QvChampionshipTrigger> triggers_;
    std::vector<std::string> tracks_;
    std::vector<std::string> unlocks_;
    QvChampionshipTrigger* pendingTrigger_ = nullptr;
    std::function<std::string(const QvChampionshipRider&)> names_;
    std::uint32_t random_ = 0x6D2B79F5u;
    int shownPlace_ = 0;
    bool weekCollected_ = false;
};

// The four seasons in the order the profile writes them, and the season of the cars.
struct QvSeasons {
    // The cars' national season: the buggy unless the file names another car.
    static constexpr std::int32_t DefaultCarType = 2;
    QvChampionship supercrossMx, supercrossAtv, nationalMx, nationalAtv;
    // Not in the profile's bits, whose layout holds the four: its progress lasts the run.
    QvChampionship nationalCar;
    // Creates them as the settings load does: 12 riders in supercross, 6 in a national.
    QvSeasons();
    std::array<QvChampionship*, 4> inSaveOrder() {
        return {&supercrossMx, &supercrossAtv, &nationalMx, &nationalAtv};
    }
};

// Reads "Championships.dat" into the seasons' triggers and tracks (sections "QV National",
// "ATV National", "QV SuperCross", "ATV SuperCross", and "Car National" when the file has
// it, whose "VehicleType" names the car, 2..8, and each "unlock" a catalogue entry its end
// may unlock). Every trigger the file names is checked:
// false, with the first reason, when one of the four seasons' sections is missing, a
// trigger's section is missing, its "Type" is none of the six or its threshold is missing,
// a track name is empty or longer than 63 characters, a season names more than 16 tracks,
// the car season's vehicle type is no car, or an unlock is empty, longer than 57 characters or
// beyond the eighth; what is sound is kept either way.
bool readChampionships(engine::ParamFile& file, QvSeasons& seasons, std::string* error);

// "01:15.45", "--:--.--" for 0, "99:99.99" beyond an hour and a half of minutes.
void formatRaceTime(char* out, std::size_t size, float seconds, bool hundredths);
// Times, preseed places (below 3.0) and the sentinels as the results pages show them; the
// texts through the lookup ("INGAME" table).
void formatRoundTime(char* out, std::size_t size, float value, const TextLookup& lookup = {});

} // namespace game
