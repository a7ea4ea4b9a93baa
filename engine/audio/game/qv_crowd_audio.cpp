#include "engine/audio/game/qv_crowd_audio.h"

#include "engine/audio/aural_scape.h"
#include "engine/audio/crowd_sound.h"
#include "engine/audio/sound_emitter.h"
#include "engine/core/data/param_file.h"
#include "engine/race/racer_record.h"
#include "engine/race/vehicle_event_record.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace engine {
namespace {

// Message kinds and types heard.
constexpr std::int32_t KindActivity = 1, KindVehicle = 8, KindAnimatedCamera = 15;
constexpr std::int32_t CountdownBegins = 16, BonusScored = 21;
constexpr std::int32_t PlaceChanged = 3, StuntStarts = 6, StuntEnded = 7, WreckStarts = 11;
constexpr std::uint32_t HeardGroups = 0x45; // vehicles, activities, animated cameras

// False, with the reason traced, for a count below 0 (written so, or too large to read).
bool boundedCount(ParamFile& file, const char* key, int& count) {
    count = readParamInt(file, key, 0);
    if (count < 0) {
        platform::trace(platform::TraceLevel::Error, "Sound",
                        "CrowdSounds: %s %d is below 0; the crowd is left out", key, count);
        return false;
    }
    if (count > QvCrowdAudio::MaxSoundsPerList) {
        platform::trace(platform::TraceLevel::Warning, "Sound", "CrowdSounds: %s %d is more than %d", key,
                        count, QvCrowdAudio::MaxSoundsPerList);
        count = QvCrowdAudio::MaxSoundsPerList;
    }
    return true;
}

template <typename Entry>
void loadEntries(std::vector<Entry*>& list, int count, const char* format, int tier, ParamFile& file,
                 SoundGroup* group, BasicScene* scene) {
    list.reserve(static_cast<std::size_t>(count));
    for (int n = 1; n <= count; ++n) {
        auto* entry = new Entry;
        char section[64];
        std::snprintf(section, sizeof section, format, tier, n);
        if (file.selectSection(section)) entry->load(file, "", group, scene, nullptr);
        // The entry stays in its place whether its section was there or not.
        list.push_back(entry);
    }
}

bool isLocal(const RacerRecord* racer) {
    return racer && racer->has(RacerRecord::FlagLocalPlayer);
}

} // namespace

QvCrowdAudio::QvCrowdAudio() : VNObject(0) {}

QvCrowdAudio::~QvCrowdAudio() {
    if (VirtualNetwork* bus = VirtualNetwork::instance()) bus->disconnect(this);
    for (VelmiranSound* s : ambientSounds_)
        s->release();
    for (CrowdSound* s : cheerSounds_)
        s->release();
    for (CrowdSound* s : ohSounds_)
        s->release();
}

int QvCrowdAudio::load(SoundGroup* group, ParamFile& file, BasicScene* scene, int tierIndex) {
    group_ = group;
    if (!file.selectSection(Section)) return 0;
    int ambients = 0, cheers = 0, ohs = 0;
    if (!boundedCount(file, "NumAmbientCrowdSounds", ambients) ||
        !boundedCount(file, "NumCheerCrowdSounds", cheers) || !boundedCount(file, "NumOhCrowdSounds", ohs))
        return 0;
    const int t = tierIndex + 1;
    ambientVolume_ = readParamInt(file, "Tier" + std::to_string(t) + "AmbientVolume", 80);
    ambientVolumeRange_ = readParamInt(file, "Tier" + std::to_string(t) + "AmbientVolumeRange", 20);
    loadEntries(ambientSounds_, ambients, "Tier%d_AmbientCrowdSound%d", t, file, group, scene);
    for (VelmiranSound* s : ambientSounds_)
        if (SoundEmitter* e = s->emitter()) e->setVolumeAll(ambientVolume_);
    loadEntries(ohSounds_, ohs, "Tier%d_OhCrowdSound%d", t, file, group, scene);
    loadEntries(cheerSounds_, cheers, "Tier%d_CheerCrowdSound%d", t, file, group, scene);
    return 1;
}

