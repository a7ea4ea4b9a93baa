// The Flash component with movies made by the tool: its settings, placement by
// justification, input to key bits, freezing, materials, and the variables pages read,
// write and watch.
#include "engine/core/data/param_file.h"
#include "engine/ui/tests/ui_test_support.h"
#include "engine/ui/ui_file_writer.h"
#include "engine/ui/ui_flash_component.h"
#include "engine/ui/ui_mouse.h"
#include "platform/os/messages.h"
#include "tools/flash_build/flash_writer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::UIFlashComponent;

struct Component {
    flashbuild::MovieSource source;
    flashbuild::BuiltMovie built;
    engine::ParamFile cfg;
    UIFlashComponent flash;
    std::string error;

    Component(const std::string& movie, std::vector<std::pair<std::string, std::string>> keys) {
        EXPECT_TRUE(flashbuild::parseMovieSource(movie, source, error) &&
                    flashbuild::buildMovie(source, built, error))
            << error;
        std::string text;
        EXPECT_TRUE(engine::writeUIFile({{"Flash", std::move(keys)}}, text));
        EXPECT_EQ(cfg.loadText(text), 1);
        cfg.selectSection("Flash");
        EXPECT_EQ(flash.loadMovieBytes(built.movie, &cfg), 1);
    }
    std::string text(const char* name) {
        const ui::SWFVariable* v = flash.findVariable(name);
        return v ? v->text : "<none>";
    }
};

const char* const counting = "movie 640 480 10\n"
                             "shape a\n  fill 1 2 3 255\n  move 0 0\n  line 9 0\n  line 9 9\nend\n"
                             "shape b\n  fill 1 2 3 255 material 3\n  move 0 0\n  line 9 0\n  line 9 9\nend\n"
                             "frame\n  actions\n    push \"Mode\" \"idle\"\n    setVariable\n  end\n"
                             "frame\nframe\n";

struct Heard : engine::UIFlashComponentVariableListener {
    std::vector<std::string>* log;
    std::string tag;
    void onFlashVariableChanged(const char* name, UIFlashComponent*, const ui::SWFVariable& v) override {
        log->push_back(tag + ":" + name + "=" + v.text);
    }
};

TEST(FlashComponent, LoadRunsFrameZeroAndPlacesTheMovieByItsJustification) {
    Component c(counting, {{"X", "320"}, {"Y", "240"}});
    EXPECT_EQ(c.text("Mode"), "idle");
    EXPECT_EQ(c.flash.player.root()->currentFrame, 0);
    struct Case {
        int horizontal, vertical;
        float x, y;
    };
    const Case cases[] = {{0, 0, 320, 240}, {1, 1, 0, 0}, {2, 2, -320, -240}, {3, 3, 0, 0}, {1, 0, 0, 240}};
    for (const Case& k : cases) {
        c.flash.horizontalJustification = k.horizontal;
        c.flash.verticalJustification = k.vertical;
        c.flash.setPosition(320, 240);
        float x = -1, y = -1;
        c.flash.getPosition(&x, &y);
        EXPECT_FLOAT_EQ(x, k.x) << k.horizontal;
        EXPECT_FLOAT_EQ(y, k.y) << k.vertical;
        EXPECT_EQ(*c.flash.player.root()->placement.matrix, c.flash.movie.placement);
    }
    // Frozen, the movie stays but still draws; resumed it plays on.
    c.flash.freeze();
    c.flash.update(1.0f);
    EXPECT_EQ(c.flash.player.root()->currentFrame, 0);
    c.flash.render();
    EXPECT_EQ(c.flash.player.firstDrawDone, 1);
    c.flash.resume();
    c.flash.update(0.1f);
    EXPECT_EQ(c.flash.player.root()->currentFrame, 1);
    float rate = 0;
    EXPECT_EQ(c.flash.getFrameRate(&rate), 1);
    EXPECT_EQ(rate, 10.0f);
    const float bad = -5;
    EXPECT_EQ(c.flash.setFrameRate(&bad), 0);
    EXPECT_EQ(c.flash.restart(), 1);
    EXPECT_EQ(c.flash.player.root()->currentFrame, 0);
}

