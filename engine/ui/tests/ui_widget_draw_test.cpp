// The widgets whose picture is their behaviour, drawn headless through the device and read
// back: an icon's fade, a text's alignment, a list's selection highlight and a blit's picture.
#include "engine/core/data/localization_writer.h"
#include "engine/pc/tests/scene_draw_fixture.h"
#include "engine/ui/cel_file.h"
#include "engine/ui/ui_file_writer.h"
#include "engine/ui/ui_icon_component.h"
#include "engine/ui/ui_list_container.h"
#include "engine/ui/ui_text_component.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

using namespace platform;
using platform::test::Bgra;
using platform::test::nearRgb;

const Bgra kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255}, kRed{0, 0, 255, 255}, kBlue{255, 0, 0, 255};

std::vector<std::uint8_t> uiFile(const std::vector<engine::UIFileSection>& sections) {
    std::string text;
    EXPECT_TRUE(engine::writeUIFile(sections, text));
    return {text.begin(), text.end()};
}

// The 32 x 32 target shows the 640 x 480 interface: a pixel is 20 x 15 units.
class WidgetDraw : public test::SceneDraw {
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
        set("CULLMODE", std::uint32_t(Cull::None));
        set("FOGENABLE", 0);
        set("ALPHABLENDENABLE", 1);
        set("SRCBLEND", std::uint32_t(Blend::SrcAlpha));
        set("DESTBLEND", std::uint32_t(Blend::InvSrcAlpha));
        MaterialFileDesc m;
        m.passes = {p};
        content->addMaterial("UI\\Tex\\iconmat.dxm", m);
        content->addMaterial("Font\\fontmat.dxm", m);
        const auto white = test::argbTexture(2, 2, [](std::uint32_t, std::uint32_t) { return 0xFFFFFFFFu; });
        content->tables.materials.add("UI\\Tex\\iconmat", nullptr);
        content->tables.materials.add("Font\\fontmat", nullptr);
        const auto solid = [](std::uint32_t argb) {
            return test::argbTexture(2, 2, [argb](std::uint32_t, std::uint32_t) { return argb; });
        };
        content->add(
            {{"UI\\Tex\\redpic.dxt", solid(0xFFFF0000u)}, {"UI\\Tex\\bluepic.dxt", solid(0xFF0000FFu)}});
        content->add({{"UI\\Tex\\white.dxt", white},
                      {"Font\\white.dxt", white},
                      {"shaders\\default.xpu", {0, 0, 0, 0}}});

        // Every character 80 units wide and 120 high.
        engine::CelFile font;
        engine::CelGlyph g;
        g.advance = 80;
        g.height = 120;
        font.glyphs.push_back(g);
        std::vector<std::uint8_t> cel;
        ASSERT_TRUE(engine::writeCelFile(font, cel));
        engine::UIFileSection menu{"Menu", {{"Type", "UIListContainer"}}};
        std::vector<engine::UIFileSection> lyr = {
            {"Root",
             {{"Type", "UIContainer"},
              {"component", "Fade"},
              {"component", "Text"},
              {"component", "Menu"},
              {"component", "Backdrop"}}},
            {"Backdrop",
             {{"Type", "UIBltComponent"},
              {"TextureMap", "redpic"},
              {"X", "160"},
              {"Y", "120"},
              {"Width", "320"},
              {"Height", "240"}}},
            {"Fade", {{"Type", "UIIconComponent"}, {"Material", "iconmat"}}},
            {"Text", {{"Type", "UITextComponent"}, {"Font", "Body"}, {"Material", "fontmat"}}}};
        for (int i = 0; i < 3; ++i) {
            const std::string item = "Item" + std::to_string(i);
            menu.add("component", item);
            lyr.push_back({item,
                           {{"Type", "UIMultiStateIconComponent"},
                            {"Material", "iconmat"},
                            {"Color", "0,0,255,255"},
                            {"SelectedColor", "255,0,0,255"}}});
        }
        lyr.push_back(menu);
        content->add({{"Font\\Body.cel", cel},
                      {"UI\\D.pag", uiFile({{"Layers", {{"layer", "Panel, Panel"}}},
                                            {"Fonts", {{"font", "Body"}}},
                                            {"Main", {{"layer", "Panel, Panel"}}}})},
                      {"UI\\D.lod", uiFile({{"All", {{"layer", "Panel"}, {"font", "Body"}}}})},
                      {"UI\\Panel.lyr", uiFile(lyr)}});
        ASSERT_EQ(ui.init(1), 1);
        ASSERT_EQ(ui.loadUI("D"), 1);
        ui.loadResourceGroup("All", 0, 0, 0);
        layer = ui.findLayer("Panel");
        ASSERT_NE(layer, nullptr);
        loadAndRegister();
    }
    template <class T> T* get(const char* name) { return dynamic_cast<T*>(layer->findComponent(name)); }
    void place(engine::UIIconComponent* icon, float x, float y, float w, float h) {
        engine::UIIconComponentLayout l(icon->name());
        l.x = x;
        l.y = y;
        l.width = w;
        l.height = h;
        l.horizontalJustification = l.verticalJustification = 1;
        icon->applyLayout(&l);
    }
    template <class Draw> void frameWith(Draw draw) {
        ASSERT_EQ(target->beginScene(), 1);
        draw();
        ASSERT_EQ(target->renderQueue(), 1);
    }

    engine::test::FakeUIManager ui;
    engine::UILayer* layer = nullptr;
    test::TraceCollector quiet{"Shader"};
};

