#include "net/manager/lobby_messages.h"

#include <cmath>
#include <cstring>

namespace net {

namespace {

void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

std::uint32_t get32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

std::int32_t getS32(const std::uint8_t* p) {
    return std::int32_t(get32(p));
}

constexpr std::size_t FlagsOffset = 4 + GameSetupSize, CountOffset = FlagsOffset + 4 * LobbySlots,
                      RecordsOffset = CountOffset + 4, LengthOffset = StartRecordSize - 4;
static_assert(RecordsOffset + LobbySlots * FullRecordSize == 4 + StartDataSize);

} // namespace

void writeGameSetup(std::uint8_t* out, const GameSetup& s) {
    put32(out, std::uint32_t(s.vehicleMask));
    put32(out + 4, std::uint32_t(s.customTrackCrc));
    put32(out + 8, std::uint32_t(s.customTrackValue));
    put32(out + 12, std::uint32_t(s.trackId));
    put32(out + 16, std::uint32_t(s.activityId));
    put32(out + 20, std::uint32_t(s.laps));
    std::uint32_t bits;
    std::memcpy(&bits, &s.duration, 4);
    put32(out + 24, bits);
    put32(out + 28, std::uint32_t(s.difficulty));
}

bool readGameSetup(const std::uint8_t* data, std::size_t length, GameSetup& out) {
    if (!data || length != GameSetupSize) return false;
    GameSetup s;
    s.vehicleMask = getS32(data);
    s.customTrackCrc = getS32(data + 4);
    s.customTrackValue = getS32(data + 8);
    s.trackId = getS32(data + 12);
    s.activityId = getS32(data + 16);
    s.laps = getS32(data + 20);
    const std::uint32_t bits = get32(data + 24);
    std::memcpy(&s.duration, &bits, 4);
    s.difficulty = getS32(data + 28);
    if (s.trackId < 0 || s.activityId < 0 || s.laps < 0 || s.laps > 99 || !std::isfinite(s.duration) ||
        s.duration < 0.0f || s.difficulty < 0 || s.difficulty > 100)
        return false;
    out = s;
    return true;
}

int recordSlot(const std::uint8_t* record, std::size_t length) {
    if (!record || (length != FullRecordSize && length != ShortRecordSize)) return -1;
    const std::int32_t slot = getS32(record + RecordSlotOffset);
    return slot >= 0 && slot < LobbySlots ? slot : -1;
}

void recordName(const std::uint8_t* record, char (&out)[RecordNameSize]) {
    std::size_t n = 0;
    for (std::size_t i = 0; i + 1 < RecordNameSize && record[i]; ++i)
        out[n++] = record[i] >= 0x20 && record[i] <= 0x7E ? char(record[i]) : '?';
    out[n] = 0;
}

int StartRecord::count() const {
    int n = 0;
    for (std::int32_t f : included)
        n += f ? 1 : 0;
    return n;
}

void writeStartRecord(std::uint8_t* out, const StartRecord& r) {
    std::memset(out, 0, StartRecordSize);
    put32(out, std::uint32_t(StartRecordKind));
    writeGameSetup(out + 4, r.setup);
    for (int i = 0; i < LobbySlots; ++i) {
        const bool in = r.included[std::size_t(i)] != 0;
        put32(out + FlagsOffset + 4 * std::size_t(i), in ? 1 : 0);
        if (in)
            std::memcpy(out + RecordsOffset + FullRecordSize * std::size_t(i),
                        r.records[std::size_t(i)].data(), FullRecordSize);
    }
    put32(out + CountOffset, std::uint32_t(r.count()));
    put32(out + LengthOffset, std::uint32_t(StartDataSize));
}

bool readStartRecord(const std::uint8_t* data, std::size_t length, StartRecord& out) {
    if (!data || length < StartRecordSize || getS32(data) != StartRecordKind ||
        get32(data + LengthOffset) != StartDataSize)
        return false;
    StartRecord r;
    if (!readGameSetup(data + 4, GameSetupSize, r.setup)) return false;
    for (int i = 0; i < LobbySlots; ++i) {
        const std::int32_t flag = getS32(data + FlagsOffset + 4 * std::size_t(i));
        if (flag != 0 && flag != 1) return false;
        r.included[std::size_t(i)] = flag;
        if (!flag) continue;
        std::memcpy(r.records[std::size_t(i)].data(), data + RecordsOffset + FullRecordSize * std::size_t(i),
                    FullRecordSize);
        if (recordSlot(r.records[std::size_t(i)].data(), FullRecordSize) != i) return false;
    }
    if (getS32(data + CountOffset) != r.count()) return false;
    out = r;
    return true;
}

void writeContinue(std::uint8_t* out, std::int32_t activityId) {
    put32(out, 1);
    put32(out + 4, std::uint32_t(activityId));
}

bool readContinue(const std::uint8_t* data, std::size_t length, std::int32_t& first,
                  std::int32_t& activityId) {
    if (!data || length != ContinueSize) return false;
    first = getS32(data);
    activityId = getS32(data + 4);
    return activityId >= 0;
}

} // namespace net
