#include "engine/scene/toy_manager.h"

#include "engine/core/data/host_path.h"
#include "engine/core/data/param_file.h"
#include "engine/core/data/string_helpers.h"
#include "engine/scene/animated_toy.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/bird_manager_toy.h"
#include "engine/scene/matrix_toy.h"
#include "engine/scene/particle_toy.h"
#include "engine/scene/physics_toy.h"
#include "engine/scene/scene_services.h"
#include "engine/scene/scene_trigger_actions.h"
#include "engine/scene/sequence_animated_toy.h"
#include "engine/scene/toy_object.h"
#include "engine/scene/trigger_action.h"
#include "engine/scene/trigger_object.h"
#include "engine/scene/trigger_test_expression.h"
#include "engine/scene/weather_box_toy.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace engine {

ToyManager* ToyManager::current = nullptr;

namespace {

// The managers alive, oldest first: when the current one goes, the newest left takes over.
std::vector<ToyManager*>& liveManagers() {
    static std::vector<ToyManager*> live;
    return live;
}

} // namespace

ToyManager::ToyManager(bool active) : GameObject(active) {
    current = this;
    liveManagers().push_back(this);
    toys_.init(0, GrowStep, INT32_MAX);
    actionTypes_.init(0, GrowStep, INT32_MAX);
    registerAllTriggerActions(*this);
}

ToyManager::~ToyManager() {
    // The toys and triggers go with the children after this body: they must not reach the
    // lists then.
    std::erase(liveManagers(), this);
    if (current == this) current = liveManagers().empty() ? nullptr : liveManagers().back();
    for (int i = 0; i < toys_.count(); ++i)
        toys_[i]->manager_ = nullptr;
    for (TriggerObject* trigger : triggers_)
        if (trigger) trigger->manager_ = nullptr;
    toys_.freeBlock();
    toyPositions_.clear();
    toyNames_.clear();
    triggers_.clear();
    actionTypes_.freeBlock();
}

SceneServices& ToyManager::services() {
    static SceneServices none;
    return services_ ? *services_ : none;
}

void ToyManager::registerTriggerAction(const char* name, TriggerActionFactory factory) {
    TriggerActionType row{};
    safeStrncpy(row.name, name ? name : "", sizeof row.name);
    row.factory = factory;
    actionTypes_.append(row);
}

std::unique_ptr<TriggerAction> ToyManager::createTriggerAction(ParamFile* file) {
    if (!file) return nullptr;
    char type[MaxTypeName + 1] = {};
    file->readString("ActionType", "", type, sizeof type);
    for (const TriggerActionType& row : actionTypes_) {
        if (!equalsNoCase(row.name, type) || !row.factory) continue;
        std::unique_ptr<TriggerAction> action = row.factory();
        if (action) action->readParameters(file);
        return action;
    }
    return nullptr;
}

void ToyManager::registerTriggerTest(const char* name, TriggerTestFactory factory) {
    TriggerTestType row{};
    safeStrncpy(row.name, name ? name : "", sizeof row.name);
    row.factory = factory;
    testTypes_.push_back(row);
}

std::unique_ptr<TriggerTest> ToyManager::parseTestExpression(const char* name, ParamFile* file) {
    return parseTriggerTest(name, file, [this](const char* type) -> std::unique_ptr<TriggerTest> {
        for (const TriggerTestType& row : testTypes_)
            if (row.factory && equalsNoCase(row.name, type)) return row.factory();
        return nullptr;
    });
}

namespace {

// The shared walk of the lookups: from *inOutIndex on, named entries that kindOk accepts.
template <typename T, typename At, typename KindOk>
T* findNamed(int count, At at, KindOk kindOk, const char* name, int* inOutIndex, int substring) {
    if (!name) return nullptr;
    for (int i = inOutIndex && *inOutIndex > 0 ? *inOutIndex : 0; i < count; ++i) {
        T* t = at(i);
        if (!t || !t->name() || !kindOk(t)) continue;
        // Substring mode finds the text anywhere in the name, without case; neither text is
        // changed.
        const bool match = substring ? stristr(t->name(), name) != nullptr : equalsNoCase(t->name(), name);
        if (!match) continue;
        if (inOutIndex) *inOutIndex = i;
        return t;
    }
    return nullptr;
}

} // namespace

