// The marks a wheel leaves on the ground: the points its owner feeds become pairs of
// vertices of a fixed set of triangle strips, used round-robin so that the newest marks
// overwrite the oldest. The strips are kept here; the PC layer's mesh draws them.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/math/vec3.h"

#include <cstdint>
#include <vector>

namespace engine {

struct TireTrackVertex {
    float position[3] = {};
    float normal[3] = {};
    // A8R8G8B8.
    std::uint32_t colour = 0;
    float u = 0.0f;
    float v = 0.0f;
};

class TireTrack : public GameObject {
public:
    static constexpr int StripVertices = 16;
    // The passes the track and its mesh take part in.
    static constexpr std::uint32_t MeshEvents = EventPrepareGeometry | EventRender3D;
    static constexpr float MinimumCommitDistance = 1.0f;

    explicit TireTrack(bool active = true);

    // The lift above the ground, the colour's red, green and blue bytes, and the mesh of
    // stripCount strips. Returns the track.
    virtual TireTrack* init(const char* materialName, int stripCount, float height, std::uint32_t colour);
    // One point of the mark: the contact position and ground normal, the half width, the
    // angle in radians at which the mark turns a corner, and the alpha (0 to 1).
    virtual void addPoint(const Vec3& position, const Vec3& normal, float halfWidth, float breakAngle,
                          float alpha);
    // Ends the mark: the next point starts a new one, on the next strip when this one has
    // anything. Returns the restart flag.
    virtual int breakStrip();
    // Erases every mark.
    virtual void clear();

    // The first pass computes the texture length limit from the material's texture.
    int prepareGeometry() override;

    int stripCount() const { return static_cast<int>(lengths_.size()); }
    int currentStrip() const { return currentStrip_; }
    int committedVertices() const { return committed_; }
    int stripLength(int strip) const { return lengths_[static_cast<std::size_t>(strip)]; }
    const TireTrackVertex& vertex(int strip, int index) const {
        return vertices_[static_cast<std::size_t>(strip * StripVertices + index)];
    }
    float textureLengthLimit() const { return textureLengthLimit_; }

protected:
    // The PC layer's mesh of the strips, a child of the track with MeshEvents.
    virtual void createMesh(const char* materialName, int stripCount) {
        (void)materialName;
        (void)stripCount;
    }
    // A strip's vertices or length changed.
    virtual void stripChanged(int strip) { (void)strip; }
    // Texels across the first texture of the material's first pass; 0 while unknown.
    virtual float materialTextureWidth() { return 0.0f; }

private:
    void write(int index, const Vec3& p, const Vec3& n, float u, float v, std::uint32_t colour);
    void setLength(int strip, int length);
    void nextStrip();

    std::vector<TireTrackVertex> vertices_;
    std::vector<int> lengths_;
    int currentStrip_ = 0;
    int committed_ = 0;
    bool restart_ = true;
    Vec3 lastPosition_{0, 0, 0, 1};
    Vec3 lastNormal_{0, 0, 0, 1};
    Vec3 currentPosition_{0, 0, 0, 1};
    Vec3 currentNormal_{0, 0, 0, 1};
    Vec3 leftEdge_{0, 0, 0, 1};
    Vec3 rightEdge_{0, 0, 0, 1};
    // (0, 0, 0, 1) while unset.
    Vec3 committedDirection_{0, 0, 1, 1};
    Vec3 lastCommitted_{0, 0, 0, 1};
    float accumulatedLength_ = 0.0f;
    float height_ = 0.0f;
    float textureLengthLimit_ = 0.0f;
    std::uint8_t red_ = 128, green_ = 128, blue_ = 128;
};

// The track the engine creates; the PC layer installs a maker of its own form. Returns the
// previous maker.
using TireTrackMaker = TireTrack* (*)(bool active);
TireTrackMaker setTireTrackMaker(TireTrackMaker maker);
TireTrack* createTireTrack(bool active);

} // namespace engine
