#include "engine/render/light_manager.h"

#include "engine/core/data/host_path.h"
#include "engine/render/light_emitter.h"
#include "engine/world/search_list.h"
#include "engine/world/search_node.h"

#include <algorithm>

namespace engine {

namespace {
LightManager* currentManager = nullptr;
constexpr int ZoneListBlock = 1024;
} // namespace

LightManager::LightManager() : GameObject(true), previous_(currentManager) {
    currentManager = this;
}

LightManager::~LightManager() {
    clearZones();
    if (currentManager == this) {
        currentManager = previous_;
    }
}

LightManager* LightManager::current() {
    return currentManager;
}

void LightManager::ensureZoneArrays(int count) {
    if (directional_.empty()) {
        directional_.assign(static_cast<std::size_t>(count), nullptr);
    }
    if (ambient_.empty()) {
        ambient_.assign(static_cast<std::size_t>(count), nullptr);
    }
}

void LightManager::createZones(int count) {
    clearZones();
    if (count <= 0) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        auto* node = new SearchNode(true);
        node->zoneIndex = i;
        auto* list = new SearchList(ZoneListBlock);
        node->setStaticSearchMethod(list);
        node->setDynamicSearchMethod(list);
        zoneNodes_.push_back(node);
        zoneLists_.push_back(list);
    }
    zoneCount_ = count;
    ensureZoneArrays(count);
    zonesReady_ = 1;
}

void LightManager::clearZones() {
    // Lights registered in the zone nodes leave them before the nodes go.
    for (LightEmitter* light : lights_) {
        light->removeFromSearch();
        light->zoneNode = nullptr;
    }
    for (SearchNode* node : zoneNodes_) {
        node->release();
    }
    for (SearchList* list : zoneLists_) {
        list->release();
    }
    zoneNodes_.clear();
    zoneLists_.clear();
    directional_.clear();
    ambient_.clear();
    lights_.clear();
    savedAmbient_.clear();
    zoneCount_ = 0;
    zonesReady_ = 0;
    ambientOverridden_ = 0;
    maximumRange_ = 0.0f;
}

SearchNode* LightManager::zoneNode(int zone) const {
    if (zone < 0 || zone >= static_cast<int>(zoneNodes_.size())) {
        return nullptr;
    }
    return zoneNodes_[static_cast<std::size_t>(zone)];
}

void LightManager::linkZones(int zoneA, int zoneB, Portal* portal, bool link) {
    SearchNode::linkBothWays(zoneNode(zoneA), zoneNode(zoneB), portal, link);
}

void LightManager::connectZones(int zoneA, int zoneB, Portal* portal) {
    linkZones(zoneA, zoneB, portal, true);
}

void LightManager::disconnectZones(int zoneA, int zoneB, Portal* portal) {
    linkZones(zoneA, zoneB, portal, false);
}

void LightManager::addLight(LightEmitter* light, int zone) {
    if (light == nullptr) {
        return;
    }
    if (!zonesReady_) {
        ensureZoneArrays(1);
        zone = 0;
    }
    if (zone < 0 || zone >= static_cast<int>(ambient_.size())) {
        zone = 0;
    }
    switch (light->type) {
    case LightEmitter::TypeAmbient:
        ambient_[static_cast<std::size_t>(zone)] = light;
        break;
    case LightEmitter::TypeDirectional:
        directional_[static_cast<std::size_t>(zone)] = light;
        break;
    case LightEmitter::TypePoint:
    case LightEmitter::TypeSpot:
        lights_.push_back(light);
        if (zonesReady_) {
            light->insertIntoZone(zoneNode(zone), SearchStatic);
        }
        maximumRange_ = std::max(maximumRange_, light->range);
        break;
    default:
        break;
    }
}

void LightManager::removeLight(LightEmitter* light) {
    if (light == nullptr) {
        return;
    }
    for (auto* list : {&ambient_, &directional_}) {
        auto it = std::find(list->begin(), list->end(), light);
        if (it != list->end()) {
            *it = nullptr;
        }
    }
    auto it = std::find(lights_.begin(), lights_.end(), light);
    if (it == lights_.end()) {
        return;
    }
    light->removeFromSearch();
    light->zoneNode = nullptr;
    *it = lights_.back();
    lights_.pop_back();
    maximumRange_ = 0.0f;
    for (LightEmitter* l : lights_) {
        maximumRange_ = std::max(maximumRange_, l->range);
    }
}

LightEmitter* LightManager::findLight(std::int32_t type, int zone) const {
    if (!zonesReady_) {
        zone = 0;
    }
    const auto inZone = [zone](const std::vector<LightEmitter*>& list) -> LightEmitter* {
        return zone >= 0 && zone < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(zone)]
                                                                 : nullptr;
    };
    if (type == LightEmitter::TypeDirectional) {
        return inZone(directional_);
    }
    if (type == LightEmitter::TypeAmbient) {
        return inZone(ambient_);
    }
    for (LightEmitter* l : lights_) {
        if (l->type == type) {
            return l;
        }
    }
    return nullptr;
}

LightEmitter* LightManager::findLightByName(const char* name) const {
    if (name == nullptr) {
        return nullptr;
    }
    for (LightEmitter* l : lights_) {
        if (l->name() != nullptr && equalsNoCase(l->name(), name)) {
            return l;
        }
    }
    return nullptr;
}

void LightManager::overrideAmbient(const float colour[4]) {
    if (savedAmbient_.empty()) {
        savedAmbient_.assign(ambient_.size() * 4, 0.0f);
    }
    for (std::size_t z = 0; z < ambient_.size(); ++z) {
        LightEmitter* l = ambient_[z];
        if (l == nullptr) {
            std::fill_n(savedAmbient_.begin() + static_cast<std::ptrdiff_t>(z * 4), 4, 0.0f);
            continue;
        }
        if (!ambientOverridden_) {
            std::copy_n(l->colour, 4, savedAmbient_.begin() + static_cast<std::ptrdiff_t>(z * 4));
        }
        std::copy_n(colour, 4, l->colour);
    }
    ambientOverridden_ = 1;
}

void LightManager::restoreAmbient() {
    if (savedAmbient_.empty()) {
        return;
    }
    for (std::size_t z = 0; z < ambient_.size(); ++z) {
        if (LightEmitter* l = ambient_[z]) {
            std::copy_n(savedAmbient_.begin() + static_cast<std::ptrdiff_t>(z * 4), 4, l->colour);
        }
    }
    ambientOverridden_ = 0;
}

} // namespace engine
