// The race's own interface as the game loads it, for the tests of the pages over a race.
#pragma once

#include "engine/core/tests/data_test_support.h"
#include "game/ui/core/qv_ui_manager.h"

#include <gtest/gtest.h>

#include <string>

namespace game::test {

// The built-in content's archive, then the race's texts, interface and groups.
inline void loadRaceInterface(engine::test::FileSystemFixture& files, QvUIManager& ui) {
    ASSERT_GE(files.paks->addArchive(std::string(KESTRUN_DATA) + "/FrontEnd.pak"), 0)
        << "build the content first: FrontEnd.pak";
    ui.uiMode = QvUIModeRace;
    ASSERT_EQ(ui.init(1), 1);
    ASSERT_GT(ui.loadTextTables("Loc\\ingame.lst", 0), 0);
    ASSERT_EQ(ui.loadUI("InGame"), 1);
    for (const char* group : {"Fonts", "InGame"})
        ASSERT_EQ(ui.loadGroup(group), 1) << group;
}

} // namespace game::test
