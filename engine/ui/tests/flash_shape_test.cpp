// The 2D transform, the colour transform, the material list and how shape records queue
// their strips.
#include "engine/render/icon.h"
#include "engine/ui/flash/swf_tag.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(FlashMatrix, FromMatrix4TruncatesTranslationToWholeTwips) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float pixels;
        std::int16_t twips;
    };
    const Case cases[] = {{0.07f, 1},         {-0.07f, -1}, {12.5f, 250},   {5000.0f, 32767},
                          {-5000.0f, -32768}, {inf, 32767}, {-inf, -32768}, {nan, 0}};
    for (const Case& c : cases) {
        engine::Matrix4 m = engine::IdentityMatrix4;
        m.m[3][0] = c.pixels;
        m.m[3][1] = c.pixels;
        ui::SWFMatrix s;
        s.fromMatrix4(m);
        EXPECT_EQ(s.tx, c.twips) << c.pixels;
        EXPECT_EQ(s.ty, c.twips) << c.pixels;
    }
}

TEST(FlashMatrix, MapsPointsAndComposesInRowOrder) {
    ui::SWFMatrix a;
    a.scaleX = 2;
    a.scaleY = 3;
    a.rotateSkew0 = 0.5f;
    a.rotateSkew1 = 0.25f;
    a.tx = 200;
    a.ty = -100;
    const engine::Matrix4 m = a.toMatrix4();
    // (x sx + y r1 + tx/20, x r0 + y sy + ty/20) for (1, 2).
    engine::Vec3 p{1, 2, 0};
    engine::Vec3 q;
    engine::transformPoint(q, p, m);
    EXPECT_FLOAT_EQ(q.x, 1 * 2 + 2 * 0.25f + 10);
    EXPECT_FLOAT_EQ(q.y, 1 * 0.5f + 2 * 3 - 5);

    ui::SWFMatrix b;
    b.tx = 20;
    ui::SWFMatrix ab = a;
    ab.append(b);
    engine::transformPoint(q, p, ab.toMatrix4());
    EXPECT_FLOAT_EQ(q.x, 1 * 2 + 2 * 0.25f + 10 + 1);
    // Scaling after translating scales the translation too.
    ui::SWFMatrix c;
    c.scaleX = c.scaleY = 2;
    ui::SWFMatrix bc = b;
    bc.append(c);
    EXPECT_EQ(bc.tx, 40);
    EXPECT_EQ(ui::SWFMatrix{}.concatWithMatrix4(nullptr).m[3][0], 0.0f);
}

TEST(FlashColorTransform, AppliesAndCombines) {
    ui::SWFColorTransform half;
    half.hasMultiply = 1;
    half.mulR = half.mulG = half.mulB = 255;
    half.mulA = 128;
    EXPECT_EQ(half.apply({255, 10, 0, 255}), (ui::SWFRgba{255, 10, 0, 128}));

    ui::SWFColorTransform add;
    add.hasAdd = 1;
    add.addR = 200;
    add.addG = 0;
    add.addB = 0;
    add.addA = 0;
    EXPECT_EQ(add.apply({100, 1, 2, 3}), (ui::SWFRgba{255, 1, 2, 3}));
    EXPECT_EQ(ui::SWFColorTransform{}.apply({1, 2, 3, 4}), (ui::SWFRgba{1, 2, 3, 4}));

    ui::SWFColorTransform both = half;
    both.concat(half); // 128 * 128 / 256
    EXPECT_EQ(both.mulA, 64);
    EXPECT_EQ(both.mulR, 254);
    both.concat(add);
    both.concat(add); // sums clamp
    EXPECT_EQ(both.addR, 255);
    ui::SWFColorTransform none;
    none.concat(add);
    EXPECT_TRUE(none.hasAdd);
    EXPECT_FALSE(none.hasMultiply);
}

