// The menus' slide show drawn headless: its two pictures of two tiles each, picture
// components of the left and right halves, given their sets' textures by the game's set
// loader; the shown set stands, cross-fades, and the next set stands in its place.
#include "engine/core/data/param_file.h"
#include "engine/pc/tests/scene_draw_fixture.h"
#include "engine/ui/ui_file_writer.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/layers/qv_background_layers.h"
#include "game/ui/qv_picture_sets.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <memory>
#include <string>

namespace game {
namespace {

using platform::test::Bgra;

constexpr const char* Sets[] = {"bkg_atv_", "bkg_qv_", "bkg_abs_"};

// Each category a channel of its own: tile "a" (the left half) full, tile "b" half.
std::uint32_t tileColour(int category, int tile) {
    const std::uint32_t level = tile == 0 ? 0xFFu : 0x80u;
    return 0xFF000000u | level << (16 - 8 * category);
}

Bgra shown(int category, int tile) {
    const std::uint32_t c = tileColour(category, tile);
    return Bgra{std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16), 255};
}

class SlideShowDraw : public pc::test::SceneDraw {
protected:
    void SetUp() override {
        SceneDraw::SetUp();
        interfaceOverTarget();
        for (int category = 0; category < 3; ++category)
            for (const char* number : {"01", "02"})
                for (int tile = 0; tile < 2; ++tile) {
                    const std::uint32_t c = tileColour(category, tile);
                    const std::string name =
                        std::string("UI\\Tex\\") + Sets[category] + number + char('a' + tile);
                    content->add(
                        {{name + ".dxt",
                          pc::test::argbTexture(2, 2, [c](std::uint32_t, std::uint32_t) { return c; })}});
                }
        content->add({{"shaders\\default.xpu", {0, 0, 0, 0}}});
        loadAndRegister();
        ASSERT_EQ(ui.init(1), 1);
        savedLoader = qvPictureSetLoader();
        qvPictureSetLoader() = loadPictureSet;

        const auto tile = [](const char* name, const char* x) {
            return engine::UIFileSection{
                name,
                {{"Type", "UIBltComponent"}, {"X", x}, {"Y", "0"}, {"Width", "320"}, {"Height", "480"}}};
        };
        std::string text;
        ASSERT_TRUE(engine::writeUIFile(
            {{"General", {{"FreezeLength", "1"}, {"CrossFadeLength", "1"}}},
             {"Root", {{"Type", "UIContainer"}, {"component", "Picture 1"}, {"component", "Picture 2"}}},
             {"Picture 1", {{"Type", "UIContainer"}, {"component", "A1"}, {"component", "A2"}}},
             {"Picture 2", {{"Type", "UIContainer"}, {"component", "B1"}, {"component", "B2"}}},
             tile("A1", "0"),
             tile("A2", "320"),
             tile("B1", "0"),
             tile("B2", "320")},
            text));
        engine::ParamFile cfg;
        cfg.loadText(text);
        show = std::make_unique<QvBackgroundLayer>();
        show->load("QvBackground", cfg);
    }
    void TearDown() override {
        show.reset();
        qvPictureSetLoader() = savedLoader;
        SceneDraw::TearDown();
    }
    void drawn() {
        ASSERT_EQ(target->beginScene(), 1);
        show->render();
        ASSERT_EQ(target->renderQueue(), 1);
    }

    QvUIManager ui;
    QvPictureSetLoader savedLoader;
    std::unique_ptr<QvBackgroundLayer> show;
    pc::test::TraceCollector quiet{"Shader"};
};

TEST_F(SlideShowDraw, ThePicturesShowAndCrossFadeIntoTheNext) {
    show->onPageActivated();
    // The two sets read through the interface's file loader, a tick each.
    ui.tick(0);
    ui.tick(0);
    ASSERT_EQ(show->setsWaiting(), 0);
    const int current = show->currentCategory(), next = show->nextCategory();
    ASSERT_NE(current, next);
    const int third = 3 - current - next;
    const auto channel = [](const Bgra& p, int category) {
        return int(category == 0 ? p.r : category == 1 ? p.g : p.b);
    };

    // Frozen: the shown set's tiles, each in its half.
    show->update(0.5f);
    ASSERT_NO_FATAL_FAILURE(drawn());
    for (int y : {0, 16, 31}) {
        EXPECT_TRUE(platform::test::nearRgb(pixel(4, y), shown(current, 0), 4)) << y;
        EXPECT_TRUE(platform::test::nearRgb(pixel(27, y), shown(current, 1), 4)) << y;
    }

    // Half way: both sets show through, nothing of the third category.
    show->update(1.0f);
    ASSERT_NEAR(show->blend(), 0.5f, 1e-3f);
    ASSERT_NO_FATAL_FAILURE(drawn());
    for (int x : {4, 27}) {
        const Bgra p = pixel(x, 16);
        EXPECT_GE(channel(p, current), x == 4 ? 50 : 25) << x;
        EXPECT_GE(channel(p, next), x == 4 ? 50 : 25) << x;
        EXPECT_LE(channel(p, third), 4) << x;
    }

    // Done: the next set stands alone.
    show->update(1.0f);
    ASSERT_TRUE(show->crossFadeDone());
    ASSERT_NO_FATAL_FAILURE(drawn());
    EXPECT_TRUE(platform::test::nearRgb(pixel(4, 16), shown(next, 0), 4));
    EXPECT_TRUE(platform::test::nearRgb(pixel(27, 16), shown(next, 1), 4));

    // A layer faded out draws none of its pictures.
    show->startFade(-1);
    show->update(1.0f);
    ASSERT_NO_FATAL_FAILURE(drawn());
    EXPECT_TRUE(platform::test::nearRgb(pixel(4, 16), Bgra{0, 0, 0, 255}));
}

} // namespace
} // namespace game
