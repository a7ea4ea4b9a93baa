#include "engine/scene/vegetation_file.h"

#include "engine/core/data/byte_reader.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace engine {

namespace {

constexpr std::size_t MaxNameBytes = 128;
constexpr std::size_t PartBytes = 36;
constexpr std::size_t InstanceBytes = 9;
constexpr std::size_t PatternBytes = ShrubberyPatternRecord::Points * 3 + 4;
constexpr std::size_t PlacedBytes = 1 + 3 * 2 + 2 * 4 + ShrubberyPatternRecord::Points;

template <typename... Args> bool refuse(std::string* error, const char* format, Args... args) {
    if (error != nullptr) {
        char text[200];
        std::snprintf(text, sizeof text, format, args...);
        *error = text;
    }
    return false;
}

bool ended(std::string* error, const char* where) {
    return refuse(error, "the file ends early (%s)", where);
}

bool notNumbers(std::string* error, const char* where) {
    return refuse(error, "%s: a value is not a number", where);
}

bool finite(std::initializer_list<float> values) {
    for (float v : values) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    return true;
}

// A length byte, then that many bytes holding a name up to its terminator.
bool readName(ByteReader& in, std::string& out, int slot, const char* what, std::string* error) {
    std::uint8_t length = 0;
    if (!in.readU8(length)) {
        return ended(error, what);
    }
    if (length > MaxNameBytes) {
        return refuse(error, "type slot %d: the %s is %d bytes, more than %d", slot, what, length,
                      static_cast<int>(MaxNameBytes));
    }
    char text[MaxNameBytes] = {};
    if (!in.readBytes(text, length)) {
        return ended(error, what);
    }
    std::size_t n = 0;
    while (n < length && text[n] != '\0') {
        ++n;
    }
    out.assign(text, n);
    return true;
}

// A flag byte and, when set, a length byte and that many bytes, none of them kept.
bool skipOptionalName(ByteReader& in) {
    std::uint8_t has = 0, length = 0;
    if (!in.readU8(has)) {
        return false;
    }
    return has == 0 || (in.readU8(length) && in.skip(length));
}

bool readVec3(ByteReader& in, Vec3& out) {
    float v[3];
    if (!in.readF32s(v, 3)) {
        return false;
    }
    out = Vec3{v[0], v[1], v[2], 1};
    return true;
}

bool readType(ByteReader& in, bool version2, int slot, VegetationTypeRecord& t, std::string* error) {
    if (!readName(in, t.modelName, slot, "model name", error) ||
        !readName(in, t.spriteName, slot, "sprite name", error)) {
        return false;
    }
    // The file keeps the sprite's top before its bottom.
    float* const order[14] = {&t.height,    &t.minimumHeight, &t.reserved1,   &t.width,
                              &t.reserved2, &t.maximumWidth,  &t.spriteLeft,  &t.spriteRight,
                              &t.spriteTop, &t.spriteBottom,  &t.spritePivot, &t.reserved4,
                              &t.reserved5, &t.reserved3};
    for (float* field : order) {
        if (!in.readF32(*field)) {
            return ended(error, "type values");
        }
    }
    if (version2 &&
        (!in.readF32(t.spriteExtra) || !in.readF32s(t.spriteCorners, 8) || !skipOptionalName(in))) {
        return ended(error, "type sprite corners");
    }
    for (const float* field : order) {
        if (!std::isfinite(*field)) {
            return notNumbers(error, "type values");
        }
    }
    for (float corner : t.spriteCorners) {
        if (!std::isfinite(corner) || !std::isfinite(t.spriteExtra)) {
            return notNumbers(error, "type sprite corners");
        }
    }
    std::int32_t partCount = 0;
    if (!in.readS32(partCount)) {
        return ended(error, "part count");
    }
    if (partCount < 0 || !in.canRead(static_cast<std::uint64_t>(partCount), PartBytes)) {
        return refuse(error, "type slot %d: %d collision parts do not fit the file", slot, partCount);
    }
    t.parts.resize(static_cast<std::size_t>(partCount));
    for (VegetationCollisionPart& p : t.parts) {
        in.readS32(p.kind);
        readVec3(in, p.offset);
        readVec3(in, p.extent);
        in.readF32(p.radius);
        in.readF32(p.height);
        if (in.ok() && !finite({p.offset.x, p.offset.y, p.offset.z, p.extent.x, p.extent.y, p.extent.z,
                                p.radius, p.height})) {
            return notNumbers(error, "collision parts");
        }
    }
    return in.ok() || ended(error, "collision parts");
}

bool readSlots(ByteReader& in, bool version2, VegetationTypeSlots& slots, std::string* error) {
    for (int slot = 0; slot < static_cast<int>(slots.size()); ++slot) {
        std::uint8_t present = 0;
        if (!in.readU8(present)) {
            return ended(error, "type slots");
        }
        slots[static_cast<std::size_t>(slot)].reset();
        if (present == 0) {
            continue;
        }
        VegetationTypeRecord type;
        if (!readType(in, version2, slot, type, error)) {
            return false;
        }
        slots[static_cast<std::size_t>(slot)] = std::move(type);
    }
    return true;
}

} // namespace

