#include "engine/scene/vegetation_file.h"

#include "engine/scene/vegetation_file_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using engine::PlacedShrubberyRecord;
using engine::ShrubberyFileData;
using engine::VegetationCollisionPart;
using engine::VegetationFileData;
using engine::VegetationInstanceRecord;
using engine::VegetationTypeRecord;

VegetationTypeRecord pine() {
    VegetationTypeRecord t = engine::plantType("pine", "plants.tga", 30.0f, 6.0f);
    t.spriteLeft = 0.25f;
    t.spriteRight = 0.5f;
    t.spriteTop = 0.1f;
    t.spriteBottom = 0.9f;
    t.spritePivot = 0.375f;
    t.reserved1 = 1;
    t.reserved2 = 2;
    t.reserved3 = 3;
    t.reserved4 = 4;
    t.reserved5 = 5;
    t.spriteExtra = 7;
    for (int i = 0; i < 8; ++i)
        t.spriteCorners[i] = 0.125f * static_cast<float>(i);
    VegetationCollisionPart trunk;
    trunk.kind = VegetationCollisionPart::KindPrism;
    trunk.offset = engine::Vec3{0.5f, 0, -0.5f, 1};
    trunk.extent = engine::Vec3{1, 2, 3, 1};
    trunk.radius = 1.5f;
    trunk.height = 12.0f;
    VegetationCollisionPart crown;
    crown.kind = VegetationCollisionPart::KindSphere;
    crown.offset = engine::Vec3{0, 20, 0, 1};
    crown.radius = 5.0f;
    t.parts = {trunk, crown};
    return t;
}

// Slots 0 and 3 present, 1 and 2 empty; one plant of each, the second not snapped.
VegetationFileData twoTypes(std::uint32_t version) {
    VegetationFileData f;
    f.version = version;
    f.slots[0] = engine::plantType("grass", "plants.tga", 2.0f, 1.0f);
    f.slots[3] = pine();
    f.extraValue = version == 2 ? 4.5f : 0.0f;
    f.instances = {VegetationInstanceRecord{0x80, 100, 0, 200, -128, 127},
                   VegetationInstanceRecord{3, 65535, 12, 0, 5, -6}};
    return f;
}

ShrubberyFileData oneCover() {
    ShrubberyFileData f;
    f.slots[2] = engine::plantType("", "cover.tga", 1.0f, 1.0f);
    f.cellSize = 16.0f;
    engine::ShrubberyPatternRecord p;
    for (int i = 0; i < engine::ShrubberyPatternRecord::Points; ++i)
        p.points[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i),
                                                 static_cast<std::uint8_t>(i / 2),
                                                 static_cast<std::uint8_t>(255 - i)};
    p.height = 1.5f;
    f.patterns = {p, p};
    PlacedShrubberyRecord cell;
    cell.pattern = 1;
    cell.x = 10;
    cell.y = 20;
    cell.z = 30;
    cell.baseHeight = 2.0f;
    cell.heightScale = 0.01f;
    cell.pointValues.fill(PlacedShrubberyRecord::Absent);
    cell.pointValues[7] = 3;
    f.placed = {cell};
    return f;
}

void expectSameType(const VegetationTypeRecord& a, const VegetationTypeRecord& b, bool version2) {
    EXPECT_EQ(a.modelName, b.modelName);
    EXPECT_EQ(a.spriteName, b.spriteName);
    const float fa[] = {a.height,       a.minimumHeight, a.reserved1,   a.width,     a.reserved2,
                        a.maximumWidth, a.spriteLeft,    a.spriteRight, a.spriteTop, a.spriteBottom,
                        a.spritePivot,  a.reserved3,     a.reserved4,   a.reserved5};
    const float fb[] = {b.height,       b.minimumHeight, b.reserved1,   b.width,     b.reserved2,
                        b.maximumWidth, b.spriteLeft,    b.spriteRight, b.spriteTop, b.spriteBottom,
                        b.spritePivot,  b.reserved3,     b.reserved4,   b.reserved5};
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(fa[i], fb[i]) << "value " << i;
    EXPECT_EQ(a.spriteExtra, version2 ? b.spriteExtra : 0.0f);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(a.spriteCorners[i], version2 ? b.spriteCorners[i] : 0.0f);
    ASSERT_EQ(a.parts.size(), b.parts.size());
    for (std::size_t i = 0; i < a.parts.size(); ++i) {
        EXPECT_EQ(a.parts[i].kind, b.parts[i].kind);
        EXPECT_EQ(a.parts[i].offset.x, b.parts[i].offset.x);
        EXPECT_EQ(a.parts[i].offset.z, b.parts[i].offset.z);
        EXPECT_EQ(a.parts[i].extent.y, b.parts[i].extent.y);
        EXPECT_EQ(a.parts[i].radius, b.parts[i].radius);
        EXPECT_EQ(a.parts[i].height, b.parts[i].height);
    }
}

