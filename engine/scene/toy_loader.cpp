#include "engine/scene/toy_loader.h"

#include "engine/core/data/host_path.h"
#include "engine/core/data/param_file.h"
#include "engine/core/data/string_helpers.h"
#include "engine/physics/physics_collection.h"
#include "engine/physics/physics_object.h"
#include "engine/render/sun_flare.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/scene_records.h"
#include "engine/scene/toy_manager.h"
#include "engine/scene/toy_object.h"
#include "engine/scene/trigger_object.h"
#include "engine/world/velmiran_object.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace engine {

namespace {

bool startsWithNoCase(const char* text, const std::string& prefix) {
    return text && std::strlen(text) >= prefix.size() &&
           equalsNoCase(std::string_view(text, prefix.size()), prefix);
}

} // namespace

ToyLoader::ToyLoader() = default;

ToyLoader::~ToyLoader() = default;

int ToyLoader::load(BasicScene* sceneIn, const char* name, GameObject* worldIn) {
    scene = sceneIn;
    world = worldIn;
    return loadFile(name);
}

int ToyLoader::loadFile(const char* name) {
    // The world's own manager: another world's (a second track loaded beside the first)
    // would take this one's toys and triggers, and keep them after this world is gone.
    GameObject* parent = world ? world : static_cast<GameObject*>(scene);
    manager_ = nullptr;
    for (GameObject* c = parent ? parent->firstChild() : nullptr; c && !manager_; c = c->nextSibling())
        manager_ = dynamic_cast<ToyManager*>(c);
    if (!manager_ && !parent) manager_ = ToyManager::current;
    if (!manager_) {
        manager_ = new ToyManager(true);
        if (parent) parent->addChild(manager_, EventAll);
    }
    // The toys being read join the current manager.
    ToyManager::current = manager_;
    if (openFile(name, 0) != 1) return 0;
    loadTriggers();
    loadContents();
    closeFile();
    return 1;
}

int ToyLoader::openFile(const char* name, int /*flags*/) {
    if (!name) return 0;
    std::string toy = std::string(name) + ".toy";
    std::string tob = toy;
    setFileExtension(tob, ".tob");
    file_ = std::make_unique<ParamFile>();
    for (const std::string& path : {tob, toy})
        if (file_->load(path)) {
            filePath_ = path;
            return 1;
        }
    file_.reset();
    filePath_.clear();
    platform::trace(platform::TraceLevel::Warning, "Toys", "toy file %s not found", toy.c_str());
    return 0;
}

int ToyLoader::loadContents() {
    if (!file_) return 0;
    loadSunFlares(nullptr);
    loadPhysicsCollections();
    loadCars();
    loadToys();
    return 1;
}

