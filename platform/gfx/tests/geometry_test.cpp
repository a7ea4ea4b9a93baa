// Vertex input and the vertex side: buffers locked with discard and no-overwrite, indexed
// draws, declarations, lighting, texture transforms, vertex programs and point sprites.
#include "platform/gfx/tests/device_fixture.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace platform::test {
namespace {

class GeometryTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        plainStates();
        clear(0xFF000000);
    }

    static void writeQuad(ScreenVertex* v, float x0, float y0, float x1, float y1, uint32_t c) {
        v[0] = {x0, y0, 0.5f, 1, c, 0, 0};
        v[1] = {x1, y0, 0.5f, 1, c, 1, 0};
        v[2] = {x0, y1, 0.5f, 1, c, 0, 1};
        v[3] = {x1, y1, 0.5f, 1, c, 1, 1};
    }
};

TEST_F(GeometryTest, DynamicBufferRefilledWithDiscardAndNoOverwrite) {
    RefPtr<VertexBuffer> vb = device_->createVertexBuffer(
        8 * sizeof(ScreenVertex), usage::Dynamic | usage::WriteOnly, kScreenFvf, Pool::Default);
    ASSERT_TRUE(vb);
    device_->setFVF(kScreenFvf);
    device_->setStreamSource(0, vb.get(), 0, sizeof(ScreenVertex));
    void* p = nullptr;
    ASSERT_EQ(vb->lock(0, 4 * sizeof(ScreenVertex), &p, lock::Discard), Result::Ok);
    writeQuad(static_cast<ScreenVertex*>(p), 0, 0, 16, 16, 0xFFFF0000);
    ASSERT_EQ(vb->unlock(), Result::Ok);
    ASSERT_EQ(device_->drawPrimitive(PrimitiveType::TriangleStrip, 0, 2), Result::Ok);
    // Appending behind the vertices already drawn.
    ASSERT_EQ(vb->lock(4 * sizeof(ScreenVertex), 4 * sizeof(ScreenVertex), &p, lock::NoOverwrite),
              Result::Ok);
    writeQuad(static_cast<ScreenVertex*>(p), 16, 16, 32, 32, 0xFF00FF00);
    ASSERT_EQ(vb->unlock(), Result::Ok);
    ASSERT_EQ(device_->drawPrimitive(PrimitiveType::TriangleStrip, 4, 2), Result::Ok);
    EXPECT_TRUE(nearRgb(pixel(4, 4), {0, 0, 255, 0}));
    EXPECT_TRUE(nearRgb(pixel(28, 28), {0, 255, 0, 0}));
    // Discard again: new contents at the start, the earlier frame's draws unaffected.
    ASSERT_EQ(vb->lock(0, 4 * sizeof(ScreenVertex), &p, lock::Discard), Result::Ok);
    writeQuad(static_cast<ScreenVertex*>(p), 16, 0, 32, 16, 0xFF0000FF);
    ASSERT_EQ(vb->unlock(), Result::Ok);
    ASSERT_EQ(device_->drawPrimitive(PrimitiveType::TriangleStrip, 0, 2), Result::Ok);
    EXPECT_TRUE(nearRgb(pixel(28, 4), {255, 0, 0, 0}));
    EXPECT_TRUE(nearRgb(pixel(4, 4), {0, 0, 255, 0}));
    EXPECT_TRUE(nearRgb(pixel(4, 28), {0, 0, 0, 0}));
    // Locks beyond the end fail.
    EXPECT_EQ(vb->lock(7 * sizeof(ScreenVertex), 2 * sizeof(ScreenVertex), &p, 0), Result::InvalidCall);
}

