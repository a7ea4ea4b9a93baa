// The jukebox's own playlist in the profile: one bit per song of the full list (playlist 0),
// set when the custom playlist (the music player's last) holds the song.
#pragma once

#include "game/shell/catalogues/qv_assets.h"

namespace engine {
class Music;
}

namespace game {

class QvPlayListWriter : public Serializable {
public:
    explicit QvPlayListWriter(engine::Music& music) : music_(music) {}
    void serialize(engine::BitStream& stream) override;
    // A set bit adds the song to the custom playlist, a clear one removes it; a stream that
    // runs out leaves the songs it no longer covers as they were.
    void deserialize(engine::BitStream& stream) override;

private:
    engine::Music& music_;
};

} // namespace game
