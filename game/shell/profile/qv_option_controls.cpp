#include "game/shell/profile/qv_option_controls.h"

#include "game/shell/activities/activity_types.h"
#include "game/shell/activities/qv_activity_info.h"

#include "engine/audio/game/qv_audio_manager.h"
#include "engine/audio/pc/pc_sound_group.h"
#include "engine/pc/display_mode.h"
#include "engine/pc/xbox_game.h"

#include <algorithm>
#include <cmath>

namespace game {
namespace {

std::int32_t level(const QvAudioMix& mix, int slot) {
    return std::clamp(mix.levels[static_cast<std::size_t>(slot)], 0, 100);
}

} // namespace

void applyAudioMix(const QvAudioMix& mix, engine::QvAudioManager& audio) {
    using Audio = engine::QvAudioManager;
    audio.setMusicLevel(level(mix, MixMusic));
    const std::pair<int, int> groups[] = {{Audio::GroupEngines, MixEngine},
                                          {Audio::GroupCrowd, MixCrowd},
                                          {Audio::GroupEffects, MixEffects},
                                          {Audio::GroupInterface, MixMenuEffects},
                                          {Audio::GroupMenuMusic, MixMenuMusic}};
    // A level is a share of the group's own level, not of full scale: the groups are made
    // with the headroom that keeps a whole race within full scale, and no mix may take it.
    for (const auto& [group, slot] : groups)
        if (engine::PCSoundGroup* g = audio.group(group))
            g->setVolume(Audio::DefaultGroupVolumes[group] * level(mix, slot) / 100);
}

int QvAudioOptionControls::presetFromText(std::string_view text) {
    for (int i = 0; i < MixCount; ++i)
        if (text == MixPresetTexts[i]) return i;
    return MixCount;
}

QvAudioMix QvAudioOptionControls::fromControls(int index) const {
    QvAudioMix mix;
    mix.index = index;
    for (int i = 0; i < VolumeCount; ++i)
        mix.levels[static_cast<std::size_t>(VolumeLevels[i])] =
            std::clamp(controls_.value(VolumeControls[i]), 0, 100);
    mix.levels[MixUnused] = 0;
    return mix;
}

void QvAudioOptionControls::show(const QvAudioMix& mix) {
    for (int i = 0; i < VolumeCount; ++i)
        controls_.setValue(VolumeControls[i], level(mix, VolumeLevels[i]));
}

void QvAudioOptionControls::refresh() {
    preset_ = std::clamp(settings_.currentMix.index, 0, MixCount - 1);
    controls_.setText(PresetControl, MixPresetTexts[preset_]);
    held_ = settings_.customMix;
    held_.index = CustomMix;
    shown_ = -1;
    onPresetChanged();
}

void QvAudioOptionControls::onPresetChanged() {
    preset_ = presetFromText(controls_.text(PresetControl));
    const bool custom = preset_ == CustomMix;
    for (const char* setting : VolumeSettings)
        controls_.setEnabled(setting, custom);
    if (shown_ == CustomMix && !custom) held_ = fromControls(CustomMix);
    if (custom) {
        // Coming back to custom shows what the player last set there.
        if (shown_ != CustomMix) show(held_);
    } else {
        show(initFromMix(settings_, preset_));
    }
    shown_ = preset_;
}

void QvAudioOptionControls::onValueChanged() {
    if (controls_.focused() == PresetSetting) onPresetChanged();
    if (apply_) apply_(fromControls(std::min(preset_, MixCount - 1)));
}

void QvAudioOptionControls::revert() {
    if (apply_) apply_(settings_.currentMix);
}

void QvAudioOptionControls::apply() {
    if (preset_ == CustomMix) {
        held_ = fromControls(CustomMix);
        settings_.currentMix = held_;
        settings_.customMix = held_;
    } else {
        settings_.currentMix = initFromMix(settings_, preset_);
    }
    if (apply_) apply_(settings_.currentMix);
}

int QvXboxDisplayModes::currentBits() const {
    return pc::displayState().displayBits;
}

bool QvXboxDisplayModes::supports(int resolutionIndex, int pixelFormat) const {
    std::int32_t width = 0, height = 0;
    return (pixelFormat == 22 || pixelFormat == 23) && resolutionIndex >= 0 && resolutionIndex < 6 &&
           pc::resolutionForIndex(resolutionIndex, &width, &height);
}

bool QvXboxDisplayModes::switchTo(int resolutionIndex) {
    pc::DisplayModeRecord record;
    record.setDefaults();
    if (!pc::resolutionForIndex(resolutionIndex, &record.displayWidth, &record.displayHeight)) return false;
    record.backBufferWidth = record.displayWidth;
    record.backBufferHeight = record.displayHeight;
    return game_.changeDisplayMode(&record) != 0;
}

void QvDisplayOptionControls::refresh() {
    const int format = modes_.currentBits() == 16 ? 23 : 22;
    for (int i = 0; i < 6; ++i) {
        std::int32_t width = 0, height = 0;
        pc::resolutionForIndex(i, &width, &height);
        controls_.setTextEnabled(ResolutionControl, resolutionText(width), modes_.supports(i, format));
    }
    remembered_ = resolutionText(settings_.resolutionWidth);
    controls_.setText(ResolutionControl, remembered_);
    shadows_ = settings_.dynamicShadows != 0;
    envMap_ = settings_.envMap != 0;
    controls_.setText(ShadowControl, shadows_ ? "STR_ON" : "STR_OFF");
    controls_.setText(EnvMapControl, envMap_ ? "STR_ON" : "STR_OFF");
}

void QvDisplayOptionControls::onChange(std::string_view container) {
    if (container == "Shadow Container") shadows_ = controls_.text(ShadowControl) == "STR_ON";
    if (container == "EnvMap Container") envMap_ = controls_.text(EnvMapControl) == "STR_ON";
}

bool QvDisplayOptionControls::apply() {
    const std::string shown = controls_.text(ResolutionControl);
    bool switched = true;
    int index = 6;
    if (shown != remembered_) {
        index = resolutionIndexFromName(shown);
        switched = index < 6 && modes_.switchTo(index);
    }
    const bool changed = shown != remembered_ && switched;
    applyDisplayOptions(settings_, registry_, index, changed, shadows_, envMap_);
    if (changed) {
        std::int32_t width = 0, height = 0;
        pc::resolutionForIndex(index, &width, &height);
        settings_.resolutionWidth = width;
        settings_.resolutionHeight = height;
        remembered_ = shown;
    }
    if (!switched) restoreResolution();
    return switched;
}

void QvDisplayOptionControls::restoreResolution() {
    controls_.setText(ResolutionControl, remembered_);
}

int QvEventOptionControls::raceModeFromText(std::string_view text) {
    if (text == "STR_GHOST_RACING") return QvActivitySettings::RaceGhost;
    if (text == "STR_PRACTICE") return QvActivitySettings::RacePractice;
    return QvActivitySettings::RaceCompetition;
}

const char* QvEventOptionControls::raceModeText(int mode) {
    switch (mode) {
    case QvActivitySettings::RaceGhost:
        return "STR_GHOST_RACING";
    case QvActivitySettings::RacePractice:
        return "STR_PRACTICE";
    default:
        return "STR_SINGLE_PLAY";
    }
}

void QvEventOptionControls::refreshValues() {
    opponents_ = activity_.opponentCount;
    laps_ = activity_.laps;
    // A duration that is no number, or past what the control holds, shows as none.
    const float minutes = activity_.duration / 60.0f;
    duration_ = std::isfinite(minutes) && minutes >= 0.0f && minutes < 1.0e6f
                    ? static_cast<std::int32_t>(minutes)
                    : 0;
    difficulty_ = activity_.computerSkill;
    controls_.setValue(OpponentsControl, opponents_);
    controls_.setValue(LapsControl, laps_);
    controls_.setValue(DurationControl, duration_);
    controls_.setValue(DifficultyControl, difficulty_);
    controls_.setText(RaceModeControl, raceModeText(activity_.raceMode));
}

std::int32_t QvEventOptionControls::read(const char* control, std::int32_t shownBefore) const {
    // A control that shows "not available" holds no value of its own.
    return controls_.text(control) == NotAvailable ? shownBefore : controls_.value(control);
}

void QvEventOptionControls::applyToActivity() {
    const int kind = getActivityKind(type_);
    const int mode = raceModeFromText(controls_.text(RaceModeControl));
    activity_.raceMode = mode;
    activity_.opponentCount =
        std::clamp(read(OpponentsControl, opponents_), 0, QvActivitySettings::MaxParticipants - 1);
    const std::int32_t difficulty = read(DifficultyControl, difficulty_);
    activity_.computerSkill = difficulty;
    activity_.difficulty = type_ == 16 ? difficulty : 0;
    if (mode == QvActivitySettings::RaceGhost || type_ == 17) activity_.opponentCount = 0;
    const bool practice = mode == QvActivitySettings::RacePractice;
    const std::int32_t minutes = std::clamp(read(DurationControl, duration_), 0, 1000000);
    activity_.duration = kind == ActivityKindScore && !practice ? static_cast<float>(minutes) * 60.0f : 0.0f;
    activity_.laps = kind == ActivityKindScore ? 0 : std::max(read(LapsControl, laps_), 0);
}

void QvEventOptionControls::offer(const char* control, bool enabled, std::int32_t value) {
    controls_.setEnabled(control, enabled);
    if (enabled)
        controls_.setValue(control, value);
    else
        controls_.setText(control, NotAvailable);
}

void QvEventOptionControls::updateEnabled() {
    const int kind = getActivityKind(type_);
    const int mode = raceModeFromText(controls_.text(RaceModeControl));
    const bool ghost = mode == QvActivitySettings::RaceGhost;
    const bool practice = mode == QvActivitySettings::RacePractice;
    const bool freeRide = kind == ActivityKindFreeRide;
    // A control about to show "not available" keeps the value the player gave it.
    auto keep = [&](const char* control, std::int32_t& value) { value = read(control, value); };
    keep(LapsControl, laps_);
    keep(DurationControl, duration_);
    keep(OpponentsControl, opponents_);
    keep(DifficultyControl, difficulty_);
    offer(LapsControl, kind == ActivityKindRace && !practice && !ghost, laps_);
    offer(DurationControl, kind == ActivityKindScore && !practice && !ghost, duration_);
    offer(OpponentsControl, !ghost && !freeRide, opponents_);
    offer(DifficultyControl, !ghost && !freeRide && opponents_ != 0, difficulty_);
    const bool oneLap = type_ == 5 || type_ == 6 || type_ == 9;
    if (oneLap) {
        laps_ = 1;
        if (controls_.text(LapsControl) != NotAvailable) controls_.setValue(LapsControl, 1);
    }
    controls_.setLocked(LapsControl, oneLap);
    controls_.setLocked(DifficultyControl, type_ == 16 && settings_.splitScreenLayout != 0);
}

} // namespace game
