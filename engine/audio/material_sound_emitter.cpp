#include "engine/audio/material_sound_emitter.h"

#include "engine/audio/aural_scape.h"
#include "engine/audio/sound.h"
#include "engine/audio/sound_group.h"
#include "engine/audio/sound_interface.h"
#include "engine/core/math/math_random.h"
#include "engine/physics/collision_object.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Bit of a 1-based material or class number; 0 for none or one no mask holds.
std::uint32_t bitOf(int number) {
    return number >= 1 && number <= CollisionMaterialTable::MaterialCount ? 1u << (number - 1) : 0u;
}

bool intersects(const MaterialSoundEmitter::Query& a, const MaterialSoundEmitter::Query& b) {
    for (std::size_t i = 0; i < a.size(); ++i)
        if ((a[i] & b[i]) == 0) return false;
    return true;
}

// Sources that can hold no more tires: a damaged count.
constexpr int MaxSources = 64;

} // namespace

MaterialSoundEmitter::MaterialSoundEmitter(SoundGroup* group, std::int16_t id, bool active)
    : SoundEmitter(group, id, active) {}

MaterialSoundEmitter::~MaterialSoundEmitter() {
    if (pendingTable_) pendingTable_->removePendingEmitter(this);
}

void MaterialSoundEmitter::forgetMaterialTable(CollisionMaterialTable* table) {
    if (pendingTable_ == table) pendingTable_ = nullptr;
}

int MaterialSoundEmitter::configure(int sourceCount, CollisionMaterialTable* materialTable, int materialA,
                                    int materialB, const Sound3DParams* params3D, const Vec3* positionSource,
                                    const Vec3* velocitySource, std::uint32_t flags, float triggerDistance,
                                    float chance, int marker, bool nonPositional, bool registerWithTable) {
    if (sourceCount < 0 || sourceCount > MaxSources) return 0;
    materialBits_[0] = bitOf(materialA);
    materialBits_[1] = bitOf(materialB);
    template_ = {materialBits_[0], materialBits_[1], ~0u, ~0u};
    if (!SoundEmitter::configure(params3D, positionSource, velocitySource, flags, triggerDistance, chance,
                                 0.0f, marker, nonPositional))
        return 0;
    const auto count = static_cast<std::size_t>(sourceCount);
    sources_.assign(count, Source{});
    current_.assign(count, nullptr);
    levels_.assign(count, 0);
    setKind(KindSurfaceContact);
    if (registerWithTable) {
        if (materialTable) {
            pendingTable_ = materialTable;
            materialTable->addPendingEmitter(this);
        }
    } else {
        buildSoundSets(materialTable);
    }
    return 1;
}

int MaterialSoundEmitter::setSource(int source, const Vec3* position, CollisionObject* const* material,
                                    CollisionModel* const* contactData) {
    if (!validSource(source)) return -1;
    Source& s = sources_[static_cast<std::size_t>(source)];
    s.position = position;
    s.material = material;
    s.contactData = contactData;
    return source;
}

int MaterialSoundEmitter::setSurfaceSource(int source, const std::uint8_t* surfaceType,
                                           const std::int32_t* inContact) {
    if (!validSource(source)) return -1;
    Source& s = sources_[static_cast<std::size_t>(source)];
    s.surfaceType = surfaceType;
    s.inContact = inContact;
    return source;
}