// Draws GL would read past a buffer for are refused, whatever the arithmetic wraps to.
TEST_F(GeometryTest, DrawsReadingPastTheirBuffersAreRefused) {
    RefPtr<VertexBuffer> vb =
        device_->createVertexBuffer(4 * sizeof(ScreenVertex), usage::WriteOnly, kScreenFvf, Pool::Managed);
    RefPtr<IndexBuffer> ib =
        device_->createIndexBuffer(6 * 2, usage::WriteOnly, Format::Index16, Pool::Managed);
    ASSERT_TRUE(vb && ib);
    void* p = nullptr;
    ASSERT_EQ(vb->lock(0, 0, &p, 0), Result::Ok);
    writeQuad(static_cast<ScreenVertex*>(p), 0, 0, 32, 32, 0xFFFFFFFF);
    ASSERT_EQ(vb->unlock(), Result::Ok);
    ASSERT_EQ(ib->lock(0, 0, &p, 0), Result::Ok);
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(p, indices, sizeof indices);
    ASSERT_EQ(ib->unlock(), Result::Ok);
    device_->setFVF(kScreenFvf);
    device_->setIndices(ib.get());
    device_->setStreamSource(0, vb.get(), 0, sizeof(ScreenVertex));
    ASSERT_EQ(device_->drawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 0, 2), Result::Ok);
    // startIndex + count wraps in 32 bits to 2.
    EXPECT_EQ(device_->drawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 0xFFFFFFFF, 1),
              Result::InvalidCall);
    // A stride of 0 would be read by GL as tightly packed, not as one vertex for all.
    device_->setStreamSource(0, vb.get(), 0, 0);
    EXPECT_EQ(device_->drawPrimitive(PrimitiveType::TriangleStrip, 0, 2), Result::InvalidCall);
    EXPECT_EQ(device_->drawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 0, 2), Result::InvalidCall);
    // User memory with a stride smaller than the vertex the declaration reads.
    ScreenVertex user[4];
    writeQuad(user, 0, 0, 32, 32, 0xFFFFFFFF);
    EXPECT_EQ(device_->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, user, 16), Result::InvalidCall);
    EXPECT_EQ(device_->drawIndexedPrimitiveUP(PrimitiveType::TriangleList, 0, 4, 2, indices, Format::Index16,
                                              user, sizeof(ScreenVertex) - 4),
              Result::InvalidCall);
    EXPECT_EQ(device_->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, user, sizeof(ScreenVertex)),
              Result::Ok);
}

TEST_F(GeometryTest, IndexedDrawsWithBaseVertexAndFromUserMemory) {
    RefPtr<VertexBuffer> vb =
        device_->createVertexBuffer(8 * sizeof(ScreenVertex), 0, kScreenFvf, Pool::Managed);
    RefPtr<IndexBuffer> ib = device_->createIndexBuffer(6 * 2, 0, Format::Index16, Pool::Managed);
    ASSERT_TRUE(vb && ib);
    void* p;
    ASSERT_EQ(vb->lock(0, 0, &p, 0), Result::Ok);
    writeQuad(static_cast<ScreenVertex*>(p), 0, 0, 16, 32, 0xFFFF0000);
    writeQuad(static_cast<ScreenVertex*>(p) + 4, 16, 0, 32, 32, 0xFF00FF00);
    vb->unlock();
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    ASSERT_EQ(ib->lock(0, 0, &p, 0), Result::Ok);
    std::memcpy(p, indices, sizeof indices);
    ib->unlock();
    device_->setFVF(kScreenFvf);
    device_->setStreamSource(0, vb.get(), 0, sizeof(ScreenVertex));
    device_->setIndices(ib.get());
    ASSERT_EQ(device_->drawIndexedPrimitive(PrimitiveType::TriangleList, 4, 0, 4, 0, 2), Result::Ok);
    EXPECT_TRUE(nearRgb(pixel(24, 16), {0, 255, 0, 0}));
    EXPECT_TRUE(nearRgb(pixel(8, 16), {0, 0, 0, 0}));
    // Past the end of the index buffer, and vertices past the end of the vertex buffer.
    EXPECT_EQ(device_->drawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 3, 2), Result::InvalidCall);
    EXPECT_EQ(device_->drawIndexedPrimitive(PrimitiveType::TriangleList, 5, 0, 4, 0, 2), Result::InvalidCall);
    EXPECT_EQ(device_->drawIndexedPrimitive(PrimitiveType::TriangleList, -1, 0, 4, 0, 2),
              Result::InvalidCall);
    EXPECT_EQ(device_->drawPrimitive(PrimitiveType::TriangleStrip, 5, 2), Result::InvalidCall);
    EXPECT_EQ(device_->drawPrimitive(PrimitiveType::TriangleStrip, 4, 2), Result::Ok);

    ScreenVertex user[4];
    writeQuad(user, 0, 0, 16, 32, 0xFF0000FF);
    ASSERT_EQ(device_->drawIndexedPrimitiveUP(PrimitiveType::TriangleList, 0, 4, 2, indices, Format::Index16,
                                              user, sizeof(ScreenVertex)),
              Result::Ok);
    EXPECT_TRUE(nearRgb(pixel(8, 16), {255, 0, 0, 0}));
    // Back to the buffers: the stream set before is used again.
    ASSERT_EQ(device_->drawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 0, 2), Result::Ok);
    EXPECT_TRUE(nearRgb(pixel(8, 16), {0, 0, 255, 0}));
}

