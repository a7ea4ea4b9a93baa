// The lap races (supercross, national, short track, open class and the rest raced round a
// track path): counted laps on the main track path with the computer drivers' path beside
// it, the participants on the grid behind the start gate, a 4.1 s countdown, and the racer
// flags of the race mode (reset onto the track after leaving it, except in practice).
#pragma once

#include "game/shell/qv_activity_networked.h"

namespace game {

class QvActivityRace : public QvNetworkedActivity {
public:
    // The countdown of a race without a drop gate.
    static constexpr float CountdownSeconds = 4.1f;
    // Racers of a competition are put back on the track by the race.
    static constexpr std::uint32_t CompetitionRacerFlags = 0x1400000;
    static constexpr std::uint32_t OffTrackResetRacerFlag = 0x800000;
    // The front row stands this far behind the line; each row behind the one before.
    static constexpr float GridSetBack = 8.0f;
    static constexpr float GridRowSpacing = 24.0f;

    explicit QvActivityRace(std::string_view name = "Race");

    void setRaceMode(std::int32_t mode) override;
    void applySettings() override;
    void onPrepared() override;
    void onCountdown() override;
    // The results of this machine's local riders (message 13): the kind byte, their count,
    // then each one's index, score, race time and best lap.
    void sendResults() override;
    // A dash for cash pays its leader after the first lap; a podium finisher sets the crowd's
    // cameras flashing; a racer without headway is out (but not in a hill climb's practice).
    std::int32_t onLapCompleted(engine::RaceStatusClass* race, engine::RacerRecord* racer) override;
    std::int32_t onRacerFinished(engine::RaceStatusClass* race, engine::RacerRecord* racer) override;
    std::int32_t onDisqualified(engine::RaceStatusClass* race, engine::RacerRecord* racer) override;
    static constexpr std::int32_t MessageHoleShot = 21;
    static constexpr std::int32_t MessageLapBonus = 22;
    static constexpr float LapBonusPoints = 15000.0f;
    void onResultsMessage(const std::uint8_t* payload, std::size_t length, std::int32_t connection) override;
    static constexpr std::size_t ResultEntrySize = 13;
};

} // namespace game