int ToyLoader::loadSunFlares(void*) {
    ParamFile& f = *file_;
    if (!f.selectSection("SunFlares")) return 0;
    const int count = boundedSectionCount(f, readToyInt(f, "NumberOfSunFlares", 0), "SunFlare");
    int made = 0;
    for (int i = 1; i <= count; ++i) {
        if (!f.selectSection("SunFlare" + std::to_string(i))) continue;
        const std::string texture = readToyText(f, "TextureMap", 260);
        const std::string retrieve = readToyText(f, "RetrieveMaterial", 260, "flarezretrieve");
        const int saturation = readToyInt(f, "Saturation", 0);
        const float minScale = readParamFloat(f, "MinScale", 4.0f),
                    maxScale = readParamFloat(f, "MaxScale", 4.0f);
        const int width = readToyInt(f, "Width", 128), height = readToyInt(f, "Height", 128);
        const std::array<float, 4> colour = readParamColour(f, "VertexColor", "128,128,128");
        bool given = false;
        Vec3 direction = readParamVector(f, "LightDirection", Vec3{0, 0, 0, 0}, &given);
        if (!given) {
            const Vec3 from = readParamVector(f, "Position", Vec3{0, 1, 0, 1});
            const Vec3 to = readParamVector(f, "TargetPosition", Vec3{0, 0, 0, 1});
            direction = Vec3{to.x - from.x, to.y - from.y, to.z - from.z, 0};
        }
        const int zones = scene ? std::max(scene->zoneInfoCount(), 1) : 1;
        auto* flare = new SunFlare(false);
        flare->setup(texture.c_str(), retrieve.c_str(), direction, minScale, maxScale, width, height, zones,
                     static_cast<int>(colour[0]), static_cast<int>(colour[1]), static_cast<int>(colour[2]),
                     static_cast<int>(colour[3]), false);
        if (saturation != 0) {
            const auto asInts = [](const std::array<float, 4>& c, int out[4]) {
                for (int k = 0; k < 4; ++k)
                    out[k] = static_cast<int>(c[static_cast<std::size_t>(k)]);
            };
            bool hasMin = false, hasMax = false;
            const std::array<float, 4> low = readParamColour(f, "SaturationMinColor", "undef", &hasMin);
            const std::array<float, 4> high = readParamColour(f, "SaturationMaxColor", "undef", &hasMax);
            int lo[4], hi[4];
            for (int z = 0; z < zones; ++z) {
                if (hasMin && hasMax) {
                    asInts(low, lo);
                    asInts(high, hi);
                } else {
                    const std::string n = std::to_string(z + 1);
                    asInts(readParamColour(f, ("SaturationMinColorForZone" + n).c_str(), "undef"), lo);
                    asInts(readParamColour(f, ("SaturationMaxColorForZone" + n).c_str(), "undef"), hi);
                }
                flare->setColours(lo, hi, z);
            }
        }
        GameObject* parent = world ? world : static_cast<GameObject*>(scene);
        if (parent) parent->addChild(flare, EventPrepareGeometry | EventRender3D);
        if (scene) scene->addSunFlare(flare);
        if (!parent) flare->release();
        ++made;
    }
    return made;
}

PhysicsCollection* ToyLoader::createPhysicsCollection() {
    return new PhysicsCollection();
}

void ToyLoader::keep(PhysicsCollection* c) {
    if (world) world->addChild(c, 0);
    if (std::find(collections_.begin(), collections_.end(), c) == collections_.end())
        collections_.push_back(c);
}

int ToyLoader::attachPhysicsCollection(const char* type, const std::string& path, const char* objectName,
                                       int* inOutIndex) {
    const int from = inOutIndex && *inOutIndex > 0 ? *inOutIndex : 0;
    std::vector<BasicScene::StaticModel>* models = scene ? &scene->staticModels : nullptr;
    const auto matches = [&](const BasicScene::StaticModel& m) {
        return !m.used && m.object && m.object->getName() && objectName &&
               equalsNoCase(m.object->getName(), objectName);
    };
    const auto made = [&](const char* node) {
        PhysicsCollection* c = createPhysicsCollection();
        c->setup(path.c_str(), node, physicsManager, scene);
        return c;
    };
    int result = 0;
    if (type && equalsNoCase(type, "single")) {
        bool matched = false;
        for (std::size_t i = static_cast<std::size_t>(from); models && i < models->size(); ++i) {
            BasicScene::StaticModel& m = (*models)[i];
            if (!matches(m)) continue;
            matched = true;
            PhysicsCollection* c = made(m.object->getName());
            if (c->load(m.object)) {
                m.used = 1;
                keep(c);
                result = 1;
            } else {
                c->release();
            }
        }
        if (matched) return result;
        // Free-standing collections, as long as the file yields another one; never more than
        // there are models to take.
        const std::size_t most = (models ? models->size() : 0) + 1;
        for (std::size_t n = 0; n < most; ++n) {
            PhysicsCollection* c = made(objectName);
            if (!c->canLoad(nullptr) || !c->load(nullptr)) {
                c->release();
                break;
            }
            keep(c);
            result = 1;
        }
        return result;
    }
    if (type && equalsNoCase(type, "group")) {
        PhysicsCollection* c = made(objectName);
        for (std::size_t i = static_cast<std::size_t>(from); models && i < models->size(); ++i) {
            BasicScene::StaticModel& m = (*models)[i];
            if (matches(m) && c->load(m.object)) {
                m.used = 1;
                result = 1;
            }
        }
        if (result)
            keep(c);
        else
            c->release();
    }
    return result;
}

