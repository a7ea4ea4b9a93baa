#include "game/shell/saves/qv_ghost_saves.h"

#include "engine/core/data/host_path.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace game {
namespace {

constexpr std::size_t TrackLetters = 4;

std::uint32_t fnv(std::span<const std::uint8_t> bytes) {
    std::uint32_t hash = 2166136261u;
    for (const std::uint8_t b : bytes)
        hash = (hash ^ b) * 16777619u;
    return hash;
}

void putU32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t getU32(const std::uint8_t* at) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    return value;
}

std::uint32_t bitsOf(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float floatOf(std::uint32_t bits) {
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool lapFits(float seconds) {
    return std::isfinite(seconds) && seconds > 0.0f;
}

// What a set of a track ghost's name holds, for the choice of the set to write.
enum class GhostSetState { Free, Ours, Other, Damaged };

bool setListed(TRCEngine& saves, const std::string& name) {
    bool found = false;
    saves.forEachSet(
        [&](TRCSaveSet& folder) { return (found = engine::equalsNoCase(folder.name, name)) ? 1 : 0; });
    return found;
}

GhostSetState ghostSetState(TRCEngine& saves, const std::string& name, std::string_view track,
                            const QvGhostMatchKey& key, std::string& why) {
    if (!setListed(saves, name)) return GhostSetState::Free;
    std::array<std::uint8_t, GhostHeaderSize> header{};
    std::vector<std::uint8_t> save(GhostSaveSize);
    if (!readSetFiles(saves, name, header, save)) {
        why = "its files are missing, cut or not files";
        return GhostSetState::Damaged;
    }
    const std::optional<QvGhostHeader> read = readGhostHeader(header, &why);
    if (!read) return GhostSetState::Damaged;
    if (!read->matches(track, key)) return GhostSetState::Other;
    // This track's and racer's header over a recording that does not read: what is left of it
    // is the player's to delete, not the next lap's to overwrite.
    if (!readGhostSave(save, &why)) return GhostSetState::Damaged;
    return GhostSetState::Ours;
}

// A ghost race's frame: its header, then the blob's length and one step.
constexpr std::uint32_t StepBytes = 52;
constexpr std::uint32_t StepPayload = 4 + StepBytes;
constexpr std::uint32_t StepFrame = engine::recording::HeaderBytes + StepPayload;
// Each packed frame: the time's bits, the flags and the step's 13 words.
constexpr int PackedWords = 2 + int(StepBytes / 4);
constexpr std::uint32_t FlagBits = engine::recording::InfoDelta | engine::recording::InfoReset;

} // namespace

std::optional<std::vector<std::uint8_t>> packGhostSteps(std::span<const std::uint8_t> recording) {
    // A tag and at least one whole frame.
    if (recording.size() <= 1 || (recording.size() - 1) % StepFrame != 0) return std::nullopt;
    const std::size_t count = (recording.size() - 1) / StepFrame;
    std::vector<std::uint8_t> out{PackedStepsTag, recording[0], 0, 0, 0, 0};
    putU32(out.data() + 2, static_cast<std::uint32_t>(count));
    std::array<std::uint32_t, PackedWords> previous{};
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* frame = recording.data() + 1 + i * StepFrame;
        const std::uint32_t info = getU32(frame + 4);
        const bool last = i + 1 == count;
        // Only frames of one step each, the last one marked last.
        if ((info & engine::recording::InfoLengthMask) != StepPayload || getU32(frame + 8) != StepBytes ||
            ((info & engine::recording::InfoLast) != 0) != last ||
            (info & ~(engine::recording::InfoLengthMask | engine::recording::InfoLast | FlagBits)) != 0)
            return std::nullopt;
        std::array<std::uint32_t, PackedWords> words{};
        words[0] = getU32(frame);
        words[1] = info & FlagBits;
        for (int w = 0; w < int(StepBytes / 4); ++w)
            words[std::size_t(2 + w)] = getU32(frame + 12 + 4 * w);
        // Three bits a word: how many of its low bytes changed.
        std::uint64_t codes = 0;
        std::array<std::uint8_t, PackedWords * 4> changed{};
        std::size_t n = 0;
        for (int w = 0; w < PackedWords; ++w) {
            const std::uint32_t x = words[std::size_t(w)] ^ previous[std::size_t(w)];
            const std::uint32_t bytes = x == 0 ? 0 : x <= 0xFF ? 1 : x <= 0xFFFF ? 2 : x <= 0xFFFFFF ? 3 : 4;
            codes |= std::uint64_t{bytes} << (3 * w);
            for (std::uint32_t b = 0; b < bytes; ++b)
                changed[n++] = static_cast<std::uint8_t>(x >> (8 * b));
        }
        for (int b = 0; b < 6; ++b)
            out.push_back(static_cast<std::uint8_t>(codes >> (8 * b)));
        out.insert(out.end(), changed.begin(), changed.begin() + static_cast<std::ptrdiff_t>(n));
        previous = words;
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> unpackGhostSteps(std::span<const std::uint8_t> packed) {
    if (packed.size() < 6 || packed[0] != PackedStepsTag) return std::nullopt;
    const std::uint32_t count = getU32(packed.data() + 2);
    // Each frame takes its six bytes of codes at least.
    if (count == 0 || count > (packed.size() - 6) / 6) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(1 + std::size_t{count} * StepFrame);
    out.push_back(packed[1]);
    std::array<std::uint32_t, PackedWords> words{};
    std::size_t at = 6;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (packed.size() - at < 6) return std::nullopt;
        std::uint64_t codes = 0;
        for (int b = 0; b < 6; ++b)
            codes |= std::uint64_t{packed[at++]} << (8 * b);
        if (codes >> (3 * PackedWords)) return std::nullopt;
        for (int w = 0; w < PackedWords; ++w) {
            const std::uint32_t bytes = static_cast<std::uint32_t>(codes >> (3 * w)) & 7u;
            if (bytes > 4 || packed.size() - at < bytes) return std::nullopt;
            std::uint32_t x = 0;
            for (std::uint32_t b = 0; b < bytes; ++b)
                x |= std::uint32_t{packed[at++]} << (8 * b);
            // Only the fewest bytes that hold the change: one packing for each lap.
            if (bytes > 0 && (x >> (8 * (bytes - 1))) == 0) return std::nullopt;
            words[std::size_t(w)] ^= x;
        }
        if (words[1] & ~FlagBits) return std::nullopt;
        std::uint8_t frame[StepFrame];
        putU32(frame, words[0]);
        putU32(frame + 4, StepPayload | words[1] | (i + 1 == count ? engine::recording::InfoLast : 0u));
        putU32(frame + 8, StepBytes);
        for (int w = 0; w < int(StepBytes / 4); ++w)
            putU32(frame + 12 + 4 * w, words[std::size_t(2 + w)]);
        out.insert(out.end(), frame, frame + StepFrame);
    }
    if (at != packed.size()) return std::nullopt;
    return out;
}

std::array<std::string, GhostNameTries> ghostSetNames(std::string_view track, const QvGhostMatchKey& key) {
    std::string letters;
    for (const char c : track)
        if (letters.size() < TrackLetters && std::isalnum(static_cast<unsigned char>(c)))
            letters += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::uint32_t hash = trackNameHash(track);
    for (const std::uint8_t b : {key.vehicleType, key.bikeClass, key.choice})
        hash = (hash ^ b) * 16777619u;
    std::array<std::string, GhostNameTries> names;
    for (int i = 0; i < GhostNameTries; ++i) {
        char code[8];
        std::snprintf(code, sizeof code, "%04X",
                      static_cast<unsigned>((hash + static_cast<std::uint32_t>(i)) & 0xFFFFu));
        names[static_cast<std::size_t>(i)] = ghostSetName(letters + code);
    }
    return names;
}

bool writeGhostSave(std::span<const std::uint8_t> recording, float lapTime,
                    std::span<std::uint8_t, GhostSaveSize> out) {
    if (recording.empty() || recording.size() > GhostRecordingMost || !lapFits(lapTime)) return false;
    std::fill(out.begin(), out.end(), 0);
    std::copy(recording.begin(), recording.end(), out.begin());
    std::uint8_t* trailer = out.data() + GhostSaveSize - GhostTrailerSize;
    std::memcpy(trailer, GhostTrailerTag, 4);
    putU32(trailer + 4, bitsOf(lapTime));
    putU32(trailer + 8, static_cast<std::uint32_t>(recording.size()));
    putU32(trailer + 12, fnv(recording));
    return true;
}

std::optional<QvSavedGhost> readGhostSave(std::span<const std::uint8_t> save, std::string* why) {
    const auto refuse = [&](const char* reason) -> std::optional<QvSavedGhost> {
        if (why) *why = reason;
        return std::nullopt;
    };
    if (save.size() != GhostSaveSize) return refuse("a ghost's save is 250000 bytes");
    const std::uint8_t* trailer = save.data() + GhostSaveSize - GhostTrailerSize;
    if (std::memcmp(trailer, GhostTrailerTag, 4) != 0) return refuse("no ghost trailer");
    const float lap = floatOf(getU32(trailer + 4));
    const std::uint32_t length = getU32(trailer + 8);
    if (!lapFits(lap)) return refuse("the ghost's lap is no time");
    if (length == 0 || length > GhostRecordingMost) return refuse("the recording's length does not fit");
    const std::span<const std::uint8_t> recording = save.first(length);
    if (fnv(recording) != getU32(trailer + 12)) return refuse("the recording does not match its sum");
    if (std::any_of(save.begin() + length, save.end() - GhostTrailerSize,
                    [](std::uint8_t b) { return b != 0; }))
        return refuse("bytes after the recording");
    QvSavedGhost ghost;
    ghost.recording.assign(recording.begin(), recording.end());
    ghost.lapTime = lap;
    return ghost;
}

bool ghostSaveOfExport(std::span<const std::uint8_t> exported,
                       std::span<const engine::RecordChannelShape> shapes, std::uint32_t ringSize,
                       float lapTime, std::span<std::uint8_t, GhostSaveSize> out, std::string& why) {
    engine::RecordingSummary summary;
    std::string reason;
    if (!engine::readRecording(exported, ringSize, shapes, summary, &reason)) {
        why = "the recording cannot be read: " + reason;
        return false;
    }
    // The tag and the frames through the last one; what follows in the ring is not read.
    const std::size_t used = std::size_t{summary.usedBytes} + 1;
    std::span<const std::uint8_t> recording = exported.first(std::min(used, exported.size()));
    // A lap too long to be kept whole is kept packed, when it packs small enough.
    std::optional<std::vector<std::uint8_t>> packed;
    if (recording.size() > GhostRecordingMost && (packed = packGhostSteps(recording))) recording = *packed;
    if (!writeGhostSave(recording, lapTime, out)) {
        why = "the lap is too long to be saved";
        return false;
    }
    return true;
}

std::optional<QvSavedGhost> savedGhostOf(std::span<const std::uint8_t> save, std::string* why) {
    std::optional<QvSavedGhost> ghost = readGhostSave(save, why);
    if (ghost && !ghost->recording.empty() && ghost->recording[0] == PackedStepsTag) {
        std::optional<std::vector<std::uint8_t>> plain = unpackGhostSteps(ghost->recording);
        if (!plain) {
            if (why) *why = "the packed steps are damaged";
            return std::nullopt;
        }
        ghost->recording = std::move(*plain);
    }
    return ghost;
}

std::optional<QvSavedGhost> loadTrackGhost(TRCEngine& saves, std::string_view track,
                                           const QvGhostMatchKey& key, std::string* why) {
    if (saves.getDeviceState() != 1) return std::nullopt;
    std::vector<std::uint8_t> save(GhostSaveSize);
    for (const std::string& name : ghostSetNames(track, key)) {
        std::array<std::uint8_t, GhostHeaderSize> header{};
        if (!readSetFiles(saves, name, header, save)) {
            if (setListed(saves, name))
                platform::trace(platform::TraceLevel::Warning, "Save",
                                "ghost %s is damaged: its files are missing, cut or not files", name.c_str());
            continue;
        }
        std::string refused;
        const std::optional<QvGhostHeader> read = readGhostHeader(header, &refused);
        if (!read) {
            platform::trace(platform::TraceLevel::Warning, "Save", "ghost %s is damaged: %s", name.c_str(),
                            refused.c_str());
            continue;
        }
        if (!read->matches(track, key)) continue;
        std::string reason;
        std::optional<QvSavedGhost> ghost = savedGhostOf(save, &reason);
        if (!ghost) {
            // A later name may hold this ghost's next save, written beside the damaged one.
            if (why) *why = name + ": " + reason;
            platform::trace(platform::TraceLevel::Warning, "Save", "ghost %s refused: %s", name.c_str(),
                            reason.c_str());
            continue;
        }
        ghost->setName = name;
        return ghost;
    }
    return std::nullopt;
}

QvSaveTrackGhostElement::QvSaveTrackGhostElement(TRCEngine* saves, std::string track, QvGhostMatchKey key,
                                                 std::vector<std::uint8_t> exported,
                                                 std::vector<engine::RecordChannelShape> shapes,
                                                 std::uint32_t ringSize, float lapTime, int activityType)
    : saves_(saves), track_(std::move(track)), key_(key), exported_(std::move(exported)),
      shapes_(std::move(shapes)), ringSize_(ringSize), lapTime_(lapTime), activityType_(activityType) {}

engine::FlowElement* QvSaveTrackGhostElement::work() {
    written_ = false;
    if (!saves_) {
        why_ = "no save device";
        return nullptr;
    }
    std::vector<std::uint8_t> save(GhostSaveSize);
    if (!ghostSaveOfExport(exported_, shapes_, ringSize_, lapTime_,
                           std::span<std::uint8_t, GhostSaveSize>(save.data(), GhostSaveSize), why_))
        return nullptr;
    // The set that holds this ghost whole already, else the first free name: another track's
    // or racer's ghost is never written over, nor a damaged set, which may hold a recording
    // whole behind a damaged header; that one goes only when the player deletes it.
    std::string chosen, free;
    for (const std::string& name : ghostSetNames(track_, key_)) {
        std::string reason;
        const GhostSetState state = ghostSetState(*saves_, name, track_, key_, reason);
        if (state == GhostSetState::Ours) {
            chosen = name;
            break;
        }
        if (state == GhostSetState::Free && free.empty()) free = name;
        if (state == GhostSetState::Damaged)
            platform::trace(platform::TraceLevel::Warning, "Save", "ghost %s is damaged (%s); it is kept",
                            name.c_str(), reason.c_str());
    }
    if (chosen.empty()) chosen = free;
    if (chosen.empty()) {
        why_ = "every name of the ghost holds another ghost or a damaged one";
        return nullptr;
    }
    QvGhostHeader header;
    header.name = chosen.substr(6, 7);
    header.trackName = track_.substr(0, 32);
    header.trackNameLength = static_cast<std::uint32_t>(track_.size());
    header.trackNameHash = trackNameHash(track_);
    header.vehicleType = key_.vehicleType;
    header.bikeClass = key_.bikeClass;
    header.choice = key_.choice;
    header.activityType = activityType_;
    header.recordingValue = bitsOf(lapTime_);
    std::array<std::uint8_t, GhostHeaderSize> headerBytes = writeGhostHeader(header);
    TRCSaveSet set;
    set.setName(chosen);
    set.iconFolder = "icons\\Ghost\\";
    addSaveThenHeader(set, 0, save, headerBytes);
    setName_ = chosen;
    if (saves_->writeSet(set) != 1) {
        why_ = "the save device refused the write; the old ghost is kept";
        return nullptr;
    }
    written_ = true;
    return nullptr;
}

} // namespace game
