// A player's saved state: the header the save lists show, the rider (own gear or a pro
// rider) and the vehicles chosen per type and class, the online account, options, overlay
// switches and store points; and the profile's part of "Save.dat", which also carries the
// catalogue's unlocks, the four seasons and the settings' option values.
#pragma once

#include "game/shell/profile/qv_championship.h"
#include "game/shell/profile/qv_profile_header.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class QvTrackList;

// The rider selection.
class MaterialSnapShot : public Serializable {
public:
    void serialize(engine::BitStream& stream) override;
    void deserialize(engine::BitStream& stream) override { readSnapshot(stream); }
    // False (nothing changed) for values no save writes.
    bool readSnapshot(engine::BitStream& stream);
    virtual void reset();
    void copyFrom(const MaterialSnapShot& other);

    std::int32_t customRider = 1;
    std::int32_t gearSetIndex = 0;
    std::array<std::int32_t, 4> gear{-1, -1, -1, -1};
    // 0, 1 the motocross classes' lists, 2 the ATV's, 3 none.
    std::int32_t proRiderKind = 3;
    std::array<std::int32_t, 3> proRider{-1, -1, -1};
    std::array<std::int32_t, 3> proRiderExtra{};
};

// The online statistics block at the start of the save: a 136-byte summary, then per track of
// the stock list a count and that many 148-byte records.
struct QvOnlineStatistics {
    static constexpr int SummarySize = 136;
    static constexpr int RecordSize = 148;
    static constexpr int MaxRecordsPerTrack = 64;
    std::array<std::uint8_t, SummarySize> summary{};
    std::vector<std::vector<std::array<std::uint8_t, RecordSize>>> tracks;
    std::size_t savedSize() const;
};

// What the profile saves and loads besides itself.
struct QvProfileLinks {
    QvSettings* settings = nullptr;
    QvAssetLibrary* library = nullptr;
    // The stock track list (never a user-track list).
    QvTrackList* tracks = nullptr;
    QvSeasons* seasons = nullptr;
    // The jukebox playlists; null writes none.
    Serializable* playlists = nullptr;
    // Given the current mix when a profile is loaded.
    std::function<void(const QvAudioMix&)> applyMix;
};

class QvProfile : public MaterialSnapShot, public QvProfileHeader {
public:
    static constexpr int OverlayCount = 10;
    static constexpr const char* OverlayNames[OverlayCount] = {
        "StuntScore", "LapCount",    "Position",  "LapTime",      "TimeBehindLeader",
        "BestLap",    "Speedometer", "RacingMap", "PreloadMeter", "GateCount"};
    static constexpr std::int32_t MaxStorePoints = 999999999;
    static constexpr std::uint8_t Unset = 255;
    // The fixed part before the bit stream: 9 + 4 + 4 + 156 + 40 + 123 + 80 bytes.
    static constexpr int FixedSize = 416;
    // The block of the cars' season after the layout's end: its tag ("KCAR" low byte first)
    // and version.
    static constexpr std::uint32_t CarSeasonTag = 0x5241434Bu;
    static constexpr std::uint8_t CarSeasonVersion = 1;

    explicit QvProfile(bool secondPlayer = false, QvProfileLinks links = {});
    void reset() override;
    void setLinks(QvProfileLinks links) { links_ = std::move(links); }
    const QvProfileLinks& links() const { return links_; }

    void useDefaultGearSet();
    int getVehicleSelection(int type, int bikeClass);
    void setVehicleSelection(int type, int bikeClass, int index);
    int getProRiderSelection(int kind);
    void setProRiderSelection(int kind, int index);
    bool usesCustomRider(int type, int bikeClass);
    std::string displayName() const { return adjusted(riderName); }
    std::string customDisplayName() const { return adjusted(customRiderName); }
    void setRiderName(std::string_view text) { copyField(riderName, text); }
    void setCustomRiderName(std::string_view text) { copyField(customRiderName, text); }
    const char* getInitials() const { return initials; }
    void setInitials(std::string_view text) { copyField(initials, text); }
    void addStorePoints(std::int64_t x);
    void applyToPlayerSetup();
    void updateCompletion(bool clear);
    float completion();
    bool isPlayerOne() const { return (playerOne & 1) != 0; }

    // The profile's part of "Save.dat"; the bytes used, 0 when the buffer is too small (or no
    // settings record is linked).
    std::size_t save(std::uint8_t* buffer, std::size_t size);
    // The bytes read, or 0 with the reason: a truncated or damaged save is refused and
    // everything it would have changed keeps its value. Unlock bits saved against another
    // catalogue are passed over (the catalogue keeps its state).
    std::size_t load(const std::uint8_t* buffer, std::size_t size, std::string* error = nullptr);
    // Whether the last load applied the unlock bits.
    bool unlocksApplied() const { return unlocksApplied_; }

    std::int32_t reserved = 0;
    std::int32_t gearChosen = 0;
    char accountName[20] = "Player";
    char password[30] = {};
    std::int32_t passwordSet = 0;
    char email[30] = {};
    std::int32_t splitHorizontal = 0;
    std::int32_t vibration = 1;
    std::int32_t controllerPreset = 0;
    std::int32_t vehicleOptionA = 0;
    std::int32_t vehicleOptionB = 1;
    std::array<std::int32_t, OverlayCount> overlays{1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    std::int32_t selectionValue = 1;
    std::uint8_t playerOne = 1;
    std::int32_t storePoints = 0;
    char initials[4] = "AAA";
    char number[4] = "1";
    char customNumber[4] = "1";
    char riderName[32] = "PLAYER";
    char customRiderName[32] = "PLAYER";
    std::array<std::uint8_t, 13> vehicleSelection{};
    QvOnlineStatistics statistics;

private:
    std::string adjusted(const char* name) const;
    int selectionSlot(int type, int bikeClass) const;
    bool loadInto(const std::uint8_t* buffer, std::size_t size, std::string* error, std::size_t& used);

    QvProfileLinks links_;
    bool unlocksApplied_ = false;
};

// "<uniform>_AI.sub" into a 64-character field; false (field emptied) when it does not fit.
bool aiGearSetName(std::string_view uniform, char (&out)[64]);
// A rider number into four characters; false (out "0") outside 0..999.
bool formatRiderNumber(std::int64_t value, char (&out)[4]);

} // namespace game
