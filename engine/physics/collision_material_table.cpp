#include "engine/physics/collision_material_table.h"

#include "engine/core/data/param_file.h"
#include "engine/physics/collision_model.h"
#include "engine/physics/collision_type_registry.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/physics/ray_collision_object.h"
#include "platform/os/clock.h"
#include "platform/os/random.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {

// Bit of a 1-based material or class; 0 for none or one beyond the 32 masks hold.
std::uint32_t bitOf(int index) {
    return (index >= 1 && index <= CollisionMaterialTable::MaterialCount) ? (1u << (index - 1)) : 0u;
}

// 1 + the position of the highest set bit; 1 for a mask of 0 or 1, 32 with bit 31 set.
std::int32_t listIndexOf(std::uint32_t mask) {
    std::int32_t highest = 0;
    for (std::int32_t b = 0; b < 32; ++b) {
        if (mask & (1u << b)) highest = b;
    }
    return 1 + highest;
}

CollisionModel* modelOf(const CollisionObject* object) {
    return object ? static_cast<CollisionModel*>(object->model) : nullptr;
}

std::uint32_t readMask(ParamFile& f, const char* key) {
    std::uint32_t v = 0;
    f.readUInt(key, 0, &v);
    return v;
}

std::int32_t readInt(ParamFile& f, const char* key) {
    std::uint32_t v = 0;
    f.readUInt(key, 0, &v);
    return static_cast<std::int32_t>(v);
}

float readFloat(ParamFile& f, const char* key, float fallback) {
    float v = fallback;
    f.readFloat(key, fallback, &v);
    return v;
}

const std::vector<CollisionMaterialTag*> NoTags;

// Counts beyond any real table are a damaged file: each would be another search of it.
constexpr std::int32_t MaxFileCount = 4096;

bool countFits(std::int32_t count, const char* key) {
    if (count <= MaxFileCount) return true;
    platform::trace(platform::TraceLevel::Warning, "Physics", "collision material file: %s %d is too large",
                    key, count);
    return false;
}

} // namespace

CollisionMaterialTable*& currentCollisionMaterialTable() {
    static CollisionMaterialTable* table = nullptr;
    return table;
}

CollisionMaterialTable::CollisionMaterialTable()
    : GameObject(true), solidFoliageType(collisionTypeRegistry().getTypeBit("SOLIDFOLIAGE")),
      softFoliageType(collisionTypeRegistry().getTypeBit("SOFTFOLIAGE")) {
    tags_.reserve(20);
    pending_.reserve(10);
    quietFoliage_.reserve(4);
}

CollisionMaterialTable::~CollisionMaterialTable() {
    if (currentCollisionMaterialTable() == this) currentCollisionMaterialTable() = nullptr;
    std::vector<MaterialSoundEmitterInterface*> pending;
    pending.swap(pendingEmitters_);
    for (MaterialSoundEmitterInterface* e : pending)
        e->forgetMaterialTable(this);
}

int CollisionMaterialTable::openFile(const char* path) {
    auto file = std::make_unique<ParamFile>();
    if (!path || !file->load(path)) {
        file_.reset();
        return 0;
    }
    file_ = std::move(file);
    return 1;
}

void CollisionMaterialTable::closeFile() {
    file_.reset();
}

void CollisionMaterialTable::markMaterialUsed(int material) {
    usedMaterials |= bitOf(material);
}

const std::vector<CollisionMaterialTag*>& CollisionMaterialTable::materialList(int m) const {
    if (m < 1 || m > MaterialCount) return NoTags;
    return materialLists_[static_cast<std::size_t>(m)];
}

void CollisionMaterialTable::readFoliage(const char* section, Foliage& foliage, bool soft) {
    if (!file_->selectSection(section)) return;
    foliage.material = readMask(*file_, "Material");
    foliage.subclass = readMask(*file_, "Subclass");
    foliage.listIndex = listIndexOf(foliage.material);
    if (soft) foliage.timeout = readFloat(*file_, "Timeout", 1.0f);
}