void MaterialSoundEmitter::buildSoundSets(CollisionMaterialTable* table) {
    pendingTable_ = nullptr;
    if (built_ || !table) return;
    built_ = true;
    SoundInterface* system = SoundInterface::instance();
    if (!system) return;
    for (int i = 0; i < table->tagCount(); ++i) {
        const CollisionMaterialTag& tag = table->tag(i);
        const CollisionAudioAction* a = tag.audio.get();
        const Query masks{tag.maleMaterial, tag.maleSubclass, tag.femaleMaterial, tag.femaleSubclass};
        if (!a || a->driveOnSoundFile.empty() || !intersects(masks, template_)) continue;
        SoundSet set;
        set.tag = &tag;
        set.masks = masks;
        set.sampleSpeed = a->driveOnSampleSpeed;
        set.minVolume = a->driveOnMinVolume;
        set.minSpeed = a->driveOnMinSpeed;
        set.maxSpeed = a->driveOnMaxSpeed;
        set.resonantSpeed = a->driveOnResonantFreqSpeed;
        set.freqSlope = a->driveOnFreqSlope;
        set.minDistance = a->driveOnMinDistance;
        set.maxDistance = a->driveOnMaxDistance;
        Sound3DParams params;
        params.minDistance = set.minDistance;
        params.maxDistance = set.maxDistance;
        bool complete = true;
        for (std::size_t s = 0; s < sources_.size() && complete; ++s) {
            // Frequency control too: the frequency follows the speed.
            Sound* sound = system->createSound(group_, a->driveOnSoundFile.c_str(),
                                               SoundFlagStatic | SoundFlag3D | SoundFlagLooping,
                                               SoundControlVolume | SoundControlFrequency, &params, 0);
            if (!sound) complete = false;
            set.sounds.push_back(sound);
        }
        if (!complete) {
            for (Sound* s : set.sounds)
                if (s && group_)
                    group_->releaseSound(s);
                else if (s)
                    s->release();
            continue;
        }
        keepAll(set.sounds);
        set.slopes.assign(sources_.size(), -1);
        sets_.push_back(std::move(set));
    }
}

Sound* MaterialSoundEmitter::soundOf(const SoundSet* set, int source) const {
    return set && validSource(source) ? set->sounds[static_cast<std::size_t>(source)] : nullptr;
}

MaterialSoundEmitter::SoundSet* MaterialSoundEmitter::findSoundSet(const Query& query) {
    for (SoundSet& set : sets_)
        if (intersects(set.masks, query)) return &set;
    return nullptr;
}

void MaterialSoundEmitter::computeLevels() {
    std::fill(levels_.begin(), levels_.end(), 0);
    if (sources_.empty() || length3(velocity_) == 0.0f) return;
    const int share = 100 / static_cast<int>(sources_.size());
    for (std::size_t i = 0; i < sources_.size(); ++i) {
        const Source& si = sources_[i];
        for (std::size_t a = 0; a <= i; ++a) {
            const Source& sa = sources_[a];
            const bool sameRecord =
                si.material && sa.material && *si.material && *si.material == *sa.material;
            const bool sameSurface = si.surfaceType && sa.surfaceType && *si.surfaceType == *sa.surfaceType;
            if (sameRecord || sameSurface) {
                levels_[a] += share;
                break;
            }
        }
    }
}

MaterialSoundEmitter::Query MaterialSoundEmitter::queryOf(int source) const {
    Query q = template_;
    const Source& s = sources_[static_cast<std::size_t>(source)];
    const CollisionObject* record = s.material ? *s.material : nullptr;
    if (s.contactData && *s.contactData && record) {
        q[2] = bitOf(record->materialIndex);
        q[3] = bitOf(record->materialClass);
    } else if (s.surfaceType && s.inContact && *s.inContact) {
        q[2] = bitOf(*s.surfaceType);
        q[3] = ~0u;
    } else {
        q[2] = q[3] = 0;
    }
    return q;
}

std::int32_t MaterialSoundEmitter::driveOnVolume(const SoundSet& set, std::int32_t mph) {
    const std::int32_t m = set.minVolume;
    std::int32_t v = m;
    // A band of no width keeps the minimum volume (the file's speeds should differ).
    if (mph > set.resonantSpeed) {
        const std::int32_t width = set.maxSpeed - set.resonantSpeed;
        if (width != 0) v = m - (100 - m) / width * (mph - set.maxSpeed);
    } else {
        const std::int32_t width = set.resonantSpeed - set.minSpeed;
        if (width != 0) v = m + (100 - m) / width * (mph - set.minSpeed);
    }
    return std::clamp(v, 0, 100);
}

