// The GPU particle simulation: records packed into pages by batch and frame slot, the
// 16-bit motion saturating, the page evaluation, the frame cache's slots, the group file
// with its "_gpu" variant, and the vertex program drawn headless: the point sprites land
// where the CPU evaluation of the same records puts them.
#include "engine/core/tests/data_test_support.h"
#include "engine/pc/tests/scene_draw_fixture.h"
#include "engine/pc/xbox_particle_manager.h"
#include "engine/pc/xbox_particle_simulation.h"
#include "engine/render/generic_particle_emitter.h"
#include "engine/render/particle_atlas.h"
#include "engine/render/particle_emitter_params.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

namespace pc {
namespace {

using engine::ParticleSimulationRecord;
using engine::Vec3;
using platform::test::Bgra;

std::string shaderSource(const char* name) {
    std::ifstream in(std::string(KESTRUN_SHADERS) + "/" + name);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Frames over a 64-texel-wide texture: 18, 17 and 32 texels wide.
std::string gpuFrames() {
    engine::ParticleGroupFileSource source;
    source.frames = {{0, 0, 18, 16}, {18, 0, 35, 16}, {32, 0, 64, 32}};
    source.groups = {{true, "sparks", 0, 2}};
    return engine::writeParticleGroupFile(source);
}

MaterialFileDesc spriteMaterial() {
    MaterialPassDesc pass;
    pass.vertexShaderName = XboxParticleSimulation::VertexShaderName;
    pass.pixelShaderName = XboxParticleSimulation::PixelShaderName;
    pass.textureMaps = {{"sparktex", 0, 0}};
    for (const char* key : {"FOGENABLE", "ZENABLE", "ALPHABLENDENABLE"})
        pass.renderStates[std::size_t(engine::renderStateKeyIndex(key))] = 0;
    pass.renderStates[std::size_t(engine::renderStateKeyIndex("CULLMODE"))] =
        std::uint32_t(platform::Cull::None);
    MaterialFileDesc file;
    file.passes = {pass};
    return file;
}

class SimulationDraw : public test::SceneDraw {
protected:
    void SetUp() override {
        SceneDraw::SetUp();
        camera->setClipPlanes(0.5f, 100.0f);
        lookFrom(Vec3{0, 0, -3, 1});
        // The sprites' preset fogs them: the fog starts well past them.
        target->setFogRange(100.0f, 200.0f);
        content->addMaterial("Part\\particles_gpu.dxm", spriteMaterial());
        content->add({{"Part\\sparktex.dxt",
                       test::argbTexture(64, 32, [](std::uint32_t, std::uint32_t) { return 0xFFFFFFFFu; })},
                      {"Part\\level_gpu.prt", engine::test::bytesOf(gpuFrames())},
                      {"Part\\level.prt",
                       engine::test::bytesOf(engine::writeParticleGroupFile({{{0, 0, 8, 8}}, {}, 255}))},
                      {std::string("shaders\\") + XboxParticleSimulation::VertexShaderName,
                       engine::test::bytesOf(shaderSource(XboxParticleSimulation::VertexShaderName))},
                      {std::string("shaders\\") + XboxParticleSimulation::PixelShaderName, {0, 0, 0, 0}},
                      {"Part\\particles.dxm", engine::test::bytesOf(writeMaterialFile(spriteMaterial()))}});
        content->tables.materials.add("Part\\particles", nullptr);
        content->tables.materials.add("Part\\particles_gpu", nullptr);
        manager = new XboxParticleManager(true);
        manager->init("level.prt", "particles.dxm", 10, 1, 6, 40);
        root->addChild(manager, engine::EventPrepareGeometry | engine::EventRender3D);
        loadAndRegister();
        simulation = static_cast<XboxParticleSimulation*>(manager->simulation());
    }

    // n records of one batch, from the start position, each given its place by fill.
    template <class Fill> void batch(int n, float alphaMin, float alphaMax, Fill fill) {
        simulation->setAlphaRange(alphaMin, alphaMax);
        simulation->setColour(1, 1, 1, 1);
        simulation->setGravity(Vec3{0, -32.2f, 0, 0});
        for (int i = 0; i < n; ++i) {
            ParticleSimulationRecord* r = simulation->addRecords(1);
            ASSERT_NE(r, nullptr);
            r->life = 5000.0f;
            r->size = 1.0f;
            fill(i, *r);
        }
        simulation->closeBatch(n);
    }
    // Where the camera puts a world point, in pixels.
    std::pair<float, float> onScreen(float x, float y, float z) const {
        const auto& m = camera->viewProjection.m;
        float c[4];
        for (int i = 0; i < 4; ++i)
            c[i] = x * m[0][i] + y * m[1][i] + z * m[2][i] + m[3][i];
        const float half = float(kSize) * 0.5f;
        return {(c[0] / c[3] + 1.0f) * half, (1.0f - c[1] / c[3]) * half};
    }
    // The centre of the lit pixels within 3 pixels of a point; false when there are none.
    bool litCentre(float px, float py, float& cx, float& cy) {
        float sx = 0, sy = 0, n = 0;
        for (int y = int(py) - 3; y <= int(py) + 3; ++y)
            for (int x = int(px) - 3; x <= int(px) + 3; ++x) {
                if (x < 0 || y < 0 || x >= int(kSize) || y >= int(kSize)) continue;
                if (pixel(x, y).r < 128) continue;
                sx += float(x) + 0.5f;
                sy += float(y) + 0.5f;
                n += 1;
            }
        if (n == 0) return false;
        cx = sx / n;
        cy = sy / n;
        return true;
    }

    XboxParticleManager* manager = nullptr;
    XboxParticleSimulation* simulation = nullptr;
};

TEST_F(SimulationDraw, PointSpritesLandWhereTheCpuEvaluationPutsThem) {
    ASSERT_NE(simulation, nullptr);
    ASSERT_TRUE(simulation->materialHolder() != nullptr);
    simulation->enable();
    ASSERT_TRUE(simulation->isEnabled());
    // Three sparks thrown apart and falling.
    const float velocities[3][3] = {{-2.0f, 6.0f, 0.0f}, {0.5f, 9.0f, 1.0f}, {2.5f, 7.0f, -1.0f}};
    batch(3, 1.0f, 1.0f, [&](int i, ParticleSimulationRecord& r) {
        r.start[1] = -1.0f;
        for (int c = 0; c < 3; ++c)
            r.velocity[c] = velocities[i][c];
        r.frame = 2;
    });
    // Written this frame; 0.3 seconds later they are spread out.
    const int page = simulation->currentPage();
    simulation->flush(true);
    manager->tick(0.3f);
    frame();
    EXPECT_EQ(simulation->drawnPages(), 1);
    EXPECT_EQ(simulation->drawnParticles(), 3);
    for (int i = 0; i < 3; ++i) {
        const ParticlePointSprite s =
            evaluatePageVertex(simulation->pageVertex(page, i), simulation->time(), camera->pixelScale,
                               XboxParticleSimulation::sizeFactor());
        EXPECT_GT(s.size, 0.0f);
        const auto [px, py] = onScreen(s.x, s.y, s.z);
        float cx = 0, cy = 0;
        ASSERT_TRUE(litCentre(px, py, cx, cy)) << i << " at " << px << ", " << py;
        EXPECT_NEAR(cx, px, 1.0f) << i;
        EXPECT_NEAR(cy, py, 1.0f) << i;
    }
    // A race restart: every page expires, nothing is drawn.
    manager->removeInactiveEmitters();
    frame();
    EXPECT_EQ(simulation->drawnPages(), 0);
    float cx, cy;
    EXPECT_FALSE(litCentre(16, 16, cx, cy));
}

TEST_F(SimulationDraw, AGpuEmittersParticlesAreWrittenOnceAndDrawnFromTheirPages) {
    ASSERT_NE(simulation, nullptr);
    content->addText("Part\\sparks.txt",
                     engine::writeEmitterParameterFile(engine::ParticleEmitterKind::Generic,
                                                       {{"ParticleGroupName", "sparks"},
                                                        {"UseVUParticles", "1"},
                                                        {"MinimumInitialSize", "0.5"},
                                                        {"MaximumInitialSize", "0.5"},
                                                        {"MinimumEmitRate", "90"},
                                                        {"MaximumEmitRate", "90"},
                                                        {"UseViewDependentCull", "0"}}));
    auto* emitter = new engine::GenericParticleEmitter(true);
    ASSERT_NE(emitter->init(manager, "sparks.txt", nullptr, nullptr, 0, -1,
                            engine::ParticleEmitter::SearchNone, 1, nullptr, 0),
              nullptr);
    const Vec3 at{0, 0, 0, 1};
    emitter->setPosition(&at);
    emitter->start();
    ASSERT_NE(emitter->params(), nullptr);
    for (int i = 0; i < 3; ++i)
        emitter->tick(1.0f / 30.0f);
    const int written = simulation->recordsInUse();
    ASSERT_GT(written, 0);
    EXPECT_TRUE(simulation->isEnabled());
    EXPECT_EQ(manager->liveCount(), 0); // none in the CPU pool
    manager->tick(1.0f / 30.0f);
    frame();
    EXPECT_EQ(simulation->recordsInUse(), 0);
    EXPECT_EQ(simulation->drawnParticles(), written);
    float cx, cy;
    EXPECT_TRUE(litCentre(16, 16, cx, cy));
    emitter->release();
}

TEST_F(SimulationDraw, BatchesPackIntoPagesOfTenGroupedByFrameSlot) {
    ASSERT_NE(simulation, nullptr);
    simulation->enable();
    simulation->setTime(100.0f);
    const int startPage = simulation->currentPage();
    // Frame 0 is 18 texels wide (a large slot), frame 1 17 (a small one): measured once
    // the texture is known.
    frame();
    EXPECT_EQ(simulation->sizeClass(0), 32);
    EXPECT_EQ(simulation->sizeClass(1), 16);
    batch(12, 0.0f, 1.0f, [](int i, ParticleSimulationRecord& r) {
        r.frame = 0;
        r.initialAge = float(i);
    });
    batch(3, 0.0f, 1.0f, [](int, ParticleSimulationRecord& r) { r.frame = 1; });
    batch(2, 0.5f, 1.0f, [](int, ParticleSimulationRecord& r) { r.frame = 0; });
    ASSERT_EQ(simulation->batchCount(), 3);
    EXPECT_EQ(simulation->pendingRecords(), 0);
    simulation->flush(true);
    EXPECT_EQ(simulation->recordsInUse(), 0);
    EXPECT_EQ(simulation->batchCount(), 0);
    const int pages = simulation->pageCount();
    const auto page = [&](int k) { return (startPage + k) % pages; };
    // The first batch and the third (same slot) first, each from a page of its own, then
    // the second.
    const int slot0 = simulation->page(page(0)).slot;
    EXPECT_LT(slot0, XboxParticleSimulation::LargeSlots);
    EXPECT_EQ(simulation->page(page(1)).slot, slot0);
    EXPECT_EQ(simulation->page(page(2)).slot, slot0);
    EXPECT_GE(simulation->page(page(3)).slot, XboxParticleSimulation::LargeSlots);
    EXPECT_EQ(simulation->currentPage(), page(4));
    const auto live = [&](int p) {
        int n = 0;
        for (int i = 0; i < XboxParticleSimulation::ParticlesPerPage; ++i)
            n += simulation->pageVertex(p, i).life != 0.0f;
        return n;
    };
    EXPECT_EQ(live(page(0)), 10);
    EXPECT_EQ(live(page(1)), 2);
    EXPECT_EQ(live(page(2)), 2);
    EXPECT_EQ(live(page(3)), 3);
    // Birth is the time less the initial age; the expiry covers the longest record.
    EXPECT_FLOAT_EQ(simulation->pageVertex(page(0), 3).birth, 97.0f);
    EXPECT_FLOAT_EQ(simulation->page(page(1)).expiry, 100.0f + 11.0f + 5000.0f);
    EXPECT_FLOAT_EQ(simulation->page(page(2)).alphaMinimum, 0.5f);
    EXPECT_EQ(simulation->pageVertex(page(2), 0).alphaMinimum, 127);
    // Half the gravity, in the page and in each vertex.
    EXPECT_FLOAT_EQ(simulation->page(page(0)).gravity[1], -16.1f);
    EXPECT_FLOAT_EQ(simulation->pageVertex(page(0), 0).gravityY, -16.1f);
}

TEST_F(SimulationDraw, TheFrameCacheTakesSlotsInTurnAndMarksThemDirty) {
    ASSERT_NE(simulation, nullptr);
    simulation->enable();
    frame(); // frame classes measured
    // Large frames (class 32) go to slots 0 to 15 in turn; the seventeenth reuses slot 0.
    EXPECT_EQ(simulation->cacheSlot(0), 0);
    EXPECT_EQ(simulation->cacheSlot(0), 0);
    EXPECT_TRUE(simulation->cacheDirty(0));
    EXPECT_EQ(simulation->cacheSlot(1), XboxParticleSimulation::LargeSlots);
    EXPECT_EQ(simulation->cacheSlot(2), 1);
    // Frames past the table count as small.
    for (int f = 3; f < 3 + 31; ++f)
        simulation->cacheSlot(100 + f);
    EXPECT_EQ(simulation->cacheSlot(500), XboxParticleSimulation::LargeSlots);
    EXPECT_EQ(simulation->cacheFrame(XboxParticleSimulation::LargeSlots), 500);
    // The frame textures are drawn when the simulation draws; a reset marks them again.
    frame();
    EXPECT_FALSE(simulation->cacheDirty(0));
    XboxParticleSimulation::deviceWasReset();
    EXPECT_TRUE(simulation->cacheDirty(0));
    EXPECT_TRUE(simulation->cacheDirty(1));
    EXPECT_FALSE(simulation->cacheDirty(2)); // holds no frame
    // The slot texture holds the frame's texels: the white texture's.
    frame();
    platform::RefPtr<platform::Surface> s = simulation->cacheTexture(0)->getSurfaceLevel(0);
    EXPECT_EQ(pixel(8, 8, s.get()).r, 255);
}

TEST_F(SimulationDraw, TheGpuGroupFileIsPreferredAndWithoutEitherNoGroupIsFound) {
    ASSERT_NE(simulation, nullptr);
    EXPECT_EQ(simulation->atlas().frameCount(), 3);
    EXPECT_EQ(simulation->atlas().findGroup("sparks"), 0);
    EXPECT_EQ(simulation->loadParticleFile("level.prt"), 1);
    content->addText("Part\\other.prt", engine::writeParticleGroupFile(
                                            {{{0, 0, 1, 1}}, {{true, "a", 0, 0}, {true, "b", 0, 0}}, 255}));
    EXPECT_EQ(simulation->loadParticleFile("other.prt"), 1);
    EXPECT_EQ(simulation->atlas().findGroup("b"), 1);
    EXPECT_EQ(simulation->loadParticleFile("none.prt"), 0);
    EXPECT_EQ(simulation->atlas().frameCount(), 0);
    EXPECT_EQ(simulation->atlas().findGroup("b"), 0);
    EXPECT_EQ(simulation->cacheSlot(5), 0); // no size classes
}

TEST(ParticleSimulation, WithoutAParticleMaterialItStaysDisabled) {
    test::RenderContent content;
    XboxParticleSimulation simulation;
    test::TraceCollector trace("Particles");
    EXPECT_EQ(simulation.init("particles.dxm", 4, 10), 0);
    simulation.enable();
    EXPECT_FALSE(simulation.isEnabled());
    EXPECT_EQ(trace.lines.size(), 1u);
}

TEST(ParticleSimulation, MotionSaturatesInSixteenBits) {
    struct Case {
        float value;
        std::int16_t stored;
    } cases[] = {{0.0f, 0},       {1.0f, 364},       {-1.0f, -364},     {89.9f, 32730},
                 {100.0f, 32767}, {-250.0f, -32767}, {std::nanf(""), 0}};
    for (const Case& c : cases)
        EXPECT_EQ(quantiseParticleMotion(c.value), c.stored) << c.value;
}

TEST(ParticleSimulation, PageEvaluationFollowsTheClosedForm) {
    ParticlePageVertex v;
    v.start[0] = 1.0f;
    v.start[1] = 2.0f;
    v.start[2] = 3.0f;
    v.birth = 1000.0f;
    v.motion[0] = quantiseParticleMotion(10.0f);
    v.motion[1] = quantiseParticleMotion(20.0f);
    v.motion[2] = quantiseParticleMotion(-4.0f);
    v.motion[3] = quantiseParticleMotion(2.0f);
    v.twiceSize = 2.0f;
    v.life = 2000.0f;
    v.gravityY = -16.1f;
    v.alphaMinimum = 0;
    v.alphaMaximum = 255;
    v.colour = 0xFF336699u;
    const float q = 1.0f / ParticleVelocityScale;
    struct Case {
        float now;
        float t;
        bool alive;
        std::uint32_t alpha;
    } cases[] = {{1000.0f, 0.0f, true, 255},
                 {1500.0f, 0.5f, true, 191},
                 {2500.0f, 1.5f, true, 64},
                 {3000.0f, 2.0f, false, 0}};
    for (const Case& c : cases) {
        const ParticlePointSprite s = evaluatePageVertex(v, c.now, 100.0f, 1.0f);
        const float g = float(v.motion[3]) * q;
        EXPECT_NEAR(s.x, 1.0f + float(v.motion[0]) * q * c.t, 1e-4f) << c.now;
        EXPECT_NEAR(s.y, 2.0f + float(v.motion[1]) * q * c.t - 16.1f * c.t * c.t + 0.5f * g * c.t, 1e-4f)
            << c.now;
        EXPECT_NEAR(s.z, 3.0f + float(v.motion[2]) * q * c.t, 1e-4f) << c.now;
        EXPECT_EQ(s.diffuse >> 24, c.alpha) << c.now;
        EXPECT_EQ(s.diffuse & 0xFFFFFFu, 0x336699u);
        EXPECT_NEAR(s.size, c.alive ? (g * c.t + 2.0f) * 100.0f * 0.0625f : 0.0f, 1e-3f) << c.now;
    }
    // A life of exactly 1 has an inverse life of 1; sizes past 75 pixels are dropped.
    v.life = 1.0f;
    v.alphaMinimum = 255;
    v.alphaMaximum = 0;
    EXPECT_EQ(evaluatePageVertex(v, 1000.5f, 100.0f, 1.0f).diffuse >> 24, 128u);
    v.life = 2000.0f;
    EXPECT_EQ(evaluatePageVertex(v, 1000.0f, 600.1f, 1.0f).size, 0.0f);
}

} // namespace
} // namespace pc
