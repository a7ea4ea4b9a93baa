// Follow the leader: at the start the activity draws a list of stunt combos from the combo
// tables of its activity file, each combo's tier drawn around a level the difficulty sets;
// every rider lands tricks holding the stunts of the combos, in list order, one of the first
// three open combos at a time. The first to complete the list ends the event; the riders rank
// by combos left, then score, then the time of their last combo.
#pragma once

#include "game/shell/activities/qv_activity_networked.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace game {

class QvStuntTable;

struct FollowTheLeaderCombo {
    static constexpr int MaxStunts = 6;
    std::uint8_t done = 0;
    std::uint8_t tier = 0;
    std::uint8_t stuntCount = 0;
    float points = 0.0f;
    // The stunts' indices in the use table (-1: none there) and their codes.
    std::array<std::int32_t, MaxStunts> indices{};
    std::array<std::int32_t, MaxStunts> codes{};
};

class FollowTheLeaderPlayerData : public engine::VNObject {
public:
    static constexpr std::uint32_t MessageGroup = 0x80;
    static constexpr int MaxCombos = 20;
    FollowTheLeaderPlayerData();

    engine::PlayerBase* player = nullptr;
    std::array<FollowTheLeaderCombo, MaxCombos> combos{};
    std::int32_t comboCount = 0;
    std::int32_t remaining = 0x7FFFFFFF;
    float score = 0.0f;
    float lastComboTime = 3.4028235e38f;
};

class QvActivityFollowTheLeader : public QvNetworkedActivity {
public:
    static constexpr std::int32_t LeaderMessageKind = 10;
    enum LeaderMessage : std::int32_t {
        LeaderComboDone = 0,
        LeaderDataChanged = 1,
        LeaderRankingChanged = 2, // data: s32, 1 (0 at the countdown)
        LeaderFinalRanking = 3,   // data: the players
    };
    static constexpr int MaxCombos = FollowTheLeaderPlayerData::MaxCombos;
    static constexpr int StuntUseSize = 88;
    // Stunt codes beyond the numbered stunts.
    enum StuntCode : std::int32_t {
        CodeBackflip = 256,
        CodeWheelie = 512,
        CodeStoppie = 1024,
        CodeLeft360 = 2048,
        CodeRight360 = 4096,
    };
    // A combo table's tiers and combos are bounded by these.
    static constexpr int MaxTiers = 99;
    static constexpr int MaxCombosInTier = 999;
    static constexpr float DefaultDuration = 120.0f;
    static constexpr float CountdownSeconds = 4.1f;
    static constexpr std::size_t PlayerEntrySize = 10;
    static constexpr std::size_t ModeDataSize = 1208;
    static constexpr std::int32_t ModeDataTag = 9;

    QvActivityFollowTheLeader();
    ~QvActivityFollowTheLeader() override;

    // The stunt code of a combo table's value.
    static std::int32_t stuntCode(std::string_view value);

    bool readParameters(engine::ParamFile& file, std::string* reason = nullptr) override;
    // Draws the list from the file's "Combos" tables; no list without "NumTiers".
    void readCombos(engine::ParamFile& file);
    void setup(const QvActivityInfo* info, engine::TerrainSurface* ground) override;
    std::int32_t addParticipant(engine::PlayerBase* player) override;
    std::int32_t removeParticipant(engine::PlayerBase* player) override;
    void reset() override;
    void setStartPose(const engine::Vec3& position, const engine::Vec3& direction) override;
    void onCountdown() override;
    void onFinished() override;
    int tick(float dt) override;
    std::int32_t onTricksCommitted(engine::RacerRecord* racer, std::int32_t landed,
                                   float multiplier) override;
    std::int32_t onRaceOver() override;
    std::int32_t sendModeData() override;
    void sendResults() override;
    void onResultsMessage(const std::uint8_t* payload, std::size_t length, std::int32_t connection) override;
    std::int32_t onMessage(QvActivitySession* session, const std::uint8_t* message, std::size_t size,
                           std::int32_t connection) override;
    std::int32_t onRawData(QvActivitySession* session, const void* data, std::size_t length,
                           std::int32_t connection) override;

    FollowTheLeaderPlayerData* dataOf(const engine::PlayerBase* player) const;
    // The list copied to the player, its points from the player's stunt table.
    void setCombos(FollowTheLeaderPlayerData& data);
    // Checks the committed tricks against the first three open combos of the player.
    void checkCombos(FollowTheLeaderPlayerData& data, const engine::RacerRecord& racer);
    // Riders first, then fewer combos left, higher score, earlier last combo.
    void rank();

    // The stunt table of a participant's rider (none: every stunt is worth nothing).
    std::function<const QvStuntTable*(engine::PlayerBase*)> stuntTableOf;
    // A split screen draws every combo from the first tier.
    bool splitScreen = false;

    std::array<std::unique_ptr<FollowTheLeaderPlayerData>, QvActivitySettings::MaxParticipants> players;
    std::array<std::uint8_t, StuntUseSize> stuntUse{};
    std::array<FollowTheLeaderCombo, MaxCombos> combos{};
    std::int32_t comboCount = 0;
    float difficultyLevel = 0.0f;
    float elapsed = 0.0f;

private:
    void resolve(FollowTheLeaderCombo& combo, const QvStuntTable* table) const;
    void applyPlayerData(const std::uint8_t* payload, std::size_t length, std::int32_t connection);
    void sendPlayerData(std::uint8_t type, bool reliable);
};

} // namespace game
