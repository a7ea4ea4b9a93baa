#include "engine/render/light_manager.h"

#include "engine/core/data/host_path.h"
#include "engine/render/light_emitter.h"
#include "engine/world/portal.h"
#include "engine/world/search_list.h"
#include "engine/world/search_method.h"
#include "engine/world/search_node.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

namespace engine {

int LightManager::zoneOf(const DynamicSearchableObject* object) const {
    if (!zonesReady_ || object == nullptr || object->registration() == nullptr ||
        object->registration()->node == nullptr) {
        return 0;
    }
    return object->registration()->node->zoneIndex;
}

const LightEmitter* LightManager::zoneLight(const std::vector<LightEmitter*>& list, int zone) const {
    return zone >= 0 && zone < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(zone)] : nullptr;
}

namespace {

struct Slots {
    float score[3] = {FltMax, FltMax, FltMax};
    const LightEmitter* light[3] = {nullptr, nullptr, nullptr};
    int worst = 0;

    // Ties go to the later slot.
    void findWorst() {
        if (score[0] > score[1] && score[0] > score[2]) {
            worst = 0;
        } else if (!(score[0] > score[1]) && score[1] > score[2]) {
            worst = 1;
        } else {
            worst = 2;
        }
    }
    void offer(const LightEmitter* l, float s) {
        if (s < score[worst]) {
            score[worst] = s;
            light[worst] = l;
            findWorst();
        }
    }
};

float distanceSquared(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

void copyColour(float out[4], const LightEmitter* light, float alpha) {
    for (int i = 0; i < 3; ++i) {
        out[i] = light != nullptr ? light->colour[i] : 0.0f;
    }
    out[3] = alpha;
}

void setAmbient(Matrix4& colours, const float ambient[3]) {
    for (int i = 0; i < 3; ++i) {
        colours.m[3][i] = ambient[i];
        colours.m[i][3] = ambient[i];
    }
    colours.m[3][3] = 1.0f;
}

} // namespace

void LightManager::computeObjectLighting(const DynamicSearchableObject* object, const Vec3& position,
                                         Lighting& out) const {
    const int zone = zoneOf(object);
    const LightEmitter* directional = zoneLight(directional_, zone);
    Slots slots;
    int filled = 0;
    const auto scoreOf = [&](const LightEmitter* l, float dSquared) {
        return lightAttenuationScore(*l, std::sqrt(dSquared), position);
    };
    const bool fewLights = (directional != nullptr ? 1 : 0) + static_cast<int>(lights_.size()) <= 3;
    if (fewLights) {
        for (const LightEmitter* l : lights_) {
            if (!l->isActive()) {
                continue;
            }
            const float d2 = distanceSquared(l->position, position);
            slots.light[filled] = l;
            // Out of range it keeps its slot at a strength of practically 0.
            slots.score[filled] = d2 < l->rangeSquared ? scoreOf(l, d2) : FltMax;
            ++filled;
        }
    } else {
        const auto consider = [&](const LightEmitter* l) {
            if (l == nullptr || !l->isActive()) {
                return;
            }
            const float d2 = distanceSquared(l->position, position);
            if (d2 < l->rangeSquared) {
                slots.offer(l, scoreOf(l, d2));
            }
        };
        SearchNode* node = zoneNode(zone);
        if (node == nullptr) {
            // Without light zones the list is the only place the lights are kept.
            for (const LightEmitter* l : lights_) {
                consider(l);
            }
        } else {
            const Vec3 half{maximumRange_, maximumRange_, maximumRange_, 1};
            SearchMethod* methods[2] = {node->staticMethod(), node->dynamicMethod()};
            if (methods[1] == methods[0]) {
                methods[1] = nullptr;
            }
            for (SearchMethod* method : methods) {
                if (method == nullptr || !method->beginBoxSearch(&position, &half, nullptr, nullptr)) {
                    continue;
                }
                while (SearchableObject* entry = method->nextResult()) {
                    if (entry->kind == SearchKindLight) {
                        consider(dynamic_cast<const LightEmitter*>(entry));
                    }
                }
                method->endSearch();
            }
        }
    }
    int directionalSlot = -1;
    if (directional != nullptr) {
        directionalSlot = fewLights ? filled : slots.worst;
        slots.light[directionalSlot] = directional;
        slots.score[directionalSlot] = 1.0f;
    }

    out.directions = Matrix4{};
    out.colours = Matrix4{};
    for (int i = 0; i < 3; ++i) {
        const LightEmitter* l = slots.light[i];
        if (l == nullptr) {
            continue;
        }
        const float strength = 1.0f / slots.score[i];
        Vec3 d;
        if (i == directionalSlot) {
            negate3(d, l->direction);
        } else {
            sub3(d, l->position, position);
            normalize3(d, d);
        }
        out.directions.m[i][0] = d.x;
        out.directions.m[i][1] = d.y;
        out.directions.m[i][2] = d.z;
        out.directions.m[i][3] = 1.0f;
        for (int c = 0; c < 3; ++c) {
            out.colours.m[c][i] = strength * l->colour[c];
        }
        out.colours.m[3][i] = strength;
    }
    out.directions.m[3][3] = 1.0f;

    float ambient[4];
    if (zoneCount_ > 1 && !lights_.empty()) {
        float blended[4];
        blendZoneLighting(object, position, ZoneBlendDistance, ambient, blended);
        if (directionalSlot >= 0) {
            for (int c = 0; c < 3; ++c) {
                out.colours.m[c][directionalSlot] = blended[c];
            }
        }
    } else {
        copyColour(ambient, zoneLight(ambient_, zone), 1.0f);
    }
    setAmbient(out.colours, ambient);
}

void LightManager::blendZoneLighting(const DynamicSearchableObject* object, const Vec3& position,
                                     float blendDistance, float ambientOut[4],
                                     float directionalOut[4]) const {
    const int zone = zoneOf(object);
    copyColour(ambientOut, zoneLight(ambient_, zone), 1.0f);
    copyColour(directionalOut, zoneLight(directional_, zone), 0.0f);
    const SearchNode* node =
        object != nullptr && object->registration() != nullptr ? object->registration()->node : nullptr;
    if (node == nullptr) {
        return;
    }
    float weights = 0.0f, ambientSum[3] = {}, directionalSum[3] = {};
    for (const SearchNode::PortalLink& link : node->portalLinks()) {
        float p = 0.0f;
        if (link.portal == nullptr || link.neighbour == nullptr ||
            !link.portal->touchesSphere(position, blendDistance, &p)) {
            continue;
        }
        const float w = blendDistance - p;
        weights += w;
        const int other = zonesReady_ ? link.neighbour->zoneIndex : 0;
        if (const LightEmitter* a = zoneLight(ambient_, other)) {
            for (int c = 0; c < 3; ++c) {
                ambientSum[c] += a->colour[c] * w;
            }
        }
        if (const LightEmitter* d = zoneLight(directional_, other)) {
            for (int c = 0; c < 3; ++c) {
                directionalSum[c] += d->colour[c] * w;
            }
        }
    }
    if (weights != 0.0f) {
        const float c = 1.0f / (blendDistance + weights);
        for (int i = 0; i < 3; ++i) {
            ambientOut[i] = c * ambientSum[i] + blendDistance * c * ambientOut[i];
            directionalOut[i] = c * directionalSum[i] + blendDistance * c * directionalOut[i];
        }
    }
}

void LightManager::getDirectionalLighting(Lighting& out, int zone) const {
    out.directions = Matrix4{};
    out.colours = Matrix4{};
    if (!zonesReady_) {
        zone = 0;
    }
    if (const LightEmitter* d = zoneLight(directional_, zone)) {
        out.directions.m[0][0] = -d->direction.x;
        out.directions.m[0][1] = -d->direction.y;
        out.directions.m[0][2] = -d->direction.z;
        for (int c = 0; c < 3; ++c) {
            out.colours.m[c][0] = d->colour[c];
        }
    }
    if (const LightEmitter* a = zoneLight(ambient_, zone)) {
        setAmbient(out.colours, a->colour);
    }
}

void LightManager::computeVertexColours(const Matrix4& object, int count, const void* normals,
                                        int normalStride, void* records, int zone) const {
    if (!zonesReady_) {
        zone = 0;
    }
    const LightEmitter* d = zoneLight(directional_, zone);
    const LightEmitter* a = zoneLight(ambient_, zone);
    Vec3 toward{0, 0, 0, 1};
    float diffuse[4], ambient[4];
    copyColour(diffuse, d, 0.0f);
    copyColour(ambient, a, 0.0f);
    if (d != nullptr) {
        Matrix4 inverse;
        invertRigid(inverse, object);
        transformPoint(toward, d->position, inverse);
        normalize3(toward, toward);
    }
    const auto pack = [](const float c[3]) {
        return packColourBytes(c[0] * 255.0f, c[1] * 255.0f, c[2] * 255.0f, 255.0f);
    };
    const std::uint32_t base = pack(ambient);
    const auto* n = static_cast<const std::uint8_t*>(normals);
    auto* r = static_cast<std::uint8_t*>(records);
    for (int k = 0; k < count; ++k, n += normalStride, r += 32) {
        float normal[3];
        std::memcpy(normal, n, sizeof normal);
        const float e = -(toward.x * normal[0] + toward.y * normal[1] + toward.z * normal[2]);
        std::uint32_t colour = base;
        if (e > 0.0f) {
            float lit[3];
            for (int c = 0; c < 3; ++c) {
                lit[c] = std::min(1.0f, e * diffuse[c] + ambient[c]);
            }
            colour = pack(lit);
        }
        const std::uint32_t zero = 0;
        std::memcpy(r + 16, &colour, 4);
        std::memcpy(r + 20, &zero, 4);
    }
}

} // namespace engine