// Draws from memory follow one another through the device's stream buffers, past their
// size and with draws larger than it: each draw reads its own vertices and indices, however
// many went before, whatever the index size and the first index.
TEST_F(GeometryTest, DrawsFromMemoryEachReadTheirOwnVerticesHoweverManyCameBefore) {
    enum class Kind { Plain, Indexed16, Indexed32 };
    for (const Kind kind : {Kind::Plain, Kind::Indexed16, Kind::Indexed32}) {
        clear(0xFF000000);
        device_->setFVF(kScreenFvf);
        // 32 columns, each drawn many times over in its own colour by draws of many unused
        // vertices besides (40000 of 28 bytes: more than a megabyte each).
        for (int round = 0; round < 3; ++round)
            for (int column = 0; column < int(kSize); ++column) {
                const uint32_t colour = 0xFF000000u | uint32_t(column * 8) << 16 |
                                        uint32_t(round * 100) << 8 | uint32_t(255 - column * 8);
                const bool large = column % 11 == round;
                const uint32_t padding = large ? 40000 : uint32_t(column % 5);
                std::vector<ScreenVertex> v(padding + 6);
                const float x0 = float(column), x1 = float(column + 1);
                // Unused vertices lie off the target, beside the column's two triangles.
                for (ScreenVertex& p : v)
                    p = {-8, -8, 0.5f, 1, 0xFFFF00FF, 0, 0};
                const ScreenVertex quad[6] = {
                    {x0, 0, 0.5f, 1, colour, 0, 0},  {x1, 0, 0.5f, 1, colour, 0, 0},
                    {x0, 32, 0.5f, 1, colour, 0, 0}, {x0, 32, 0.5f, 1, colour, 0, 0},
                    {x1, 0, 0.5f, 1, colour, 0, 0},  {x1, 32, 0.5f, 1, colour, 0, 0}};
                std::copy(std::begin(quad), std::end(quad), v.begin() + padding);
                if (kind == Kind::Plain) {
                    // The padding drawn as triangles of no area, off the target.
                    std::rotate(v.begin(), v.begin() + padding, v.end());
                    const uint32_t count = uint32_t(v.size()) / 3;
                    v.resize(size_t(count) * 3);
                    ASSERT_EQ(device_->drawPrimitiveUP(PrimitiveType::TriangleList, count, v.data(),
                                                       sizeof(ScreenVertex)),
                              Result::Ok);
                    continue;
                }
                // The indices name the quad's vertices behind the padding, from minIndex.
                const uint32_t first = padding;
                const uint16_t small[6] = {uint16_t(first),     uint16_t(first + 1), uint16_t(first + 2),
                                           uint16_t(first + 3), uint16_t(first + 4), uint16_t(first + 5)};
                const uint32_t wide[6] = {first, first + 1, first + 2, first + 3, first + 4, first + 5};
                const bool is16 = kind == Kind::Indexed16;
                ASSERT_EQ(device_->drawIndexedPrimitiveUP(PrimitiveType::TriangleList, first, 6, 2,
                                                          is16 ? static_cast<const void*>(small) : wide,
                                                          is16 ? Format::Index16 : Format::Index32, v.data(),
                                                          sizeof(ScreenVertex)),
                          Result::Ok);
            }
        for (int column = 0; column < int(kSize); ++column)
            for (const int y : {1, 16, 30})
                EXPECT_TRUE(nearRgb(pixel(column, y), {255 - column * 8, 200, column * 8, 0}))
                    << "draws of kind " << int(kind) << ", column " << column << ", row " << y;
    }
}

// A stream set again as it is keeps the vertex setup (a draw from memory in between makes it
// again), and after any change of buffer or offset each draw reads the vertices it was given.
TEST_F(GeometryTest, AStreamSetAgainKeepsTheVertexSetupAndAnyChangeReachesTheDraw) {
    RefPtr<VertexBuffer> vb =
        device_->createVertexBuffer(8 * sizeof(ScreenVertex), 0, kScreenFvf, Pool::Managed);
    RefPtr<VertexBuffer> other =
        device_->createVertexBuffer(4 * sizeof(ScreenVertex), 0, kScreenFvf, Pool::Managed);
    ASSERT_TRUE(vb && other);
    void* p;
    ASSERT_EQ(vb->lock(0, 0, &p, 0), Result::Ok);
    writeQuad(static_cast<ScreenVertex*>(p), 0, 0, 32, 32, 0xFFFF0000);
    writeQuad(static_cast<ScreenVertex*>(p) + 4, 0, 0, 32, 32, 0xFF00FF00);
    vb->unlock();
    ASSERT_EQ(other->lock(0, 0, &p, 0), Result::Ok);
    writeQuad(static_cast<ScreenVertex*>(p), 0, 0, 32, 32, 0xFF0000FF);
    other->unlock();
    ScreenVertex user[4];
    writeQuad(user, 0, 0, 32, 32, 0xFFFFFFFF);
    device_->setFVF(kScreenFvf);
    const uint32_t size = sizeof(ScreenVertex);
    const struct {
        const char* what;
        VertexBuffer* buffer;
        uint32_t offset;
        bool fromMemoryBetween;
        uint64_t setups; // of the second draw
        Bgra seen;
    } steps[] = {
        {"the first buffer", vb.get(), 0, false, 0, {0, 0, 255, 0}},
        {"another offset", vb.get(), 4 * size, false, 0, {0, 255, 0, 0}},
        {"another buffer", other.get(), 0, false, 0, {255, 0, 0, 0}},
        {"a draw from memory between", other.get(), 0, true, 1, {255, 0, 0, 0}},
        {"back to the first buffer", vb.get(), 0, false, 0, {0, 0, 255, 0}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        device_->setStreamSource(0, step.buffer, step.offset, size);
        ASSERT_EQ(device_->drawPrimitive(PrimitiveType::TriangleStrip, 0, 2), Result::Ok);
        if (step.fromMemoryBetween) {
            ASSERT_EQ(device_->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, user, size), Result::Ok);
        }
        device_->setStreamSource(0, step.buffer, step.offset, size);
        const DeviceCounts before = device_->counts();
        ASSERT_EQ(device_->drawPrimitive(PrimitiveType::TriangleStrip, 0, 2), Result::Ok);
        EXPECT_EQ((device_->counts() - before).vertexSetups, step.setups);
        EXPECT_TRUE(nearRgb(pixel(16, 16), step.seen));
    }
}