TEST(FlashMaterialList, MergeFoldsOneNumberAndKeepsTheOthers) {
    std::vector<std::uint8_t> bytes;
    const auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    u32(5);
    for (std::uint32_t m = 0; m < 5; ++m) {
        u32(m);
        u32(10 * (m + 1));
    }
    ui::SWFReader in(bytes);
    ui::SWFMaterialList list;
    ASSERT_TRUE(list.read(in)) << in.error();
    list.merge(0, 1);
    EXPECT_EQ(list.slotCount(), 4);
    EXPECT_EQ(list.getByNumber(1), list.getByNumber(0));
    EXPECT_EQ(list.getByNumber(0)->vertexTotal, 30);
    for (int n = 2; n < 5; ++n)
        EXPECT_EQ(list.getByNumber(n)->number, n);
    EXPECT_EQ(list.getByNumber(5), nullptr);
    EXPECT_EQ(list.getByNumber(-1), nullptr);
}

// A record of a four-vertex strip with one extra range, in a manager's world.
struct RecordFixture {
    ui::SWFTagManager manager;
    ui::SWFMaterialList materials;
    engine::IconGeometryDataItem* geometry = nullptr;
    ui::SWFShapeRecord record;

    RecordFixture() {
        manager.init(nullptr);
        geometry = manager.newGeometryItem();
        geometry->create(8, engine::IconGeometryDataItem::TriangleStrip);
        const std::uint8_t list[] = {1, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0};
        ui::SWFReader in(list);
        EXPECT_TRUE(materials.read(in));
        materials.getAt(0)->createRenderData();
        record.geometry = geometry;
        record.vertexCount = 4;
        record.materialNumber = 0;
        record.extraRanges.push_back({geometry, 4, 4});
    }
    ui::SWFDrawContext context(bool cached, const void* placement) {
        return {&manager, &materials, cached, 7, placement};
    }
    const std::vector<ui::MaterialEntryDataItem::Range>& queued() {
        return materials.getAt(0)->entry->ranges();
    }
};

TEST(FlashShapeRecord, ExtraRangesDrawOnlyWhenOpaque) {
    struct Case {
        std::uint8_t alpha;
        std::size_t ranges;
    };
    for (const Case c : {Case{255, 2}, Case{254, 1}, Case{0, 0}}) {
        RecordFixture f;
        EXPECT_EQ(f.record.draw(f.context(false, nullptr), engine::IdentityMatrix4, {1, 2, 3, c.alpha}, -1),
                  1);
        EXPECT_EQ(f.queued().size(), c.ranges) << int(c.alpha);
        if (c.ranges) {
            EXPECT_EQ(f.queued()[0].item->colour, (std::uint32_t{c.alpha} << 24 | 0x010203));
        }
    }
    RecordFixture f;
    f.record.vertexCount = 0;
    EXPECT_EQ(f.record.draw(f.context(false, nullptr), engine::IdentityMatrix4, {1, 2, 3, 255}, -1), 0);
    EXPECT_TRUE(f.queued().empty());
}

// A strip of fewer than three vertices has no triangle: it alone is left out, drawn afresh or
// again from the cache, and the record's other strips draw.
TEST(FlashShapeRecord, StripsUnderThreeVerticesDrawNothingOfTheirOwn) {
    struct Case {
        std::int32_t main, extra;
        std::vector<std::int32_t> queued;
    };
    const Case cases[] = {{1, 4, {4}}, {2, 4, {4}},    {4, 2, {4}}, {4, 0, {4}},
                          {1, 1, {}},  {3, 3, {3, 3}}, {2, 3, {3}}};
    for (const bool cached : {false, true}) {
        for (const Case& c : cases) {
            RecordFixture f;
            f.record.vertexCount = c.main;
            f.record.extraRanges[0].vertexCount = c.extra;
            const int placement = 0;
            EXPECT_EQ(
                f.record.draw(f.context(cached, &placement), engine::IdentityMatrix4, {1, 2, 3, 255}, -1), 1);
            std::vector<std::int32_t> expected = c.queued;
            // Again from the cache: the same strips once more.
            if (cached) {
                f.record.redraw(f.context(cached, &placement), -1);
                expected.insert(expected.end(), c.queued.begin(), c.queued.end());
            }
            std::vector<std::int32_t> counts;
            for (const auto& r : f.queued())
                counts.push_back(r.vertexCount);
            EXPECT_EQ(counts, expected) << c.main << " " << c.extra << (cached ? " cached" : "");
        }
    }
}

