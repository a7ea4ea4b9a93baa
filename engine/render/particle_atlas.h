// The particle texture atlas of a level: the frames (texture rectangles of the quad's
// corners), the named groups of consecutive frames emitters choose from, and the glow
// scale, as a particle group file (".prt") gives them or the built-in layout.
#pragma once

#include "engine/core/containers/hash_table.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class ParamFile;

// The corners in quad-template order: left, top; right, top; right, bottom; left, bottom.
struct ParticleFrameRect {
    float uv[8] = {};

    float left() const { return uv[0]; }
    float top() const { return uv[1]; }
    float right() const { return uv[2]; }
    float bottom() const { return uv[5]; }
};

struct ParticleGroup {
    // A group without a name can only be used by its index.
    bool named = false;
    std::string name;
    std::int32_t firstFrame = 0;
    std::int32_t lastFrame = 0;
};

class ParticleAtlas {
public:
    static constexpr int MaxFrames = 4096;
    static constexpr int MaxGroups = 4096;
    static constexpr int MaxGroupName = 259;
    static constexpr int BuiltInFrameCount = 61;

    ParticleAtlas() = default;
    ParticleAtlas(const ParticleAtlas&) = delete;
    ParticleAtlas& operator=(const ParticleAtlas&) = delete;

    // The sections of a particle group file; the glow scale only when readGlow. Nothing
    // changes and false comes back, with the reason in error, when the file is refused.
    bool read(ParamFile& file, bool readGlow, std::string& error);
    // The layout used when a level has no group file: 61 frames in normalised
    // coordinates and no groups.
    void buildBuiltIn();
    void clear();

    // Divides every u by width and every v by height, once. False, and nothing changed,
    // while either size is not positive (no texture yet).
    bool normalise(float width, float height);

    // The group of that name (exact, case-sensitive), or 0 when there is none.
    int findGroup(const char* name) const;
    // An index outside the table gives the empty range 0 to 0.
    ParticleGroup group(int index) const;
    // A frame outside the table gives an all-zero rectangle.
    const ParticleFrameRect& frame(int index) const;

    int frameCount() const { return static_cast<int>(frames_.size()); }
    int groupCount() const { return static_cast<int>(groups_.size()); }
    float glowScalar() const { return glowScalar_; }
    bool normalised() const { return normalised_; }

private:
    void rebuildNames();

    std::vector<ParticleFrameRect> frames_;
    std::vector<ParticleGroup> groups_;
    std::unique_ptr<HashTable> names_;
    float glowScalar_ = 255.0f;
    bool normalised_ = false;
};

// What a particle group file holds, as our writer takes it: frames in texels.
struct ParticleGroupFileSource {
    struct Frame {
        float left = 0, top = 0, right = 0, bottom = 0;
    };
    std::vector<Frame> frames;
    std::vector<ParticleGroup> groups;
    float glowScalar = 255.0f;
};

// "[General Info]" with the counts and the glow scale, then "Group0" onward and "Frame0"
// onward; a group without a name gets no "Name" key. Empty, with the reason in error, for
// what the reader would refuse or read otherwise: counts past the limits, a group outside
// the frames, a name no parameter file can hold or longer than the reader keeps, a number
// that is not finite.
std::string writeParticleGroupFile(const ParticleGroupFileSource& source, std::string* error = nullptr);

} // namespace engine