TEST_F(GeometryTest, LinesAndPointsAndFans) {
    const ScreenVertex line[2] = {{0, 10, 0.5f, 1, 0xFFFFFFFF, 0, 0}, {32, 10, 0.5f, 1, 0xFFFFFFFF, 0, 0}};
    device_->setFVF(kScreenFvf);
    ASSERT_EQ(device_->drawPrimitiveUP(PrimitiveType::LineStrip, 1, line, sizeof(ScreenVertex)), Result::Ok);
    EXPECT_EQ(pixel(20, 10).r, 255);
    EXPECT_EQ(pixel(20, 12).r, 0);
    const ScreenVertex point = {5, 20, 0.5f, 1, 0xFF00FF00, 0, 0};
    ASSERT_EQ(device_->drawPrimitiveUP(PrimitiveType::PointList, 1, &point, sizeof(ScreenVertex)),
              Result::Ok);
    EXPECT_EQ(pixel(5, 20).g, 255);
    EXPECT_EQ(pixel(6, 21).g, 0);
    const ScreenVertex fan[4] = {{24, 24, 0.5f, 1, 0xFF0000FF, 0, 0},
                                 {32, 24, 0.5f, 1, 0xFF0000FF, 0, 0},
                                 {32, 32, 0.5f, 1, 0xFF0000FF, 0, 0},
                                 {24, 32, 0.5f, 1, 0xFF0000FF, 0, 0}};
    ASSERT_EQ(device_->drawPrimitiveUP(PrimitiveType::TriangleFan, 2, fan, sizeof(ScreenVertex)), Result::Ok);
    EXPECT_EQ(pixel(28, 28).b, 255);
    EXPECT_EQ(device_->drawPrimitiveUP(PrimitiveType::TriangleFan, 0, fan, sizeof(ScreenVertex)),
              Result::InvalidCall);
}

TEST_F(GeometryTest, DeclarationWithTwoStreams) {
    struct Position {
        float x, y, z, rhw;
    };
    const VertexElement elements[] = {
        {0, 0, DeclType::Float4, 0, DeclUsage::PositionT, 0},
        {1, 0, DeclType::Color, 0, DeclUsage::Color, 0},
        {0, 0, DeclType::Unused, 0, DeclUsage::Position, 0},
    };
    RefPtr<VertexDeclaration> decl = device_->createVertexDeclaration(elements, 3);
    ASSERT_TRUE(decl);
    EXPECT_EQ(decl->elements().size(), 2u);
    RefPtr<VertexBuffer> positions = device_->createVertexBuffer(4 * sizeof(Position), 0, 0, Pool::Managed);
    RefPtr<VertexBuffer> colours = device_->createVertexBuffer(4 * 4, 0, 0, Pool::Managed);
    void* p;
    positions->lock(0, 0, &p, 0);
    const Position pos[4] = {{0, 0, 0.5f, 1}, {32, 0, 0.5f, 1}, {0, 32, 0.5f, 1}, {32, 32, 0.5f, 1}};
    std::memcpy(p, pos, sizeof pos);
    positions->unlock();
    colours->lock(0, 0, &p, 0);
    const uint32_t c[4] = {0xFFFF8000, 0xFFFF8000, 0xFFFF8000, 0xFFFF8000};
    std::memcpy(p, c, sizeof c);
    colours->unlock();
    device_->setVertexDeclaration(decl.get());
    device_->setStreamSource(0, positions.get(), 0, sizeof(Position));
    device_->setStreamSource(1, colours.get(), 0, 4);
    ASSERT_EQ(device_->drawPrimitive(PrimitiveType::TriangleStrip, 0, 2), Result::Ok);
    EXPECT_TRUE(nearRgb(pixel(16, 16), {0, 0x80, 0xFF, 0}));
    EXPECT_FALSE(device_->createVertexDeclaration(elements, 0));
}

struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
};

TEST_F(GeometryTest, DirectionalLightAndMaterial) {
    device_->setRenderState(rs::Lighting, 1);
    device_->setRenderState(rs::Ambient, 0xFF202020);
    device_->setTextureStageState(0, tss::ColorArg1, ta::Diffuse);
    Material m;
    m.diffuse = {1.0f, 0.5f, 0.0f, 1.0f};
    m.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    device_->setMaterial(m);
    Light l;
    l.type = LightType::Directional;
    l.diffuse = {0.5f, 0.5f, 0.5f, 1.0f};
    // Travelling away from the viewer at 60 degrees from the normal: cos = 0.5.
    l.direction = {0.0f, -0.8660254f, 0.5f};
    device_->setLight(0, l);
    device_->lightEnable(0, true);
    Matrix view;
    view.m[3][2] = 1;
    device_->setTransform(TransformState::View, view);
    // A quad facing the viewer (normal towards -z).
    const LitVertex v[4] = {
        {-1, 1, 0, 0, 0, -1}, {1, 1, 0, 0, 0, -1}, {-1, -1, 0, 0, 0, -1}, {1, -1, 0, 0, 0, -1}};
    device_->setFVF(fvf::Xyz | fvf::Normal);
    ASSERT_EQ(device_->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(LitVertex)), Result::Ok);
    // ambient 32 + diffuse material x light x cos: red 255 x 0.25, green 127.5 x 0.25.
    EXPECT_TRUE(nearRgb(pixel(16, 16), {32, 32 + 32, 32 + 64, 0}));
    // Without the light only the ambient part stays.
    device_->lightEnable(0, false);
    device_->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(LitVertex));
    EXPECT_TRUE(nearRgb(pixel(16, 16), {32, 32, 32, 0}));
}

// Programs are built for the number of directional lights enabled: whichever lights are on,
// and however their number changes from one draw to the next, each draw sums those lights,
// in the fixed pipeline and in a vertex program looping over them.
TEST_F(GeometryTest, EveryEnabledDirectionalLightLightsTheNextDrawWhateverTheirNumber) {
    RefPtr<VertexShader> summing = device_->createVertexShader(R"(
void main() {
    gl_Position = vec4(aPosition.xyz, 1.0);
    vec3 light = vec3(0.0);
    for (int i = 0; i < uLightCount; ++i)
        light += uLightDiffuse[i].rgb * max(dot(aNormal, -uLightDir[i]), 0.0);
    oDiffuse = vec4(light, 1.0);
})");
    ASSERT_TRUE(summing);
    device_->setRenderState(rs::Lighting, 1);
    device_->setRenderState(rs::Ambient, 0);
    device_->setTextureStageState(0, tss::ColorArg1, ta::Diffuse);
    Material m;
    m.diffuse = {1, 1, 1, 1};
    device_->setMaterial(m);
    device_->setFVF(fvf::Xyz | fvf::Normal);
    struct Case {
        const char* what;
        std::vector<int> on;
        int point = -1; // a light of another kind, which the programs leave out
        uint8_t seen;
    };
    // Each light shines straight at the quad with a tenth of white. Each case draws its own
    // column, one draw after the other, and the columns are read after the last.
    const Case cases[] = {
        {"none", {}, -1, 0},
        {"one", {0}, -1, 26},
        {"three, not the first ones", {2, 5, 7}, -1, 77},
        {"two and a point light", {1, 3}, 4, 51},
        {"all eight", {0, 1, 2, 3, 4, 5, 6, 7}, -1, 204},
        {"one again", {6}, -1, 26},
    };
    constexpr int kCases = int(std::size(cases));
    for (VertexShader* program : {static_cast<VertexShader*>(nullptr), summing.get()}) {
        clear(0xFF000000);
        device_->setVertexShader(program);
        for (int k = 0; k < kCases; ++k) {
            const Case& c = cases[k];
            for (uint32_t i = 0; i < Device::kMaxLights; ++i) {
                Light l;
                l.type = int(i) == c.point ? LightType::Point : LightType::Directional;
                l.diffuse = {0.1f, 0.1f, 0.1f, 1};
                l.direction = {0, 0, 1};
                device_->setLight(i, l);
                device_->lightEnable(i, int(i) == c.point ||
                                            std::find(c.on.begin(), c.on.end(), int(i)) != c.on.end());
            }
            const float x0 = -1.0f + 2.0f * float(k) / kCases, x1 = -1.0f + 2.0f * float(k + 1) / kCases;
            const LitVertex v[4] = {
                {x0, 1, 0, 0, 0, -1}, {x1, 1, 0, 0, 0, -1}, {x0, -1, 0, 0, 0, -1}, {x1, -1, 0, 0, 0, -1}};
            ASSERT_EQ(device_->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(LitVertex)),
                      Result::Ok);
        }
        for (int k = 0; k < kCases; ++k) {
            const uint8_t seen = cases[k].seen;
            EXPECT_TRUE(
                nearRgb(pixel(uint32_t((k * 2 + 1) * kSize / (2 * kCases)), 16), {seen, seen, seen, 0}))
                << cases[k].what << (program ? " (vertex program)" : " (fixed pipeline)");
        }
    }
}

