// A front end page on the built-in content's texts, among stand-in pages of its own: the
// manager, the stack's top after a tick and the texts the page shows.
#pragma once

#include "engine/core/data/localization.h"
#include "engine/core/data/param_file.h"
#include "engine/core/tests/data_test_support.h"
#include "game/ui/core/qv_ui_manager.h"

#include <gtest/gtest.h>

#include <string>

namespace game::test {

class FrontEndPageTest : public ::testing::Test {
protected:
    // The front end's texts from FrontEnd.pak and the pages the configuration lists.
    void loadPages(const char* pages) {
        ASSERT_GE(files.paks->addArchive(std::string(KESTRUN_DATA) + "/FrontEnd.pak"), 0)
            << "build the content first: FrontEnd.pak";
        ASSERT_EQ(ui.init(1), 1);
        ASSERT_GT(ui.loadTextTables("Loc\\frontend.lst", 0), 0);
        ui.uiMode = QvUIModeFrontEnd;
        engine::ParamFile cfg;
        cfg.loadText(pages);
        ASSERT_EQ(ui.loadPages(cfg), 1);
    }
    // The stack changes at the next tick.
    std::string top() {
        ui.tick(0.0f);
        const engine::UIPage* p = ui.getTopPage(0);
        return p ? p->name() : "";
    }
    std::string text(const char* id) { return ui.findTextTable("FRONTEND")->getText(id); }

    engine::test::FileSystemFixture files;
    QvUIManager ui;
};

} // namespace game::test
