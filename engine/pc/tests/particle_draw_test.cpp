// The PC particle manager drawn headless: a dust emitter's quads in their texture and the
// template's colour where the camera puts them; the depth sort back to front, the additive
// stream and its overflow, the fades, mirroring, the screen-size fade and the fill factor.
#include "engine/core/tests/data_test_support.h"
#include "engine/pc/tests/scene_draw_fixture.h"
#include "engine/pc/xbox_particle_manager.h"
#include "engine/render/generic_particle_emitter.h"
#include "engine/render/light_emitter.h"
#include "engine/render/light_manager.h"
#include "engine/render/particle_emitter.h"
#include "platform/os/random.h"

#include <cmath>
#include <memory>
#include <string>

namespace pc {
namespace {

using engine::Particle;
using engine::Vec3;
using platform::test::Bgra;
using platform::test::nearRgb;

const char* kPassThrough = R"(void main() {
    gl_Position = vec4(aPosition.xyz, 1.0);
}
)";
constexpr std::uint32_t kDust = 0xFFC89664u;

// Our particle material: the atlas texture, blended, no depth test, both faces.
MaterialFileDesc particleMaterial(const char* texture) {
    MaterialPassDesc pass;
    pass.vertexShaderName = "dxvparticles.xvu";
    pass.pixelShaderName = "default.xpu";
    pass.textureMaps = {{texture, 0, 0}};
    const auto state = [&pass](const char* key, std::uint32_t value) {
        pass.renderStates[std::size_t(engine::renderStateKeyIndex(key))] = value;
    };
    state("FOGENABLE", 0);
    state("ZENABLE", 0);
    state("ALPHABLENDENABLE", 1);
    state("CULLMODE", std::uint32_t(platform::Cull::None));
    MaterialFileDesc file;
    file.passes = {pass};
    return file;
}

// An atlas of two frames over an 8 x 8 texture: the left and the right half.
std::string twoFrames() {
    engine::ParticleGroupFileSource source;
    source.frames = {{0, 0, 4, 8}, {4, 0, 8, 8}};
    source.groups = {{true, "dust", 0, 1}};
    return engine::writeParticleGroupFile(source);
}

class ParticleDraw : public test::SceneDraw {
protected:
    void SetUp() override {
        SceneDraw::SetUp();
        camera->setClipPlanes(1.0f, 100.0f);
        lookFrom(Vec3{0, 0, -10, 1});
        content->addMaterial("Part\\particles.dxm", particleMaterial("dusttex"));
        content->add({{"Part\\dusttex.dxt",
                       test::argbTexture(8, 8, [](std::uint32_t, std::uint32_t) { return kDust; })},
                      {"Part\\level.prt", engine::test::bytesOf(twoFrames())},
                      {"shaders\\dxvparticles.xvu", engine::test::bytesOf(kPassThrough)},
                      {"shaders\\default.xpu", {0, 0, 0, 0}}});
        content->tables.materials.add("Part\\particles", nullptr);
        platform::seedRandom(7);
        engine::fillParticleRandomTable();
    }
    void TearDown() override {
        if (manager) manager->release();
        SceneDraw::TearDown();
    }

    void makeManager(int capacity) {
        manager = new XboxParticleManager(true);
        manager->init("level.prt", "particles.dxm", capacity, 0, 0, 0);
        manager->addRef();
        root->addChild(manager, engine::EventPrepareGeometry | engine::EventRender3D);
        loadAndRegister();
    }
    // A particle of the pool, alive, at a place.
    Particle& place(const Vec3& at, std::uint32_t flags = 0, float size = 1.0f) {
        Particle* p = manager->freeParticle();
        *p = Particle{};
        p->position = at;
        p->size = p->initialSize = size;
        p->life = 1000.0f;
        p->inverseLife = 0.001f;
        p->flags = flags;
        manager->addLive();
        return *p;
    }

    XboxParticleManager* manager = nullptr;
};