void CollisionMaterialTable::readTag(int index) {
    char section[64];
    std::snprintf(section, sizeof section, "Tag%d", index);
    if (!file_->selectSection(section)) return;
    const std::uint32_t female = readMask(*file_, "FemaleMaterial");
    if ((female & usedMaterials) == 0) return;
    auto tag = std::make_unique<CollisionMaterialTag>();
    tag->femaleMaterial = female;
    tag->femaleSubclass = readMask(*file_, "FemaleSubclass");
    tag->maleMaterial = readMask(*file_, "MaleMaterial");
    tag->maleSubclass = readMask(*file_, "MaleSubclass");
    tag->specificity = readFloat(*file_, "Specificity", 0.0f);

    char audioSection[96];
    std::snprintf(audioSection, sizeof audioSection, "%sAudioAction", section);
    if (file_->selectSection(audioSection)) {
        auto action = std::make_unique<CollisionAudioAction>();
        action->tag = tag.get();
        char filesSection[96];
        std::snprintf(filesSection, sizeof filesSection, "%sCollisionSoundFiles", section);
        if (file_->selectSection(filesSection)) {
            const std::int32_t count = readInt(*file_, "CollisionSoundFileCount");
            const std::int32_t read = countFits(count, "CollisionSoundFileCount") ? count : 0;
            for (std::int32_t k = 1; k <= read; ++k) {
                char key[48];
                std::snprintf(key, sizeof key, "CollisionSoundFile%d", k);
                char name[260] = {};
                // A name the file does not give leaves a gap rather than an empty sound.
                if (file_->readString(key, "", name, sizeof name) && name[0] != '\0')
                    action->fileNames.push_back(name);
            }
        }
        file_->selectSection(audioSection);
        if (!action->fileNames.empty()) {
            action->collisionMaxDistance = readFloat(*file_, "CollisionMaxDistance", 0.0f);
            action->collisionMinDistance = readFloat(*file_, "CollisionMinDistance", 0.0f);
            action->collisionMinImpulse = readFloat(*file_, "CollisionMinImpulse", 0.0f);
            action->collisionMaxImpulse = readFloat(*file_, "CollisionMaxImpulse", 1.0f);
            action->collisionTimeout = readFloat(*file_, "CollisionTimeout", 0.0f) * 1000.0f;
            loadCollisionSounds(*action);
        }
        char driveOn[260] = {};
        if (file_->readString("DriveOnSoundFile", "", driveOn, sizeof driveOn)) {
            action->driveOnSoundFile = driveOn;
            action->driveOnSampleSpeed = readInt(*file_, "DriveOnSampleSpeed");
            action->driveOnMinVolume = readInt(*file_, "DriveOnMinVolume");
            action->driveOnMinSpeed = readInt(*file_, "DriveOnMinSpeed");
            action->driveOnMaxSpeed = readInt(*file_, "DriveOnMaxSpeed");
            action->driveOnResonantFreqSpeed = readInt(*file_, "DriveOnResonantFreqSpeed");
            action->driveOnFreqSlope = readFloat(*file_, "DriveOnFreqSlope", 0.0f);
            action->driveOnMaxDistance = readFloat(*file_, "DriveOnMaxDistance", 0.0f);
            action->driveOnMinDistance = readFloat(*file_, "DriveOnMinDistance", 0.0f);
        }
        tag->audio = std::move(action);
    }
    CollisionMaterialTag* raw = tag.get();
    tags_.push_back(std::move(tag));
    for (int b = 0; b < MaterialCount; ++b) {
        if (female & (1u << b)) materialLists_[static_cast<std::size_t>(b + 1)].push_back(raw);
    }
}