bool readVegetationFile(std::span<const std::uint8_t> bytes, VegetationFileData& out, std::string* error) {
    ByteReader in(bytes);
    out = VegetationFileData{};
    if (!in.readU32(out.version)) {
        return ended(error, "version");
    }
    const bool version2 = out.version == VegetationFileData::Version2;
    if (!readSlots(in, version2, out.slots, error)) {
        return false;
    }
    if (!skipOptionalName(in) || (version2 && (!in.readF32(out.extraValue) || !skipOptionalName(in)))) {
        return ended(error, "header");
    }
    if (!std::isfinite(out.extraValue)) {
        return notNumbers(error, "header");
    }
    std::uint32_t count = 0;
    if (!in.readU32(count)) {
        return ended(error, "instance count");
    }
    if (!in.canRead(count, InstanceBytes)) {
        return refuse(error, "%u instances do not fit the file", count);
    }
    out.instances.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        VegetationInstanceRecord& r = out.instances[i];
        std::uint8_t h = 0, w = 0;
        in.readU8(r.typeSlot);
        in.readU16(r.x);
        in.readU16(r.y);
        in.readU16(r.z);
        in.readU8(h);
        in.readU8(w);
        r.heightVariation = static_cast<std::int8_t>(h);
        r.widthVariation = static_cast<std::int8_t>(w);
        const int slot = r.typeSlot & VegetationInstanceRecord::SlotMask;
        if (!out.slots[static_cast<std::size_t>(slot)]) {
            return refuse(error, "instance %u names the empty type slot %d", i, slot);
        }
    }
    return in.ok() || ended(error, "instances");
}

bool readShrubberyFile(std::span<const std::uint8_t> bytes, ShrubberyFileData& out, std::string* error) {
    ByteReader in(bytes);
    out = ShrubberyFileData{};
    if (!in.readU32(out.version)) {
        return ended(error, "version");
    }
    if (!readSlots(in, out.version == VegetationFileData::Version2, out.slots, error)) {
        return false;
    }
    std::uint8_t patternCount = 0;
    if (!in.readF32(out.cellSize) || !in.readU8(patternCount)) {
        return ended(error, "cell size");
    }
    if (!std::isfinite(out.cellSize)) {
        return notNumbers(error, "cell size");
    }
    if (!in.canRead(patternCount, PatternBytes)) {
        return ended(error, "patterns");
    }
    out.patterns.resize(patternCount);
    for (ShrubberyPatternRecord& p : out.patterns) {
        for (ShrubberyPatternRecord::Point& point : p.points) {
            in.readU8(point.x);
            in.readU8(point.z);
            in.readU8(point.y);
        }
        in.readF32(p.height);
        if (!std::isfinite(p.height)) {
            return notNumbers(error, "patterns");
        }
    }
    std::uint32_t placedCount = 0;
    if (!in.readU32(placedCount)) {
        return ended(error, "cell count");
    }
    if (!in.canRead(placedCount, PlacedBytes)) {
        return refuse(error, "%u ground-cover cells do not fit the file", placedCount);
    }
    out.placed.resize(placedCount);
    for (std::uint32_t i = 0; i < placedCount; ++i) {
        PlacedShrubberyRecord& r = out.placed[i];
        in.readU8(r.pattern);
        in.readU16(r.x);
        in.readU16(r.y);
        in.readU16(r.z);
        in.readF32(r.baseHeight);
        in.readF32(r.heightScale);
        in.readBytes(r.pointValues.data(), r.pointValues.size());
        if (in.ok() && !finite({r.baseHeight, r.heightScale})) {
            return notNumbers(error, "ground-cover cells");
        }
        if (r.pattern >= patternCount) {
            return refuse(error, "ground-cover cell %u names pattern %d of %d", i, r.pattern, patternCount);
        }
    }
    return in.ok() || ended(error, "ground-cover cells");
}

} // namespace engine
