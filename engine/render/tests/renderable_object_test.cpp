#include "engine/render/renderable_object.h"

#include "engine/core/tests/data_test_support.h"
#include "engine/render/camera.h"
#include "engine/render/distance_fade.h"
#include "engine/render/geometry_file_writer.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/renderable_object_container.h"
#include "engine/render/shader_pass_params.h"
#include "engine/render/surface_geometry.h"
#include "engine/render/tests/render_test_support.h"
#include "engine/world/streaming_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using engine::GeometryFileSource;
using engine::GeometryLevelSource;
using engine::GeometryNodeSource;
using engine::GeometrySurfaceSource;
using engine::RenderableObject;
using engine::VelmiranObject;

GeometrySurfaceSource surface(std::uint32_t slot, bool morph = false, bool perInstance = false) {
    GeometrySurfaceSource g;
    g.materialSlot = slot;
    g.morph = morph;
    g.morphPerInstance = perInstance;
    return g;
}

// A root, a wheel under it and a hub under the wheel; two materials; two levels.
GeometryFileSource cart() {
    GeometryFileSource f;
    GeometryNodeSource wheel{"Wheel"};
    wheel.local.m[3][0] = 2.0f;
    wheel.parent = 0;
    GeometryNodeSource hub{"Hub"};
    hub.local.m[3][1] = 0.5f;
    hub.parent = 1;
    f.nodes = {GeometryNodeSource{"Cart"}, wheel, hub};
    f.materials = {"Paint", "Chrome"};
    f.levels = {GeometryLevelSource{0.01f, {surface(0), surface(1, true, true)}},
                GeometryLevelSource{0.1f, {surface(1)}}};
    f.flagsB = 1;
    f.blocks = {{1, 2, 3}, {4}};
    return f;
}

struct Renderables : ::testing::Test {
    void SetUp() override {
        engine::geometryFolderPrefix() = "Geo";
        engine::materialFolderPrefix() = "Tex\\";
    }
    void TearDown() override {
        engine::geometryFolderPrefix().clear();
        engine::materialFolderPrefix().clear();
    }
    void addFiles(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& entries) {
        engine::PakWriter pak;
        for (const auto& [name, bytes] : entries) {
            pak.add("data\\geo\\" + name, bytes);
        }
        files.addPak(pak, "geo" + std::to_string(++paks) + ".pak");
    }
    RenderableObject* load(const char* name, int wrap = 0) {
        auto* r = new RenderableObject(true);
        return r->load(name, wrap, 0) != nullptr ? r : nullptr;
    }

    engine::test::FileSystemFixture files;
    int paks = 0;
};

