// A textured box model written by kestrun-geo, loaded through the texture and material tables
// and drawn through the shader pass list from a camera at a known pose, read back headless:
// the silhouette and the lit colours of two faces where the camera projects them, the far
// level chosen beyond the distance the detail rule gives, an instance master that is never
// drawn, and the frame written as a screenshot and read back.
#include "engine/core/data/tga_image.h"
#include "engine/pc/screenshot.h"
#include "engine/pc/tests/scene_draw_fixture.h"
#include "engine/pc/xbox_fog_target.h"
#include "engine/pc/xbox_renderable_object.h"
#include "engine/render/fog.h"
#include "engine/render/geometry_file_writer.h"
#include "engine/render/instance_file_writer.h"
#include "engine/render/instance_master.h"
#include "engine/render/light_emitter.h"
#include "engine/render/light_manager.h"
#include "engine/render/renderable_object.h"
#include "engine/render/surface_geometry.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace pc {
namespace {

using namespace platform;
using engine::Vec3;
using platform::test::Bgra;
using platform::test::nearRgb;
using test::TraceCollector;

// Our content's lit program: the renderable's transposed world x view-projection, and the
// device's light and ambient on the normal in view space.
const char* kLitProgram = R"(void main() {
    vec4 p = vec4(aPosition.xyz, 1.0);
    gl_Position = vec4(dot(p, reg(-72)), dot(p, reg(-71)), dot(p, reg(-70)), dot(p, reg(-69)));
    vec3 n = normalize(uNormalMatrix * aNormal);
    float lit = uLightCount > 0 ? max(dot(n, -uLightDir[0]), 0.0) : 0.0;
    vec3 light = uLightCount > 0 ? uLightDiffuse[0].rgb : vec3(0.0);
    oDiffuse = vec4(clamp(uGlobalAmbient.rgb * uMatAmbient.rgb + light * uMatDiffuse.rgb * lit, 0.0, 1.0), 1.0);
    oSpecular = vec4(0.0);
    oTexCoord[0] = vec4(aTexCoord0.xy, 0.0, 1.0);
}
)";

// The crate's four texels: top left, top right, bottom left, bottom right.
constexpr std::uint32_t kTexels[4] = {0xFFC83C28u, 0xFF28C83Cu, 0xFF3C28C8u, 0xFFDCDCDCu};
constexpr float kSun = 0.6f, kAmbient = 0.3f;
// The sun shines down and away from the camera: the top gets 0.8 of it, the front 0.6.
const Vec3 kSunDirection{0, -0.8f, 0.6f, 0};
// The box's half size and the level threshold given to the tool.
constexpr float kHalf = 2.0f;
constexpr float kThreshold = 0.574f;

MaterialPassDesc litPass(const char* texture, bool fog) {
    MaterialPassDesc p;
    p.vertexShaderName = "dxvlitbox.xvu";
    p.pixelShaderName = "default.xpu";
    p.textureMaps = {{texture, 0, 0}};
    for (int k : {engine::SamplerMagFilter, engine::SamplerMinFilter, engine::SamplerMipFilter})
        p.samplers[0][std::size_t(k)] = k == engine::SamplerMipFilter ? 0 : 1;
    // A material's fog is on unless it says otherwise; without a fog in the scene the
    // device's range (0 to 1) would fog everything.
    if (!fog) p.renderStates[std::size_t(engine::renderStateKeyIndex("FOGENABLE"))] = 0;
    return p;
}