void MaterialSoundEmitter::computeFrequencyAndVolume(int source, SoundSet* set, std::int32_t* outFrequency,
                                                     std::int32_t* outVolume) {
    Sound* sound = soundOf(set, source);
    if (!sound) return;
    const auto mph = static_cast<std::int32_t>(std::trunc(length3(velocity_) * MphPerFootPerSecond));
    const auto base = static_cast<std::int32_t>(sound->getBaseFrequency());
    std::int32_t& k = set->slopes[static_cast<std::size_t>(source)];
    if (k == -1)
        k = set->sampleSpeed != 0
                ? static_cast<std::int32_t>(std::trunc(static_cast<float>(base) /
                                                       static_cast<float>(set->sampleSpeed) * set->freqSlope))
                : 0;
    // j uniform over 0..k (k..0 for a falling slope).
    const int lo = std::min(k, 0), hi = std::max(k, 0);
    const int j = lo + static_cast<int>(randomFloat() * static_cast<float>(hi - lo + 1));
    const double hz = static_cast<double>(base) + static_cast<double>(mph - set->sampleSpeed) * k - j;
    if (outFrequency) *outFrequency = hz > 0.0 ? static_cast<std::int32_t>(std::min(hz, 2.0e9)) : 0;
    if (outVolume) *outVolume = driveOnVolume(*set, mph);
}

bool MaterialSoundEmitter::isSourcePlaying(int source, SoundSet* set) {
    Sound* sound = soundOf(set, source);
    return sound && sound->getStatus() != SoundStopped;
}

int MaterialSoundEmitter::startContact(int source, SoundSet* set, int level) {
    if (!validSource(source) || !set) return 0;
    SoundSet*& current = current_[static_cast<std::size_t>(source)];
    if (set == current) return updateContact(source, level);
    if (current && isSourcePlaying(source, current)) stopSource(source, current);
    if (isSourcePlaying(source, set)) return 0;
    Sound* sound = soundOf(set, source);
    std::int32_t frequency = 0, volume = 0;
    computeFrequencyAndVolume(source, set, &frequency, &volume);
    sound->setVolume(volume * level / 100);
    sound->setFrequency(static_cast<std::uint32_t>(frequency));
    AuralScape* s = scape();
    const Vec3* at = sources_[static_cast<std::size_t>(source)].position;
    const Vec3 still{0.0f, 0.0f, 0.0f, 1.0f};
    // Out of range it stays unstarted, so that the next tick in range starts it.
    if (!s || !s->positionSound(sound, at ? *at : position_, still, set->minDistance, set->maxDistance)) {
        current = nullptr;
        return 0;
    }
    current = set;
    return sound->play(4);
}

int MaterialSoundEmitter::updateContact(int source, int level) {
    if (!validSource(source)) return 0;
    SoundSet* set = current_[static_cast<std::size_t>(source)];
    if (!set) return 0;
    Sound* sound = soundOf(set, source);
    std::int32_t frequency = 0, volume = 0;
    computeFrequencyAndVolume(source, set, &frequency, &volume);
    sound->setFrequency(static_cast<std::uint32_t>(frequency));
    sound->setVolume(volume * level / 100);
    AuralScape* s = scape();
    const Vec3* at = sources_[static_cast<std::size_t>(source)].position;
    const Vec3 still{0.0f, 0.0f, 0.0f, 1.0f};
    // Out of range the sound stops and the source starts afresh when it comes back.
    if (!s || !s->positionSound(sound, at ? *at : position_, still, set->minDistance, set->maxDistance))
        stopSource(source, set);
    return 1;
}

void MaterialSoundEmitter::stopContact(int source) {
    if (!validSource(source)) return;
    for (SoundSet& set : sets_) {
        if (isSourcePlaying(source, &set)) soundOf(&set, source)->stop(false);
        set.slopes[static_cast<std::size_t>(source)] = -1;
    }
    current_[static_cast<std::size_t>(source)] = nullptr;
}

void MaterialSoundEmitter::stopSource(int source, SoundSet* set) {
    if (!validSource(source)) return;
    current_[static_cast<std::size_t>(source)] = nullptr;
    if (!set) return;
    set->slopes[static_cast<std::size_t>(source)] = -1;
    if (isSourcePlaying(source, set)) soundOf(set, source)->stop(false);
}

int MaterialSoundEmitter::tick(float seconds) {
    if (!sources_.empty()) computeLevels();
    for (int i = 0; i < sourceCount(); ++i) {
        const int lvl = levels_[static_cast<std::size_t>(i)];
        if (lvl == 0) {
            stopContact(i);
            continue;
        }
        if (SoundSet* set = findSoundSet(queryOf(i)))
            startContact(i, set, lvl);
        else
            stopContact(i);
    }
    return SoundEmitter::tick(seconds);
}

} // namespace engine