TEST_F(Renderables, ConstructionValues) {
    RenderableObject r(true);
    EXPECT_EQ(r.renderFlags, 5);
    EXPECT_EQ(r.forcedLod, 255);
    EXPECT_EQ(r.modeFlags, 0);
    EXPECT_EQ(r.drawFlags, 0);
    EXPECT_EQ(r.nodeFlags2 & VelmiranObject::Node2Drawn, 0);
    EXPECT_EQ(r.searchFlags & (engine::SearchFlagCollectable | engine::SearchFlagDrawn),
              engine::SearchFlagCollectable | engine::SearchFlagDrawn);
    EXPECT_EQ(r.streamingState, engine::StreamingComponent::StreamingNever);
    EXPECT_EQ(r.opacity, 1.0f);
    const auto previous = r.setColour(0.5f, 0.25f, 0.0f);
    EXPECT_EQ(previous, (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(r.setOpacity(0.5f), 1.0f);
    // The fourth value is the opacity, which setColour leaves alone.
    EXPECT_EQ(r.setColour(1, 1, 1), (std::array<float, 4>{0.5f, 0.25f, 0.0f, 0.5f}));
    EXPECT_EQ(r.opacity, 0.5f);
}

TEST_F(Renderables, LoadReadsHierarchyMaterialsLevelsAndBlocks) {
    addFiles({{"cart.dxg", engine::writeGeometryFile(cart())}});
    // Path: folder, backslash, name lower-cased with the extension replaced.
    RenderableObject* r = load("CART.model");
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->getName(), "Cart"); // node 0 of the file is the renderable itself
    EXPECT_EQ(r->nodeCount, 3);
    VelmiranObject* hub = r->findByName("hub");
    ASSERT_NE(hub, nullptr);
    ASSERT_NE(hub->parent(), nullptr);
    EXPECT_STREQ(hub->parent()->getName(), "Wheel");
    EXPECT_EQ(hub->parent()->parent(), r);
    EXPECT_EQ(r->node(2), hub);
    engine::Vec3 world;
    hub->getPositionRelativeTo(nullptr, world);
    EXPECT_FLOAT_EQ(world.x, 2.0f);
    EXPECT_FLOAT_EQ(world.y, 0.5f);

    ASSERT_EQ(r->materialCount(), 2);
    EXPECT_STREQ(r->materialName(0), "Tex\\Paint");
    EXPECT_STREQ(r->materialName(1), "Tex\\Chrome");
    EXPECT_EQ(r->materialIndices, (std::vector<std::int32_t>{-1, -1}));

    ASSERT_EQ(r->lodCount(), 2);
    EXPECT_EQ(r->geometryCount(0), 2);
    EXPECT_EQ(r->geometryCount(1), 1);
    EXPECT_EQ(r->geometry(0, 1)->materialRow, 1);
    EXPECT_EQ(r->geometry(0, 1)->flags & engine::SurfaceGeometry::Morphing,
              engine::SurfaceGeometry::Morphing);
    ASSERT_NE(r->geometry(1, 0)->strips, nullptr);
    EXPECT_EQ(r->geometry(1, 0)->strips->vertexCount, 3u);
    EXPECT_EQ(r->geometry(1, 0)->bufferBytes(), 3u * 12u + 3u * 2u);
    EXPECT_EQ(r->sharedData()->lodTable[1].threshold, 0.1f);
    EXPECT_GE(engine::largestLevelGeometryCount(), 2);

    EXPECT_EQ(r->modeFlags & RenderableObject::ModeFromHeader, RenderableObject::ModeFromHeader);
    EXPECT_EQ(r->modeFlags & RenderableObject::ModeLoading, 0);
    EXPECT_EQ(r->multiNode, 0);
    // Without explicit indices each geometry takes the running count over all levels.
    ASSERT_NE(r->getGeometryBlock(0, 1), nullptr);
    EXPECT_EQ(*r->getGeometryBlock(0, 1), (std::vector<std::uint8_t>{4}));
    EXPECT_EQ(r->getGeometryBlock(1, 0), nullptr); // index 2: no such block
    EXPECT_EQ(r->getGeometryBlock(2, 0), nullptr);
    r->release();
}

TEST_F(Renderables, WrappedLoadReadsIntoAChildAndKeepsThePath) {
    addFiles({{"cart.dxg", engine::writeGeometryFile(cart())}});
    RenderableObject* r = load("Cart", 1);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->getName(), "geo\\cart.dxg");
    EXPECT_NE(r->nodeFlags2 & VelmiranObject::Node2WrappedHierarchy, 0);
    ASSERT_NE(r->firstChildNode(), nullptr);
    EXPECT_STREQ(r->firstChildNode()->getName(), "Cart");
    EXPECT_EQ(r->node(0), r->firstChildNode());
    EXPECT_NE(r->findByName("Hub"), nullptr);
    r->release();
}