std::vector<std::uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class RenderableDraw : public test::SceneDraw {
protected:
    void SetUp() override {
        SceneDraw::SetUp();
        lights = std::make_unique<engine::LightManager>();
        sun = new engine::LightEmitter(true);
        sun->setup(engine::LightEmitter::TypeDirectional, kSun * 255, kSun * 255, kSun * 255, 255, nullptr,
                   &kSunDirection, nullptr, 0);
        ambient = new engine::LightEmitter(true);
        ambient->setup(engine::LightEmitter::TypeAmbient, kAmbient * 255, kAmbient * 255, kAmbient * 255, 255,
                       nullptr, nullptr, nullptr, 0);
        lights->addLight(sun, 0);
        lights->addLight(ambient, 0);
        camera->setClipPlanes(1.0f, 1000.0f);
        engine::geometryFolderPrefix() = "geo";
        addContent();
    }
    void TearDown() override {
        engine::geometryFolderPrefix().clear();
        if (sun) sun->release();
        if (ambient) ambient->release();
        lights.reset();
        SceneDraw::TearDown();
    }

    void addContent() {
        const std::string model = content->files.folder.file("box.dxg");
        const std::string command = std::string("'") + KESTRUN_GEO + "' box '" + model +
                                    "' 2 2 2 crate --far " + std::to_string(kThreshold) + " distant";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        MaterialFileDesc crate, distant;
        crate.passes = {litPass("crate", fogged())};
        distant.passes = {litPass("distant", fogged())};
        content->addMaterial("crate.dxm", crate);
        content->addMaterial("distant.dxm", distant);
        content->add(
            {{"geo\\box.dxg", fileBytes(model)},
             {"crate.dxt",
              test::argbTexture(2, 2, [](std::uint32_t x, std::uint32_t y) { return kTexels[y * 2 + x]; })},
             {"distant.dxt",
              test::argbTexture(1, 1, [](std::uint32_t, std::uint32_t) { return 0xFF0000FFu; })},
             {"shaders\\dxvlitbox.xvu", engine::test::bytesOf(kLitProgram)},
             {"shaders\\default.xpu", {0, 0, 0, 0}}});
        // The track's material list names them.
        content->tables.materials.add("crate", nullptr);
        content->tables.materials.add("distant", nullptr);
    }

    // Whether the box's materials leave the fog on.
    virtual bool fogged() const { return false; }

    // Loads the box under a root of its own, with everything it uses.
    XboxRenderableObject* loadBox() {
        auto* made = engine::createRenderableObject(true);
        auto* box = dynamic_cast<XboxRenderableObject*>(made);
        EXPECT_NE(box, nullptr);
        if (!box || !box->load("box", 0, 0)) return nullptr;
        loadAndRegister();
        root->addChild(box, engine::EventPrepareGeometry | engine::EventRender3D);
        return box;
    }

    // Where the camera's view-projection puts a point, in pixels.
    std::pair<int, int> onScreen(const Vec3& p) const {
        const auto& m = camera->viewProjection.m;
        float c[4];
        for (int i = 0; i < 4; ++i)
            c[i] = p.x * m[0][i] + p.y * m[1][i] + p.z * m[2][i] + m[3][i];
        const float half = float(kSize) * 0.5f;
        return {int(std::floor((c[0] / c[3] + 1.0f) * half)), int(std::floor((1.0f - c[1] / c[3]) * half))};
    }
    Bgra at(const Vec3& p) {
        const auto [x, y] = onScreen(p);
        return pixel(x, y);
    }

    // A texel lit by the ambient (as the device packs it) and the sun at the given strength.
    static Bgra lit(std::uint32_t texel, float sunStrength) {
        const float light = float(int(kAmbient * 255.0f)) / 255.0f + kSun * sunStrength;
        const auto channel = [&](int shift) { return int(float((texel >> shift) & 0xFF) * light + 0.5f); };
        return {channel(0), channel(8), channel(16), 255};
    }

    std::unique_ptr<engine::LightManager> lights;
    engine::LightEmitter* sun = nullptr;
    engine::LightEmitter* ambient = nullptr;
};