int QvCrowdAudio::activate() {
    if (VirtualNetwork* bus = VirtualNetwork::instance())
        bus->subscribeMask(this, HeardGroups, VNConnectMessages);
    for (VelmiranSound* s : ambientSounds_)
        if (SoundEmitter* e = s->emitter()) e->enable();
    return static_cast<int>(ambientSounds_.size());
}

void QvCrowdAudio::deactivate() {
    if (VirtualNetwork* bus = VirtualNetwork::instance()) bus->disconnect(this);
    for (VelmiranSound* s : ambientSounds_)
        if (SoundEmitter* e = s->emitter()) e->disable();
    for (const auto* list : {&cheerSounds_, &ohSounds_})
        for (CrowdSound* s : *list)
            if (SoundEmitter* e = s->emitter()) e->disable();
}

void QvCrowdAudio::setAmbientVolume(std::int32_t volume) {
    for (VelmiranSound* s : ambientSounds_)
        if (SoundEmitter* e = s->emitter()) e->setVolumeAll(volume);
}

void QvCrowdAudio::playNearest(std::vector<CrowdSound*>& list, std::int32_t volume) {
    int slots = ReactionSlots;
    std::vector<SoundEmitter*> candidates;
    AuralScape* scape = currentAuralScape();
    for (CrowdSound* s : list) {
        SoundEmitter* e = s->emitter();
        // An entry without its section has nothing to play.
        if (!e) continue;
        if (e->isEnabled()) {
            --slots;
        } else {
            float d = FltMax;
            ListenerZone* zone = scape ? scape->findNearestListener(e->position(), &d) : nullptr;
            e->setNearest(zone, d);
            candidates.push_back(e);
        }
    }
    if (slots <= 0) return;
    std::stable_sort(candidates.begin(), candidates.end(), [](const SoundEmitter* a, const SoundEmitter* b) {
        return a->distance() < b->distance();
    });
    const std::size_t count = std::min(static_cast<std::size_t>(slots), candidates.size());
    for (std::size_t i = 0; i < count; ++i) {
        candidates[i]->setVolumeAll(volume);
        candidates[i]->rearmOneShot();
        candidates[i]->enable();
    }
}

void QvCrowdAudio::playReaction(int kind, const void*) {
    switch (kind) {
    case 0:
        playNearest(ohSounds_, 100);
        break;
    case 1:
        playNearest(cheerSounds_, 75);
        break;
    case 2:
        playNearest(cheerSounds_, 100);
        break;
    default:
        break;
    }
}

std::int32_t QvCrowdAudio::onMessage(VNObject*, const VNMessage& message) {
    const auto* event = static_cast<const VehicleEventRecord*>(message.data);
    if (message.kind == KindActivity) {
        if (message.type == CountdownBegins) setAmbientVolume(ambientVolume_ + ambientVolumeRange_);
        if (message.type == BonusScored) setAmbientVolume(ambientVolume_);
    } else if (message.kind == KindAnimatedCamera && message.type == 0) {
        const auto* text = static_cast<const char*>(message.data);
        if (text && std::strncmp(text, AboutToStart, std::strlen(AboutToStart) + 1) == 0)
            setAmbientVolume(ambientVolume_ + ambientVolumeRange_);
    } else if (message.kind == KindVehicle) {
        if (message.type == WreckStarts) {
            playNearest(ohSounds_, 100);
        } else if (event && event->racer) {
            const RacerRecord* racer = event->racer;
            if (message.type == PlaceChanged && racer->raceTime >= CheerAfterSeconds && isLocal(racer) &&
                event->flag == 0)
                playReaction(2);
            else if (message.type == StuntStarts && isLocal(racer))
                playNearest(cheerSounds_, 75);
            else if (message.type == StuntEnded && event->flag == 1)
                playReaction(isLocal(racer) ? 2 : 1);
        }
    }
    return 1;
}

} // namespace engine