TEST_F(Renderables, SecondLoadSharesTheFirstsData) {
    addFiles({{"cart.dxg", engine::writeGeometryFile(cart())}});
    RenderableObject* a = load("cart");
    RenderableObject* b = load("cart");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->sharedData(), a->sharedData());
    EXPECT_EQ(a->sharedData()->getRefCount(), 2);
    EXPECT_EQ(a->sharedData()->source, a);
    // Plain geometry is shared; per-instance morphing geometry is a copy of its own.
    EXPECT_EQ(b->geometry(0, 0), a->geometry(0, 0));
    EXPECT_EQ(b->geometry(1, 0), a->geometry(1, 0));
    ASSERT_NE(b->geometry(0, 1), a->geometry(0, 1));
    EXPECT_EQ(b->geometry(0, 1)->materialRow, 1);
    EXPECT_EQ(b->geometry(0, 1)->morph.get(), a->geometry(0, 1)->morph.get());
    // The hierarchy is a copy of its own.
    VelmiranObject* hub = b->findByName("Hub");
    ASSERT_NE(hub, nullptr);
    EXPECT_NE(hub, a->findByName("Hub"));
    EXPECT_EQ(b->nodeCount, 3);
    EXPECT_EQ(b->node(0), b);
    EXPECT_STREQ(b->materialName(1), "Tex\\Chrome");
    EXPECT_EQ(b->modeFlags, a->modeFlags);

    // With its source gone the data stays with b, and the next load reads the file again.
    a->release();
    EXPECT_EQ(b->sharedData()->source, nullptr);
    RenderableObject* c = load("cart");
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->sharedData(), b->sharedData());
    EXPECT_EQ(c->sharedData()->source, c);
    EXPECT_EQ(c->lodCount(), 2);
    b->release();
    c->release();

    // The last release forgets the item's cached data.
    int item = -1;
    const void* cached = &item;
    ASSERT_EQ(files.data->openCached("geo\\cart.dxg", "rb", &item, &cached, 0), 1);
    EXPECT_EQ(cached, nullptr);
    files.data->close(item);
}

TEST_F(Renderables, StreamedOutSourceIsNotShared) {
    addFiles({{"cart.dxg", engine::writeGeometryFile(cart())}});
    RenderableObject* a = load("cart");
    ASSERT_NE(a, nullptr);
    a->streamingState = engine::StreamingComponent::StreamingOut;
    RenderableObject* b = load("cart", 1);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b->sharedData(), a->sharedData());
    EXPECT_EQ(b->node(0), b->firstChildNode());
    a->release();
    b->release();
}

TEST_F(Renderables, StreamedTagsRegisterAndAreReadAgainByLaterLoads) {
    GeometryFileSource streamed = cart();
    streamed.tag = "dgs";
    addFiles({{"streamed.dxg", engine::writeGeometryFile(streamed)}});
    engine::StreamingManager manager;
    ASSERT_NE(manager.initialize(), nullptr);
    RenderableObject* a = load("streamed");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->streamingState, engine::StreamingComponent::StreamingOut);
    EXPECT_EQ(a->streamingKind, engine::StreamingManager::KindGeometry);
    EXPECT_EQ(manager.componentCount(), 1);
    EXPECT_EQ(a->lodCount(), 2); // read like a plain file
    RenderableObject* b = load("streamed");
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b->sharedData(), a->sharedData());
    EXPECT_EQ(manager.componentCount(), 2);
    a->release();
    b->release();
    EXPECT_EQ(manager.componentCount(), 0);
}