ToyObject* ToyManager::findInToys(std::uint32_t kindMask, const char* name, int* inOutIndex, int substring) {
    if (name && !substring) {
        const auto named = toyNames_.find(lowerAscii(name));
        if (named == toyNames_.end()) return nullptr;
        const std::int32_t start = inOutIndex && *inOutIndex > 0 ? *inOutIndex : 0;
        const std::vector<std::int32_t>& at = named->second;
        for (auto i = std::lower_bound(at.begin(), at.end(), start); i != at.end(); ++i) {
            ToyObject* t = toys_[*i];
            if (kindMask && (t->kindBits & kindMask) == 0) continue;
            if (inOutIndex) *inOutIndex = *i;
            return t;
        }
        return nullptr;
    }
    return findNamed<ToyObject>(
        toys_.count(), [this](int i) { return toys_[i]; },
        [kindMask](const ToyObject* t) { return !kindMask || (t->kindBits & kindMask) != 0; }, name,
        inOutIndex, substring);
}

ToyObject* ToyManager::findToy(const char* name, int* inOutIndex, int substring) {
    return findInToys(0, name, inOutIndex, substring);
}

ToyObject* ToyManager::findToyOfType(std::uint32_t kindMask, const char* name, int* inOutIndex,
                                     int substring) {
    return findInToys(kindMask, name, inOutIndex, substring);
}

TriggerObject* ToyManager::findTrigger(const char* name, int* inOutIndex, int substring) {
    return findNamed<TriggerObject>(
        triggerCount(), [this](int i) { return trigger(i); }, [](const TriggerObject*) { return true; }, name,
        inOutIndex, substring);
}

void ToyManager::addToy(ToyObject* toy) {
    // A toy is listed once, however often it loads.
    if (!toy || toyPositions_.count(toy)) return;
    if (toy->manager_) toy->manager_->removeToy(toy);
    const std::int32_t at = toys_.count();
    if (!toys_.append(toy)) return;
    toy->manager_ = this;
    toyPositions_[toy] = at;
    moveNamedPosition(*toy, -1, at);
}

void ToyManager::reserveToys(int more) {
    const std::int64_t wanted = std::int64_t(toys_.count()) + more;
    if (more > 0 && wanted > toys_.capacity() && wanted <= INT32_MAX) {
        toys_.setCapacity(static_cast<std::int32_t>(wanted));
        toyPositions_.reserve(static_cast<std::size_t>(wanted));
    }
}

void ToyManager::moveNamedPosition(const ToyObject& toy, std::int32_t from, std::int32_t to) {
    if (!toy.name()) return;
    const std::string key = lowerAscii(toy.name());
    std::vector<std::int32_t>& at = toyNames_[key];
    if (from >= 0) {
        const auto old = std::lower_bound(at.begin(), at.end(), from);
        if (old != at.end() && *old == from) at.erase(old);
    }
    if (to >= 0) at.insert(std::lower_bound(at.begin(), at.end(), to), to);
    if (at.empty()) toyNames_.erase(key);
}

void ToyManager::removeToy(ToyObject* toy) {
    const auto found = toyPositions_.find(toy);
    if (found == toyPositions_.end()) return;
    const std::int32_t at = found->second, last = toys_.count() - 1;
    toyPositions_.erase(found);
    toy->manager_ = nullptr;
    moveNamedPosition(*toy, at, -1);
    toys_.removeAtUnordered(at);
    if (at < last) {
        ToyObject* moved = toys_[at];
        toyPositions_[moved] = at;
        moveNamedPosition(*moved, last, at);
    }
}

void ToyManager::removeTrigger(TriggerObject* trigger) {
    if (!trigger || trigger->manager_ != this) return;
    trigger->manager_ = nullptr;
    const auto at = static_cast<std::size_t>(trigger->listPosition_);
    if (trigger->listPosition_ >= 0 && at < triggers_.size() && triggers_[at] == trigger) {
        triggers_[at] = nullptr;
        return;
    }
    std::replace(triggers_.begin(), triggers_.end(), trigger, static_cast<TriggerObject*>(nullptr));
}

void ToyManager::loadToys(ParamFile* file) {
    if (!file) return;
    loadMatrixToys(file);
    loadAnimatedToys(file);
    loadSequenceAnimatedToys(file);
    loadParticleEmitterToys(file);
    loadPhysicsToys(file);
    if (loadBirds) loadBirdManagers(file);
    loadWeatherBoxes(file);
}