int CollisionMaterialTable::readTable() {
    if (!enabled) return 0;
    if (file_) {
        readFoliage("SolidFoliage", solidFoliage, false);
        readFoliage("SoftFoliage", softFoliage, true);
        if (file_->selectSection("Tags")) {
            const std::int32_t count = readInt(*file_, "NumberOfTags");
            const std::int32_t read = countFits(count, "NumberOfTags") ? count : 0;
            for (std::int32_t n = 1; n <= read; ++n)
                readTag(n);
        }
        for (int m = 1; m <= MaterialCount; ++m) {
            auto& list = materialLists_[static_cast<std::size_t>(m)];
            std::stable_sort(list.begin(), list.end(),
                             [](const CollisionMaterialTag* a, const CollisionMaterialTag* b) {
                                 return a->specificity > b->specificity;
                             });
        }
    }
    bindPendingEmitters();
    return 1;
}

int CollisionMaterialTable::loadCollisionSounds(CollisionAudioAction& action) {
    action.sounds.reserve(action.fileNames.size());
    if (!soundGroup) return 1;
    for (const std::string& name : action.fileNames) {
        std::unique_ptr<CollisionSound> sound = soundGroup->createSound(name.c_str());
        if (sound) action.sounds.push_back(std::move(sound));
    }
    return 1;
}

void CollisionMaterialTable::addPendingEmitter(MaterialSoundEmitterInterface* emitter) {
    if (!emitter) return;
    // A vehicle loaded after the table was read would otherwise never get its sounds.
    if (read_) {
        emitter->bindMaterialTable(this);
        return;
    }
    pendingEmitters_.push_back(emitter);
}

void CollisionMaterialTable::removePendingEmitter(MaterialSoundEmitterInterface* emitter) {
    pendingEmitters_.erase(std::remove(pendingEmitters_.begin(), pendingEmitters_.end(), emitter),
                           pendingEmitters_.end());
}

void CollisionMaterialTable::bindPendingEmitters() {
    read_ = true;
    // Binding may add or remove emitters: take the list first.
    std::vector<MaterialSoundEmitterInterface*> pending;
    pending.swap(pendingEmitters_);
    for (MaterialSoundEmitterInterface* e : pending)
        e->bindMaterialTable(this);
}

int CollisionMaterialTable::playCollisionSound(CollisionMaterialTag& tag, float impact,
                                               const Vec3& position) {
    CollisionAudioAction* a = tag.audio.get();
    if (!a || a->sounds.empty() || !soundGroup) return 0;
    if (impact < a->collisionMinImpulse) return 0;
    const float ratio = a->collisionMaxImpulse != 0.0f ? impact / a->collisionMaxImpulse : 1.0f;
    const float percent = ratio * 100.0f;
    const int volume = percent >= 100.0f ? 100 : (percent > 0.0f ? static_cast<int>(percent) : 0);

    const int count = static_cast<int>(a->sounds.size());
    int index = 0;
    if (count >= 2) {
        index = static_cast<int>(static_cast<float>(soundRandom_.next15()) * (1.0f / 32768.0f) *
                                 static_cast<float>(count));
        if (index >= count) index = count - 1;
        if (count > 2 && index == a->lastPlayed) index = (index + 1) % count;
    }
    a->lastPlayed = index;
    CollisionSound& sound = *a->sounds[static_cast<std::size_t>(index)];
    sound.setVolume(volume);
    if (!soundGroup->positionSound(sound, position, a->collisionMinDistance, a->collisionMaxDistance))
        return 0;
    const float now = static_cast<float>(platform::tickCount());
    if (!(now >= a->lastCollisionTime + a->collisionTimeout || a->lastCollisionTime > now)) return 0;
    a->lastCollisionTime = now;
    return sound.play();
}

bool CollisionMaterialTable::isQuiet(const CollisionObject* object) const {
    return std::any_of(quietFoliage_.begin(), quietFoliage_.end(),
                       [object](const auto& entry) { return entry.first == object; });
}

