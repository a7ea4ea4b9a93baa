#include "game/ui/core/qv_ui_audio.h"

#include "game/ui/core/qv_ui_globals.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cctype>

namespace game {

QvUIGlobals& qvUIGlobals() {
    static QvUIGlobals globals;
    return globals;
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
