// The built-in main menu drawn headless by the game's UI object, as the game draws it: a
// hidden window of the size with the interface scaled to it, the content's archives, and the
// UI loaded on its main menu, its choices from the source.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/pc/tests/offscreen_drawing.h"
#include "game/ui/qv_ui.h"
#include "game/ui/tests/menu_source_fixture.h"

#include <memory>
#include <string>

namespace game::test {

struct MenuDrawing {
    // Empty when the menu is up; else what failed.
    std::string open(const char* title, int width, int height) {
        const std::string failed =
            drawing.open(title, width, height, pc::test::OffscreenDrawing::Display::Screen);
        if (!failed.empty()) return failed;
        for (const char* archive : {"Common.pak", "Valley.pak", "FrontEnd.pak"})
            if (files.paks->addArchive(std::string(KESTRUN_DATA) + "/" + archive) < 0)
                return std::string("build the content first: ") + archive;
        ui = std::make_unique<QvUI>(&root);
        ui->setMenuSource(&source);
        if (!ui->loadUI(1, "Main", QvPageMainMenu::PageName, "FrontEnd")) return "the main menu did not load";
        return {};
    }
    void close() {
        ui.reset();
        drawing.close();
    }

    pc::test::OffscreenDrawing drawing;
    std::unique_ptr<platform::Device>& device = drawing.device;
    engine::test::FileSystemFixture files;
    engine::GameObject root{true};
    ListMenuSource source;
    std::unique_ptr<QvUI> ui;
};

} // namespace game::test
