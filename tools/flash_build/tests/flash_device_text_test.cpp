// A movie's device-font edit field drawn through the device: each used line by the screen
// font's text line at the field's alignment, in the movie's colour, and nothing without a
// loaded screen font.
#include "engine/pc/tests/scene_draw_fixture.h"
#include "engine/ui/cel_file.h"
#include "engine/ui/flash/swf_edit_text.h"
#include "engine/ui/tests/ui_test_support.h"
#include "engine/ui/ui_flash_component.h"
#include "tools/flash_build/flash_writer.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

using platform::test::Bgra;
using platform::test::nearRgb;

const Bgra kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};

std::vector<std::uint8_t> uiFile(const std::vector<engine::UIFileSection>& sections) {
    std::string text;
    EXPECT_TRUE(engine::writeUIFile(sections, text));
    return {text.begin(), text.end()};
}

// The 32 x 32 target shows the 640 x 480 interface: a pixel is 20 x 15 units. The screen
// font "Body" draws every character 80 units wide and 120 high.
class FlashDeviceText : public test::SceneDraw {
protected:
    void SetUp() override {
        SceneDraw::SetUp();
        interfaceOverTarget();
        MaterialPassDesc p;
        p.vertexShaderName = "icon.xvu";
        p.pixelShaderName = "default.xpu";
        p.textureMaps = {{"white", 0, 0}};
        const auto set = [&p](const char* key, std::uint32_t v) {
            p.renderStates[std::size_t(engine::renderStateKeyIndex(key))] = v;
        };
        set("CULLMODE", std::uint32_t(platform::Cull::None));
        set("FOGENABLE", 0);
        set("ALPHABLENDENABLE", 1);
        set("SRCBLEND", std::uint32_t(platform::Blend::SrcAlpha));
        set("DESTBLEND", std::uint32_t(platform::Blend::InvSrcAlpha));
        MaterialFileDesc m;
        m.passes = {p};
        content->addMaterial("Font\\fontmat.dxm", m);
        content->tables.materials.add("Font\\fontmat", nullptr);
        const auto white = test::argbTexture(2, 2, [](std::uint32_t, std::uint32_t) { return 0xFFFFFFFFu; });
        content->add({{"Font\\white.dxt", white}, {"shaders\\default.xpu", {0, 0, 0, 0}}});
        engine::CelFile font;
        engine::CelGlyph g;
        g.advance = 80;
        g.height = 120;
        font.glyphs.push_back(g);
        std::vector<std::uint8_t> cel;
        ASSERT_TRUE(engine::writeCelFile(font, cel));
        content->add({{"Font\\Body.cel", cel},
                      {"UI\\D.pag", uiFile({{"Fonts", {{"font", "Body"}}}})},
                      {"UI\\D.lod", uiFile({{"All", {{"font", "Body"}}}})}});
        ASSERT_EQ(ui.init(1), 1);
        ASSERT_EQ(ui.loadUI("D"), 1);
        ui.loadResourceGroup("All", 0, 0, 0);
    }

    // A component whose movie holds one device field with the settings.
    std::unique_ptr<engine::UIFlashComponent> field(const std::string& settings) {
        flashbuild::MovieSource source;
        flashbuild::BuiltMovie built;
        std::string error;
        EXPECT_TRUE(flashbuild::parseMovieSource("edit f device \"Body\" height 120 bounds 160 120 480 360 "
                                                 "fontmaterial \"fontmat\" var \"TXT___F\" instance \"f\" " +
                                                     settings + "\nframe\n  place f 1\n",
                                                 source, error) &&
                    flashbuild::buildMovie(source, built, error))
            << error;
        auto flash = std::make_unique<engine::UIFlashComponent>();
        EXPECT_EQ(flash->loadMovieBytes(built.movie, nullptr), 1);
        loadAndRegister();
        return flash;
    }
    template <class Draw> void frameWith(Draw draw) {
        ASSERT_EQ(target->beginScene(), 1);
        draw();
        ASSERT_EQ(target->renderQueue(), 1);
    }

    engine::test::FakeUIManager ui;
    test::TraceCollector quiet{"Shader"};
};