TEST(FlashComponent, AnUnreadableMovieLeavesAnEmptyComponentThatStillWorks) {
    UIFlashComponent flash;
    const std::uint8_t junk[] = {1, 2, 3};
    EXPECT_EQ(flash.loadMovieBytes(junk, nullptr), 0);
    flash.update(1.0f);
    flash.render();
    float rate = 0;
    EXPECT_EQ(flash.getFrameRate(&rate), 0);
    EXPECT_EQ(rate, -1.0f);
    EXPECT_EQ(flash.restart(), 0);
    EXPECT_EQ(flash.play(), 0);
    EXPECT_EQ(flash.findVariable("Mode"), nullptr);
}

TEST(FlashComponent, PagesHearWatchedVariablesAndWriteWithoutBeingTold) {
    for (const char* changeOnly : {"1", "0"}) {
        Component c(counting, {{"VariableChangeOnly", changeOnly}});
        std::vector<std::string> log;
        Heard first, second;
        first.log = second.log = &log;
        first.tag = "first";
        second.tag = "second";
        c.flash.addVariableListener("nothing", &first); // not in the movie: ignored
        c.flash.addVariableListener("mode", &first);
        c.flash.addVariableListener("MODE", &second);
        c.flash.addVariableListener("Mode", &first); // not twice
        c.flash.update(0.1f);
        c.flash.restart(); // frame 0 sets "idle" again
        const std::vector<std::string> both{"first:Mode=idle", "second:Mode=idle"};
        EXPECT_EQ(log, changeOnly[0] == '1' ? std::vector<std::string>{} : both) << changeOnly;
        log.clear();
        ui::SWFVariable page;
        page.type = ui::SWFStackNode::String;
        page.text = "busy";
        EXPECT_EQ(c.flash.setVariable("Mode", page), 0);
        EXPECT_EQ(c.text("Mode"), "busy");
        EXPECT_TRUE(log.empty());
        c.flash.update(0.1f);
        c.flash.restart();
        EXPECT_EQ(log, both) << changeOnly;
        c.flash.removeVariableListener("Mode", &first);
        c.flash.removeVariableListener("Mode", &second);
        log.clear();
        c.flash.setVariable("Mode", page);
        c.flash.update(0.1f);
        c.flash.restart();
        EXPECT_TRUE(log.empty());
    }
}

TEST(FlashComponent, TheLastInputCodeGivesTheKeyBits) {
    Component c(counting, {});
    engine::UIInputEvent event;
    event.addCode(54, 1);
    event.addCode(55, 1);
    c.flash.onInputPressed(&event);
    EXPECT_EQ(c.flash.pointerState.keyBits, 0x1E00u);
    struct Case {
        int code;
        std::uint32_t bits;
    };
    for (const Case k : {Case{52, 0x0300}, Case{56, 0xF000}, Case{58, 0xC200}, Case{76, 0xE800}, Case{77, 0},
                         Case{51, 0}, Case{-1, 0}, Case{1000, 0}})
        EXPECT_EQ(UIFlashComponent::keyBitsOf(k.code), k.bits) << k.code;
    c.flash.render();
    EXPECT_EQ(c.flash.pointerState.keyBits, 0u);
}

TEST(FlashComponent, ThePointerPressesAButtonOfTheMovie) {
    Component c(
        "movie 100 100 10\nshape box\n  fill 1 2 3 255\n  move 0 0\n  line 10 0\n  line 10 10\n  line 0 "
        "10\nend\nbutton ok\n  show box 1 up,hit at 50 50\n  on 4\n    push \"pressed\" \"yes\"\n    "
        "setVariable\n  end\nend\nframe\n  place ok 1\n",
        {});
    for (const float bad : {std::nanf(""), INFINITY, -1e30f}) {
        c.flash.setPointer(bad, bad, true);
        c.flash.render();
    }
    c.flash.setPointer(52, 52, false);
    c.flash.render();
    c.flash.setPointer(52, 52, true);
    c.flash.render();
    c.flash.play();
    EXPECT_EQ(c.text("pressed"), "yes");
}

