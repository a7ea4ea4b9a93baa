// The loading icon on its own thread: the background picture it shows, its sprites, and ten
// seconds of frames over a main thread that loads textures and draws through the same
// device, state cache and constant table.
#include "engine/core/data/data_access.h"
#include "engine/pc/tests/scene_draw_fixture.h"
#include "engine/pc/xbox_loading_icon.h"
#include "engine/render/icon.h"
#include "engine/render/texture_map.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace pc {
namespace {

using namespace platform;
using engine::ParamSectionSource;
using platform::test::Bgra;
using platform::test::nearRgb;

// An uncompressed true-colour TGA of one colour (0xAARRGGBB), top row first.
std::vector<std::uint8_t> tga(std::uint16_t w, std::uint16_t h, std::uint8_t depth, std::uint32_t argb) {
    std::vector<std::uint8_t> out(18, 0);
    out[2] = 2;
    out[12] = std::uint8_t(w);
    out[13] = std::uint8_t(w >> 8);
    out[14] = std::uint8_t(h);
    out[15] = std::uint8_t(h >> 8);
    out[16] = depth;
    out[17] = std::uint8_t(0x20 | (depth == 32 ? 8 : 0));
    for (std::size_t i = 0; i < std::size_t(w) * h; ++i)
        for (std::size_t b = 0; b < depth / 8u; ++b)
            out.push_back(std::uint8_t(argb >> (8 * b)));
    return out;
}

std::vector<std::uint8_t> frameTexture(std::uint32_t argb) {
    return test::argbTexture(4, 4, [argb](std::uint32_t, std::uint32_t) { return argb; });
}

constexpr std::uint32_t kTitle = 0xFF0000FF, kLogo = 0xFF00FF00, kSprite = 0xFFFF0000;
const Bgra kTitleBgra{255, 0, 0, 255}, kLogoBgra{0, 255, 0, 255}, kSpriteBgra{0, 0, 255, 255};

class LoadingIconThread : public test::SceneDraw {
protected:
    void SetUp() override {
        SceneDraw::SetUp();
        interfaceOverTarget();
        loadingTitlePicture() = false;
    }
    void TearDown() override {
        loadingTitlePicture() = false;
        SceneDraw::TearDown();
    }