TEST(FlashShapeRecord, MaterialOutOfRangeQueuesNothingAndOverrideStays) {
    RecordFixture f;
    EXPECT_EQ(f.record.draw(f.context(false, nullptr), engine::IdentityMatrix4, {1, 2, 3, 255}, 3), 1);
    EXPECT_TRUE(f.queued().empty());
    EXPECT_EQ(f.record.materialNumber, 3);
}

TEST(FlashShapeRecord, CachedDrawKeepsOneTransformPerPlacement) {
    RecordFixture f;
    int first = 0, second = 0;
    engine::Matrix4 at1 = engine::IdentityMatrix4, at2 = engine::IdentityMatrix4;
    at1.m[3][0] = 10;
    at2.m[3][0] = 300;
    f.record.draw(f.context(true, &first), at1, {9, 9, 9, 255}, -1);
    f.record.draw(f.context(true, &second), at2, {9, 9, 9, 255}, -1);
    ASSERT_EQ(f.queued().size(), 4u);
    EXPECT_EQ(f.queued()[0].item->transform.m[3][0], 10);
    EXPECT_EQ(f.queued()[2].item->transform.m[3][0], 300);
    f.materials.getAt(0)->entry->draw();
    EXPECT_TRUE(f.queued().empty());
    // The next frame re-queues each placement's own item, unchanged by a later matrix.
    f.record.draw(f.context(true, &first), at2, {9, 9, 9, 255}, -1);
    f.record.redraw(f.context(true, &second), -1);
    ASSERT_EQ(f.queued().size(), 4u);
    EXPECT_EQ(f.queued()[0].item->transform.m[3][0], 10);
    EXPECT_EQ(f.queued()[2].item->transform.m[3][0], 300);
}

TEST(FlashStyles, BodiesAndColoursByKind) {
    struct Case {
        std::vector<std::uint8_t> body;
        bool hasColour;
        ui::SWFRgba colour;
    };
    const std::vector<std::uint8_t> matrix(20, 0);
    const auto cat = [](std::initializer_list<std::vector<std::uint8_t>> parts) {
        std::vector<std::uint8_t> out;
        for (const auto& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 1, 2, 3, 4}, true, {1, 2, 3, 4}},
        {cat({{1, 0, 0, 0, 1, 9, 9, 9, 9, 0}, matrix}), false, {}},
        {cat({{3, 0, 0, 0, 5, 0}, matrix}), true, {255, 255, 255, 255}},
        {{5, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}, true, {1, 2, 3, 4}},
        // A morph gradient with two records: 1 + 4 * 2 bytes after its matrices.
        {cat({{6, 0, 0, 0}, matrix, matrix, {2, 1, 1, 1, 1, 1, 1, 1, 1}}), false, {}},
        {cat({{8, 0, 0, 0, 1, 0}, matrix, matrix}), false, {}},
        {{10, 0, 0, 0, 1, 2, 3, 4, 9, 0}, true, {1, 2, 3, 4}},
        {{11, 0, 0, 0, 10, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 1, 0, 2, 0}, true, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = c.body;
        bytes.push_back(0xEE);
        ui::SWFReader in(bytes);
        ui::SWFFillStyle style;
        ASSERT_TRUE(ui::readSWFStyle(in, style)) << int(c.body[0]) << in.error();
        EXPECT_EQ(in.remaining(), 1u) << int(c.body[0]);
        ui::SWFRgba out{0, 0, 0, 255};
        EXPECT_EQ(style.getColor(out), c.hasColour) << int(c.body[0]);
        EXPECT_EQ(out, c.hasColour ? c.colour : ui::SWFRgba{}) << int(c.body[0]);
    }
    const std::uint8_t morphLine[] = {11, 0, 0, 0, 10, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 1, 0, 2, 0};
    ui::SWFReader in(morphLine);
    ui::SWFFillStyle style;
    ASSERT_TRUE(ui::readSWFStyle(in, style));
    EXPECT_EQ(style.kind, 10);
}

} // namespace
