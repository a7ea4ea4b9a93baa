// The built-in interface drawn headless through the device over a target that shows the whole
// 640 x 480 interface, a pixel 20 x 15 of its units: the content's loading, the frames and the
// readings of the target that the interface's draw tests share.
#pragma once

#include "engine/pc/tests/scene_draw_fixture.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/tests/menu_source_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>

namespace game::test {

class InterfaceDraw : public pc::test::SceneDraw {
protected:
    // The front end's archive, the default shader and the front end's materials, registered
    // before the interface loads, as the game does.
    void loadContent() {
        interfaceOverTarget();
        ASSERT_GE(content->files.paks->addArchive(std::string(KESTRUN_DATA) + "/FrontEnd.pak"), 0)
            << "build the content first: FrontEnd.pak";
        content->add({{"shaders\\default.xpu", {0, 0, 0, 0}}});
        ASSERT_GT(content->tables.materials.load("MST\\UI_FrontEnd.mst"), 0);
    }
    // One interface with its texts and its groups, in the game's order.
    void loadInterface(int mode, const char* texts, const char* name,
                       std::initializer_list<const char*> groups) {
        ui.uiMode = mode;
        ASSERT_EQ(ui.init(1), 1);
        ASSERT_GT(ui.loadTextTables(texts, 0), 0);
        ASSERT_EQ(ui.loadUI(name), 1);
        for (const char* group : groups)
            ASSERT_EQ(ui.loadGroup(group), 1) << group;
    }
    // The front end with the fonts, the pages' own groups and the network's.
    void loadFrontEnd(int mode) {
        loadInterface(mode, "Loc\\frontend.lst", "FrontEnd", {"Fonts", "Main", "Network"});
    }

    void drawn() {
        ASSERT_EQ(target->beginScene(), 1);
        ui.render3D();
        ASSERT_EQ(target->renderQueue(), 1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            ui.tick(1.0f / 30);
            ASSERT_NO_FATAL_FAILURE(drawn());
        }
    }
    // The page pushed and drawn until it stands on top.
    void show(const char* page) {
        ui.pushPage(page, 0);
        ASSERT_NO_FATAL_FAILURE(frames(3));
        ASSERT_NE(ui.getTopPage(0), nullptr);
        ASSERT_EQ(ui.getTopPage(0)->name(), std::string(page));
    }

    // The brightest channel sum within the pixels' box.
    int brightest(int x0, int y0, int x1, int y1) {
        int best = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const platform::test::Bgra p = pixel(x, y);
                best = std::max(best, int(p.b) + int(p.g) + int(p.r));
            }
        return best;
    }
    // The target as text, for the messages: "#" bright, "+" mid, "." dim.
    std::string grid() {
        std::string out = "\n";
        for (int y = 0; y < int(kSize); ++y) {
            for (int x = 0; x < int(kSize); ++x) {
                const platform::test::Bgra p = pixel(x, y);
                const int v = int(p.r) + p.g + p.b;
                out += v > 500 ? '#' : v > 200 ? '+' : v > 60 ? '.' : ' ';
            }
            out += "|\n";
        }
        return out;
    }

    // Before the manager, which holds it while it lives.
    ListMenuSource menu;
    QvUIManager ui;
    pc::test::TraceCollector quiet{"Shader"};
};

} // namespace game::test