TEST_F(ParticleDraw, ADustEmitterDrawsItsQuadsInTheTextureAndTemplateColour) {
    content->add(
        {{"Part\\dust.txt", engine::test::bytesOf(engine::writeEmitterParameterFile(
                                engine::ParticleEmitterKind::Generic, {{"ParticleGroupName", "dust"},
                                                                       {"MinimumInitialSize", "1"},
                                                                       {"MaximumInitialSize", "1"},
                                                                       {"MinimumLife", "5000"},
                                                                       {"MaximumLife", "5000"},
                                                                       {"MinimumEmitRate", "60"},
                                                                       {"MaximumEmitRate", "60"},
                                                                       {"UseViewDependentCull", "0"}}))}});
    makeManager(100);
    auto* emitter = new engine::GenericParticleEmitter(true);
    ASSERT_NE(emitter->init(manager, "dust.txt", nullptr, nullptr, 0, -1, engine::ParticleEmitter::SearchNone,
                            1, nullptr, 0),
              nullptr);
    const Vec3 at{0, 0, 0, 1};
    emitter->setPosition(&at);
    emitter->start();
    for (int i = 0; i < 3; ++i) {
        emitter->tick(1.0f / 30.0f);
        manager->tick(1.0f / 30.0f);
    }
    ASSERT_GT(manager->liveCount(), 0);
    frame();
    EXPECT_EQ(manager->queuedCount(), manager->liveCount());
    // Unlit template corners are 0x80, drawn x 1.5: three quarters of the texture's colour.
    const int mid = int(kSize / 2);
    const Bgra dust{int(0x64 * 0.753f), int(0x96 * 0.753f), int(0xC8 * 0.753f), 0};
    EXPECT_TRUE(nearRgb(pixel(mid, mid), dust, 4));
    EXPECT_TRUE(nearRgb(pixel(mid - 2, mid + 1), dust, 4));
    // A foot wide at ten feet is about five pixels: nothing a few pixels further out.
    EXPECT_TRUE(nearRgb(pixel(mid + 6, mid), Bgra{0, 0, 0, 0}));
    EXPECT_TRUE(nearRgb(pixel(mid, mid - 6), Bgra{0, 0, 0, 0}));
    emitter->release();
    // The emitter went first: its particles are drawn on with the default fades.
    frame();
    EXPECT_TRUE(nearRgb(pixel(mid, mid), dust, 4));
}

TEST_F(ParticleDraw, TheFirstFrameWithoutParticlesBuildsBothStreamsProgramsAndShowsNothing) {
    makeManager(100);
    ASSERT_TRUE(manager->warmDrawPending());
    platform::DeviceCounts before = device_->counts();
    frame();
    const platform::DeviceCounts warm = device_->counts() - before;
    EXPECT_FALSE(manager->warmDrawPending());
    // The additive and the blended stream's states, once each, and not a pixel of them.
    EXPECT_EQ(warm.draws, 2u);
    EXPECT_GT(warm.programsBuilt, 0u);
    for (int y = 0; y < int(kSize); y += 4)
        for (int x = 0; x < int(kSize); x += 4)
            ASSERT_TRUE(nearRgb(pixel(x, y), Bgra{0, 0, 0, 0})) << x << ", " << y;
    // Later frames without particles draw nothing.
    before = device_->counts();
    frame();
    EXPECT_EQ((device_->counts() - before).draws, 0u);
    // The first particles, of either stream, find their programs built.
    place(Vec3{0, 0, 0, 1});
    place(Vec3{1, 0, 0, 1}, engine::ParticleAdditive);
    before = device_->counts();
    frame();
    const platform::DeviceCounts drawn = device_->counts() - before;
    EXPECT_EQ(drawn.draws, 2u);
    EXPECT_EQ(drawn.programsBuilt, 0u);
    EXPECT_FALSE(nearRgb(pixel(int(kSize / 2), int(kSize / 2)), Bgra{0, 0, 0, 0}));
}

