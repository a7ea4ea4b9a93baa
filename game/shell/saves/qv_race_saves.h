// What a race takes from the saves and gives back to them: a ghost race loads the saved ghost
// of its track and racer and races it from its first lap; after each race the player's best
// lap goes into the profile's lap records, and a ghost race's new best lap into its ghost
// set, both written on the save worker.
#pragma once

#include "game/shell/saves/qv_save_flows.h"

#include <string>

namespace game {

class QvGameRecords;
class QvWorld;

// The saved ghost into a ghost race just loaded (nothing for another activity); the line
// said of it, empty when there was none.
std::string loadRaceGhost(QvGameRecords& records, QvWorld& world);

// The race's lap record and ghost kept (the saves asked for); the lines the results end
// with.
std::string keepRaceRecords(QvGameRecords& records, QvWorld& world);

// A ghost race's ghost as the save charts see it: the ghost raced now is saved under the name
// the player gives it, and a saved one loaded becomes the ghost raced from the next start.
// Another activity has nothing to save and takes nothing.
class QvRaceGhostAccess : public QvGhostSaveAccess {
public:
    explicit QvRaceGhostAccess(QvWorld& world) : world_(world) {}
    std::string trackName() const override;
    QvGhostMatchKey racer() const override;
    int activityType() const override;
    std::uint32_t exportRecording(std::span<std::uint8_t> out, std::uint32_t& recordingValue) override;
    bool importRecording(std::span<const std::uint8_t> bytes, std::uint32_t recordingValue) override;

private:
    QvWorld& world_;
};

} // namespace game
