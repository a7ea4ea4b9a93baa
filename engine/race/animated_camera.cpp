#include "engine/race/animated_camera.h"

#include "engine/anim/motion_library.h"
#include "engine/core/data/param_file.h"
#include "engine/core/math/quaternion.h"
#include "engine/render/camera.h"
#include "engine/render/video_fx_manager.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cfloat>

namespace engine {

std::int32_t effectMilliseconds(float seconds, float scale) {
    const float ms = seconds * scale;
    // A damaged or huge time must not overflow the conversion.
    if (!(ms > 0.0f)) return 0;
    return ms >= float(INT_MAX) ? INT_MAX : static_cast<std::int32_t>(ms);
}

AnimatedCamera::AnimatedCamera() {
    entries.reserve(8);
}

AnimatedCamera::~AnimatedCamera() {
    clear();
}

void AnimatedCamera::sendMessage(const char*) {}

const SearchRegistration* AnimatedCamera::getCameraRegistration() const {
    return camera ? camera->registration() : nullptr;
}

void AnimatedCamera::activateBehavior(std::int32_t blend) {
    if (activeEffect) stopEffects();
    notifyListeners();
    CameraBehavior::activateBehavior(blend);
}

std::int32_t AnimatedCamera::loadMotionList(const char* file, const char* folder, std::int32_t clearFirst) {
    if (clearFirst) clear();
    ParamFile list;
    if (!file || !*file || !list.load(file)) return 0;
    std::string motionFolder;
    if (folder) {
        motionFolder = folder;
    } else {
        const std::string path(file);
        const std::size_t slash = path.rfind('\\');
        if (slash != std::string::npos) motionFolder = path.substr(0, slash + 1);
    }
    MotionLibrary& library = motionLibrary();
    for (int n = 1;; ++n) {
        MotionListEntry e;
        std::string reason;
        if (!readMotionListEntry(list, n, e, &reason)) {
            // A damaged section is left out; the first missing one ends the list.
            if (list.selectSection("Motion" + std::to_string(n))) {
                platform::trace(platform::TraceLevel::Warning, "Camera", "motion list %s: %s", file,
                                reason.c_str());
                continue;
            }
            break;
        }
        // A motion of that name already loaded is shared; the file is read otherwise.
        Motion* motion = library.findMotion(e.name.c_str());
        if (motion)
            library.retainMotion(motion);
        else
            motion = library.loadMotion(motionFolder, e.motionFile);
        if (!motion) continue;
        addEntry(motion, e.effect, e.effectTime, e.effectDuration, e.effectPercent, e.messageTime,
                 e.message.c_str());
        // The entry holds its own reference.
        library.releaseMotion(motion);
    }
    return 1;
}

AnimatedCamera::Entry* AnimatedCamera::addEntry(Motion* motion, std::int32_t effect, float effectTime,
                                                float effectDuration, float effectPercent, float messageTime,
                                                const char* message) {
    if (!motion) return nullptr;
    auto found =
        std::find_if(entries.begin(), entries.end(), [motion](const auto& e) { return e->motion == motion; });
    Entry* e = nullptr;
    if (found != entries.end()) {
        e = found->get();
    } else {
        entries.push_back(std::make_unique<Entry>());
        e = entries.back().get();
        e->motion = motion;
        motionLibrary().retainMotion(motion);
    }
    e->effect = effect;
    e->effectTime = effectTime;
    e->effectDuration = effectDuration;
    e->effectPercent = effectPercent;
    e->messageTime = messageTime;
    e->message.assign(message ? message : "");
    if (e->message.size() > MaxMotionListMessage) e->message.resize(MaxMotionListMessage);
    return e;
}

void AnimatedCamera::removeEntry(std::int32_t index) {
    if (isPlaying() || index < 0 || index >= entryCount()) return;
    Entry* e = entries[std::size_t(index)].get();
    // Nothing may still point at it.
    if (activeEffect == e) activeEffect = nullptr;
    if (lastMessage == e) lastMessage = nullptr;
    motionLibrary().releaseMotion(e->motion);
    entries[std::size_t(index)] = std::move(entries.back());
    entries.pop_back();
}

void AnimatedCamera::clear() {
    playFlags &= ~Playing;
    for (std::int32_t i = entryCount(); i-- > 0;)
        removeEntry(i);
    entries.clear();
}

const AnimatedCamera::Entry* AnimatedCamera::entry(std::int32_t index) const {
    return index >= 0 && index < entryCount() ? entries[std::size_t(index)].get() : nullptr;
}

void AnimatedCamera::startEntry(std::int32_t index) {
    current = index;
    const float length = entries[std::size_t(index)]->motion->duration;
    if (playFlags & Reverse) {
        time = startTime = length;
        endTime = 0.0f;
    } else {
        time = startTime = 0.0f;
        endTime = length;
    }
    restart = 1;
}

void AnimatedCamera::play(std::int32_t index, std::int32_t lastIndexIn, std::int32_t flags,
                          std::int32_t stopEffect) {
    if (index < 0 || index >= entryCount()) return;
    if (stopEffect && activeEffect) stopEffects();
    if (lastIndexIn >= 0) {
        firstIndex = index;
        lastIndex = lastIndexIn == LastEntry ? entryCount() - 1 : lastIndexIn;
    }
    if (flags >= 0) playFlags = flags;
    startEntry(index);
    playFlags |= Playing;
}

void AnimatedCamera::stop(std::int32_t stopEffect) {
    if (stopEffect && activeEffect) stopEffects();
    playFlags &= ~Playing;
}

void AnimatedCamera::setFilter(std::unique_ptr<VectorFilter>& filter, std::int32_t enable,
                               const Vec3* initial, float timeConstant) {
    if (!enable) {
        filter.reset();
    } else if (filter) {
        const Vec3 keep{FltMax, FltMax, FltMax, 1.0f};
        filter->set(initial ? *initial : keep, timeConstant, FltMax);
    } else {
        filter = std::make_unique<VectorFilter>(Vec3{0, 0, 0, 1}, timeConstant, FltMax);
    }
}

void AnimatedCamera::setPositionFilter(std::int32_t enable, const Vec3* initial, float timeConstant) {
    setFilter(positionFilter, enable, initial, timeConstant);
}

void AnimatedCamera::setLookFilter(std::int32_t enable, const Vec3* initial, float timeConstant) {
    setFilter(lookFilter, enable, initial, timeConstant);
}

bool AnimatedCamera::due(float at, float t) const {
    if (playFlags & Reverse) return false;
    return at >= 0.0f ? t >= at : t - endTime > at;
}

bool AnimatedCamera::effectDue(const Entry& e, float t) const {
    return activeEffect != &e && e.effect != MotionListNoEffect && due(e.effectTime, t);
}

bool AnimatedCamera::messageDue(const Entry& e, float t) const {
    return lastMessage != &e && !e.message.empty() && due(e.messageTime, t);
}

void AnimatedCamera::stopEffects() {
    if (effects) {
        effects->resetViewportFades();
        effects->stopCrossFade();
    }
    activeEffect = nullptr;
}

void AnimatedCamera::applyEffect(const Entry& e) {
    if (!effects) return;
    stopEffects();
    const float d = e.effectDuration;
    switch (e.effect) {
    case MotionListFade:
        effects->fadeScreen(effectMilliseconds(d, 500.0f), effectMilliseconds(d, 500.0f), true);
        break;
    case MotionListMotionBlur:
        effects->startMotionBlur(e.effectPercent, d);
        break;
    case MotionListDepthOfField:
        effects->enableDepthOfField(true);
        break;
    case MotionListHdrBloom:
        effects->setHdrBloom(d, e.effectPercent);
        break;
    default:
        // A cross fade only ends what ran before.
        break;
    }
}

void AnimatedCamera::poseAt(const Motion& motion, float t, float dt) {
    const MotionTrack* track = motion.findTrack(CameraTrack);
    if (!track && !motion.tracks.empty()) track = &motion.tracks.front();
    Vec3 position{0, 0, 0, 1}, forward{0, 0, 1, 1}, upVector{0, 1, 0, 1};
    float fov = DefaultFov;
    if (track) {
        track->translationAt(t, position);
        Quaternion q;
        if (track->rotationAt(t, q)) {
            rotateByQuaternion(forward, q, Vec3{0, 0, 1, 1});
            rotateByQuaternion(upVector, q, Vec3{0, 1, 0, 1});
        }
        track->fieldOfViewAt(t, fov);
    }
    position.w = 1.0f;
    if (restart) {
        if (positionFilter) positionFilter->set(position, FltMax, FltMax);
        if (lookFilter) lookFilter->set(forward, FltMax, FltMax);
        restart = 0;
    } else {
        if (positionFilter) positionFilter->update(position, position, dt);
        if (lookFilter) lookFilter->update(forward, forward, dt);
    }
    if (camera) camera->setPose(&position, &forward, &upVector, nullptr, &fov);
}

void AnimatedCamera::onMotionEvent(const Motion& motion, const MotionEvent& event) {
    if (eventListener) eventListener->onMotionEvent(motion, event);
}

int AnimatedCamera::tick(float dt) {
    if (!isPlaying() || entries.empty()) return CameraBehavior::tick(dt);
    if (current < 0 || current >= entryCount()) current = std::clamp(current, 0, entryCount() - 1);
    const bool reverse = (playFlags & Reverse) != 0;
    time += reverse ? -dt : dt;
    const bool ended = reverse ? time < endTime : time > endTime;
    // Up to two entries may be due in one step: the one that ended and the one after it.
    const Entry* effectEntries[2] = {};
    const Entry* messageEntries[2] = {};
    const auto test = [&](const Entry& e, float t, int slot) {
        if (effectDue(e, t)) effectEntries[slot] = &e;
        if (messageDue(e, t)) messageEntries[slot] = &e;
    };
    bool pose = true;
    if (ended) {
        test(*entries[std::size_t(current)], FLT_MAX, 0);
        if (playFlags & Hold) {
            time = startTime;
        } else if (playFlags & Advance) {
            std::int32_t next = current + 1;
            if (next > lastIndex) next = (playFlags & Wrap) ? firstIndex : -1;
            if (next < 0) {
                playFlags &= ~Playing;
                time = endTime;
                pose = false;
            } else if (next < entryCount()) {
                startEntry(next);
            }
        } else {
            playFlags &= ~Playing;
            time = endTime;
            pose = false;
        }
    }
    if (pose) {
        const Entry& e = *entries[std::size_t(current)];
        test(e, time, 1);
        if (motionEvents) e.motion->fireEvents(time - dt, time, *this);
        poseAt(*e.motion, time, dt);
    }
    for (const Entry* e : effectEntries)
        if (e) {
            applyEffect(*e);
            activeEffect = e;
        }
    for (const Entry* e : messageEntries)
        if (e) {
            sendMessage(e->message.c_str());
            lastMessage = e;
        }
    return CameraBehavior::tick(dt);
}

} // namespace engine