// A transform, light or material set to what it holds sends the program nothing again; any
// change, the view's turn of the light included, reaches the next draw.
TEST_F(GeometryTest, StatesSetAgainSendNothingAndChangesReachTheNextDraw) {
    device_->setRenderState(rs::Lighting, 1);
    device_->setRenderState(rs::Ambient, 0xFF202020);
    device_->setTextureStageState(0, tss::ColorArg1, ta::Diffuse);
    Material dull;
    dull.diffuse = {1.0f, 0.5f, 0.0f, 1.0f};
    dull.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    Material blue = dull;
    blue.diffuse = {0.0f, 0.0f, 1.0f, 1.0f};
    Light half;
    half.diffuse = {0.5f, 0.5f, 0.5f, 1.0f};
    half.direction = {0.0f, -0.8660254f, 0.5f}; // 60 degrees from the quad's normal
    Light full = half;
    full.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    Matrix view;
    view.m[3][2] = 1;
    // The view turned half a turn about z: the light keeps its angle to the quad.
    Matrix turned = view;
    turned.m[0][0] = turned.m[1][1] = -1;
    Matrix away = view;
    away.m[3][2] = 0.5f; // nearer, still filling the middle pixel
    Matrix moved;
    moved.m[3][0] = 0.75f; // the quad over the right edge, where nothing was drawn before
    const LitVertex v[4] = {{-0.5f, 0.5f, 0, 0, 0, -1},
                            {0.5f, 0.5f, 0, 0, 0, -1},
                            {-0.5f, -0.5f, 0, 0, 0, -1},
                            {0.5f, -0.5f, 0, 0, 0, -1}};
    device_->setFVF(fvf::Xyz | fvf::Normal);
    const Bgra lit{32, 32 + 32, 32 + 64, 0}, fullLit{32, 32 + 64, 32 + 128, 0};
    const struct {
        const char* what;
        const Material* material;
        const Light* light;
        const Matrix* view;
        const Matrix* world;
        Bgra seen;
        int x;
    } steps[] = {
        {"the first states", &dull, &half, &view, nullptr, lit, 16},
        {"a brighter light", &dull, &full, &view, nullptr, fullLit, 16},
        {"back to the first light", &dull, &half, &view, nullptr, lit, 16},
        {"another material", &blue, &half, &view, nullptr, {32 + 64, 32, 32, 0}, 16},
        {"the first material again", &dull, &half, &view, nullptr, lit, 16},
        {"a turned view", &dull, &half, &turned, nullptr, lit, 16},
        {"a nearer view", &dull, &half, &away, nullptr, lit, 16},
        {"a moved world", &dull, &half, &view, &moved, lit, 30},
    };
    EXPECT_TRUE(nearRgb(pixel(30, 16), {0, 0, 0, 0}));
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const auto set = [&] {
            device_->setMaterial(*step.material);
            device_->setLight(0, *step.light);
            device_->lightEnable(0, true);
            device_->setTransform(TransformState::View, *step.view);
            device_->setTransform(TransformState::World, step.world ? *step.world : Matrix{});
        };
        set();
        ASSERT_EQ(device_->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(LitVertex)),
                  Result::Ok);
        set();
        const DeviceCounts before = device_->counts();
        ASSERT_EQ(device_->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(LitVertex)),
                  Result::Ok);
        EXPECT_EQ((device_->counts() - before).uniformUploads, 0u);
        EXPECT_TRUE(nearRgb(pixel(step.x, 16), step.seen));
    }
}

