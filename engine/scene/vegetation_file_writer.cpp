#include "engine/scene/vegetation_file_writer.h"

#include "engine/core/data/byte_writer.h"

#include <algorithm>

namespace engine {

namespace {

// A length byte counting the terminator, then the name and its terminator.
void name(ByteWriter& out, const std::string& text) {
    const std::size_t n = std::min<std::size_t>(text.size(), 127);
    out.u8(static_cast<std::uint8_t>(n + 1));
    out.raw(text.data(), n);
    out.u8(0);
}

void slots(ByteWriter& out, const VegetationTypeSlots& all, bool version2) {
    for (const std::optional<VegetationTypeRecord>& slot : all) {
        out.u8(slot ? 1 : 0);
        if (!slot) {
            continue;
        }
        const VegetationTypeRecord& t = *slot;
        name(out, t.modelName);
        name(out, t.spriteName);
        for (float v : {t.height, t.minimumHeight, t.reserved1, t.width, t.reserved2, t.maximumWidth,
                        t.spriteLeft, t.spriteRight, t.spriteTop, t.spriteBottom, t.spritePivot, t.reserved4,
                        t.reserved5, t.reserved3}) {
            out.f32(v);
        }
        if (version2) {
            out.f32(t.spriteExtra);
            for (float c : t.spriteCorners) {
                out.f32(c);
            }
            out.u8(0);
        }
        out.s32(static_cast<std::int32_t>(t.parts.size()));
        for (const VegetationCollisionPart& p : t.parts) {
            out.s32(p.kind);
            out.vec3(p.offset);
            out.vec3(p.extent);
            out.f32(p.radius);
            out.f32(p.height);
        }
    }
}

} // namespace

std::vector<std::uint8_t> writeVegetationFile(const VegetationFileData& file) {
    const bool version2 = file.version == VegetationFileData::Version2;
    ByteWriter out;
    out.u32(file.version);
    slots(out, file.slots, version2);
    out.u8(0);
    if (version2) {
        out.f32(file.extraValue);
        out.u8(0);
    }
    out.u32(static_cast<std::uint32_t>(file.instances.size()));
    for (const VegetationInstanceRecord& r : file.instances) {
        out.u8(r.typeSlot);
        out.u16(r.x);
        out.u16(r.y);
        out.u16(r.z);
        out.u8(static_cast<std::uint8_t>(r.heightVariation));
        out.u8(static_cast<std::uint8_t>(r.widthVariation));
    }
    return std::move(out.bytes);
}

std::vector<std::uint8_t> writeShrubberyFile(const ShrubberyFileData& file, std::string* error) {
    if (file.patterns.size() > 255) {
        if (error != nullptr) {
            *error = "a ground-cover file holds at most 255 patterns";
        }
        return {};
    }
    ByteWriter out;
    out.u32(file.version);
    slots(out, file.slots, file.version == VegetationFileData::Version2);
    out.f32(file.cellSize);
    out.u8(static_cast<std::uint8_t>(file.patterns.size()));
    for (const ShrubberyPatternRecord& p : file.patterns) {
        for (const ShrubberyPatternRecord::Point& point : p.points) {
            out.u8(point.x);
            out.u8(point.z);
            out.u8(point.y);
        }
        out.f32(p.height);
    }
    out.u32(static_cast<std::uint32_t>(file.placed.size()));
    for (const PlacedShrubberyRecord& r : file.placed) {
        out.u8(r.pattern);
        out.u16(r.x);
        out.u16(r.y);
        out.u16(r.z);
        out.f32(r.baseHeight);
        out.f32(r.heightScale);
        out.raw(r.pointValues.data(), r.pointValues.size());
    }
    return std::move(out.bytes);
}

VegetationTypeRecord plantType(const std::string& model, const std::string& sprite, float height,
                               float width) {
    VegetationTypeRecord t;
    t.modelName = model;
    t.spriteName = sprite;
    t.height = height;
    t.minimumHeight = height * 0.5f;
    t.width = width;
    t.maximumWidth = width * 1.5f;
    return t;
}

} // namespace engine
