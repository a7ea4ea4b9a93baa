#include "game/ui/core/qv_ui_audio.h"

#include "engine/audio/game/qv_audio_manager.h"
#include "engine/audio/pc/pc_sound_group.h"
#include "engine/audio/response_emitter.h"
#include "engine/audio/sound.h"
#include "engine/audio/sound_interface.h"
#include "engine/core/data/param_file.h"
#include "game/ui/core/qv_ui_globals.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cctype>

namespace game {

QvUIGlobals& qvUIGlobals() {
    static QvUIGlobals globals;
    return globals;
}

namespace {

// A tree node goes by its release: a pass under way may still hold it.
struct ReleaseObject {
    void operator()(engine::GameObject* object) const {
        if (object) object->release();
    }
};

class EngineSoundBank final : public QvUISoundBank {
public:
    explicit EngineSoundBank(engine::ResponseEmitter* emitter) : emitter_(emitter) {}
    int find(const char* name) const override {
        const engine::ResponseEmitter::Entry* entry = emitter_->findByName(name);
        return entry && entry->sound && entry->number > 0 ? entry->number : 0;
    }
    void play(int handle, float) override { emitter_->trigger(handle, false, false); }

private:
    std::unique_ptr<engine::ResponseEmitter, ReleaseObject> emitter_;
};

class EngineMusic final : public QvUIMusic {
public:
    explicit EngineMusic(engine::Sound* sound) : sound_(sound) {}
    ~EngineMusic() override {
        if (engine::SoundGroup* group = sound_->group()) group->releaseSound(sound_);
    }
    EngineMusic(const EngineMusic&) = delete;
    EngineMusic& operator=(const EngineMusic&) = delete;
    bool playing() const override {
        const int status = sound_->getStatus();
        return status == engine::SoundPlaying || status == engine::SoundWaitingForSlot;
    }
    void start() override { sound_->play(0); }
    void fadeTo(float volume, int milliseconds) override {
        sound_->fadeVolume(std::int32_t(std::clamp(volume, 0.0f, 1.0f) * 100.0f + 0.5f), milliseconds, false);
    }

private:
    engine::Sound* sound_;
};

} // namespace

std::unique_ptr<QvUISoundBank> makeUISoundBank(engine::QvAudioManager* audio,
                                               const std::function<void(const char*)>& missing) {
    engine::SoundGroup* group = audio ? audio->group(engine::QvAudioManager::GroupInterface) : nullptr;
    if (!group || !engine::SoundInterface::instance()) return nullptr;
    engine::ParamFile file;
    const std::string section = std::string(UISoundBankPrefix) + "ResponseEmitter";
    if (!file.load(UISoundBankFile) || !file.selectSection(section)) {
        if (missing) missing(UISoundBankFile);
        return nullptr;
    }
    std::unique_ptr<engine::ResponseEmitter, ReleaseObject> emitter(
        new engine::ResponseEmitter(group, 6, true, true));
    if (!emitter->loadSection(file, section.c_str())) {
        if (missing) missing(UISoundBankFile);
        return nullptr;
    }
    return std::make_unique<EngineSoundBank>(emitter.release());
}

std::unique_ptr<QvUIMusic> makeMenuMusic(engine::QvAudioManager* audio,
                                         const std::function<void(const char*)>& missing) {
    engine::SoundGroup* group = audio ? audio->group(engine::QvAudioManager::GroupMenuMusic) : nullptr;
    engine::SoundInterface* system = engine::SoundInterface::instance();
    if (!group || !system) return nullptr;
    // Looping and stereo (0xC1).
    constexpr std::uint32_t flags =
        engine::SoundFlagStatic | engine::SoundFlagStereo | engine::SoundFlagLooping;
    engine::Sound* sound =
        system->createSound(group, MenuMusicName, flags, engine::SoundControlVolumeAndPan, nullptr, 0);
    if (!sound) {
        if (missing) missing(MenuMusicName);
        return nullptr;
    }
    return std::make_unique<EngineMusic>(sound);
}

void QvUIAudio::load(std::unique_ptr<QvUISoundBank> bank, std::unique_ptr<QvUIMusic> music, bool raceLoaded) {
    if (!music_ && !raceLoaded) music_ = std::move(music);
    if (!bank_) bank_ = std::move(bank);
}

void QvUIAudio::unload() {
    bank_.reset();
    music_.reset();
}

int QvUIAudio::findSound(const char* name) const {
    if (!name || !*name) return 0;
    const int handle = bank_ ? bank_->find(name) : 0;
    if (handle == 0 && bank_) {
        std::string key(name);
        std::transform(key.begin(), key.end(), key.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (missing_.insert(key).second)
            platform::trace(platform::TraceLevel::Info, "ui", "no UI sound %s", name);
    }
    return handle;
}

void QvUIAudio::playSound(int handle, float value, int emitterIndex) {
    if (handle <= 0 || emitterIndex != 0 || !bank_) return;
    bank_->play(handle, value);
}

void QvUIAudio::resumeMusic() {
    if (music_ && !music_->playing()) music_->start();
}

void QvUIAudio::fadeMusicOut(int milliseconds) {
    if (music_) music_->fadeTo(0.0f, milliseconds);
}

void QvUIAudio::fadeMusicIn(int milliseconds, float volume) {
    if (!music_) return;
    if (!music_->playing()) music_->start();
    music_->fadeTo(std::clamp(volume, 0.0f, 1.0f), milliseconds);
}

} // namespace game
