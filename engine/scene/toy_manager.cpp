#include "engine/scene/toy_manager.h"

#include "engine/core/data/host_path.h"
#include "engine/core/data/param_file.h"
#include "engine/core/data/string_helpers.h"
#include "engine/scene/matrix_toy.h"
#include "engine/scene/physics_toy.h"
#include "engine/scene/toy_object.h"
#include "engine/scene/trigger_action.h"

#include <climits>
#include <cstdio>

namespace engine {

ToyManager* ToyManager::current = nullptr;

ToyManager::ToyManager(bool active) : GameObject(active) {
    current = this;
    toys_.init(0, GrowStep, INT32_MAX);
    actionTypes_.init(0, GrowStep, INT32_MAX);
    registerAllTriggerActions(*this);
}

ToyManager::~ToyManager() {
    // The toys go with the children after this body: they must not reach the list then.
    if (current == this) current = nullptr;
    toys_.freeBlock();
    actionTypes_.freeBlock();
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

ToyObject* ToyManager::find(std::uint32_t kindMask, char* name, int* inOutIndex, int substring) {
    if (!name) return nullptr;
    if (substring) {
        for (char* c = name; *c; ++c)
            *c = toLowerAscii(*c);
    }
    const int start = inOutIndex && *inOutIndex > 0 ? *inOutIndex : 0;
    for (int i = start; i < toys_.count(); ++i) {
        ToyObject* t = toys_[i];
        if (!t->name() || (kindMask && !(t->kindBits & kindMask))) continue;
        const bool match =
            substring ? lowerAscii(t->name()).find(name) != std::string::npos : equalsNoCase(t->name(), name);
        if (!match) continue;
        if (inOutIndex) *inOutIndex = i;
        return t;
    }
    return nullptr;
}

ToyObject* ToyManager::findToy(char* name, int* inOutIndex, int substring) {
    return find(0, name, inOutIndex, substring);
}

ToyObject* ToyManager::findToyOfType(std::uint32_t kindMask, char* name, int* inOutIndex, int substring) {
    return find(kindMask, name, inOutIndex, substring);
}

void ToyManager::addToy(ToyObject* toy) {
    if (toy) toys_.append(toy);
}

void ToyManager::removeToy(ToyObject* toy) {
    toys_.removeUnordered(toy);
}

void ToyManager::loadToys(ParamFile* file) {
    if (!file) return;
    loadMatrixToys(file);
    loadPhysicsToys(file);
}

void ToyManager::startToys() {
    for (int i = 0; i < toys_.count(); ++i)
        toys_[i]->start();
}

void ToyManager::resetToys() {
    for (int i = 0; i < toys_.count(); ++i)
        toys_[i]->reset();
}

void registerAllTriggerActions(ToyManager& manager) {
    registerPhysicsToyTriggerActions(manager);
}

void loadToySections(ParamFile* file, const char* listSection, const char* countKey, const char* toySection,
                     ToyObject* (*make)()) {
    if (!file || !ToyManager::current || !file->selectSection(listSection)) return;
    int count = 0;
    file->readBool(countKey, 0, &count);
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
