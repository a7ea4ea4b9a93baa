#include "game/ui/core/qv_play_list_writer.h"

#include "engine/audio/audio_list_writer.h"
#include "engine/audio/music.h"
#include "engine/core/data/bit_stream.h"
#include "engine/core/data/pak_writer.h"
#include "engine/core/tests/data_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace game {
namespace {

// A player that plays nothing: the playlists alone are under test.
class SilentMusic : public engine::Music {
public:
    SilentMusic() : Music(true) {}
    int initSongs(std::int32_t, std::int32_t) override { return 1; }
    int playSong(std::int32_t, bool) override { return 1; }
    bool isPlaying() const override { return false; }
    int playSongRepeat(std::int32_t, bool) override { return 1; }
    int playSongRepeatAll(std::int32_t, bool) override { return 1; }
    bool isSongPaused() const override { return false; }
    void stop(float) override {}
    void setVolume(std::int32_t) override {}
    void fadeTo(std::int32_t, float, bool) override {}
    std::int32_t getRequestedSong() const override { return -1; }
    std::int32_t playRandom(bool) override { return -1; }
    int playShuffleFrom(std::int32_t, bool) override { return 1; }
};

class PlayList : public ::testing::Test {
protected:
    void SetUp() override {
        engine::MusicListSource list;
        for (const char* title : {"One", "Two", "Three", "Four", "Five"}) {
            engine::MusicListSong song;
            song.fileName = std::string("Music\\") + title + ".ogg";
            song.title = title;
            song.artist = "Band";
            song.genre = "Rock";
            list.songs.push_back(song);
        }
        const std::string text = engine::writeMusicList(list);
        ASSERT_FALSE(text.empty());
        engine::PakWriter pak;
        pak.add("data\\Music\\list.pb", std::vector<std::uint8_t>(text.begin(), text.end()));
        files.addPak(pak);
        ASSERT_EQ(music.loadSongList("Music\\list.pb"), 1);
        custom = music.addPlaylist(music.createPlaylist("Custom", 1));
        ASSERT_EQ(custom, music.playlistCount() - 1);
    }
    std::vector<std::int32_t> customSongs() const { return music.playlist(custom)->songs; }

    engine::test::FileSystemFixture files;
    SilentMusic music;
    int custom = -1;
};

TEST_F(PlayList, WrittenAndReadItIsUnchanged) {
    music.addToPlaylist(3, custom);
    music.addToPlaylist(0, custom);
    const std::vector<std::int32_t> before = customSongs();
    std::uint8_t buffer[16] = {};
    engine::BitStream out(buffer, sizeof buffer);
    QvPlayListWriter writer(music);
    writer.serialize(out);
    out.finish();
    EXPECT_EQ(buffer[0] & 0x1F, buffer[0]) << "five songs, five bits";
    // Read over another choice: the written one comes back.
    music.clearPlaylist(custom);
    music.addToPlaylist(1, custom);
    engine::BitStream in;
    in.openRead(buffer, sizeof buffer);
    writer.deserialize(in);
    std::vector<std::int32_t> after = customSongs();
    std::sort(after.begin(), after.end());
    std::vector<std::int32_t> expected = before;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(after, expected);
}

TEST_F(PlayList, AShortStreamLeavesTheRestAlone) {
    music.addToPlaylist(4, custom);
    std::uint8_t empty = 0;
    engine::BitStream in;
    in.openRead(&empty, 0);
    QvPlayListWriter(music).deserialize(in);
    EXPECT_EQ(customSongs(), std::vector<std::int32_t>{4});
}

} // namespace
} // namespace game