TEST_F(Renderables, NodeTableModeMapsNodesByNameAndInvertsTheBindPose) {
    GeometryFileSource f = cart();
    f.flagsA = 3;
    f.blockIndices = {1, 0, 1};
    addFiles({{"skin.dxg", engine::writeGeometryFile(f)}});
    RenderableObject* a = load("skin");
    RenderableObject* b = load("skin", 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->multiNode, 1);
    EXPECT_NE(a->drawFlags & RenderableObject::DrawNodeTable, 0);
    EXPECT_EQ(*a->getGeometryBlock(0, 0), (std::vector<std::uint8_t>{4}));
    EXPECT_EQ(*a->getGeometryBlock(1, 0), (std::vector<std::uint8_t>{4}));
    // The hub sits at (2, 0.5, 0) in the bind pose: its inverse takes it back.
    const engine::Matrix4* inverse = a->inverseBindMatrix(2);
    ASSERT_NE(inverse, nullptr);
    EXPECT_FLOAT_EQ(inverse->m[3][0], -2.0f);
    EXPECT_FLOAT_EQ(inverse->m[3][1], -0.5f);
    ASSERT_EQ(b->nodeCount, 3);
    EXPECT_STREQ(b->node(2)->getName(), "Hub");
    EXPECT_EQ(b->node(2), b->findByName("Hub"));
    EXPECT_FLOAT_EQ(b->inverseBindMatrix(2)->m[3][0], -2.0f);
    a->release();
    b->release();
}

TEST_F(Renderables, DamagedFilesAreRefused) {
    const std::vector<std::uint8_t> good = engine::writeGeometryFile(cart());
    auto patched = [&](std::size_t at, std::uint32_t value) {
        std::vector<std::uint8_t> bytes = good;
        std::memcpy(&bytes[at], &value, 4);
        return bytes;
    };
    // Offsets into the cart file: header 8, hierarchy 4 + 3 x 224, materials 4 + 2 x 64.
    const std::size_t materials = 8 + 4 + 3 * 224;
    const std::size_t levels = materials + 4 + 2 * 64;
    const std::size_t firstGeometry = levels + 4 + 8;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"empty.dxg", {}},
        {"header.dxg", {good.begin(), good.begin() + 6}},
        {"nodes.dxg", {good.begin(), good.begin() + 8 + 4 + 300}},
        {"levelcut.dxg", {good.begin(), good.begin() + static_cast<std::ptrdiff_t>(levels + 2)}},
        {"geometrycut.dxg", {good.begin(), good.begin() + static_cast<std::ptrdiff_t>(firstGeometry + 20)}},
        {"blockcut.dxg", {good.begin(), good.end() - 2}},
        {"nodecount.dxg", patched(8, 0x10000000u)},
        {"nonodes.dxg", patched(8, 0)},
        // Parent indices that leave nodes outside the tree: out of range, a cycle, and a
        // root hung below one of its own nodes.
        {"strayparent.dxg", patched(12 + 2 * 224 + 220, 7)},
        {"cycle.dxg",
         [&] {
             std::vector<std::uint8_t> bytes = patched(12 + 1 * 224 + 220, 2);
             const std::uint32_t one = 1;
             std::memcpy(&bytes[12 + 2 * 224 + 220], &one, 4);
             return bytes;
         }()},
        {"rootparent.dxg", patched(12 + 0 * 224 + 220, 2)},
        {"materialcount.dxg", patched(materials, 0x7FFFFFFFu)},
        {"geometrycount.dxg", patched(levels + 8, 0xFFFFFFFFu)},
        {"materialslot.dxg", patched(firstGeometry, 2)},
        {"stripcount.dxg", patched(firstGeometry + 12, 0xFFFFu)},
        {"blockcount.dxg", patched(good.size() - 4 - 3 - 4 - 1 - 4, 0x3FFFFFFFu)},
        {"blocksize.dxg", patched(good.size() - 4 - 3 - 4 - 1, 0xFFFFFF00u)},
    };
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> entries;
    for (const Case& c : cases) {
        entries.emplace_back(c.name, c.bytes);
    }
    entries.emplace_back("good.dxg", good);
    addFiles(entries);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(load(c.name), nullptr);
    }
    EXPECT_EQ(load("missing"), nullptr);
    // The good file still loads after all that.
    RenderableObject* r = load("good");
    ASSERT_NE(r, nullptr);
    r->release();
}

