// The UI's sounds and its menu music: named sounds of the UI sound bank found once by name
// and played by handle, and the menu music started, resumed and faded. A name the bank lacks
// gives handle 0, which plays nothing; it is named once in the trace.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace engine {
class QvAudioManager;
}

namespace game {

// The sound bank of the UI's emitter ("UI\\ui.aud" under the prefix "UI").
class QvUISoundBank {
public:
    virtual ~QvUISoundBank() = default;
    // 1 or more for a sound of the bank, 0 for none.
    virtual int find(const char* name) const = 0;
    virtual void play(int handle, float value) = 0;
};

// The menu music ("Music\\Kestrun_UI", looping).
class QvUIMusic {
public:
    virtual ~QvUIMusic() = default;
    virtual bool playing() const = 0;
    virtual void start() = 0;
    // The volume (0 .. 1) reached over the time.
    virtual void fadeTo(float volume, int milliseconds) = 0;
};

// The UI's bank and music in the engine's sound groups: the response emitter of the
// interface group read from the bank file's "UIResponseEmitter" section, and the menu music
// streamed, looping, in the menu music group. Null without an audio manager or when the
// content lacks the file; missing(name) is told which.
inline constexpr const char* UISoundBankFile = "UI\\ui.aud";
inline constexpr const char* UISoundBankPrefix = "UI";
inline constexpr const char* MenuMusicName = "Music\\Kestrun_UI";
std::unique_ptr<QvUISoundBank> makeUISoundBank(engine::QvAudioManager* audio,
                                               const std::function<void(const char*)>& missing);
std::unique_ptr<QvUIMusic> makeMenuMusic(engine::QvAudioManager* audio,
                                         const std::function<void(const char*)>& missing);

class QvUIAudio {
public:
    // Fades of the media pages, in and out.
    static constexpr int FadeMilliseconds = 500;

    // The emitter's bank, when there is none yet; the music, when there is none yet and no
    // race is loaded. Either may be null (nothing is then played).
    void load(std::unique_ptr<QvUISoundBank> bank, std::unique_ptr<QvUIMusic> music, bool raceLoaded);
    void unload();
    bool loaded() const { return bank_ != nullptr; }
    bool hasMusic() const { return music_ != nullptr; }

    int findSound(const char* name) const;
    // Emitter 0 is the only one.
    void playSound(int handle, float value = 1.0f, int emitterIndex = 0);
    void resumeMusic();
    void fadeMusicOut(int milliseconds);
    void fadeMusicIn(int milliseconds, float volume);

private:
    std::unique_ptr<QvUISoundBank> bank_;
    std::unique_ptr<QvUIMusic> music_;
    mutable std::set<std::string> missing_;
};

} // namespace game