// The mouse's messages reach a movie's button through the manager at the draws.
TEST(FlashComponent, TheMousePressesAButtonOfTheMovie) {
    engine::test::FakeUIManager ui;
    ASSERT_EQ(ui.init(1), 1);
    struct NoGame : engine::UIMouseGameLayer {
        engine::UIMouseNavigation* navigation() override { return nullptr; }
        int pageKind(const engine::UIPage*) const override { return 0; }
        engine::UIMouseKeyboard* keyboard(const engine::UIPage*) override { return nullptr; }
        engine::UIContainer* menuList(const engine::UIPage*) override { return nullptr; }
        engine::UIContainer* secondaryList(const engine::UIPage*) override { return nullptr; }
        std::uint32_t lastInputTime() const override { return 0; }
    } game;
    engine::UIMouse mouse(ui, game);
    mouse.keyHoldOff = -1;
    Component c(
        "movie 640 480 10\nshape box\n  fill 1 2 3 255\n  move 0 0\n  line 10 0\n  line 10 10\n"
        "  line 0 10\nend\nbutton ok\n  show box 1 up,hit at 50 50\n  on 4\n    push \"pressed\" \"yes\"\n"
        "    setVariable\n  end\n  on 8\n    push \"released\" \"yes\"\n    setVariable\n  end\nend\n"
        "frame\n  place ok 1 at 100 0\n",
        {});
    const auto send = [&](std::uint32_t message, int x, int y) {
        platform::Message m;
        m.message = message;
        m.lParam = platform::makeLParam(x, y);
        mouse.onMessage(m, 16, 100000);
        c.flash.render();
        c.flash.play();
    };
    // The button is 10 x 10 around (150, 50) of the interface: beside it nothing happens.
    send(platform::WM_MOUSEMOVE, 140, 50);
    send(platform::WM_LBUTTONDOWN, 140, 50);
    EXPECT_EQ(c.text("pressed"), "<none>");
    send(platform::WM_LBUTTONUP, 140, 50);
    send(platform::WM_MOUSEMOVE, 152, 52);
    send(platform::WM_LBUTTONDOWN, 152, 52);
    EXPECT_EQ(c.text("pressed"), "yes");
    EXPECT_EQ(c.text("released"), "<none>");
    send(platform::WM_LBUTTONUP, 152, 52);
    EXPECT_EQ(c.text("released"), "yes");
}

TEST(FlashComponent, EveryMaterialGetsANameFromItsKeyOrTheLastOneRead) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> keys;
        std::vector<std::string> names; // of materials 0 to 3
        bool folded;
    };
    const Case cases[] = {
        {{{"DefaultShapeMaterial", "Shapes"}, {"DefaultFontMaterial", "Fonts"}, {"Material1", "Third"}},
         {"Shapes", "Fonts", "Fonts", "Third"},
         false},
        {{{"DefaultShapeMaterial", "Shapes"}}, {"Shapes", "Shapes", "Shapes", "Shapes"}, true},
        {{}, {"", "", "", ""}, true},
    };
    for (const Case& k : cases) {
        Component c(counting, k.keys);
        ASSERT_EQ(c.flash.movie.materials.count(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.flash.movie.materials.getByNumber(i)->textureName, k.names[i]) << i;
        EXPECT_EQ(c.flash.movie.materials.getByNumber(1) == c.flash.movie.materials.getByNumber(0), k.folded);
        c.flash.setMaterialEntryValue(3, 42);
        EXPECT_EQ(c.flash.movie.materials.getByNumber(3)->engineMaterial, 42);
    }
}

} // namespace