TEST_F(RenderableDraw, TheBoxShowsItsLitFacesWhereTheCameraProjectsThem) {
    XboxRenderableObject* box = loadBox();
    ASSERT_NE(box, nullptr);
    lookFrom(Vec3{0, 6, -10, 1});
    frame();
    EXPECT_EQ(box->currentLod, 0);
    // Quadrant centres of the front face (facing the camera) and of the top.
    const struct {
        const char* name;
        Vec3 point;
        int texel;
        float sun;
    } samples[] = {
        {"front top left", {-1, 1, -kHalf, 1}, 0, 0.6f},
        {"front top right", {1, 1, -kHalf, 1}, 1, 0.6f},
        {"front bottom left", {-1, -1, -kHalf, 1}, 2, 0.6f},
        {"front bottom right", {1, -1, -kHalf, 1}, 3, 0.6f},
        {"top far left", {-1, kHalf, 1, 1}, 0, 0.8f},
        {"top near right", {1, kHalf, -1, 1}, 3, 0.8f},
    };
    for (const auto& s : samples) {
        SCOPED_TRACE(s.name);
        EXPECT_TRUE(nearRgb(at(s.point), lit(kTexels[s.texel], s.sun)));
    }
    // The silhouette: across the front face's middle row, background just outside its
    // edges and the box just inside.
    const auto [left, row] = onScreen(Vec3{-kHalf, 0, -kHalf, 1});
    const auto [right, unused] = onScreen(Vec3{kHalf, 0, -kHalf, 1});
    const Bgra black{0, 0, 0, 0};
    EXPECT_TRUE(nearRgb(pixel(left - 2, row), black));
    EXPECT_TRUE(nearRgb(pixel(right + 1, row), black));
    EXPECT_FALSE(nearRgb(pixel(left + 1, row), black));
    EXPECT_FALSE(nearRgb(pixel(right - 2, row), black));
    EXPECT_TRUE(nearRgb(pixel(0, 0), black));
    // An untinted object under a white colour scale: an opaque white texture factor.
    EXPECT_EQ(cache->renderState(rs::TextureFactor).wanted, 0xFFFFFFFFu);
}

// A model of two nodes in node-table mode: the root, and a lid 3 ft to its right holding the
// crate's box, its vertices stored where the lid rests.
std::vector<std::uint8_t> lidModel() {
    engine::GeometryFileSource file;
    file.nodes = {engine::GeometryNodeSource{"pair"}, engine::GeometryNodeSource{"lid"}};
    file.nodes[1].parent = 0;
    file.nodes[1].local.m[3][0] = 3;
    file.nodes[0].halfExtent = {4, 1, 1, 1};
    file.nodes[1].halfExtent = {1, 1, 1, 1};
    file.materials = {"crate"};
    engine::GeometrySurfaceSource box = engine::boxSurface(1, 1, 1, 0);
    for (Vec3& p : box.positions)
        p.x += 3;
    file.levels = {engine::GeometryLevelSource{0, {box}}};
    file.flagsA = 3;
    file.blocks = {{0, 0, 0, 0}, {1, 0, 0, 0}};
    file.blockIndices = {1};
    return engine::writeGeometryFile(file);
}

TEST_F(RenderableDraw, ANodeTableModelDrawsEachGeometryWhereItsNodeIs) {
    content->add({{"geo\\pair.dxg", lidModel()}});
    auto* model = dynamic_cast<XboxRenderableObject*>(engine::createRenderableObject(true));
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->load("pair", 0, 0), nullptr);
    loadAndRegister();
    root->addChild(model, engine::EventPrepareGeometry | engine::EventRender3D);
    engine::VelmiranObject* lid = model->findByName("lid");
    ASSERT_NE(lid, nullptr);
    lookFrom(Vec3{0, 6, -14, 1});
    const Bgra black{0, 0, 0, 0};
    const Vec3 rest{3, 0, -1, 1}, moved{-3, 0, -1, 1};
    frame();
    EXPECT_FALSE(nearRgb(at(rest), black)) << "drawn where the lid rests";
    EXPECT_TRUE(nearRgb(at(moved), black));
    // The lid moves 6 ft to the left and its box with it; the root stays.
    lid->setLocalPosition(-3, 0, 0);
    frame();
    EXPECT_TRUE(nearRgb(at(rest), black));
    EXPECT_FALSE(nearRgb(at(moved), black)) << "drawn where the lid is now";
}

