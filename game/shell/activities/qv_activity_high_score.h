// The score challenges (high score, combo and big air): for a set time each rider scores
// with tricks, which the race status turns into points and commits on landing; the activity
// keeps a score record a participant, tells the overlays and the sounds of every scored
// trick and ranks the riders at the end.
#pragma once

#include "game/shell/activities/qv_activity_networked.h"

#include <array>
#include <cstdint>

namespace game {

class QvActivityHighScoreChallenge : public QvNetworkedActivity {
public:
    // Messages of kind 4 besides the activity's own.
    static constexpr std::int32_t ScoreMessageKind = 4;
    enum ScoreMessage : std::int32_t {
        ScoreTrick = 0,           // data: the score record
        ScoreBigAirNotBetter = 1, // data: the score record
        ScoreTimeLeft = 2,        // data: float seconds left
    };
    static constexpr float DefaultDuration = 120.0f;
    static constexpr float CountdownSeconds = 4.1f;
    static constexpr std::size_t ResultEntrySize = 17;

    struct ScoreRecord {
        engine::PlayerBase* player = nullptr;
        float best = 0.0f;
        float last = 0.0f;
        // Committed tricks of more than one stunt, the most stunts in one, the stunts in all.
        std::int32_t combos = 0;
        std::int32_t biggestCombo = 0;
        std::int32_t totalStunts = 0;
    };

    QvActivityHighScoreChallenge();

    void setup(const QvActivityInfo* info, engine::TerrainSurface* ground) override;
    std::int32_t addParticipant(engine::PlayerBase* player) override;
    std::int32_t removeParticipant(engine::PlayerBase* player) override;
    void reset() override;
    void onCountdown() override;
    void onFinished() override;
    int tick(float dt) override;
    std::int32_t onTricksCommitted(engine::RacerRecord* racer, std::int32_t landed,
                                   float multiplier) override;
    void sendResults() override;
    void onResultsMessage(const std::uint8_t* payload, std::size_t length, std::int32_t connection) override;

    ScoreRecord* recordOf(const engine::PlayerBase* player);
    // The records in their ranking: riders before free records, then by best score, combos
    // and biggest combo; ties keep their order.
    void rank();

    std::int32_t isCombo = 0;
    std::int32_t isBigAir = 0;
    std::array<ScoreRecord, QvActivitySettings::MaxParticipants> scores{};
};

} // namespace game