TEST_F(WidgetDraw, AnIconFadesWithItsAlpha) {
    auto* icon = get<engine::UIIconComponent>("Fade");
    ASSERT_NE(icon, nullptr);
    place(icon, 320, 240, 320, 240);
    struct Case {
        int alpha;
        std::uint8_t grey;
    };
    const Case cases[] = {{255, 255}, {128, 128}, {64, 64}, {0, 0}, {-5, 0}, {999, 255}};
    for (const Case& c : cases) {
        icon->setAlpha(c.alpha);
        frameWith([&] { icon->render(); });
        EXPECT_TRUE(nearRgb(pixel(16, 16), Bgra{c.grey, c.grey, c.grey, 255}, 4)) << c.alpha;
        EXPECT_TRUE(nearRgb(pixel(2, 16), kBlack)) << c.alpha;
    }
    // Scaling fades from what is left; a factor that is not a number fades out.
    icon->setAlpha(255);
    icon->scaleAlpha(0.5f);
    frameWith([&] { icon->render(); });
    EXPECT_TRUE(nearRgb(pixel(16, 16), Bgra{127, 127, 127, 255}, 4));
    icon->scaleAlpha(std::numeric_limits<float>::quiet_NaN());
    frameWith([&] { icon->render(); });
    EXPECT_TRUE(nearRgb(pixel(16, 16), kBlack));
}

TEST_F(WidgetDraw, TextsAlignAroundTheirPosition) {
    auto* text = get<engine::UITextComponent>("Text");
    ASSERT_NE(text, nullptr);
    text->setTextRaw("AB"); // 160 x 120 units: 8 x 8 pixels
    struct Case {
        int hj, vj;
        int left, top; // pixels
    };
    const Case cases[] = {{0, 0, 16, 16}, {1, 0, 12, 16}, {2, 0, 8, 16}, {0, 1, 16, 12}, {2, 2, 8, 8}};
    for (const Case& c : cases) {
        engine::UITextComponentLayout l("Text");
        l.x = 320;
        l.y = 240;
        l.horizontalJustification = c.hj;
        l.verticalJustification = c.vj;
        text->applyLayout(&l);
        frameWith([&] { text->render(); });
        EXPECT_TRUE(nearRgb(pixel(c.left, c.top), kWhite)) << c.hj << c.vj;
        EXPECT_TRUE(nearRgb(pixel(c.left + 7, c.top + 7), kWhite)) << c.hj << c.vj;
        EXPECT_TRUE(nearRgb(pixel(c.left - 1, c.top + 3), kBlack)) << c.hj << c.vj;
        EXPECT_TRUE(nearRgb(pixel(c.left + 8, c.top + 3), kBlack)) << c.hj << c.vj;
        EXPECT_TRUE(nearRgb(pixel(c.left + 3, c.top - 1), kBlack)) << c.hj << c.vj;
        // The bounds say the same.
        engine::UIRect r;
        text->getBounds(&r);
        EXPECT_EQ(r.left, c.left * 20);
        EXPECT_EQ(r.top, c.top * 15);
    }
    // An empty text draws nothing.
    text->setTextRaw("");
    frameWith([&] { text->render(); });
    EXPECT_TRUE(nearRgb(pixel(12, 12), kBlack));
}

