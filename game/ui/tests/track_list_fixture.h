// The built-in tracks of the data folder, their track list loaded as the game loads it.
#pragma once

#include "engine/core/data/data_access.h"
#include "engine/core/tests/data_test_support.h"
#include "game/shell/catalogues/qv_assets.h"
#include "game/shell/catalogues/qv_track_list.h"
#include "game/shell/profile/qv_options.h"

#include <gtest/gtest.h>

#include <string>

namespace game::test {

// The built-in tracks' archives open in the files, their track list read into tracks.
inline void loadBuiltInTracks(engine::test::FileSystemFixture& files, QvTrackList& tracks) {
    for (const char* archive : {"Common.pak", "Valley.pak", "Arena.pak"})
        ASSERT_GE(files.paks->addArchive(std::string(KESTRUN_DATA) + "/" + archive), 0)
            << "build the content first: " << archive;
    engine::DataAccess& data = *engine::DataAccess::current();
    ASSERT_NE(data.mount("TrackList.res"), 0);
    ASSERT_TRUE(tracks.loadTracks());
    data.unmount("TrackList.res", true);
}

class TrackListFixture : public ::testing::Test {
protected:
    void SetUp() override { loadBuiltInTracks(files, tracks); }

    engine::test::FileSystemFixture files;
    QvSettings settings;
    QvAssetLibrary library{&settings};
    QvTrackList tracks{true, &library};
};

} // namespace game::test
