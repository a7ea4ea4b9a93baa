#include "game/ui/core/qv_play_list_writer.h"

#include "engine/audio/music.h"
#include "engine/core/data/bit_stream.h"

namespace game {

namespace {

// The full list and the custom one; null when the player has no playlist apart from the full.
const engine::Playlist* customPlaylist(engine::Music& music) {
    return music.playlistCount() > 1 ? music.playlist(music.playlistCount() - 1) : nullptr;
}

} // namespace

void QvPlayListWriter::serialize(engine::BitStream& stream) {
    const engine::Playlist* all = music_.playlist(0);
    if (!all) return;
    const engine::Playlist* custom = customPlaylist(music_);
    for (const std::int32_t song : all->songs)
        stream.writeBit(custom && custom->contains(song) ? 1 : 0);
}

void QvPlayListWriter::deserialize(engine::BitStream& stream) {
    const engine::Playlist* all = music_.playlist(0);
    if (!all || !customPlaylist(music_)) return;
    const int custom = music_.playlistCount() - 1;
    const std::vector<std::int32_t> songs = all->songs;
    for (const std::int32_t song : songs) {
        if (stream.bytePosition() >= stream.capacity()) return;
        const bool on = stream.readBit() != 0;
        if (on) {
            if (!music_.playlistContains(song, custom)) music_.addToPlaylist(song, custom);
        } else {
            music_.removeFromPlaylist(song, custom);
        }
    }
}

} // namespace game