TEST_F(WidgetDraw, AListShowsItsSelectedItemHighlighted) {
    auto* list = get<engine::UIListContainer>("Menu");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->childCount(), 3);
    for (int i = 0; i < 3; ++i)
        place(dynamic_cast<engine::UIIconComponent*>(list->getChild(i)), 120.0f + 200.0f * float(i), 240, 100,
              90);
    list->setFocused(1);
    for (int selected : {0, 1, 2, 0}) {
        if (selected != list->selectedIndex()) {
            engine::UIInputEvent down;
            down.addCode(engine::UIListContainer::InputDown, engine::UIInputPressed);
            list->onInputPressed(&down);
        }
        ASSERT_EQ(list->selectedIndex(), selected);
        frameWith([&] { list->render(); });
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(nearRgb(pixel(6 + 10 * i, 16), i == selected ? kRed : kBlue)) << selected << " " << i;
        EXPECT_TRUE(nearRgb(pixel(11, 16), kBlack));
    }
}

// A picture: where it lands (the whole interface unless placed by its section, a layout or
// its parents) and nowhere else.
TEST_F(WidgetDraw, ABlitDrawsItsPictureInItsBoundsOnly) {
    struct Case {
        const char* how;
        int left, top, right, bottom; // pixels, right and bottom excluded
    };
    const Case cases[] = {{"unplaced", 0, 0, 32, 32},
                          {"section", 8, 8, 24, 24},
                          {"layout", 8, 8, 24, 24},
                          {"parent", 8, 0, 24, 16},
                          {"off screen", 0, 0, 0, 0}};
    for (const Case& c : cases) {
        const std::string how = c.how;
        engine::UIBltComponent own;
        engine::UIBltComponent* blit = &own;
        if (how == "section") {
            blit = get<engine::UIBltComponent>("Backdrop");
            ASSERT_NE(blit, nullptr);
        } else {
            ASSERT_EQ(own.loadTexture("Picture", "redpic"), 1);
        }
        if (how == "layout") {
            engine::UIIconComponentLayout l("Picture");
            l.x = 320;
            l.y = 240;
            l.width = 320;
            l.height = 240;
            l.horizontalJustification = l.verticalJustification = 1;
            own.applyLayout(&l);
        }
        if (how == "parent" || how == "off screen") {
            own.setSize(320, 240);
            engine::Matrix4 moved = engine::IdentityMatrix4;
            moved.m[3][0] = how == "parent" ? 160.0f : 700.0f;
            own.updateWorldTransform(&moved);
        }
        frameWith([&] { blit->render(); });
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                ASSERT_TRUE(nearRgb(pixel(x, y), inside ? kRed : kBlack, 4)) << how << " " << x << "," << y;
            }
    }
}

// Its colour's alpha fades it, so that pictures cross-fade; the later blit of a frame lies
// over the earlier, and every blit beneath the queued quads.
TEST_F(WidgetDraw, ABlitFadesWithItsAlphaOverWhatIsBeneath) {
    engine::UIBltComponent red, blue;
    ASSERT_EQ(red.loadTexture("Red", "redpic"), 1);
    ASSERT_EQ(blue.loadTexture("Blue", "bluepic"), 1);
    struct Case {
        int alpha;
        std::uint8_t level;
    };
    const Case cases[] = {{255, 255}, {128, 128}, {64, 64}, {0, 0}, {-5, 0}, {999, 255}};
    for (const Case& c : cases) {
        red.setAlpha(c.alpha);
        frameWith([&] { red.render(); });
        EXPECT_TRUE(nearRgb(pixel(16, 16), Bgra{0, 0, c.level, 255}, 4)) << c.alpha;
    }
    // Half of each: the blue one, drawn second, blends over the red.
    red.setAlpha(255);
    blue.setAlpha(128);
    frameWith([&] {
        red.render();
        blue.render();
    });
    EXPECT_TRUE(nearRgb(pixel(16, 16), Bgra{128, 0, 127, 255}, 4));
    // A component whose picture did not load draws nothing.
    engine::UIBltComponent missing;
    EXPECT_EQ(missing.loadTexture("Missing", "NoSuchPicture"), 0);
    frameWith([&] { missing.render(); });
    EXPECT_TRUE(nearRgb(pixel(16, 16), kBlack));
    // An icon queued before the blit still covers it.
    auto* icon = get<engine::UIIconComponent>("Fade");
    ASSERT_NE(icon, nullptr);
    place(icon, 320, 240, 320, 240);
    icon->setAlpha(255);
    frameWith([&] {
        icon->render();
        red.render();
    });
    EXPECT_TRUE(nearRgb(pixel(16, 16), kWhite));
    EXPECT_TRUE(nearRgb(pixel(2, 16), kRed));
}

} // namespace
} // namespace pc
