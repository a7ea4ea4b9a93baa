// Fuzzes the music list reader and what the player does with the catalogue it read:
// titles, artists, playlists, levels and a shuffle.
#include "engine/audio/pc/pc_music.h"
#include "fuzz/data_fuzz_support.h"
#include "fuzz/fuzz_quiet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace engine;
    fuzz::quietTraces();
    PakWriter writer;
    writer.add("data\\Aud\\Music\\music.pb", fuzz::bytesOf(data, size));
    fuzz::FuzzFileSystem files(writer);
    auto* music = new PCMusic(nullptr, true);
    music->loadSongList("Aud\\Music\\music.pb");
    for (std::int32_t song = -1; song <= music->songCount() && song < 64; ++song) {
        music->getSongTitle(song);
        music->getSongArtist(song);
        music->getSongGenre(song);
        music->computeLevel(80, song);
    }
    for (int list = 0; list < music->playlistCount() && list < 16; ++list) {
        music->setPlaylistLevel(0.5f, list);
        music->appendPlaylist(0, list, list % 2 == 0);
        music->getPlaylistEntry(0, list);
    }
    for (int i = 0; i < 8; ++i)
        music->playRandom(false);
    music->playShuffleFrom(-1, false);
    music->release();
    return 0;
}