class FoggedRenderableDraw : public RenderableDraw {
protected:
    bool fogged() const override { return true; }
};

TEST_F(FoggedRenderableDraw, TheFogThickensWithTheModelsDepthFromItsStartToItsEnd) {
    XboxRenderableObject* box = loadBox();
    ASSERT_NE(box, nullptr);
    XboxFogTarget fogTarget(*target);
    auto* fog = new engine::Fog(true);
    fog->setTarget(&fogTarget);
    // Start 4 and end 14: the end at the far distance, the start a depth of 10 before it.
    constexpr std::uint32_t blue = 0xFF0000FFu; // unchanged by the fog's gamma table
    ASSERT_EQ(fog->init(blue, 1.0f, 0.0f, 14.0f, 4.0f, 10.0f), fog);
    root->addChild(fog, engine::EventRender3D | engine::EventPrepareGeometry);
    // The front face square to the view, every point of it at one depth.
    const struct {
        const char* what;
        float faceDepth, keep;
    } cases[] = {{"before the start: clear", 3.0f, 1.0f},
                 {"half way", 9.0f, 0.5f},
                 {"near the end: nearly the fog's colour", 13.0f, 0.1f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lookFrom(Vec3{0, 0, -(c.faceDepth + kHalf), 1});
        frame();
        const Bgra clear = lit(kTexels[0], 0.6f);
        const auto mixed = [&](int channel, int fogged) {
            return int(std::lround(float(channel) * c.keep + float(fogged) * (1.0f - c.keep)));
        };
        const Bgra want{mixed(clear.b, 255), mixed(clear.g, 0), mixed(clear.r, 0), 0};
        EXPECT_TRUE(nearRgb(at(Vec3{-1, 1, -kHalf, 1}), want, 6));
    }
}

// A scene without fog leaves the device's fog range at its defaults: its fogged materials
// still draw in their own colours, frame after frame, and fog added later still fogs.
TEST_F(FoggedRenderableDraw, WithoutFogInTheSceneFoggedMaterialsDrawInTheirOwnColours) {
    XboxRenderableObject* box = loadBox();
    ASSERT_NE(box, nullptr);
    lookFrom(Vec3{0, 0, -(13.0f + kHalf), 1});
    const Bgra clear = lit(kTexels[0], 0.6f);
    for (int i = 0; i < 2; ++i) {
        frame();
        EXPECT_TRUE(nearRgb(at(Vec3{-1, 1, -kHalf, 1}), clear, 6)) << "frame " << i;
    }
    XboxFogTarget fogTarget(*target);
    auto* fog = new engine::Fog(true);
    fog->setTarget(&fogTarget);
    ASSERT_EQ(fog->init(0xFF0000FFu, 1.0f, 0.0f, 14.0f, 4.0f, 10.0f), fog);
    root->addChild(fog, engine::EventRender3D | engine::EventPrepareGeometry);
    frame();
    const auto mixed = [](int channel, int fogged) {
        return int(std::lround(float(channel) * 0.1f + float(fogged) * 0.9f));
    };
    EXPECT_TRUE(nearRgb(at(Vec3{-1, 1, -kHalf, 1}),
                        Bgra{mixed(clear.b, 255), mixed(clear.g, 0), mixed(clear.r, 0), 0}, 6))
        << "fogged with the scene's fog";
    // Switched off, the fog leaves the next frame clear again.
    fog->enabled = 0;
    frame();
    EXPECT_TRUE(nearRgb(at(Vec3{-1, 1, -kHalf, 1}), clear, 6));
}

TEST_F(RenderableDraw, AnObjectLitThroughItsSearchEntryWritesNoFile) {
    TraceCollector lighting("Lighting");
    auto* box = dynamic_cast<XboxRenderableObject*>(engine::createRenderableObject(true));
    ASSERT_NE(box->load("box", 0, 1), nullptr);
    EXPECT_EQ(box->getLightingMode(), 1);
    loadAndRegister();
    root->addChild(box, engine::EventPrepareGeometry | engine::EventRender3D);
    lookFrom(Vec3{0, 6, -10, 1});
    frame();
    frame();
    EXPECT_TRUE(nearRgb(at(Vec3{-1, 1, -kHalf, 1}), lit(kTexels[0], 0.6f)));
    EXPECT_FALSE(std::filesystem::exists("log.txt"));
    EXPECT_TRUE(lighting.lines.empty());
}

TEST_F(RenderableDraw, WithoutASunOnlyTheAmbientLights) {
    XboxRenderableObject* box = loadBox();
    ASSERT_NE(box, nullptr);
    lights->removeLight(sun);
    lookFrom(Vec3{0, 6, -10, 1});
    frame();
    EXPECT_TRUE(nearRgb(at(Vec3{-1, 1, -kHalf, 1}), lit(kTexels[0], 0.0f)));
    EXPECT_TRUE(nearRgb(at(Vec3{1, kHalf, -1, 1}), lit(kTexels[3], 0.0f)));
}

// Three nodes' boxes of two materials, of different sizes, in one model: they share the
// model's device buffers, and each still draws its own vertices where its node is.
TEST_F(RenderableDraw, GeometriesSharingAModelsBuffersDrawEachItsOwnVerticesWhereItsNodeIs) {
    engine::GeometryFileSource file;
    file.nodes = {engine::GeometryNodeSource{"trio"}, engine::GeometryNodeSource{"lid"},
                  engine::GeometryNodeSource{"peg"}};
    file.nodes[0].halfExtent = {5, 1, 1, 1};
    const float at[3] = {0, 3, -3};
    for (int i = 1; i < 3; ++i) {
        file.nodes[std::size_t(i)].parent = 0;
        file.nodes[std::size_t(i)].local.m[3][0] = at[i];
        file.nodes[std::size_t(i)].halfExtent = {1, 1, 1, 1};
    }
    file.materials = {"crate", "distant"};
    file.levels = {engine::GeometryLevelSource{0, {}}};
    const float half[3] = {0.6f, 1.0f, 0.8f};
    const std::uint32_t slot[3] = {0, 0, 1};
    for (int i = 0; i < 3; ++i) {
        engine::GeometrySurfaceSource box = engine::boxSurface(half[i], half[i], half[i], slot[i]);
        for (Vec3& p : box.positions)
            p.x += at[i];
        file.levels[0].geometries.push_back(box);
    }
    file.flagsA = 3;
    file.blocks = {{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}};
    file.blockIndices = {0, 1, 2};
    content->add({{"geo\\trio.dxg", engine::writeGeometryFile(file)}});
    auto* model = dynamic_cast<XboxRenderableObject*>(engine::createRenderableObject(true));
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->load("trio", 0, 0), nullptr);
    loadAndRegister();
    root->addChild(model, engine::EventPrepareGeometry | engine::EventRender3D);
    lookFrom(Vec3{0, 6, -14, 1});
    const Bgra black{0, 0, 0, 0};
    const auto blue = [](const Bgra& c) { return c.b > 100 && c.r < 10 && c.g < 10; };
    const auto crate = [&](const Vec3& p) {
        const Bgra c = this->at(p);
        return !nearRgb(c, black) && !blue(c);
    };
    const DeviceCounts before = device_->counts();
    frame();
    const DeviceCounts sent = device_->counts() - before;
    EXPECT_EQ(sent.draws, 3u); // one for each box: its faces' strips in one list
    EXPECT_EQ(sent.vertexSetups, 1u) << "the boxes' draws share one vertex setup";
    EXPECT_TRUE(crate(Vec3{0, 0, -0.6f, 1}));
    EXPECT_TRUE(crate(Vec3{3, 0, -1, 1}));
    EXPECT_TRUE(blue(this->at(Vec3{-3, 0, -0.8f, 1})));
    // Between the boxes, beyond the smaller ones' sides, nothing.
    EXPECT_TRUE(nearRgb(this->at(Vec3{1.5f, 0, -1, 1}), black));
    EXPECT_TRUE(nearRgb(this->at(Vec3{-1.2f, 0, -1, 1}), black));
    // The lid rises 3 ft and its box with it; the others stay.
    model->findByName("lid")->setLocalPosition(3, 3, 0);
    frame();
    EXPECT_TRUE(nearRgb(this->at(Vec3{3, -0.5f, -1, 1}), black));
    EXPECT_TRUE(crate(Vec3{3, 3, -1, 1}));
    EXPECT_TRUE(crate(Vec3{0, 0, -0.6f, 1}));
    EXPECT_TRUE(blue(this->at(Vec3{-3, 0, -0.8f, 1})));
}