TEST_F(Renderables, DetailLevelChoice) {
    GeometryFileSource one;
    one.materials = {"M"};
    one.levels = {GeometryLevelSource{0.5f, {surface(0)}}};
    GeometryFileSource three = one;
    three.levels = {GeometryLevelSource{0.01f, {surface(0)}}, GeometryLevelSource{0.1f, {surface(0)}},
                    GeometryLevelSource{1.0f, {}}};
    addFiles({{"one.dxg", engine::writeGeometryFile(one)}, {"three.dxg", engine::writeGeometryFile(three)}});
    RenderableObject* single = load("one");
    RenderableObject* r = load("three");
    ASSERT_NE(single, nullptr);
    ASSERT_NE(r, nullptr);
    struct Case {
        float k;
        int forced;
        int singleLevel;
        int level;
    };
    const Case cases[] = {
        {500.0f, 255, 0, 0}, // close: every threshold reached
        {50.0f, 255, 0, 1},  {5.0f, 255, 0, 2}, {0.001f, 255, 0, 2},
        {500.0f, 1, 0, 1},   {500.0f, 7, 0, 2}, // forced beyond the last level: the last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        single->forcedLod = static_cast<std::uint8_t>(c.forced);
        r->forcedLod = static_cast<std::uint8_t>(c.forced);
        EXPECT_EQ(single->chooseLevel(c.k), c.singleLevel);
        EXPECT_EQ(r->chooseLevel(c.k), c.level);
    }
    r->forcedLod = RenderableObject::AutomaticLod;

    // A camera inside the sphere measures from 0.1: the nearest level, detail 0.
    engine::Camera camera(false);
    camera.setScreen(4.0f / 3.0f, 640, 480);
    camera.setClipPlanes(1.0f, 1000.0f);
    r->selectDetail(camera);
    EXPECT_EQ(r->currentLod, 0);
    EXPECT_EQ(r->detail, 0.0f);
    camera.position = engine::Vec3{0, 0, 900, 1};
    r->selectDetail(camera);
    EXPECT_NEAR(r->cameraDistance, 900.0f, 1.0f);
    EXPECT_EQ(r->currentLod, 2);
    EXPECT_GT(r->detail, 0.9f);
    r->forceDetailLevel(25.0f);
    r->selectDetail(camera);
    EXPECT_EQ(r->detail, 0.25f);
    r->releaseDetailLevel();
    EXPECT_EQ(r->detail, 0.0f);
    EXPECT_EQ(r->drawFlags & RenderableObject::DrawDetailForced, 0);
    single->release();
    r->release();
}

TEST_F(Renderables, LoadModesAndTheReplaceableMaker) {
    addFiles({{"cart.dxg", engine::writeGeometryFile(cart())}});
    auto* lit = new RenderableObject(true);
    ASSERT_NE(lit->load("cart", 0, 1), nullptr);
    EXPECT_EQ(lit->getLightingMode(), 1);
    auto* cached = new RenderableObject(true);
    ASSERT_NE(cached->load("cart", 1, 2), nullptr);
    EXPECT_EQ(cached->getLightingMode(), 2);
    EXPECT_NE(cached->lightCache, nullptr);
    lit->release();
    cached->release();

    static int made = 0;
    const engine::RenderableObjectMaker previous = engine::setRenderableObjectMaker([](bool active) {
        ++made;
        return new RenderableObject(active);
    });
    RenderableObject* r = engine::createRenderableObject(false);
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(r->isActive());
    r->release();
    engine::setRenderableObjectMaker(previous);
    r = engine::createRenderableObject(true);
    EXPECT_EQ(made, 1);
    r->release();
}

