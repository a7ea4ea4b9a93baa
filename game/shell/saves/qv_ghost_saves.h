// The ghosts the game keeps between runs: the best lap of each track and racer, in a
// "GHOST %s" set of its own. The set is found by its header (the track and the racer), its
// name made from them; "Save.dat" holds the recording cut at its last frame, zero-padded,
// and ends with a trailer carrying the lap's time and a sum of the recording, so that the
// file is whole by itself, whatever header stands beside it.
#pragma once

#include "engine/race/recording_stream.h"
#include "game/shell/saves/qv_save_elements.h"
#include "game/shell/saves/qv_save_flows.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace game {

inline constexpr std::size_t GhostTrailerSize = 16;
inline constexpr std::uint8_t GhostTrailerTag[4] = {'K', 'G', 'T', '1'};
// The longest recording (its tag and frames) a ghost's "Save.dat" holds.
inline constexpr std::uint32_t GhostRecordingMost = GhostSaveSize - GhostTrailerSize;

struct QvSavedGhost {
    // The recording: its tag and its frames through the last one.
    std::vector<std::uint8_t> recording;
    float lapTime = 0.0f;
    std::string setName;
};

// The names a track's and racer's ghost set may have, in the order they are tried: "GHOST "
// and eight characters, the track's first letters and digits and a hash of the track and the
// racer (the next hashes when another ghost has the name).
inline constexpr int GhostNameTries = 4;
std::array<std::string, GhostNameTries> ghostSetNames(std::string_view track, const QvGhostMatchKey& key);

// "Save.dat" of a recording (a tag and frames) and its lap; false when it does not fit or the
// lap is no positive time.
bool writeGhostSave(std::span<const std::uint8_t> recording, float lapTime,
                    std::span<std::uint8_t, GhostSaveSize> out);
// The recording and the lap back; nothing (why says why) for a file write does not make.
std::optional<QvSavedGhost> readGhostSave(std::span<const std::uint8_t> save, std::string* why = nullptr);

// "Save.dat" of a ghost recorder's export (its tag and whole ring, read against its channels
// and ring): the recording cut at its last frame, packed when it does not fit whole. False,
// why saying why, when it cannot be read or is too long even packed.
bool ghostSaveOfExport(std::span<const std::uint8_t> exported,
                       std::span<const engine::RecordChannelShape> shapes, std::uint32_t ringSize,
                       float lapTime, std::span<std::uint8_t, GhostSaveSize> out, std::string& why);
// The recording and lap of a "Save.dat", unpacked; nothing (why says why) for one refused.
std::optional<QvSavedGhost> savedGhostOf(std::span<const std::uint8_t> save, std::string* why = nullptr);

// A ghost race's recording (a tag and frames, each one 52-byte step) packed without loss
// when it does not fit "Save.dat" whole: each frame's time, flags and step held as the bits
// that changed since the frame before. Nothing for a recording of other frames.
inline constexpr std::uint8_t PackedStepsTag = 0x81;
std::optional<std::vector<std::uint8_t>> packGhostSteps(std::span<const std::uint8_t> recording);
// The recording back, byte for byte; nothing for bytes packGhostSteps does not make.
std::optional<std::vector<std::uint8_t>> unpackGhostSteps(std::span<const std::uint8_t> packed);

// The saved ghost of the track and racer, from the first of its names that holds it whole;
// nothing when none does (damaged sets are passed over, traced).
std::optional<QvSavedGhost> loadTrackGhost(TRCEngine& saves, std::string_view track,
                                           const QvGhostMatchKey& key, std::string* why = nullptr);

// Writes a track's ghost on the worker: the export of the ghost recorder's play ring is cut
// at its last frame there, the set chosen (the one holding this track's and racer's ghost whole,
// else the first free one of its names; never a damaged one) and both files switched in at once.
class QvSaveTrackGhostElement : public ThreadedElement {
public:
    // exported: the recorder's export (its tag and whole ring); shapes and ringSize: its
    // channels and ring, against which the export is read; activityType: the one raced (-1
    // none).
    QvSaveTrackGhostElement(TRCEngine* saves, std::string track, QvGhostMatchKey key,
                            std::vector<std::uint8_t> exported,
                            std::vector<engine::RecordChannelShape> shapes, std::uint32_t ringSize,
                            float lapTime, int activityType);
    ~QvSaveTrackGhostElement() override { joinWorker(); }
    engine::FlowElement* work() override;

    // Read on the main thread once the element is done.
    bool written() const { return written_; }
    const std::string& setName() const { return setName_; }
    const std::string& why() const { return why_; }

private:
    TRCEngine* saves_;
    std::string track_;
    QvGhostMatchKey key_;
    std::vector<std::uint8_t> exported_;
    std::vector<engine::RecordChannelShape> shapes_;
    std::uint32_t ringSize_;
    float lapTime_;
    int activityType_;
    bool written_ = false;
    std::string setName_;
    std::string why_;
};

} // namespace game
