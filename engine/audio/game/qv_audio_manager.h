// The game's owner of its six sound groups and of the music player: it loads the sound
// names and the music list at start-up, gives each local player a listener zone of the
// sound scape tied to that player's camera, and pauses, stops and levels the groups for
// the shell, the pages and the race world.
#pragma once

#include "engine/core/game_object.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace engine {

class Camera;
class PCMusic;
class PCSoundGroup;
class SoundGroup;

class QvAudioManager : public GameObject {
public:
    enum Group : int {
        GroupMusic = 0,     // the music player's track; its volume setting is the songs' level
        GroupEffects = 1,   // race events, the vehicles' environment sounds, the world's effects
        GroupInterface = 2, // the pages' sounds
        GroupMenuMusic = 3, // the front end's streamed music
        GroupEngines = 4,
        GroupCrowd = 5,
        GroupCount = 6,
    };

    // Each group's level (0 to 100) as made: the race's sounds all at once, six engines, the
    // music, the crowd and the race's events over them, stay within full scale.
    static constexpr std::int32_t DefaultGroupVolumes[GroupCount] = {50, 40, 100, 100, 20, 80};

    static constexpr const char* NameListFile = "AppStart\\AudioStr.txt";
    static constexpr const char* StreamBankFile = "streams.juk";
    static constexpr const char* MusicListFile = "Music\\music.pb";

    explicit QvAudioManager(bool active);
    ~QvAudioManager() override;

    // The groups, then the sound scape set going.
    GameObject* initialize() override;
    // One step of the stream pool, the listener zones, then the groups and the music.
    int tick(float seconds) override;

    void createSoundGroups();
    void loadStreamLists();
    void loadMusic();
    void releaseGroupSounds(int index);
    // Every group and the scene's: the interface sounds and the menu music too.
    void pauseAll(bool paused);
    void pauseGroup(int index, bool paused);
    // Effects, engines, crowd and the scene's group, and with withMusic the music; the
    // interface sounds and the menu music play on under the pause menu.
    void pauseGameSounds(bool paused, bool withMusic);
    void stopGameSounds();
    // The music volume becomes the songs' level factor; the group stays at 100.
    void setMusicLevel(std::int32_t percent, std::int32_t reserved = 0);

    void createListeners(int count);
    // Zone i follows the camera of player i.
    void bindListenersToCameras(std::span<Camera* const> cameras);
    // The next update of the zone takes no velocity from its move (a camera cut).
    void resetListener(int index);
    void updateListeners(float seconds);
    void destroyListeners();

    PCSoundGroup* group(int index) const;
    PCMusic* music() const { return music_; }
    // The current scene's group, or null.
    static SoundGroup* sceneGroup();

private:
    std::array<PCSoundGroup*, GroupCount> groups_{};
    PCMusic* music_ = nullptr;
    std::vector<std::int32_t> listenerResetFlags_;
};

} // namespace engine