    // A package of one red frame with one sprite, 320 x 240 around (320, 225).
    void addPackage(const char* name, int refresh = 1, const ParamSectionSource& extra = {}) {
        engine::LoadingIconPackage p;
        p.general.set("NumberOfFrames", 1).set("NumberOfAnimations", 1).set("RefreshDisplay", refresh);
        ParamSectionSource a = extra;
        a.set("ReferenceName", "sprite").set("StartPosX", 320.0f).set("EndPosX", 320.0f);
        a.set("StartPosY", 225.0f).set("EndPosY", 225.0f);
        a.set("StartSizeX", 320.0f).set("EndSizeX", 320.0f).set("StartSizeY", 240.0f).set("EndSizeY", 240.0f);
        p.animations.push_back(a);
        p.frames.push_back(frameTexture(kSprite));
        content->add({{std::string("UI\\") + name + ".lsi", engine::writeLoadingIconPackage(p)}});
    }
    void addPictures(std::uint16_t w = 640, std::uint16_t h = 480, std::uint8_t depth = 32) {
        content->add({{"UI\\tex\\titlescreen.tga", tga(w, h, depth, kTitle)},
                      {"UI\\tex\\ld_logo.tga", tga(w, h, depth, kLogo)}});
    }
    Bgra presented(int x, int y) {
        std::vector<std::uint8_t> bgra;
        EXPECT_TRUE(device_->readPresented(bgra));
        const std::size_t at = (std::size_t(y) * kSize + std::size_t(x)) * 4;
        if (bgra.size() < at + 4) return {};
        return {bgra[at], bgra[at + 1], bgra[at + 2], bgra[at + 3]};
    }
};

TEST_F(LoadingIconThread, TheTitleLoadShowsTheTitlePictureAndLaterLoadsTheLogo) {
    addPackage("spin", 1, ParamSectionSource{}.set("StartOpacity", 0.0f).set("EndOpacity", 0.0f));
    addPictures();
    loadingTitlePicture() = true;
    for (const Bgra& expected : {kTitleBgra, kLogoBgra, kLogoBgra}) {
        XboxLoadingIcon icon;
        ASSERT_EQ(icon.load("spin"), 1);
        ASSERT_EQ(icon.start(), 1);
        icon.stop();
        EXPECT_EQ(icon.running, 0);
        EXPECT_EQ(icon.background(), nullptr);
        EXPECT_GE(icon.framesDrawn(), 1u);
        EXPECT_TRUE(nearRgb(presented(2, 2), expected));
        EXPECT_TRUE(nearRgb(presented(29, 29), expected));
        EXPECT_FALSE(loadingTitlePicture());
    }
}

struct PictureCase {
    std::uint16_t w, h;
    std::uint8_t depth;
    std::uint32_t green; // green in the picture's own pixel layout
    bool coversFarCorner;
};

class LoadingIconPicture : public LoadingIconThread, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(LoadingIconPicture, IsConvertedToThirtyTwoBitsAndCopiedNoFurtherThanItReaches) {
    const PictureCase c = GetParam();
    addPackage("plain", 1, ParamSectionSource{}.set("StartOpacity", 0.0f).set("EndOpacity", 0.0f));
    content->add({{"UI\\tex\\ld_logo.tga", tga(c.w, c.h, c.depth, c.green)}});
    XboxLoadingIcon icon;
    ASSERT_EQ(icon.load("plain"), 1);
    target->beginScene();
    icon.start();
    ASSERT_NE(icon.background(), nullptr);
    EXPECT_EQ(icon.background()->width, displayState().screenViewport.width);
    icon.stop();
    // Five bits of green widen to 248.
    EXPECT_TRUE(nearRgb(presented(2, 2), kLogoBgra, 8));
    // Past the picture's edge the background is clear and the screen shows through.
    EXPECT_EQ(nearRgb(presented(29, 29), kLogoBgra, 8), c.coversFarCorner);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, LoadingIconPicture,
    ::testing::Values(PictureCase{640, 480, 24, 0x00FF00, true}, PictureCase{320, 240, 32, 0xFF00FF00, false},
                      PictureCase{1024, 768, 32, 0xFF00FF00, true}, PictureCase{100, 700, 16, 0x83E0, false}),
    [](const ::testing::TestParamInfo<PictureCase>& info) {
        const PictureCase& c = info.param;
        return std::to_string(c.w) + "x" + std::to_string(c.h) + "x" + std::to_string(c.depth);
    });

TEST_F(LoadingIconThread, WithoutRefreshOnlyTheSpritesAreDrawn) {
    addPackage("bare", 0);
    addPictures();
    XboxLoadingIcon icon;
    ASSERT_EQ(icon.load("bare"), 1);
    icon.start();
    EXPECT_EQ(icon.background(), nullptr);
    icon.stop();
    // The sprite spans 160..480 across and 120..360 (15 lower) down the 640 x 480 screen.
    EXPECT_TRUE(nearRgb(presented(16, 16), kSpriteBgra));
    EXPECT_FALSE(nearRgb(presented(2, 2), kLogoBgra));
    EXPECT_FALSE(nearRgb(presented(2, 2), kSpriteBgra));
}

TEST_F(LoadingIconThread, StoppingRightAfterStartEndsTheThread) {
    addPackage("quick");
    addPictures();
    for (int i = 0; i < 20; ++i) {
        XboxLoadingIcon icon;
        icon.load("quick");
        icon.start();
        icon.stop();
        EXPECT_EQ(icon.running, 0);
        EXPECT_EQ(icon.startTime, 0u);
    }
    XboxLoadingIcon deleted;
    deleted.load("quick");
    deleted.start(); // the destructor stops it
}

// What ends the program in the middle of a load stops every icon running first, however
// many there are: their threads end, and none is left to draw on the device the exit takes.
TEST_F(LoadingIconThread, StoppingEveryRunningIconEndsTheirThreads) {
    addPackage("all");
    addPictures();
    const int before = engine::LoadingIcon::runningCount();
    XboxLoadingIcon first, second, idle;
    for (XboxLoadingIcon* icon : {&first, &second, &idle})
        ASSERT_EQ(icon->load("all"), 1);
    first.start();
    second.start();
    EXPECT_EQ(engine::LoadingIcon::runningCount(), before + 2) << "an icon not started is not running";
    engine::LoadingIcon::stopRunning();
    EXPECT_EQ(engine::LoadingIcon::runningCount(), 0);
    for (XboxLoadingIcon* icon : {&first, &second}) {
        EXPECT_EQ(icon->running, 0);
        EXPECT_EQ(icon->background(), nullptr);
        const std::uint32_t drawn = icon->framesDrawn();
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        EXPECT_EQ(icon->framesDrawn(), drawn) << "its thread draws no more";
    }
    // A stopped icon stops again without harm, and starts again.
    first.stop();
    first.start();
    EXPECT_EQ(engine::LoadingIcon::runningCount(), 1);
}

// The main thread keeps the GL context between its draws; a thread that has asked for it
// in the meantime must still end when the icon stops.
TEST_F(LoadingIconThread, StoppingWhileTheThreadWaitsForTheContextEndsIt) {
    addPackage("waiting");
    addPictures();
    std::atomic<bool> stopped{false};
    std::thread watchdog([&stopped] {
        for (int i = 0; i < 200 && !stopped.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!stopped.load()) {
            std::fprintf(stderr, "the loading icon did not stop\n");
            std::_Exit(1);
        }
    });
    XboxLoadingIcon icon;
    ASSERT_EQ(icon.load("waiting"), 1);
    icon.start();
    presented(2, 2); // a read through the device: the context stays current on this thread
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    icon.stop();
    stopped = true;
    watchdog.join();
    EXPECT_EQ(icon.running, 0);
}

// The loading work of the main thread: textures made and released, icons drawn, the
// icon's setters called, each drawing unit checked as it was drawn.
TEST_F(LoadingIconThread, TenSecondsOverALoadingMainThreadLoseNoFrameAndKeepEveryUnitWhole) {
    addPackage("long", 1,
               ParamSectionSource{}.set("LoopAnimation", 1).set("AnimateTime", 1.0f).set("MoveTime", 0.5f));
    addPictures();
    MaterialFileDesc m;
    MaterialPassDesc pass;
    pass.vertexShaderName = "icon.xvu";
    pass.pixelShaderName = "default.xpu";
    pass.textureMaps = {{"chip", 0, 0}};
    for (int k : {engine::SamplerMagFilter, engine::SamplerMinFilter, engine::SamplerMipFilter})
        pass.samplers[0][std::size_t(k)] = 0;
    pass.renderStates[std::size_t(engine::renderStateKeyIndex("CULLMODE"))] = std::uint32_t(Cull::None);
    pass.renderStates[std::size_t(engine::renderStateKeyIndex("FOGENABLE"))] = 0;
    m.passes = {pass};
    content->addMaterial("UI\\Tex\\chip.dxm", m);
    content->add({{"UI\\Tex\\chip.dxt", frameTexture(0xFFFFFFFF)}, {"shaders\\default.xpu", {0, 0, 0, 0}}});
    content->tables.materials.add("UI\\Tex\\chip", nullptr);
    test::TraceCollector quiet{"Shader"};

    struct Hook {
        std::atomic<std::uint32_t> calls{0};
        float last = -1.0f;
        bool ordered = true;
    } hook;
    XboxLoadingIcon icon;
    ASSERT_EQ(icon.load("long"), 1);
    icon.setFrameHook(
        [](float seconds, void* user) {
            auto* h = static_cast<Hook*>(user);
            h->ordered = h->ordered && seconds >= h->last;
            h->last = seconds;
            h->calls.fetch_add(1);
        },
        &hook);
    ASSERT_EQ(icon.start(), 1);

    engine::IconPlacement place;
    place.x = place.y = 0;
    place.width = 640;
    place.height = 480;
    int units = 0, wrongUnits = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        // Loading: a material and its texture, made on the device and let go again.
        engine::DynamicImageIcon chip;
        chip.create("chip", place);
        loadAndRegister();
        engine::BaseTextureMap* loaded = engine::loadTextureFile("UI\\Tex\\chip", 0, 0);
        EXPECT_NE(loaded, nullptr);
        icon.setAnimationPosition("sprite", float(units % 640), 100.0f);
        icon.setAnimationColor("sprite", std::uint32_t(units) & 0xFFFFFF);
        // Drawing: one whole frame of the main thread, read back before the icon may draw.
        const std::uint32_t tint = 0xFF000000u | (std::uint32_t(units) * 40503u & 0xFFFFFFu);
        {
            const RenderDrawLock unit(*device_);
            target->beginScene();
            chip.setColour(tint);
            chip.render();
            target->renderQueue();
            const Bgra got = pixel(16, 16);
            const Bgra want{int(tint & 0xFF), int((tint >> 8) & 0xFF), int((tint >> 16) & 0xFF), 255};
            if (!nearRgb(got, want, 4)) ++wrongUnits;
        }
        if (loaded) loaded->release();
        ++units;
    }
    icon.stop();

    EXPECT_GT(units, 0);
    EXPECT_EQ(wrongUnits, 0);
    EXPECT_EQ(icon.framesSkipped(), 0u);
    // The first frame on start, then one per tick of the thread: a frame every 17 ms drawn
    // however busy the main thread was (at least one in ten seconds of even a slow run).
    EXPECT_GT(icon.framesDrawn(), 10u);
    EXPECT_EQ(hook.calls.load(), icon.framesDrawn());
    EXPECT_TRUE(hook.ordered);
}

} // namespace
} // namespace pc
