// The game's records read from the built-in data the build made: the catalogue as a player
// meets it.
#pragma once

#include "engine/core/tests/data_test_support.h"
#include "game/shell/profile/qv_game_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game::test {

struct BuiltInRecords {
    engine::test::FileSystemFixture files;
    QvGameRecords records;

    // Mounts every built-in archive and creates the records from them.
    ::testing::AssertionResult load() {
        for (const char* archive : {"Common.pak", "FrontEnd.pak", "Valley.pak", "Arena.pak"})
            if (files.paks->addArchive(std::string(KESTRUN_DATA) + "/" + archive) < 0)
                return ::testing::AssertionFailure() << "build the content first: " << archive;
        std::vector<std::string> warnings;
        records.create(warnings);
        return ::testing::AssertionSuccess();
    }
};

} // namespace game::test