TEST_F(RenderableDraw, TheFarLevelIsDrawnBeyondTheDistanceOfItsThreshold) {
    XboxRenderableObject* box = loadBox();
    ASSERT_NE(box, nullptr);
    // Level 1 once focal length / (distance - radius) x threshold falls below 1.
    const float radius = std::sqrt(3.0f) * kHalf;
    const float switchDistance = camera->focalLength() * kThreshold + radius;
    const Vec3 away{0, 0.6f, -0.8f, 0};
    for (const float factor : {0.9f, 1.1f}) {
        SCOPED_TRACE(factor);
        const float d = switchDistance * factor;
        lookFrom(Vec3{away.x * d, away.y * d, away.z * d, 1});
        frame();
        const Bgra centre = pixel(int(kSize / 2), int(kSize / 2));
        if (factor < 1.0f) {
            EXPECT_EQ(box->currentLod, 0);
            EXPECT_GT(centre.r, 20); // the crate
        } else {
            EXPECT_EQ(box->currentLod, 1);
            EXPECT_LE(centre.r, 3); // the distant material: blue alone
            EXPECT_LE(centre.g, 3);
            EXPECT_GT(centre.b, 150);
        }
    }
}

TEST_F(RenderableDraw, AStreamedOutBoxIsNeitherPreparedNorDrawn) {
    XboxRenderableObject* box = loadBox();
    ASSERT_NE(box, nullptr);
    lookFrom(Vec3{0, 6, -10, 1});
    box->streamOut();
    frame();
    EXPECT_TRUE(nearRgb(pixel(int(kSize / 2), int(kSize / 2)), Bgra{0, 0, 0, 0}));
    // In again: its buffers are made and counted, and it draws.
    EXPECT_EQ(box->streamIn(nullptr, 0),
              box->geometry(0, 0)->bufferBytes() + box->geometry(1, 0)->bufferBytes());
    frame();
    EXPECT_FALSE(nearRgb(pixel(int(kSize / 2), int(kSize / 2)), Bgra{0, 0, 0, 0}));
}