TEST_F(GeometryTest, SpecularHighlightFromTheMaterial) {
    device_->setRenderState(rs::Lighting, 1);
    device_->setRenderState(rs::SpecularEnable, 1);
    device_->setRenderState(rs::SpecularMaterialSource, uint32_t(MaterialSource::Material));
    device_->setTextureStageState(0, tss::ColorArg1, ta::Diffuse);
    Material m;
    m.specular = {0.0f, 0.0f, 1.0f, 1.0f};
    m.power = 10;
    device_->setMaterial(m);
    Light l;
    l.diffuse = {1, 1, 1, 1};
    l.specular = {1, 1, 1, 1};
    l.direction = {0, 0, 1}; // straight into the screen, back along the view
    device_->setLight(0, l);
    device_->lightEnable(0, true);
    Matrix view;
    view.m[3][2] = 1;
    device_->setTransform(TransformState::View, view);
    const LitVertex v[4] = {
        {-1, 1, 0, 0, 0, -1}, {1, 1, 0, 0, 0, -1}, {-1, -1, 0, 0, 0, -1}, {1, -1, 0, 0, 0, -1}};
    device_->setFVF(fvf::Xyz | fvf::Normal);
    device_->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(LitVertex));
    // Lit at the vertices: at each corner the half vector leans 27 degrees off the normal,
    // cos 0.888 to the power 10 gives 0.305.
    EXPECT_TRUE(nearRgb(pixel(16, 16), {78, 0, 0, 0}, 3));
    // A distant viewer looks along z everywhere: the highlight is full.
    device_->setRenderState(rs::LocalViewer, 0);
    device_->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(LitVertex));
    EXPECT_TRUE(nearRgb(pixel(16, 16), {255, 0, 0, 0}, 3));
    device_->setRenderState(rs::SpecularEnable, 0);
    device_->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(LitVertex));
    EXPECT_TRUE(nearRgb(pixel(16, 16), {0, 0, 0, 0}));
}

TEST_F(GeometryTest, CameraSpaceNormalsAsTextureCoordinates) {
    RefPtr<Texture> t = texture(2, 1, Format::A8R8G8B8, [](uint8_t* row, uint32_t x, uint32_t) {
        reinterpret_cast<uint32_t*>(row)[x] = x == 0 ? 0xFFFF0000 : 0xFF00FF00;
    });
    device_->setTexture(0, t.get());
    device_->setSamplerState(0, ss::AddressU, uint32_t(TextureAddress::Clamp));
    device_->setSamplerState(0, ss::AddressV, uint32_t(TextureAddress::Clamp));
    device_->setTextureStageState(0, tss::ColorArg1, ta::Texture);
    device_->setTextureStageState(0, tss::TexCoordIndex, tci::CameraSpaceNormal);
    Matrix view;
    view.m[3][2] = 1;
    device_->setTransform(TransformState::View, view);
    device_->setFVF(fvf::Xyz | fvf::Normal);
    for (const float nx : {0.25f, 0.75f}) {
        SCOPED_TRACE(nx);
        const LitVertex v[4] = {{-1, 1, 0, nx, 0, -0.5f},
                                {1, 1, 0, nx, 0, -0.5f},
                                {-1, -1, 0, nx, 0, -0.5f},
                                {1, -1, 0, nx, 0, -0.5f}};
        device_->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(LitVertex));
        EXPECT_TRUE(nearRgb(pixel(16, 16), nx < 0.5f ? Bgra{0, 0, 255, 0} : Bgra{0, 255, 0, 0}));
    }
}

TEST_F(GeometryTest, TextureTransformShiftsCoordinates) {
    // Left column red, right column green; a shift of half a texture shows the other side.
    RefPtr<Texture> t = texture(2, 1, Format::A8R8G8B8, [](uint8_t* row, uint32_t x, uint32_t) {
        reinterpret_cast<uint32_t*>(row)[x] = x == 0 ? 0xFFFF0000 : 0xFF00FF00;
    });
    device_->setTexture(0, t.get());
    device_->setTextureStageState(0, tss::ColorArg1, ta::Texture);
    fullQuad(0xFFFFFFFF);
    EXPECT_TRUE(nearRgb(pixel(4, 16), {0, 0, 255, 0}));
    Matrix shift;
    shift.m[2][0] = 0.5f; // two-component coordinates take their offset from the third row
    device_->setTransform(textureTransform(0), shift);
    device_->setTextureStageState(0, tss::TextureTransformFlags, ttff::Count2);
    fullQuad(0xFFFFFFFF);
    EXPECT_TRUE(nearRgb(pixel(4, 16), {0, 255, 0, 0}));
    EXPECT_TRUE(nearRgb(pixel(28, 16), {0, 0, 255, 0}));
}