TEST(VegetationFile, WhatOurWriterWritesReadsBackInBothVersions) {
    for (std::uint32_t version : {2u, 1u}) {
        SCOPED_TRACE(version);
        const VegetationFileData source = twoTypes(version);
        VegetationFileData read;
        std::string error;
        ASSERT_TRUE(engine::readVegetationFile(engine::writeVegetationFile(source), read, &error)) << error;
        EXPECT_EQ(read.version, version);
        EXPECT_EQ(read.extraValue, source.extraValue);
        for (int slot = 0; slot < 256; ++slot)
            EXPECT_EQ(read.slots[static_cast<std::size_t>(slot)].has_value(), slot == 0 || slot == 3) << slot;
        expectSameType(*read.slots[0], *source.slots[0], version == 2);
        expectSameType(*read.slots[3], *source.slots[3], version == 2);
        ASSERT_EQ(read.instances.size(), 2u);
        const VegetationInstanceRecord& a = read.instances[0];
        const VegetationInstanceRecord& b = read.instances[1];
        EXPECT_EQ(a.typeSlot, 0x80);
        EXPECT_EQ(a.x, 100);
        EXPECT_EQ(a.z, 200);
        EXPECT_EQ(a.heightVariation, -128);
        EXPECT_EQ(a.widthVariation, 127);
        EXPECT_EQ(b.typeSlot, 3);
        EXPECT_EQ(b.x, 65535);
        EXPECT_EQ(b.y, 12);
        EXPECT_EQ(b.heightVariation, 5);
        EXPECT_EQ(b.widthVariation, -6);
    }
}

TEST(VegetationFile, AnEmptySlotTakesOneByteAndAnUnknownVersionReadsAsVersionOne) {
    VegetationFileData empty;
    empty.version = 7;
    const std::vector<std::uint8_t> bytes = engine::writeVegetationFile(empty);
    // Version, 256 absent slots, the name flag and the instance count.
    EXPECT_EQ(bytes.size(), 4u + 256u + 1u + 4u);
    VegetationFileData read;
    ASSERT_TRUE(engine::readVegetationFile(bytes, read, nullptr));
    EXPECT_EQ(read.version, 7u);
    EXPECT_TRUE(read.instances.empty());
}

TEST(VegetationFile, OptionalNamesAreSkippedAndNamesEndAtTheirTerminator) {
    VegetationFileData f = twoTypes(2);
    std::vector<std::uint8_t> bytes = engine::writeVegetationFile(f);
    // After the last slot: the header's name flag (0), extra value, second name flag (0).
    // Give the first flag a name of 3 bytes.
    const std::size_t tail = bytes.size() - 4 - 2 * 9 - 1 - 4 - 1;
    ASSERT_EQ(bytes[tail], 0);
    const std::uint8_t name[] = {1, 3, 'a', 'b', 'c'};
    bytes.erase(bytes.begin() + static_cast<long>(tail));
    bytes.insert(bytes.begin() + static_cast<long>(tail), std::begin(name), std::end(name));
    // A terminator inside the grass model's name ends it there.
    ASSERT_EQ(bytes[4], 1);
    ASSERT_EQ(bytes[5], 6); // "grass" and its terminator
    bytes[8] = 0;
    VegetationFileData read;
    std::string error;
    ASSERT_TRUE(engine::readVegetationFile(bytes, read, &error)) << error;
    EXPECT_EQ(read.slots[0]->modelName, "gr");
    EXPECT_EQ(read.slots[0]->spriteName, "plants.tga");
    EXPECT_EQ(read.extraValue, 4.5f);
    EXPECT_EQ(read.instances.size(), 2u);
}

// One damage done to a good file, and what the refusal must say.
struct Damage {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    const char* reason;
};