// Counts the passes that reach it.
class CountingMaster : public engine::InstanceMaster {
public:
    CountingMaster() : InstanceMaster(true) {}
    int tick(float) override { return ++visits; }
    int prepareGeometry() override { return ++visits; }
    int render3D() override { return ++visits; }
    int visits = 0;
};

TEST_F(RenderableDraw, AnInstanceMasterIsRegisteredAndNeverDrawn) {
    engine::InstanceRegistry registry;
    content->add({{"geo\\trees.dgm", engine::writeInstanceFile({{{1, 2, 3}, {7, 8}}, {{}, {9}}})}});
    XboxRenderableObject* box = loadBox();
    ASSERT_NE(box, nullptr);
    auto* master = new CountingMaster;
    ASSERT_EQ(master->load("\\trees"), master);
    root->addChild(master, 0);
    registry.add("trees", master);
    ASSERT_EQ(registry.rowCount(), 1);
    EXPECT_EQ(registry.row(0).master, master);
    ASSERT_NE(master->instanceData, nullptr);
    EXPECT_EQ(master->instanceData->count, 2);
    EXPECT_EQ(master->instanceData->instances[0]->words, (std::vector<std::uint32_t>{7, 8}));

    lookFrom(Vec3{0, 6, -10, 1});
    frame();
    root->tick(0.1f);
    EXPECT_EQ(master->visits, 0);
    EXPECT_TRUE(nearRgb(at(Vec3{-1, 1, -kHalf, 1}), lit(kTexels[0], 0.6f)));
}

