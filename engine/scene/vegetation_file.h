// The two vegetation files of a track: the placement file (".esb": the vegetation types
// with their sprites, models and collision parts, and the placed instances) and the
// ground-cover file (".ess": its own type slots, point patterns and the cells that show
// them). The readers check every length and count against the bytes and refuse a damaged
// file whole; nothing of it is used then.
#pragma once

#include "engine/core/math/vec3.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct VegetationCollisionPart {
    enum : std::int32_t { KindMesh = 0, KindPrism = 1, KindSphere = 2 };

    Vec3 offset{0, 0, 0, 1};
    // Read and kept; nothing uses it.
    Vec3 extent{0, 0, 0, 1};
    std::int32_t kind = KindMesh;
    float radius = 0.0f;
    float height = 0.0f;
};

// One present type slot as the files hold it.
struct VegetationTypeRecord {
    // Without folder; the model without extension, the sprite texture with it. Empty: none.
    std::string modelName;
    std::string spriteName;
    float height = 0.0f;
    float minimumHeight = 0.0f;
    float reserved1 = 0.0f;
    float width = 0.0f;
    float reserved2 = 0.0f;
    float maximumWidth = 0.0f;
    float spriteCorners[8] = {};
    float spriteLeft = 0.0f;
    float spriteRight = 1.0f;
    float spriteBottom = 1.0f;
    float spriteTop = 0.0f;
    float spritePivot = 0.5f;
    float reserved3 = 0.0f;
    float reserved4 = 0.0f;
    float reserved5 = 0.0f;
    float spriteExtra = 0.0f;
    std::vector<VegetationCollisionPart> parts;
};

struct VegetationInstanceRecord {
    enum : std::uint8_t { SlotMask = 0x7F, SnapToGround = 0x80 };

    // Bits 0-6 the type slot; bit 7: the foot goes on the terrain.
    std::uint8_t typeSlot = SnapToGround;
    // Grid units: world = grid x (extent / 65536) of the zone's search area; y is the foot.
    std::uint16_t x = 0, y = 0, z = 0;
    std::int8_t heightVariation = 0;
    std::int8_t widthVariation = 0;
};

using VegetationTypeSlots = std::array<std::optional<VegetationTypeRecord>, 256>;

struct VegetationFileData {
    static constexpr std::uint32_t Version2 = 2;

    // Version 2 adds the sprite corners and extras; any other value reads as version 1.
    std::uint32_t version = Version2;
    VegetationTypeSlots slots;
    float extraValue = 0.0f; // version 2
    std::vector<VegetationInstanceRecord> instances;
};

struct ShrubberyPatternRecord {
    static constexpr int Points = 255;
    struct Point {
        // x and z in 1/256 of the cell.
        std::uint8_t x = 0, y = 0, z = 0;
    };
    std::array<Point, Points> points{};
    float height = 0.0f;
};

struct PlacedShrubberyRecord {
    static constexpr std::uint8_t Absent = 0xFF;

    std::uint8_t pattern = 0;
    std::uint16_t x = 0, y = 0, z = 0; // grid units
    float baseHeight = 0.0f;
    float heightScale = 0.0f;
    // One per point of the pattern; Absent leaves the point out.
    std::array<std::uint8_t, ShrubberyPatternRecord::Points> pointValues{};
};

struct ShrubberyFileData {
    std::uint32_t version = VegetationFileData::Version2;
    VegetationTypeSlots slots;
    float cellSize = 0.0f;
    std::vector<ShrubberyPatternRecord> patterns; // at most 255
    std::vector<PlacedShrubberyRecord> placed;
};

// False with the reason in error for a damaged file: a name longer than 128 bytes, a part
// count the file cannot hold, an instance naming an empty type slot, a placed cell naming
// a pattern past the count, or an end before the last field.
bool readVegetationFile(std::span<const std::uint8_t> bytes, VegetationFileData& out, std::string* error);
bool readShrubberyFile(std::span<const std::uint8_t> bytes, ShrubberyFileData& out, std::string* error);

} // namespace engine