template <typename Data, typename Reader>
void expectRefused(const std::vector<std::uint8_t>& good, const std::vector<Damage>& cases, Reader read) {
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = good;
        c.damage(bytes);
        Data data;
        std::string error;
        EXPECT_FALSE(read(bytes, data, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// Offsets into a written twoTypes(2) file, for the damage table.
constexpr std::size_t GrassModelLength = 5;          // after version and present byte
constexpr std::size_t GrassSpriteLength = 5 + 1 + 6; // after "grass\0"
constexpr std::size_t GrassRecordEnd = 5 + 1 + 6 + 1 + 11 + 14 * 4 + 9 * 4 + 1 + 4;

TEST(VegetationFile, DamagedFilesAreRefusedWithTheirReason) {
    const std::vector<std::uint8_t> good = engine::writeVegetationFile(twoTypes(2));
    const auto setU32 = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    const std::size_t instanceCount = good.size() - 2 * 9 - 4;
    const std::vector<Damage> cases = {
        {"model name of 200 bytes", [](auto& b) { b[GrassModelLength] = 200; }, "model name is 200 bytes"},
        {"sprite name of 129 bytes", [](auto& b) { b[GrassSpriteLength] = 129; }, "sprite name is 129 bytes"},
        {"negative part count", [&](auto& b) { setU32(b, GrassRecordEnd - 4, 0xFFFFFFFFu); },
         "-1 collision parts"},
        {"part count past the end", [&](auto& b) { setU32(b, GrassRecordEnd - 4, 100000); },
         "100000 collision parts"},
        {"instance count past the end", [&](auto& b) { setU32(b, instanceCount, 3); }, "3 instances"},
        {"instance naming an empty slot", [&](auto& b) { b[instanceCount + 4] = 0x80 | 2; },
         "empty type slot 2"},
        {"snapped instance naming an empty slot", [&](auto& b) { b[instanceCount + 4 + 9] = 0x80 | 1; },
         "empty type slot 1"},
        {"height not a number", [](auto& b) { std::fill(b.begin() + 24, b.begin() + 28, 0xFF); },
         "type values: a value is not a number"},
        {"cut in the version", [](auto& b) { b.resize(3); }, "ends early (version)"},
        {"cut in a name", [](auto& b) { b.resize(GrassModelLength + 3); }, "ends early (model name)"},
        {"cut in the type values", [](auto& b) { b.resize(GrassSpriteLength + 20); },
         "ends early (type values)"},
        {"cut in the slots", [](auto& b) { b.resize(GrassRecordEnd + 1); }, "ends early (type slots)"},
        {"cut in the header", [&](auto& b) { b.resize(instanceCount - 2); }, "ends early (header)"},
        {"cut in the instances", [](auto& b) { b.pop_back(); }, "2 instances do not fit"},
    };
    expectRefused<VegetationFileData>(good, cases, engine::readVegetationFile);
}

TEST(ShrubberyFile, WhatOurWriterWritesReadsBack) {
    const ShrubberyFileData source = oneCover();
    std::string error;
    const std::vector<std::uint8_t> bytes = engine::writeShrubberyFile(source, &error);
    ShrubberyFileData read;
    ASSERT_TRUE(engine::readShrubberyFile(bytes, read, &error)) << error;
    ASSERT_TRUE(read.slots[2].has_value());
    EXPECT_EQ(read.slots[2]->spriteName, "cover.tga");
    EXPECT_EQ(read.cellSize, 16.0f);
    ASSERT_EQ(read.patterns.size(), 2u);
    // Points are stored x, z, y and come back in their places.
    EXPECT_EQ(read.patterns[1].points[10].x, 10);
    EXPECT_EQ(read.patterns[1].points[10].y, 5);
    EXPECT_EQ(read.patterns[1].points[10].z, 245);
    EXPECT_EQ(read.patterns[1].height, 1.5f);
    ASSERT_EQ(read.placed.size(), 1u);
    const PlacedShrubberyRecord& cell = read.placed[0];
    EXPECT_EQ(cell.pattern, 1);
    EXPECT_EQ(cell.x, 10);
    EXPECT_EQ(cell.y, 20);
    EXPECT_EQ(cell.z, 30);
    EXPECT_EQ(cell.baseHeight, 2.0f);
    EXPECT_EQ(cell.heightScale, 0.01f);
    EXPECT_EQ(cell.pointValues[7], 3);
    EXPECT_EQ(cell.pointValues[8], PlacedShrubberyRecord::Absent);

    ShrubberyFileData tooMany;
    tooMany.patterns.resize(256);
    EXPECT_TRUE(engine::writeShrubberyFile(tooMany, &error).empty());
}

TEST(ShrubberyFile, DamagedFilesAreRefusedWithTheirReason) {
    std::string error;
    const std::vector<std::uint8_t> good = engine::writeShrubberyFile(oneCover(), &error);
    const std::size_t cell = good.size() - 270;
    const std::vector<Damage> cases = {
        {"cell naming the pattern past the count", [&](auto& b) { b[cell] = 2; }, "names pattern 2 of 2"},
        {"cell naming pattern 255", [&](auto& b) { b[cell] = 255; }, "names pattern 255 of 2"},
        {"cell count past the end", [&](auto& b) { b[cell - 4] = 2; }, "2 ground-cover cells"},
        {"base height not a number",
         [&](auto& b) { std::fill(b.begin() + cell + 7, b.begin() + cell + 11, 0xFF); },
         "ground-cover cells: a value is not a number"},
        {"cut in the patterns", [&](auto& b) { b.resize(cell - 4 - 100); }, "ends early (patterns)"},
        {"cut in the cell count", [&](auto& b) { b.resize(cell - 2); }, "ends early (cell count)"},
        {"cut in the last cell", [](auto& b) { b.pop_back(); }, "1 ground-cover cells do not fit"},
    };
    expectRefused<ShrubberyFileData>(good, cases, engine::readShrubberyFile);
}

} // namespace