TEST_F(RenderableDraw, TheFrameIsWrittenAsAnUncompressedTgaAndReadsBack) {
    ASSERT_NE(loadBox(), nullptr);
    lookFrom(Vec3{0, 6, -10, 1});
    frame();
    const std::string path = content->files.folder.file("shot.tga");
    ASSERT_EQ(saveScreenshot(target->backBuffer.get(), path.c_str(), 0), path);

    engine::PakWriter pak;
    pak.add("data\\shot.tga", fileBytes(path));
    content->files.addPak(pak, "shots.pak");
    const int item = content->files.data->open("shot.tga", "rb");
    ASSERT_GE(item, 0);
    engine::TgaImage image;
    ASSERT_EQ(engine::tgaLoad(item, image), 1);
    content->files.data->close(item);
    EXPECT_EQ(image.header.imageType, 2); // uncompressed true colour
    EXPECT_EQ(image.header.depth, 24);
    ASSERT_EQ(image.header.width, kSize);
    ASSERT_EQ(image.header.height, kSize);
    for (const auto& [x, y] :
         {onScreen(Vec3{-1, 1, -kHalf, 1}), onScreen(Vec3{1, kHalf, -1, 1}), std::pair{0, 0}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        const std::uint8_t* p = image.pixels.data() + (std::size_t(y) * kSize + std::size_t(x)) * 3;
        const Bgra back = pixel(x, y);
        EXPECT_EQ(int(p[0]), back.b);
        EXPECT_EQ(int(p[1]), back.g);
        EXPECT_EQ(int(p[2]), back.r);
    }

    // The camera's capture numbers its screenshots in the screenshot folder.
    screenshotFolder() = content->files.folder.path() + "/";
    camera->captureFrame();
    camera->captureFrame();
    EXPECT_TRUE(std::filesystem::exists(content->files.folder.file("00000000.TGA")));
    EXPECT_TRUE(std::filesystem::exists(content->files.folder.file("00000001.TGA")));
    screenshotFolder().clear();

    // A cube capture writes its six faces below the user's data folder, one a frame.
    const char* oldData = std::getenv("XDG_DATA_HOME");
    const std::string keptData = oldData ? oldData : "";
    setenv("XDG_DATA_HOME", content->files.folder.path().c_str(), 1);
    camera->stepCubeCapture();
    for (int frame = 0; frame < 7; ++frame)
        camera->captureCubeFace();
    EXPECT_EQ(camera->cubeStep, engine::Camera::NotCapturing);
    const std::filesystem::path cube =
        std::filesystem::path(content->files.folder.path()) / XboxCamera::CubeSubPath;
    for (int face = 1; face <= 6; ++face)
        EXPECT_TRUE(std::filesystem::exists(cube / ("f00" + std::to_string(face) + "0001.tga"))) << face;
    if (oldData)
        setenv("XDG_DATA_HOME", keptData.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

} // namespace
} // namespace pc
