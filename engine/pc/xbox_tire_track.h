// The PC tire track: the engine's strips copied into an XboxMesh child that draws them
// through the track's material.
#pragma once

#include "engine/render/tire_track.h"

namespace pc {

class XboxMesh;

class XboxTireTrack : public engine::TireTrack {
public:
    explicit XboxTireTrack(bool active) : TireTrack(active) {}

    XboxMesh* mesh() const { return mesh_; }

protected:
    void createMesh(const char* materialName, int stripCount) override;
    void stripChanged(int strip) override;
    float materialTextureWidth() override;

private:
    // A child of the track; the object tree releases it.
    XboxMesh* mesh_ = nullptr;
};

// createTireTrack makes XboxTireTrack from now on (the engine's own with false).
void installTireTrackMaker(bool on);

} // namespace pc