TEST_F(Renderables, HierarchiesDeeperThanTheTransformStackAreRefused) {
    const auto chain = [](int depth) {
        GeometryFileSource f;
        f.nodes.clear();
        for (int i = 0; i < depth; ++i) {
            GeometryNodeSource n{"n" + std::to_string(i)};
            n.parent = i - 1;
            f.nodes.push_back(n);
        }
        f.materials = {"M"};
        f.levels = {GeometryLevelSource{0.0f, {surface(0)}}};
        return engine::writeGeometryFile(f);
    };
    addFiles({{"deepest.dxg", chain(VelmiranObject::MaxDepth)},
              {"deeper.dxg", chain(VelmiranObject::MaxDepth + 1)}});
    RenderableObject* deepest = load("deepest");
    ASSERT_NE(deepest, nullptr);
    EXPECT_EQ(deepest->nodeCount, VelmiranObject::MaxDepth);
    deepest->release();
    EXPECT_EQ(load("deeper"), nullptr);
}

struct DrawnRenderables : Renderables {
    void SetUp() override {
        Renderables::SetUp();
        target.width = 640;
        target.height = 480;
        target.shown = {4.0f / 3.0f, 640, 480, 0, 0};
        camera = new engine::Camera(true);
        ASSERT_NE(camera->init(4.0f / 3.0f, 640, 480), nullptr);
        camera->setClipPlanes(1.0f, 1000.0f);
        ASSERT_EQ(target.camera, camera);
    }
    void TearDown() override {
        camera->release();
        Renderables::TearDown();
    }
    int uses(const char* material) const {
        return tables.materials.useCount(tables.materials.find(material));
    }
    engine::RenderStringTables tables;
    engine::test::StubTarget target;
    engine::Camera* camera = nullptr;
};