int ToyLoader::loadPhysicsCollections() {
    if (!file_ || !file_->selectSection("PhysicsCollections")) return 0;
    const int count =
        boundedSectionCount(*file_, readToyInt(*file_, "NumberOfPhysicsCollections", 0), "PhysicsCollection");
    int made = 0;
    for (int i = 1; i <= count; ++i) {
        char section[48];
        std::snprintf(section, sizeof section, "PhysicsCollection%d", i);
        if (!file_->selectSection(section)) continue;
        const std::string name = readToyText(*file_, "Name", 63);
        const std::size_t star = name.find('*');
        if (star != std::string::npos) {
            const std::string prefix = name.substr(0, star);
            const std::string type = readToyText(*file_, "Type", 31, "group");
            for (std::size_t m = 0; scene && m < scene->staticModels.size(); ++m) {
                BasicScene::StaticModel& model = scene->staticModels[m];
                if (model.used || !model.object || !startsWithNoCase(model.object->getName(), prefix))
                    continue;
                int at = static_cast<int>(m);
                made += attachPhysicsCollection(type.c_str(), prefix + ".pco", model.object->getName(), &at);
            }
        } else {
            const std::string type = readToyText(*file_, "Type", 31, "single");
            int at = 0;
            made += attachPhysicsCollection(type.c_str(), name + ".pco", name.c_str(), &at);
        }
    }
    return made;
}

ToyManager* ToyLoader::manager() const {
    return manager_ ? manager_ : ToyManager::current;
}

int ToyLoader::loadToys() {
    if (ToyManager* m = manager()) m->loadToys(file_.get());
    return 1;
}

int ToyLoader::loadTriggers() {
    if (ToyManager* m = manager()) m->loadTriggers(file_.get());
    return 1;
}

int ToyLoader::resolveTriggerParents() {
    ToyManager* manager = this->manager();
    if (!manager) return 0;
    for (int i = 0; i < manager->triggerCount(); ++i) {
        TriggerObject* trigger = manager->trigger(i);
        if (!trigger || !trigger->parentName()) continue;
        ToyObject* toy = manager->findToy(trigger->parentName());
        if (!toy) continue;
        for (int k = 0; k < toy->getObjectCount(); ++k) {
            VelmiranObject* object = toy->getObject(k);
            VelmiranObject* found = object ? object->findByName(trigger->parentNodeName()) : nullptr;
            if (found) trigger->parentNode = found;
        }
    }
    return manager->triggerCount();
}

PhysicsCollection* ToyLoader::findPhysicsCollection(const char* text, int* inOutIndex) {
    const int start = inOutIndex && *inOutIndex > 0 ? *inOutIndex : 0;
    if (!text) return nullptr;
    for (int i = start; i < collectionCount(); ++i) {
        if (collections_[static_cast<std::size_t>(i)]->nodeName.find(text) == std::string::npos) continue;
        if (inOutIndex) *inOutIndex = i;
        return collections_[static_cast<std::size_t>(i)];
    }
    return nullptr;
}

void ToyLoader::setCollectionsResetTime(const char* text, float value) {
    for (PhysicsCollection* c : collections_) {
        if (!text || !stristr(c->nodeName.c_str(), text)) continue;
        c->resetTime = value;
        for (int i = 0; i < c->partCount(); ++i)
            if (c->part(i)) c->part(i)->parameters().resetTime = value;
    }
}

void ToyLoader::closeFile() {
    file_.reset();
    filePath_.clear();
}

void ToyLoader::startPhysicsCollections() {
    // Every part at its start, disabled, the collection asleep until something touches it.
    for (PhysicsCollection* c : collections_)
        c->disableAll();
}

} // namespace engine
