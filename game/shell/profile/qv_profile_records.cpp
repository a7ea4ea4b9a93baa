#include "game/shell/profile/qv_profile_records.h"

#include "engine/core/data/byte_reader.h"
#include "engine/core/data/byte_writer.h"
#include "engine/core/data/host_path.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace game {
namespace {

constexpr std::size_t HeadBytes = 12; // tag, body length, body sum
constexpr std::int32_t MostOpponents = 99;

std::uint32_t sumOf(std::span<const std::uint8_t> bytes) {
    std::uint32_t hash = 2166136261u;
    for (const std::uint8_t b : bytes)
        hash = (hash ^ b) * 16777619u;
    return hash;
}

bool nameFits(std::string_view name) {
    return !name.empty() && name.size() <= QvProfileRecords::MaxNameLength &&
           std::none_of(name.begin(), name.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

bool lapFits(float seconds) {
    return std::isfinite(seconds) && seconds > 0.0f;
}

// Names as the command line and the lists spell them, without regard to case.
bool sameKey(const QvLapRecord& r, std::string_view track, std::string_view activity,
             std::string_view vehicle) {
    return engine::equalsNoCase(r.track, track) && engine::equalsNoCase(r.activity, activity) &&
           engine::equalsNoCase(r.vehicle, vehicle);
}

bool readName(engine::ByteReader& in, std::string& out) {
    return in.readCounted(out, QvProfileRecords::MaxNameLength) && nameFits(out);
}

} // namespace

float QvProfileRecords::bestLap(std::string_view track, std::string_view activity,
                                std::string_view vehicle) const {
    for (const QvLapRecord& r : records_)
        if (sameKey(r, track, activity, vehicle)) return r.bestLap;
    return 0.0f;
}

bool QvProfileRecords::offerLap(std::string_view track, std::string_view activity, std::string_view vehicle,
                                float seconds) {
    if (!lapFits(seconds) || !nameFits(track) || !nameFits(activity) || !nameFits(vehicle)) return false;
    for (QvLapRecord& r : records_)
        if (sameKey(r, track, activity, vehicle)) {
            if (!(seconds < r.bestLap)) return false;
            r.bestLap = seconds;
            return true;
        }
    if (records_.size() >= MaxRecords) return false;
    records_.push_back({std::string(track), std::string(activity), std::string(vehicle), seconds});
    return true;
}

bool QvProfileRecords::setLastChoice(const QvLastChoice& choice) {
    if (!nameFits(choice.track) || !nameFits(choice.activity) || !nameFits(choice.vehicle)) return false;
    QvLastChoice kept = choice;
    kept.opponents = std::clamp(choice.opponents, 0, MostOpponents);
    lastChoice_ = kept;
    return true;
}

void QvProfileRecords::clear() {
    records_.clear();
    lastChoice_.reset();
}

std::size_t QvProfileRecords::write(std::span<std::uint8_t> out) const {
    engine::ByteWriter body;
    body.u8(lastChoice_ ? 1 : 0);
    if (lastChoice_) {
        body.counted(lastChoice_->track);
        body.counted(lastChoice_->activity);
        body.counted(lastChoice_->vehicle);
        body.s32(lastChoice_->opponents);
    }
    body.u16(static_cast<std::uint16_t>(records_.size()));
    for (const QvLapRecord& r : records_) {
        body.counted(r.track);
        body.counted(r.activity);
        body.counted(r.vehicle);
        body.f32(r.bestLap);
    }
    const std::size_t total = HeadBytes + body.bytes.size();
    if (total > out.size()) return 0;
    engine::ByteWriter head;
    head.raw(Tag, sizeof Tag);
    head.u32(static_cast<std::uint32_t>(body.bytes.size()));
    head.u32(sumOf(body.bytes));
    std::memcpy(out.data(), head.bytes.data(), HeadBytes);
    std::memcpy(out.data() + HeadBytes, body.bytes.data(), body.bytes.size());
    return total;
}

QvProfileRecords::ReadResult QvProfileRecords::read(std::span<const std::uint8_t> in, std::string* why) {
    const auto damaged = [&](const char* reason) {
        if (why) *why = reason;
        return ReadResult::Damaged;
    };
    if (in.size() < sizeof Tag || std::memcmp(in.data(), Tag, sizeof Tag) != 0) return ReadResult::None;
    engine::ByteReader head(in.subspan(sizeof Tag));
    std::uint32_t length = 0, sum = 0;
    if (!head.readU32(length) || !head.readU32(sum)) return damaged("the records' block is cut short");
    if (length > in.size() - HeadBytes) return damaged("the records' block runs past the save");
    const std::span<const std::uint8_t> body = in.subspan(HeadBytes, length);
    if (sumOf(body) != sum) return damaged("the records' block does not match its sum");

    engine::ByteReader r(body);
    std::optional<QvLastChoice> choice;
    std::uint8_t hasChoice = 0;
    if (!r.readU8(hasChoice) || hasChoice > 1) return damaged("the last choice is damaged");
    if (hasChoice) {
        QvLastChoice c;
        if (!readName(r, c.track) || !readName(r, c.activity) || !readName(r, c.vehicle) ||
            !r.readS32(c.opponents) || c.opponents < 0 || c.opponents > MostOpponents)
            return damaged("the last choice is damaged");
        choice = std::move(c);
    }
    std::uint16_t count = 0;
    if (!r.readU16(count) || count > MaxRecords) return damaged("too many lap records");
    std::vector<QvLapRecord> records;
    records.reserve(count);
    for (std::uint16_t i = 0; i < count; ++i) {
        QvLapRecord record;
        if (!readName(r, record.track) || !readName(r, record.activity) || !readName(r, record.vehicle) ||
            !r.readF32(record.bestLap) || !lapFits(record.bestLap))
            return damaged("a lap record is damaged");
        for (const QvLapRecord& other : records)
            if (sameKey(other, record.track, record.activity, record.vehicle))
                return damaged("a lap record is there twice");
        records.push_back(std::move(record));
    }
    if (r.remaining() != 0) return damaged("the records' block holds more than its records");
    records_ = std::move(records);
    lastChoice_ = std::move(choice);
    return ReadResult::Read;
}

} // namespace game
