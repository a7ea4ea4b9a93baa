// Writes the collision material file ("template.cmt"), the parameter file that
// CollisionMaterialTable::readTable reads, from tags in memory or from a source text, for
// the content tools and the tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Masks have bit m - 1 for material (or class) m, m from 1 to 32.
struct CollisionFoliageSource {
    std::uint32_t material = 0, subclass = 0;
    float timeout = 1.0f; // seconds; soft foliage only
};

struct CollisionDriveOnSource {
    std::string soundFile;
    std::int32_t sampleSpeed = 0, minVolume = 0, minSpeed = 0, maxSpeed = 0, resonantFreqSpeed = 0;
    float freqSlope = 0, minDistance = 0, maxDistance = 0;
};

struct CollisionAudioSource {
    // The collision values are read only when there is at least one sound file.
    std::vector<std::string> soundFiles;
    float minDistance = 0, maxDistance = 0, minImpulse = 0, maxImpulse = 1.0f;
    float timeout = 0; // seconds
    std::optional<CollisionDriveOnSource> driveOn;
};

struct CollisionTagSource {
    std::uint32_t femaleMaterial = 0, femaleSubclass = 0, maleMaterial = 0, maleSubclass = 0;
    float specificity = 0;
    std::optional<CollisionAudioSource> audio;
};

struct CollisionMaterialFileSource {
    std::optional<CollisionFoliageSource> solidFoliage, softFoliage;
    std::vector<CollisionTagSource> tags; // numbered from 1 in this order
};

// The file's text; empty, with the reason in error, for content the table would not read
// back as given.
std::string writeCollisionMaterialFile(const CollisionMaterialFileSource& file, std::string* error = nullptr);

// The content a source text describes: "solid-foliage", "soft-foliage" and "tag" lines,
// each tag followed by its "sound", "collision" and "drive-on" lines.
bool parseCollisionMaterialSource(std::string_view text, CollisionMaterialFileSource& file,
                                  std::string* error = nullptr);

} // namespace engine
