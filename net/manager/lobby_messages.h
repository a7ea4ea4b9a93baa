// The lobby's messages (session messages 17 to 24: the game setup, the participant records,
// the request for a short record, the continue) and the start record (a raw datagram of 1208
// bytes: kind 22, the setup, the inclusion flags and the included participants' full
// records). Little-endian. Every reader checks the exact length, the ranges and that each
// record sits in the slot it names, and refuses anything else.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace net {

inline constexpr std::uint8_t MsgGameSetup = 17, MsgFullRecord = 18, MsgShortRecord = 19,
                              MsgShortRecordTo = 20, MsgRequestRecord = 21, MsgContinue = 24;
inline constexpr std::size_t GameSetupSize = 32, FullRecordSize = 140, ShortRecordSize = 80, ContinueSize = 8;
inline constexpr int LobbySlots = 6;
inline constexpr std::int32_t StartRecordKind = 22;
inline constexpr std::size_t StartRecordSize = 1208, StartDataSize = 900;
// A record's slot and its sender's status, after the 21-byte name.
inline constexpr std::size_t RecordSlotOffset = 24, RecordStatusOffset = 28, RecordNameSize = 21;

struct GameSetup {
    std::int32_t vehicleMask = -1;
    std::int32_t customTrackCrc = 0; // 0: a stock track
    std::int32_t customTrackValue = 0;
    std::int32_t trackId = 0;
    std::int32_t activityId = 0;
    std::int32_t laps = 5;
    float duration = 0.0f;
    std::int32_t difficulty = 0;
    bool operator==(const GameSetup&) const = default;
};

void writeGameSetup(std::uint8_t* out, const GameSetup& s);
// Refuses a length other than 32, negative track or activity ids, laps outside 0-99, a
// duration that is not finite or is negative, a difficulty outside 0-100.
bool readGameSetup(const std::uint8_t* data, std::size_t length, GameSetup& s);

// The slot a participant record names; -1 for a record of the wrong length or a slot outside
// 0-5.
int recordSlot(const std::uint8_t* record, std::size_t length);
// The record's name as text that is safe to show (printable ASCII, at most 20 characters).
void recordName(const std::uint8_t* record, char (&out)[RecordNameSize]);

struct StartRecord {
    GameSetup setup;
    std::array<std::int32_t, LobbySlots> included{};
    std::array<std::array<std::uint8_t, FullRecordSize>, LobbySlots> records{};
    int count() const;
};

void writeStartRecord(std::uint8_t* out, const StartRecord& r);
// Refuses a short datagram, another kind, a data length other than 900, flags other than 0
// and 1, a count that is not the flags' sum, and an included record naming another slot.
bool readStartRecord(const std::uint8_t* data, std::size_t length, StartRecord& r);

void writeContinue(std::uint8_t* out, std::int32_t activityId);
bool readContinue(const std::uint8_t* data, std::size_t length, std::int32_t& first,
                  std::int32_t& activityId);

} // namespace net