// The first vertex's x of each of the first n particles of a stream.
std::vector<float> firstXs(const std::vector<ParticleSourceVertex>& v, int n) {
    std::vector<float> out;
    for (int i = 0; i < n; ++i)
        out.push_back(v[std::size_t(i) * 6].x);
    return out;
}

TEST_F(ParticleDraw, TheSortDrawsBackToFrontInTwoStreams) {
    makeManager(200); // 100 buckets over the 99 feet from near to far
    place(Vec3{0, 0, 10, 1});
    place(Vec3{1, 0, 40, 1});
    place(Vec3{2, 0, 20, 1});
    place(Vec3{3, 0, 0, 1}, engine::ParticleGlows);
    place(Vec3{4, 0, 5, 1}, engine::ParticleAdditive);
    place(Vec3{5, 0, 30, 1}, engine::ParticleAdditive);
    manager->prepareGeometry();
    ASSERT_EQ(manager->queuedCount(), 6);
    manager->buildVertices();
    ASSERT_EQ(manager->alphaCount(), 3);
    ASSERT_EQ(manager->additiveCount(), 3);
    EXPECT_EQ(firstXs(manager->alphaVertices(), 3), (std::vector<float>{1, 2, 0}));
    EXPECT_EQ(firstXs(manager->additiveVertices(), 3), (std::vector<float>{5, 4, 3}));
    // The glowing particle's base alpha is the atlas's glow scale.
    EXPECT_FLOAT_EQ(manager->additiveVertices()[12].alpha, 255.0f);
}

TEST_F(ParticleDraw, AdditiveParticlesPastTheAdditiveRoomAreBlended) {
    makeManager(6); // room for 3 additive particles
    for (int i = 0; i < 4; ++i)
        place(Vec3{float(10 + i), 0, 0, 1}, engine::ParticleAdditive);
    manager->prepareGeometry();
    manager->buildVertices();
    ASSERT_EQ(manager->additiveCapacity(), 3);
    // One bucket, newest first: the oldest finds the additive stream full.
    EXPECT_EQ(firstXs(manager->additiveVertices(), 3), (std::vector<float>{13, 12, 11}));
    ASSERT_EQ(manager->alphaCount(), 1);
    EXPECT_FLOAT_EQ(manager->alphaVertices()[0].x, 10.0f);
}

TEST_F(ParticleDraw, ParticlesOutsideTheDepthRangeAreSortedOnlyForSplitScreen) {
    makeManager(4);
    place(Vec3{0, 0, -20, 1}); // behind the camera
    place(Vec3{0, 0, 200, 1}); // past the far plane
    place(Vec3{0, 0, 0, 1});
    manager->prepareGeometry();
    EXPECT_EQ(manager->queuedCount(), 1);
    manager->oncePerFrame = 1;
    manager->prepareGeometry();
    EXPECT_EQ(manager->queuedCount(), 3);
    // Once drawn in a frame, the other views reuse the vertices.
    manager->render3D();
    EXPECT_EQ(manager->drawnThisFrame, 1);
    place(Vec3{1, 0, 0, 1});
    manager->prepareGeometry();
    EXPECT_EQ(manager->queuedCount(), 3);
    manager->tick(0.0f);
    EXPECT_EQ(manager->drawnThisFrame, 0);
}