void CollisionMaterialTable::processContacts() {
    for (Contact& c : pending_) {
        const CollisionModel* m = modelOf(c.self);
        const PhysicsRigidBodyParticle* p = m ? m->particle : nullptr;
        if (!p) {
            c.impact = 0.0f;
        } else {
            c.impact = c.foliageKind == 2 ? length3(p->velocity) : length3(p->peakVelocityChange);
        }
    }

    // A contact both bodies reported: keep the record with the larger impact.
    auto mirrors = [](const Contact& a, const Contact& b) {
        CollisionObject* bodyOfA = CollisionModel::getBodyObjectOf(a.self);
        CollisionObject* bodyOfB = CollisionModel::getBodyObjectOf(b.self);
        return bodyOfA && bodyOfB && b.other == bodyOfA && a.other == bodyOfB;
    };
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        std::size_t j = i + 1;
        while (j < pending_.size()) {
            if (!mirrors(pending_[i], pending_[j])) {
                ++j;
                continue;
            }
            if (pending_[j].impact <= pending_[i].impact) {
                pending_[j] = pending_.back();
                pending_.pop_back();
            } else {
                pending_[i] = pending_.back();
                pending_.pop_back();
                j = i + 1;
            }
        }
    }

    for (const Contact& c : pending_) {
        CollisionObject* A = c.self;
        CollisionObject* B = c.other;
        if (!A || !B) continue;
        std::uint32_t femaleMask, femaleSubclassMask;
        int list;
        if (c.foliageKind == 1) {
            femaleMask = solidFoliage.material;
            femaleSubclassMask = solidFoliage.subclass;
            list = solidFoliage.listIndex;
        } else if (c.foliageKind == 2) {
            if (isQuiet(A)) continue;
            quietFoliage_.emplace_back(A, softFoliage.timeout);
            femaleMask = softFoliage.material;
            femaleSubclassMask = softFoliage.subclass;
            list = softFoliage.listIndex;
        } else {
            if (B->materialIndex == 0) continue;
            femaleMask = bitOf(B->materialIndex);
            list = B->materialIndex;
            femaleSubclassMask = bitOf(B->materialClass);
        }
        const std::uint32_t maleMask = bitOf(A->materialIndex);
        const std::uint32_t maleClass = bitOf(A->materialClass);
        const CollisionModel* m = modelOf(A);
        const Vec3 position = (m && m->particle) ? m->particle->position : ZeroPoint;
        // A material past the 32 lists has no tags.
        for (CollisionMaterialTag* tag : materialList(list)) {
            if ((tag->maleMaterial & maleMask) && (tag->femaleMaterial & femaleMask) &&
                (tag->femaleSubclass & femaleSubclassMask) && (tag->maleSubclass & maleClass)) {
                playCollisionSound(*tag, c.impact, position);
                break;
            }
        }
    }
    pending_.clear();
}

void CollisionMaterialTable::modelAdded(CollisionModel* model) {
    if (model && model->raySet) model->raySet->addListener(this);
}

void CollisionMaterialTable::modelRemoved(CollisionModel* model) {
    if (model && model->raySet) model->raySet->removeListener(this);
}

void CollisionMaterialTable::collided(CollisionObject* self, CollisionObject* other) {
    Contact c;
    c.self = self;
    c.other = other;
    if (other) {
        if (other->typeBits & solidFoliageType) {
            c.foliageKind = 1;
        } else if (other->typeBits & softFoliageType) {
            c.foliageKind = 2;
        }
    }
    pending_.push_back(c);
}

void CollisionMaterialTable::hit(CollisionObject* /*self*/, CollisionObject* /*other*/) {}

int CollisionMaterialTable::tick(float seconds) {
    std::size_t i = 0;
    while (i < quietFoliage_.size()) {
        quietFoliage_[i].second -= seconds;
        if (quietFoliage_[i].second <= 0.0f) {
            quietFoliage_[i] = quietFoliage_.back();
            quietFoliage_.pop_back();
        } else {
            ++i;
        }
    }
    if (!pending_.empty()) processContacts();
    return GameObject::tick(seconds);
}

} // namespace engine
