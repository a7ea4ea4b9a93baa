// The music player: the catalogue of the music list, playlists and levels, shuffle, the
// requests and the play state machine with its fades, on songs that really stream.
#include "engine/audio/audio_list_writer.h"
#include "engine/audio/pc/pc_music.h"
#include "engine/audio/tests/audio_test_support.h"
#include "engine/core/data/string_helpers.h"
#include "platform/os/random.h"

#include <gtest/gtest.h>

#include <set>

namespace engine {
namespace {

using test::AudioTest;

MusicListSong song(const std::string& file, const std::string& title, const std::string& artist = "",
                   bool locked = false) {
    MusicListSong s;
    s.fileName = file;
    s.title = title;
    s.artist = artist;
    s.genre = "Rock";
    s.locked = locked;
    return s;
}

class MusicTest : public AudioTest {
protected:
    // The list as "Aud\Music\music.pb" and a short song file for each entry except `missing`.
    void addList(const MusicListSource& list, int missing = -1) {
        std::string error;
        const std::string text = writeMusicList(list, &error);
        ASSERT_FALSE(text.empty()) << error;
        addSound("Music\\music.pb", test::bytesOf(text));
        for (std::size_t i = 0; i < list.songs.size(); ++i) {
            if (static_cast<int>(i) == missing) continue;
            std::string name = list.songs[i].fileName;
            setFileExtension(name, ".wav");
            addSound(name, test::toneFile(300.0 + 100.0 * static_cast<double>(i), 0.15));
        }
    }
    // The list and its songs as the data folder, the device, and a player that read the list.
    void start(const MusicListSource& list, int missing = -1) {
        addList(list, missing);
        mount();
        openSound();
        loadPlayer();
    }
    PCMusic* loadPlayer() {
        music = new PCMusic(group, true);
        EXPECT_EQ(music->loadSongList("Aud\\Music\\music.pb"), 1);
        return music;
    }
    // Ticks the player and runs the stream pool, as the game audio manager does.
    void step(int times = 1, float dt = 0.01f) {
        for (int i = 0; i < times; ++i) {
            music->tick(dt);
            sound->processStreams();
        }
    }
    void TearDown() override {
        if (music) music->release();
        music = nullptr;
        AudioTest::TearDown();
    }
    PCMusic* music = nullptr;
};

TEST_F(MusicTest, ArtistsByNameBuildTheirTableAndLockedSongsStayOutOfDefault) {
    MusicListSource list;
    list.songs = {song("Music\\one", "One", "A"), song("Music\\two", "Two", "B"),
                  song("Music\\three", "Three", "A", true)};
    start(list);
    ASSERT_EQ(music->songCount(), 3);
    EXPECT_STREQ(music->getSongArtist(2), "A");
    EXPECT_EQ(music->getSong(2)->artist, 0) << "a name already in the table takes its index";
    EXPECT_EQ(music->getSong(1)->artist, 1);
    EXPECT_STREQ(music->getSongGenre(1), "Rock");
    EXPECT_EQ(music->allSongs().size(), 3u);
    EXPECT_EQ(music->getPlaylistLength(Music::CurrentPlaylist), 2);
    EXPECT_FALSE(music->playlistContains(2, 0));
    EXPECT_EQ(music->getSong(0)->fileName, "Music\\one.wav");
    EXPECT_TRUE(music->getSong(0)->available);

    auto extra = music->createPlaylist("Mine", 0);
    const int mine = music->addPlaylist(std::move(extra));
    music->addToPlaylist(2, mine);
    EXPECT_EQ(music->appendPlaylist(mine, 0, false), 2);
    EXPECT_EQ(music->getPlaylistLength(mine), 3);
    music->clearPlaylist(mine);
    auto all = music->createPlaylist("All", 0);
    for (const std::int32_t s : music->allSongs())
        all->songs.push_back(s);
    const int allIndex = music->addPlaylist(std::move(all));
    EXPECT_EQ(music->appendPlaylist(mine, allIndex, false), 3);
    EXPECT_EQ(music->getPlaylistLength(mine), 2) << "the locked song is skipped";
    EXPECT_EQ(music->appendPlaylist(mine, allIndex, true), 3);
    EXPECT_EQ(music->getPlaylistLength(mine), 3);
    EXPECT_EQ(music->appendPlaylist(mine, mine, true), mine);
}

TEST_F(MusicTest, OrderedListsNumberTheirArtistsAndPlaylistsListTheirSongs) {
    MusicListSource list;
    list.ordered = true;
    list.artists = {"First Band", "Second Band"};
    list.genres = {"Punk"};
    list.songs = {song("Music\\a", "A"), song("Music\\b", std::string(40, 'x'))};
    list.songs[1].artistNumber = 2;
    list.playlists = {{"Road", {2, 1, 2}}, {"Empty", {}}};
    addList(list);
    // A song number the list does not hold is left out of its playlist.
    addSound("Music\\bad.pb", test::bytesOf("[Songs]\nNumberOfSongs = 1\n[Song 1]\nFilename = Music\\a\n"
                                            "[PlayLists]\nNumPlaylists = 1\n[PlayList1]\nSong = 1\nSong = 7\n"
                                            "Song = 0\n"));
    mount();
    openSound();
    loadPlayer();
    EXPECT_STREQ(music->getSongArtist(1), "Second Band");
    EXPECT_STREQ(music->getSongGenre(0), "Punk");
    EXPECT_EQ(std::string(music->getSongTitle(1)), std::string(31, 'x'))
        << "31 characters and the terminator";
    ASSERT_EQ(music->playlistCount(), 3);
    EXPECT_EQ(music->playlist(1)->name, "Road");
    EXPECT_EQ(music->playlist(1)->songs, (std::vector<std::int32_t>{1, 0, 1}));
    EXPECT_EQ(music->getPlaylistLength(2), 0);

    auto* other = new PCMusic(group, true);
    EXPECT_EQ(other->loadSongList("Aud\\Music\\bad.pb"), 1);
    EXPECT_EQ(other->playlist(1)->songs, (std::vector<std::int32_t>{0}));
    EXPECT_EQ(other->playlist(1)->name, "PlayList1") << "a playlist without a title takes its section's name";
    other->release();
}

TEST_F(MusicTest, MissingOrEmptyListLeavesThePlayerWithoutSongs) {
    addSound("Music\\nosongs.pb", test::bytesOf("[Artists]\nNumberOfArtists = 1\n"));
    addSound("Music\\zero.pb", test::bytesOf("[Songs]\nNumberOfSongs = 0\n"));
    addSound("Music\\huge.pb", test::bytesOf("[Songs]\nNumberOfSongs = 2000000000\n"));
    mount();
    openSound();
    for (const char* path : {"Aud\\Music\\missing.pb", "Aud\\Music\\nosongs.pb", "Aud\\Music\\zero.pb"}) {
        auto* player = new PCMusic(group, true);
        EXPECT_EQ(player->loadSongList(path), 0) << path;
        EXPECT_EQ(player->playSong(0, true), 0);
        EXPECT_EQ(player->playRandom(true), -1);
        player->release();
    }
    auto* huge = new PCMusic(group, true);
    EXPECT_EQ(huge->loadSongList("Aud\\Music\\huge.pb"), 1);
    EXPECT_EQ(huge->songCount(), Music::MaxSongs);
    huge->release();
}

TEST_F(MusicTest, PlaylistsDeleteLevelAndComputeTheSongLevel) {
    MusicListSource list;
    list.songs = {song("Music\\a", "A"), song("Music\\b", "B")};
    start(list);
    EXPECT_EQ(music->setPlaylistLevel(0.5f, 0), 2);
    EXPECT_EQ(music->computeLevel(100, 0), 50);
    EXPECT_EQ(music->computeLevel(33, 1), 16);
    music->setPlaylistLevel(3.0f, 0);
    EXPECT_EQ(music->computeLevel(50, -1), 100) << "clamped to 100";
    const int second = music->addPlaylist(music->createPlaylist("Second", 1));
    const int third = music->addPlaylist(music->createPlaylist("Third", 2));
    music->deletePlaylist(second);
    EXPECT_EQ(music->playlist(second)->name, "Third") << "the last playlist takes the deleted one's place";
    EXPECT_EQ(music->getPlaylistType(second), 2);
    (void)third;
    music->deletePlaylist(Music::CurrentPlaylist);
    EXPECT_EQ(music->currentPlaylist()->name, "Third");
    music->deletePlaylist(Music::CurrentPlaylist);
    EXPECT_EQ(music->currentPlaylist(), nullptr);
    EXPECT_EQ(music->getPlaylistLength(Music::CurrentPlaylist), 0);
}

TEST_F(MusicTest, ShuffleHearsEverySongOnceBeforeRepeating) {
    MusicListSource list;
    list.songs = {song("Music\\a", "A"), song("Music\\b", "B"), song("Music\\c", "C")};
    start(list);
    std::vector<std::int32_t> heard;
    for (int i = 0; i < 12; ++i) {
        heard.push_back(music->playRandom(true));
        music->tick(0.01f); // starts the requested song: it becomes the current one
        ASSERT_EQ(music->currentSong(), heard.back());
    }
    for (std::size_t i = 1; i < heard.size(); ++i)
        EXPECT_NE(heard[i], heard[i - 1]) << "never the same song twice in a row";
    EXPECT_EQ(std::set<std::int32_t>(heard.begin(), heard.begin() + 3).size(), 3u);
}

// Songs end on the sound device's clock: the shuffle draws from a generator of its own, so the
// race's generator is where it was however many songs were shuffled.
TEST_F(MusicTest, TheShuffleLeavesTheRacesGeneratorAlone) {
    MusicListSource list;
    list.songs = {song("Music\\a", "A"), song("Music\\b", "B"), song("Music\\c", "C")};
    start(list);
    platform::seedRandom(22);
    const int expected = platform::random15();
    platform::seedRandom(22);
    for (int i = 0; i < 5; ++i) {
        music->playRandom(true);
        music->tick(0.01f);
    }
    EXPECT_EQ(platform::random15(), expected);
}

TEST_F(MusicTest, RequestsRefuseTheCurrentSongUnlessRestarted) {
    MusicListSource list;
    list.songs = {song("Music\\a", "A"), song("Music\\b", "B")};
    start(list);
    struct Told : MusicCallback {
        std::vector<std::int32_t> songs;
        void onSongChanged(Music*, std::int32_t s) override { songs.push_back(s); }
    } told;
    music->addPersistentRequest(&told);
    EXPECT_EQ(music->playSong(0, false), 0) << "song 0 is the current song at the start";
    EXPECT_EQ(music->playSong(0, true), 1);
    EXPECT_EQ(music->playSong(5, true), 0);
    EXPECT_EQ(music->playSong(-2, true), 0);
    EXPECT_EQ(music->playSong(1, false), 1);
    EXPECT_EQ(told.songs, (std::vector<std::int32_t>{0, 1}));
    music->removePersistentRequest(&told);
    EXPECT_EQ(music->getRequestedSong(), 1);
    EXPECT_TRUE(music->isPlaying());
}

TEST_F(MusicTest, SongPlaysThroughItsTrackAndModeOneStopsAfterIt) {
    MusicListSource list;
    list.songs = {song("Music\\a", "A")};
    start(list);
    ASSERT_EQ(music->playSong(0, true), 1);
    step(2);
    ASSERT_EQ(music->track()->getStatus(), SoundPlaying);
    EXPECT_EQ(music->track()->path(), "Aud\\Music\\a.wav");
    EXPECT_EQ(music->state(), PCMusic::PlayingState);
    music->pause(true);
    EXPECT_TRUE(music->isSongPaused());
    EXPECT_EQ(music->track()->getStatus(), SoundStopped);
    music->pause(false);
    step();
    EXPECT_EQ(music->track()->getStatus(), SoundPlaying);
    ASSERT_TRUE(pumpUntil([&] { return music->requestedState() == PCMusic::Stopped; }, 3.0, music));
    EXPECT_EQ(music->playMode(), PCMusic::StopAtEnd);
    step();
    EXPECT_EQ(music->state(), PCMusic::Stopped);
}

TEST_F(MusicTest, StopFadesOutThenStopsTheTrack) {
    MusicListSource list;
    list.songs = {song("Music\\a", "A")};
    start(list);
    ASSERT_EQ(music->playSongRepeat(0, true), 1);
    step(2);
    music->setVolume(100);
    music->stop(2.0f);
    for (int i = 0; i < 10; ++i)
        music->tick(0.1f);
    EXPECT_NEAR(music->volume(), 50, 1);
    for (int i = 0; i < 10; ++i)
        music->tick(0.1f);
    EXPECT_EQ(music->volume(), 0);
    EXPECT_TRUE(music->isPlaying()) << "the track stops 0.35 s after the fade";
    for (int i = 0; i < 3; ++i)
        music->tick(0.1f);
    EXPECT_TRUE(music->isPlaying());
    music->tick(0.1f);
    EXPECT_FALSE(music->isPlaying());
}

TEST_F(MusicTest, ShuffleSkipsASongWhoseFileIsMissing) {
    MusicListSource list;
    list.songs = {song("Music\\a", "A"), song("Music\\gone", "Gone"), song("Music\\Cinder Lane - c", "C")};
    start(list, 1);
    ASSERT_EQ(music->playShuffleFrom(1, true), 1);
    std::set<std::int32_t> played;
    for (int i = 0; i < 20 && played.size() < 2; ++i) {
        step();
        if (music->track()->getStatus() == SoundPlaying) {
            played.insert(music->currentSong());
            music->track()->stop(false); // on to the next song
            if (music->currentSong() == 2) {
                EXPECT_EQ(music->volume(), 15) << "this artist's songs play quieter";
            }
        }
    }
    EXPECT_EQ(played, (std::set<std::int32_t>{0, 2}));
}

TEST_F(MusicTest, PlayerRegistersWithTheSoundInterface) {
    openSound();
    music = new PCMusic(group, true);
    EXPECT_EQ(sound->music(), music);
    music->release();
    music = nullptr;
    EXPECT_EQ(sound->music(), nullptr);
}

} // namespace
} // namespace engine