TEST_F(ParticleDraw, FadesFollowTheParticlesAgeAndKind) {
    makeManager(8);
    struct Case {
        const char* name;
        std::uint32_t flags;
        float age, size;
        float alpha;
    } cases[] = {
        {"no fade", 0, 900, 1, 1.0f},
        {"fading out, past three quarters", engine::ParticleFades, 875, 1, 0.5f},
        {"fading out, before", engine::ParticleFades, 500, 1, 1.0f},
        {"fading in and out, early", engine::ParticleFades | engine::ParticleFadesIn, 100, 1, 0.4f},
        {"fading in only", engine::ParticleFadesIn, 200, 1, 0.8f},
        {"non-linear", engine::ParticleFadeNonLinear, 500, 2, 0.0625f},
        {"persistent, without its fog", engine::ParticlePersistent, 250, 1, 0.75f},
        {"additive", engine::ParticleAdditive, 900, 1, 1.0f},
    };
    for (const Case& c : cases) {
        Particle& p = place(Vec3{0, 0, 0, 1}, c.flags, c.size);
        p.initialSize = 1.0f;
        p.age = c.age;
    }
    manager->prepareGeometry();
    manager->buildVertices();
    // All share one bucket, so they come back newest first; the additive one is apart.
    ASSERT_EQ(manager->alphaCount(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(manager->alphaVertices()[std::size_t(6 - i) * 6].alpha, cases[i].alpha, 1e-5f)
            << cases[i].name;
    EXPECT_FLOAT_EQ(manager->additiveVertices()[0].alpha, 1.0f);
}

TEST_F(ParticleDraw, CornersTakeTheFramesRectangleMirroredAsTheParticleSays) {
    makeManager(4);
    manager->tick(0.0f); // the atlas is measured against its texture: frame 1 is u 0.5 to 1
    Particle& p = place(Vec3{0, 0, 0, 1}, engine::ParticleMirrorX);
    p.frame = 1;
    place(Vec3{0, 0, 1, 1}, engine::ParticleMirrorY).frame = 1;
    manager->prepareGeometry();
    manager->buildVertices();
    const auto& v = manager->alphaVertices();
    // Corners 0, 1, 2, 0, 2, 3: left top, left bottom, right bottom, right top.
    const float mirroredX[6][2] = {{1, 0}, {1, 1}, {0.5f, 1}, {1, 0}, {0.5f, 1}, {0.5f, 0}};
    const float mirroredY[6][2] = {{0.5f, 1}, {0.5f, 0}, {1, 0}, {0.5f, 1}, {1, 0}, {1, 1}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(v[std::size_t(i)].u, mirroredY[i][0]) << i; // the newer one first
        EXPECT_FLOAT_EQ(v[std::size_t(i)].v, mirroredY[i][1]) << i;
        EXPECT_FLOAT_EQ(v[std::size_t(6 + i)].u, mirroredX[i][0]) << i;
        EXPECT_FLOAT_EQ(v[std::size_t(6 + i)].v, mirroredX[i][1]) << i;
    }
}

TEST_F(ParticleDraw, TheTemplateIsLitByTheScenesAmbientLightWithoutAlpha) {
    makeManager(4);
    place(Vec3{0, 0, 0, 1});
    // Without a light manager the corners stay at half intensity.
    manager->prepareGeometry();
    for (const engine::ParticleQuadVertex& q : manager->quadTemplate)
        EXPECT_EQ(q.colour, 0x80808080u);
    engine::LightManager lights;
    auto* ambient = new engine::LightEmitter(true);
    ambient->setup(engine::LightEmitter::TypeAmbient, 102, 51, 204, 255, nullptr, nullptr, nullptr, 0);
    lights.addLight(ambient, 0);
    manager->prepareGeometry();
    for (const engine::ParticleQuadVertex& q : manager->quadTemplate)
        EXPECT_EQ(q.colour, 0x006633CCu);
    // Unlit templates ignore the lights.
    manager->litTemplate = 0;
    manager->prepareGeometry();
    EXPECT_EQ(manager->quadTemplate[2].colour, 0x80808080u);
    lights.removeLight(ambient);
    ambient->release();
}

TEST_F(ParticleDraw, TheScreenParametersComeFromTheCameraTheTemplateAndTheFillFactor) {
    const std::uint32_t colours[4] = {0x80808080u, 0x00402010u, 0x00AA0000u, 0x00FFFFFFu};
    const ParticleScreenParams p = particleScreenParams(*camera, colours, 32.0f, 32.0f, 0.5f);
    EXPECT_FLOAT_EQ(p.scaleX, 1.2f * camera->pixelScale);
    EXPECT_FLOAT_EQ(p.scaleY, 1.2f * camera->pixelScale); // square screen, PC video mode
    // P = 32 x 32 x 0.016 x 1.33333; the allowance 1.44 x P x F.
    EXPECT_NEAR(p.fade, 1.0f / (1.44f * 32.0f * 32.0f * 0.016f * 1.33333f * 0.5f), 1e-6f);
    // Bytes x 1.5 / 255; corner 3 takes the third template colour, the fourth is unused.
    EXPECT_FLOAT_EQ(p.cornerColour[1][0], 0x40 * 1.5f / 255.0f);
    EXPECT_FLOAT_EQ(p.cornerColour[1][2], 0x10 * 1.5f / 255.0f);
    EXPECT_FLOAT_EQ(p.cornerColour[3][0], 0xAA * 1.5f / 255.0f);
    EXPECT_FLOAT_EQ(p.cornerColour[3][1], 0.0f);
}

TEST(ParticleScreen, ABigParticleFadesAndCollapsesToAPoint) {
    ParticleScreenParams params;
    // Identity view-projection: clip = position; w 1.
    for (int i = 0; i < 4; ++i)
        params.viewProjection[i][i] = 1.0f;
    params.scaleX = params.scaleY = 10.0f;
    params.fade = 1.0f / 400.0f;
    params.width = params.height = 100.0f;
    for (auto& c : params.cornerColour)
        c[0] = c[1] = c[2] = 0.5f;
    struct Case {
        float size;
        float alpha;
        float x; // corner 0's screen x
    } cases[] = {
        {1.0f, 1.0f - 100.0f / 400.0f, 40.0f}, // 10 x 10 pixels of 400
        {1.9f, 1.0f - 361.0f / 400.0f, 31.0f},
        {2.5f, 0.0f, 50.0f}, // past the allowance: a point at the centre
    };
    for (const Case& c : cases) {
        const ParticleScreenVertex v = transformParticleVertex({0, 0, 0.5f, 0, 0, 0, c.size, 1.0f}, params);
        EXPECT_NEAR(v.x, c.x, 1e-3f) << c.size;
        EXPECT_EQ(v.diffuse >> 24, particleColourByte(c.alpha)) << c.size;
        EXPECT_EQ(v.diffuse & 0xFFu, 128u);
        EXPECT_FLOAT_EQ(v.rhw, 1.0f);
        EXPECT_FLOAT_EQ(v.z, 0.5f);
    }
    // A particle at the camera's plane has no footprint to speak of: nothing, not garbage.
    EXPECT_EQ(particleColourByte(std::nanf("")), 0u);
    // A glowing particle's alpha of 255 packs as full until it fades below 1.
    EXPECT_EQ(transformParticleVertex({0, 0, 0, 0, 0, 0, 0.0f, 255.0f}, params).diffuse >> 24, 255u);
}

TEST(ParticleScreen, TheFillFactorFallsOnSlowFramesWithinItsBounds) {
    float fill = 1.0f;
    for (int i = 0; i < 16; ++i)
        fill = XboxParticleManager::adaptFillFactor(fill, 0.05f);
    EXPECT_FLOAT_EQ(fill, 0.2f);
    fill = XboxParticleManager::adaptFillFactor(fill, 0.05f);
    EXPECT_FLOAT_EQ(fill, 0.2f);
    fill = XboxParticleManager::adaptFillFactor(fill, 0.02f);
    EXPECT_NEAR(fill, 0.25f, 1e-6f);
    EXPECT_FLOAT_EQ(XboxParticleManager::adaptFillFactor(1.0f, 0.034f), 1.0f);
}

} // namespace
} // namespace pc
