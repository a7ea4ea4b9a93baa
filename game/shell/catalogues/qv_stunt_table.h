// A rider type's stunts: the 46 stunts it can perform with their timing and points, the
// key combination of the first 41, and the depreciation that makes a repeated stunt worth
// less. The game keeps three: motocross, motocross freestyle and ATV.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
class ParamFile;
}

namespace game {

struct QvStuntInfo {
    char name[32] = {};
    char displayName[32] = {};
    float safeTime = 0.0f;
    float holdTime = 0.0f;
    float duration = 0.0f;
    float linkModTime = 0.0f;
    float pointValue = 1000.0f;
    float holdPointValue = 1000.0f;
    std::uint8_t index = 0;
    std::uint8_t usedForBike = 1;
    std::uint8_t hasAnimation = 1;
};

struct QvStuntEntry {
    const QvStuntInfo* info = nullptr;
    float multiplier = 1.0f;
    std::uint8_t keyFlags = 0;
};

// The key-flag bits of "DefaultKeyMapping" letters.
enum QvStuntKey : std::uint8_t {
    StuntKeyC = 0x01,
    StuntKeyT = 0x02,
    StuntKey1 = 0x04,
    StuntKey2 = 0x08,
    StuntKeyL = 0x10,
    StuntKeyR = 0x20,
    StuntKeyU = 0x40,
    StuntKeyD = 0x80,
};

// The key-flag byte of a "DefaultKeyMapping" text (up to 16 characters; other characters
// are ignored).
std::uint8_t parseStuntKeyFlags(std::string_view text);

class QvStuntTable {
public:
    static constexpr int StuntCount = 46;
    // Stunts with a key combination of their own.
    static constexpr int KeyedStunts = 41;
    enum Kind { Motocross = 0, Freestyle = 1, Atv = 2, KindCount = 3 };

    QvStuntTable();
    // A copy's entries point at its own descriptions where the original's pointed at its own.
    QvStuntTable(const QvStuntTable& other);
    QvStuntTable& operator=(const QvStuntTable& other);

    // Reads the table from its parameter file ("Rider\Anim\" and the name) when the data
    // holds it; 0 when it does not, the defaults kept. defaultKeys, when given, receives the
    // first 41 key bytes the file sets.
    int load(std::string_view fileName, int tableIndex,
             std::array<std::uint8_t, KeyedStunts>* defaultKeys = nullptr);
    // The same from a loaded file.
    void read(engine::ParamFile& file, std::array<std::uint8_t, KeyedStunts>* defaultKeys = nullptr);

    QvStuntEntry* getStunt(int index);
    const QvStuntEntry* getStunt(int index) const;
    const QvStuntInfo& info(int index) const { return infos_[static_cast<std::size_t>(index)]; }
    int findStunt(std::string_view name, int* outIndex) const;
    int findByKeyFlags(std::uint8_t flags, int* outIndex) const;
    void resetMultipliers();
    // The entries (description, multiplier, key flags) of another table or record.
    void copyEntries(const QvStuntTable& other);
    void perform(int index);
    // The first 41 key bytes, a zero as 255; returns 41.
    int exportKeys(std::uint8_t* out) const;
    int importKeys(const std::uint8_t* in);

    std::int32_t enabled = 1;
    float restoreFactor = 0.95f;
    float depreciationPct = 0.8f;
    float minimumMultiplier = 0.8f * 0.8f * 0.8f * 0.8f;
    std::int32_t numStuntsToRestoreOne = 4;
    std::int32_t numStuntsToMaxDepletion = 4;

private:
    std::array<QvStuntEntry, StuntCount> entries_{};
    std::array<QvStuntInfo, StuntCount> infos_{};
};

// The file of each kind of table, below "Rider\Anim\".
const char* stuntTableFileName(int kind);

// The table as its parameter file: the depreciation keys, then every stunt with a name, its
// key combination written for the first 41.
std::string writeStuntTableFile(const QvStuntTable& table);

} // namespace game