void ToyManager::loadTriggers(ParamFile* file) {
    if (!file || !file->selectSection("Triggers")) return;
    int count = 0;
    file->readBool("NumberOfTriggers", 0, &count);
    count = boundedSectionCount(*file, count, "Trigger");
    if (count <= 0) return;
    triggers_.reserve(static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i) {
        char section[32];
        std::snprintf(section, sizeof section, "Trigger%d", i);
        file->selectSection(section);
        auto* trigger = new TriggerObject(true);
        // Its tests and actions come from this manager's types, whichever is current.
        trigger->manager_ = this;
        if (!trigger->load(file, i - 1)) {
            trigger->manager_ = nullptr;
            trigger->release();
            continue;
        }
        trigger->listPosition_ = static_cast<std::int32_t>(triggers_.size());
        triggers_.push_back(trigger);
        addChild(trigger, TriggerObject::EventMask);
    }
}

void ToyManager::placeTriggers(BasicScene* scene) {
    BasicScene* into = scene ? scene : BasicScene::current;
    for (TriggerObject* trigger : triggers_)
        if (trigger) trigger->place(into);
}

void ToyManager::startToys() {
    for (int i = 0; i < toys_.count(); ++i)
        toys_[i]->start();
}

void ToyManager::resetToys() {
    for (int i = 0; i < toys_.count(); ++i)
        toys_[i]->reset();
}

void ToyManager::resetTriggers() {
    for (TriggerObject* trigger : triggers_)
        if (trigger) trigger->reset();
}

namespace {

// The kinds whose classes sit above the scene; their makers are installed later.
struct InstalledMaker {
    const char* kind;
    TriggerActionFactory factory;
};
InstalledMaker installedMakers[] = {
    {"Gap", nullptr},
    {"StartZone", nullptr},
    {"Warp", nullptr},
    {"CarCrush", nullptr},
};

template <int I> std::unique_ptr<TriggerAction> installed() {
    const TriggerActionFactory f = installedMakers[I].factory;
    return f ? f() : nullptr;
}

} // namespace

int installTriggerActionMaker(const char* kind, TriggerActionFactory factory) {
    for (InstalledMaker& m : installedMakers) {
        if (kind && equalsNoCase(m.kind, kind)) {
            m.factory = factory;
            return 1;
        }
    }
    return 0;
}

void registerAllTriggerActions(ToyManager& manager) {
    registerSceneTriggerActions(manager);
    registerAnimatedToyTriggerActions(manager);
    registerPhysicsToyTriggerActions(manager);
    registerParticlesTriggerAction(manager);
    registerScareBirds(manager);
    registerWeather(manager);
    manager.registerTriggerAction("Gap", installed<0>);
    manager.registerTriggerAction("StartZone", installed<1>);
    manager.registerTriggerAction("Warp", installed<2>);
    manager.registerTriggerAction("CarCrush", installed<3>);
}

int boundedSectionCount(ParamFile& file, int count, std::string_view sectionPrefix) {
    if (count <= 0) return 0;
    const int highest = file.highestSectionNumber(sectionPrefix);
    if (count > highest) {
        platform::trace(platform::TraceLevel::Warning, "Toys",
                        "%d %.*s sections asked for, the file holds %d", count,
                        static_cast<int>(sectionPrefix.size()), sectionPrefix.data(), highest);
        return highest;
    }
    return count;
}

std::string readToyText(ParamFile& file, const char* key, int capacity, const char* fallback) {
    std::string text(static_cast<std::size_t>(capacity) + 1, '\0');
    file.readString(key, fallback ? fallback : "", text.data(), capacity + 1);
    text.resize(std::strlen(text.c_str()));
    return text;
}

int readToyInt(ParamFile& file, const char* key, int fallback) {
    int value = fallback;
    file.readBool(key, fallback, &value);
    return value;
}

int cappedCount(int count, int cap, const char* what) {
    if (count <= 0) return 0;
    if (count > cap) {
        platform::trace(platform::TraceLevel::Warning, "Toys", "%d %s asked for, at most %d are made", count,
                        what, cap);
        return cap;
    }
    return count;
}

void loadToySections(ParamFile* file, const char* listSection, const char* countKey, const char* toySection,
                     ToyObject* (*make)()) {
    if (!file || !ToyManager::current || !file->selectSection(listSection)) return;
    int count = 0;
    file->readBool(countKey, 0, &count);
    count = boundedSectionCount(*file, count, toySection);
    ToyManager::current->reserveToys(count);
    for (int i = 1; i <= count; ++i) {
        char section[64];
        std::snprintf(section, sizeof section, "%s%d", toySection, i);
        file->selectSection(section);
        ToyObject* toy = make();
        toy->load(file);
        ToyManager::current->addChild(toy, toy->toyEventMask);
    }
}

void loadMatrixToys(ParamFile* file) {
    loadToySections(file, "MatrixToys", "NumberOfMatrixToys", "MatrixToy",
                    []() -> ToyObject* { return new MatrixToy(true); });
}

} // namespace engine