// Programs take only the registers changed since they last drew when nothing else took the
// registers in between; either way each draw sees every register as last set.
TEST_F(GeometryTest, EachDrawSeesTheRegistersAsLastSetWhicheverProgramDrewBefore) {
    RefPtr<VertexShader> sum = device_->createVertexShader(R"(
void main() {
    gl_Position = vec4(aPosition.xy, 0.5, 1.0);
    oDiffuse = reg(-96) + reg(-95);
})");
    RefPtr<VertexShader> third = device_->createVertexShader(R"(
void main() {
    gl_Position = vec4(aPosition.xy, 0.5, 1.0);
    oDiffuse = reg(-94);
})");
    ASSERT_TRUE(sum && third);
    const float quadPos[4][3] = {{-1, 1, 0}, {1, 1, 0}, {-1, -1, 0}, {1, -1, 0}};
    device_->setFVF(fvf::Xyz);
    const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 0}, green[4] = {0, 1, 0, 1}, none[4] = {};
    const struct {
        const char* what;
        uint32_t first;
        const float* value;
        VertexShader* program;
        Bgra seen;
    } steps[] = {
        {"the first draw takes them all", 0, red, sum.get(), {0, 0, 255, 0}},
        {"one register more, the other kept", 1, blue, sum.get(), {255, 0, 255, 0}},
        {"another program", 2, green, third.get(), {0, 255, 0, 0}},
        {"back to the first after the other drew", 0, none, sum.get(), {255, 0, 0, 0}},
        {"a register set to what it holds", 1, blue, sum.get(), {255, 0, 0, 0}},
        {"two changes between draws", 0, green, sum.get(), {255, 255, 0, 0}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_EQ(device_->setVertexShaderConstantF(step.first, step.value, 1), Result::Ok);
        device_->setVertexShader(step.program);
        ASSERT_EQ(device_->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quadPos, 12), Result::Ok);
        EXPECT_TRUE(nearRgb(pixel(16, 16), step.seen));
    }
}

TEST_F(GeometryTest, VertexProgramReadsConstantRegisters) {
    RefPtr<VertexShader> vs = device_->createVertexShader(R"(
void main() {
    gl_Position = vec4(aPosition.xy * reg(0).xy, 0.5, 1.0);
    oDiffuse = reg(-96);
    oSpecular = reg2(3);
})");
    ASSERT_TRUE(vs);
    const float colour[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const float scale[4] = {0.5f, 0.5f, 0, 0};
    device_->setVertexShaderConstantF(0, colour, 1); // register -96
    device_->setVertexShaderConstantF(96, scale, 1); // register 0
    const float specular[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    device_->setVertexShaderConstantF(192 + 3, specular, 1);
    device_->setVertexShader(vs.get());
    device_->setRenderState(rs::SpecularEnable, 1);
    const float quadPos[4][3] = {{-1, 1, 0}, {1, 1, 0}, {-1, -1, 0}, {1, -1, 0}};
    device_->setFVF(fvf::Xyz);
    ASSERT_EQ(device_->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quadPos, 12), Result::Ok);
    EXPECT_TRUE(nearRgb(pixel(16, 16), {255, 255, 0, 0}));
    EXPECT_TRUE(nearRgb(pixel(4, 4), {0, 0, 0, 0})); // the scale halves the quad
    std::string traced;
    const TraceSink previous =
        setTraceSink([&](TraceLevel, std::string_view, std::string_view text) { traced += text; });
    EXPECT_FALSE(device_->createVertexShader("void main() { this is not glsl; }"));
    setTraceSink(previous);
    EXPECT_NE(traced.find("does not compile"), std::string::npos);
    EXPECT_EQ(device_->setVertexShaderConstantF(200, colour, 9), Result::InvalidCall);
}

TEST_F(GeometryTest, PointSpritesTakeTheTextureAcrossThePoint) {
    // Top half red, bottom half green.
    RefPtr<Texture> t = texture(2, 2, Format::A8R8G8B8, [](uint8_t* row, uint32_t x, uint32_t y) {
        reinterpret_cast<uint32_t*>(row)[x] = y == 0 ? 0xFFFF0000 : 0xFF00FF00;
    });
    device_->setTexture(0, t.get());
    device_->setTextureStageState(0, tss::ColorArg1, ta::Texture);
    device_->setRenderState(rs::PointSpriteEnable, 1);
    struct SizedVertex {
        float x, y, z, rhw, size;
        uint32_t diffuse;
    };
    const SizedVertex v = {16, 16, 0.5f, 1, 16.0f, 0xFFFFFFFF};
    device_->setFVF(fvf::XyzRhw | fvf::PSize | fvf::Diffuse);
    ASSERT_EQ(device_->drawPrimitiveUP(PrimitiveType::PointList, 1, &v, sizeof v), Result::Ok);
    EXPECT_TRUE(nearRgb(pixel(16, 10), {0, 0, 255, 0}));
    EXPECT_TRUE(nearRgb(pixel(16, 21), {0, 255, 0, 0}));
    EXPECT_TRUE(nearRgb(pixel(16, 26), {0, 0, 0, 0})); // outside the 16-pixel point
    // Without a per-vertex size the render state's size is used.
    clear(0xFF000000);
    device_->setRenderState(rs::PointSize, floatBits(4.0f));
    const ScreenVertex plain = {16, 16, 0.5f, 1, 0xFFFFFFFF, 0, 0};
    device_->setFVF(kScreenFvf);
    device_->drawPrimitiveUP(PrimitiveType::PointList, 1, &plain, sizeof plain);
    EXPECT_TRUE(nearRgb(pixel(15, 14), {0, 0, 255, 0}));
    EXPECT_TRUE(nearRgb(pixel(16, 20), {0, 0, 0, 0}));
}

} // namespace
} // namespace platform::test