TEST_F(FlashDeviceText, LinesDrawAtTheFieldsAlignment) {
    struct Case {
        const char* align;
        int left; // pixels
    };
    // "AB" is 160 units: left at the field's left edge (160), centred on its middle (320),
    // right against its right edge (480). Its line is centred on 120 + 60 units.
    const Case cases[] = {{"left", 8}, {"centre", 12}, {"right", 16}};
    for (const Case& c : cases) {
        auto flash = field(std::string("colour 255 255 255 255 align ") + c.align);
        ui::SWFTagDefineEditTextDevice* f = flash->findEditText("F");
        ASSERT_NE(f, nullptr);
        // Pages measure their texts with the field's font.
        ASSERT_NE(f->getFont(), nullptr);
        EXPECT_FLOAT_EQ(f->getFont()->textWidth("AB"), 160.0f);
        f->setText("AB");
        f->prepare();
        frameWith([&] { flash->render(); });
        EXPECT_TRUE(nearRgb(pixel(c.left, 8), kWhite)) << c.align;
        EXPECT_TRUE(nearRgb(pixel(c.left + 7, 15), kWhite)) << c.align;
        EXPECT_TRUE(nearRgb(pixel(c.left - 1, 12), kBlack)) << c.align;
        EXPECT_TRUE(nearRgb(pixel(c.left + 8, 12), kBlack)) << c.align;
        EXPECT_TRUE(nearRgb(pixel(c.left + 3, 7), kBlack)) << c.align;
        EXPECT_TRUE(nearRgb(pixel(c.left + 3, 16), kBlack)) << c.align;
    }
}

TEST_F(FlashDeviceText, LinesFollowTheMovieAndItsColour) {
    auto flash = field("lines 2 colour 255 0 0 255");
    ui::SWFTagDefineEditTextDevice* f = flash->findEditText("f");
    ASSERT_NE(f, nullptr);
    // Two lines, one pitch (120 units, 8 pixels) apart; a third is dropped.
    f->setText("A\nA\nA");
    f->prepare();
    ASSERT_EQ(f->linesUsed, 2);
    frameWith([&] { flash->render(); });
    const Bgra red{0, 0, 255, 255};
    EXPECT_TRUE(nearRgb(pixel(9, 10), red));
    EXPECT_TRUE(nearRgb(pixel(9, 18), red));
    EXPECT_TRUE(nearRgb(pixel(9, 26), kBlack));
    // The movie moved by 4 pixels (80 units) draws its lines there.
    flash->setPosition(80, 0);
    frameWith([&] { flash->render(); });
    EXPECT_TRUE(nearRgb(pixel(9, 10), kBlack));
    EXPECT_TRUE(nearRgb(pixel(13, 10), red));
    // A page that overrides the colour keeps its own; the movie gives only the alpha.
    f->colourOverride = 1;
    f->overrideColour = 0xFF00FF00u;
    frameWith([&] { flash->render(); });
    EXPECT_TRUE(nearRgb(pixel(13, 10), Bgra{0, 255, 0, 255}));
}

TEST_F(FlashDeviceText, AFieldWithoutItsScreenFontDrawsNothing) {
    flashbuild::MovieSource source;
    flashbuild::BuiltMovie built;
    std::string error;
    ASSERT_TRUE(flashbuild::parseMovieSource("edit f device \"Missing\" height 120 bounds 0 0 640 480 wrap "
                                             "var \"TXT___F\" instance \"f\"\nframe\n  place f 1\n",
                                             source, error) &&
                flashbuild::buildMovie(source, built, error))
        << error;
    engine::UIFlashComponent flash;
    ASSERT_EQ(flash.loadMovieBytes(built.movie, nullptr), 1);
    ui::SWFTagDefineEditTextDevice* f = flash.findEditText("f");
    ASSERT_NE(f, nullptr);
    f->setText("AB");
    f->prepare();
    EXPECT_EQ(f->getFont(), nullptr);
    frameWith([&] { flash.render(); });
    for (int y = 0; y < 32; y += 4)
        for (int x = 0; x < 32; x += 4)
            EXPECT_TRUE(nearRgb(pixel(x, y), kBlack)) << x << "," << y;
}

} // namespace
} // namespace pc
