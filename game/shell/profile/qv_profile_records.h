// What the profile keeps of the player's races besides its own part of "Save.dat": the
// menu's last choices and the best lap of each track, activity and vehicle. They follow the
// profile's part in "Save.dat" as a block of their own, so that a save without them (an
// older one, zero from there on) still loads, with none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// The menu's last choice by the names of what was chosen, so that it survives lists that
// changed in between (a user track added or gone).
struct QvLastChoice {
    std::string track;
    std::string activity;
    std::string vehicle;
    std::int32_t opponents = 0;
    bool operator==(const QvLastChoice&) const = default;
};

struct QvLapRecord {
    std::string track;
    std::string activity;
    std::string vehicle;
    float bestLap = 0.0f;
    bool operator==(const QvLapRecord&) const = default;
};

class QvProfileRecords {
public:
    static constexpr std::size_t MaxRecords = 128;
    static constexpr std::size_t MaxNameLength = 64;
    static constexpr std::uint8_t Tag[4] = {'K', 'P', 'R', '1'};

    // 0 when there is none. Names are matched without regard to case.
    float bestLap(std::string_view track, std::string_view activity, std::string_view vehicle) const;
    // Keeps the lap when it beats the record (or there was none); true then. A lap that is
    // no positive number, a name that is empty or too long, or a table full of other
    // records keeps nothing.
    bool offerLap(std::string_view track, std::string_view activity, std::string_view vehicle, float seconds);
    const std::vector<QvLapRecord>& records() const { return records_; }

    const std::optional<QvLastChoice>& lastChoice() const { return lastChoice_; }
    // False (nothing kept) for names that are empty or too long.
    bool setLastChoice(const QvLastChoice& choice);

    void clear();

    // The block into out: the bytes used, 0 when it does not fit.
    std::size_t write(std::span<std::uint8_t> out) const;

    enum class ReadResult { None, Read, Damaged };
    // The block at the start of in. None (nothing changed) when there is no block, as in an
    // older save; Damaged (nothing changed, why says why) when its tag is there but its
    // length, sum or contents are not what write makes.
    ReadResult read(std::span<const std::uint8_t> in, std::string* why = nullptr);

private:
    std::vector<QvLapRecord> records_;
    std::optional<QvLastChoice> lastChoice_;
};

} // namespace game