TEST_F(DrawnRenderables, SlotsHoldUsesOfTheirMaterialsThatMoveAndGoWithTheObject) {
    tables.materials.add("tex\\paint", nullptr);
    tables.materials.add("tex\\chrome", nullptr);
    const int gold = tables.materials.add("gold", nullptr);
    addFiles({{"cart.dxg", engine::writeGeometryFile(cart())}});
    RenderableObject* a = load("cart");
    RenderableObject* b = load("cart");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->materialIndices, (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(uses("tex\\paint"), 2); // one per renderable, shared or not
    EXPECT_EQ(tables.materials.getTemplate(0), &engine::shaderPassTemplates().standard);
    // Equal rows or a row the object does not use change nothing.
    EXPECT_EQ(a->replaceMaterial(1, 1), 1);
    EXPECT_EQ(a->replaceMaterial(gold, 0), gold);
    EXPECT_EQ(a->replaceMaterial(1, gold), gold);
    EXPECT_EQ(a->materialIndices, (std::vector<std::int32_t>{0, gold}));
    EXPECT_EQ(uses("tex\\chrome"), 1);
    EXPECT_EQ(uses("gold"), 1);
    a->release();
    b->release();
    EXPECT_EQ(uses("tex\\paint"), 0);
    EXPECT_EQ(uses("gold"), 0);
}

TEST_F(DrawnRenderables, VisitsSelectTheDetailOfWhatIsDrawn) {
    addFiles({{"cart.dxg", engine::writeGeometryFile(cart())}});
    RenderableObject* r = load("cart");
    ASSERT_NE(r, nullptr);
    const engine::Vec3 at{0, 0, -400, 1};
    camera->setPose(&at, nullptr, nullptr, nullptr, nullptr);
    const int prepared = engine::preparedObjectCount();
    EXPECT_EQ(r->searchVisit(0), 1);
    EXPECT_NEAR(r->cameraDistance, 400.0f, 3.0f);
    EXPECT_EQ(engine::preparedObjectCount(), prepared + 1);
    // With the flag it counts as seen and its first and third draw flags go.
    r->renderFlags = 0xFF;
    r->nodeFlags2 &= std::uint8_t(~VelmiranObject::Node2Drawn);
    EXPECT_EQ(r->searchVisit(1), 1);
    EXPECT_EQ(r->renderFlags, 0xFA);
    // Hidden, the prepare pass leaves it undrawn; streamed out, the visit refuses it.
    r->searchFlags |= engine::SearchFlagHidden;
    EXPECT_EQ(r->prepareGeometry(), 1);
    EXPECT_EQ(r->nodeFlags2 & VelmiranObject::Node2Drawn, 0);
    r->searchFlags &= std::uint8_t(~engine::SearchFlagHidden);
    r->streamingState = engine::StreamingComponent::StreamingOut;
    EXPECT_EQ(r->searchVisit(1), 0);
    r->streamingState = engine::StreamingComponent::StreamingNever;

    struct Case {
        const char* name;
        int feet;
        bool fade, culls;
        float cameraZ;
        bool drawn;
        float detail; // < 0: a fraction near 1
    };
    engine::DistanceFade fade;
    fade.farPlaneDistance = 300.0f;
    const float radius = [&] {
        engine::Vec3 c, e;
        r->getHierarchyLocalBounds(&c, &e);
        return engine::length3(e);
    }();
    const Case cases[] = {
        {"fractions", 0, false, false, -400, true, -1},
        {"feet: the distance past the sphere's far side", 1, false, false, -400, true, 400 + radius},
        {"beyond the fade, culling", 0, true, true, -400, false, 0},
        {"beyond the fade, not culling", 0, true, false, -400, true, -1},
        {"inside the fade, culling", 0, true, true, -200, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::test::TestScene scene(c.feet, c.fade ? &fade : nullptr);
        r->drawFlags = std::uint8_t(c.culls ? r->drawFlags | RenderableObject::DrawDistanceCulling
                                            : r->drawFlags & ~RenderableObject::DrawDistanceCulling);
        const engine::Vec3 from{0, 0, c.cameraZ, 1};
        camera->setPose(&from, nullptr, nullptr, nullptr, nullptr);
        r->searchVisit(1);
        EXPECT_EQ((r->nodeFlags2 & VelmiranObject::Node2Drawn) != 0, c.drawn);
        if (!c.drawn) continue;
        if (c.detail >= 0)
            EXPECT_NEAR(r->detail, c.detail, 1.0f);
        else
            EXPECT_GT(r->detail, 0.9f);
    }
    r->release();
}

TEST_F(DrawnRenderables, AContainerDrawsItsItemsByItsOwnersTest) {
    addFiles({{"cart.dxg", engine::writeGeometryFile(cart())}});
    RenderableObject* owner = load("cart");
    RenderableObject* wheel = load("cart");
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(wheel, nullptr);
    engine::RenderableObjectContainer container;
    container.addRenderable(owner);
    container.addRenderable(wheel);
    EXPECT_EQ(container.owner, owner);
    EXPECT_EQ(container.boundsPending, 1);
    EXPECT_GT(container.boxRadius, 0.0f);

    // The owner's flags carry over to the others.
    owner->renderFlags = 0x1D;
    wheel->renderFlags = 0x20;
    const int prepared = engine::preparedObjectCount();
    EXPECT_EQ(container.searchVisit(0), 1);
    EXPECT_EQ(container.boundsPending, 0);
    EXPECT_EQ(wheel->renderFlags, 0x3D);
    EXPECT_NE(wheel->nodeFlags2 & VelmiranObject::Node2Drawn, 0);
    EXPECT_EQ(engine::preparedObjectCount(), prepared + 2);

    // An owner out of view takes every item with it.
    struct Blind : RenderableObject {
        Blind() : RenderableObject(true) {}
        int isVisible() override { return 0; }
    };
    Blind* blind = new Blind;
    engine::RenderableObjectContainer unseen;
    unseen.addRenderable(blind);
    unseen.addRenderable(wheel);
    EXPECT_EQ(unseen.searchVisit(0), 0);
    EXPECT_EQ(wheel->nodeFlags2 & VelmiranObject::Node2Drawn, 0);
    blind->release();
    owner->release();
    wheel->release();
}

} // namespace
