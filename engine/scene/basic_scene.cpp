#include "engine/scene/basic_scene.h"

#include "engine/core/data/data_access.h"
#include "engine/core/data/host_path.h"
#include "engine/core/data/param_file.h"
#include "engine/core/data/string_helpers.h"
#include "engine/core/math/math_random.h"
#include "engine/physics/collision_object.h"
#include "engine/physics/collision_query.h"
#include "engine/physics/terrain_collision_grid.h"
#include "engine/render/distance_fade.h"
#include "engine/render/fog.h"
#include "engine/render/light_emitter.h"
#include "engine/render/light_flare.h"
#include "engine/render/light_manager.h"
#include "engine/render/projected_shadow.h"
#include "engine/render/renderable_object.h"
#include "engine/render/sky_cube.h"
#include "engine/scene/collision_object_model.h"
#include "engine/scene/eco_system.h"
#include "engine/scene/scene_sound.h"
#include "engine/scene/scene_views.h"
#include "engine/scene/static_model.h"
#include "engine/scene/terrain.h"
#include "engine/scene/terrain_shadow.h"
#include "engine/world/portal.h"
#include "engine/world/search_list.h"
#include "engine/world/search_node.h"
#include "engine/world/streaming_manager.h"
#include "engine/world/velmiran_object.h"
#include "engine/world/visibility_quad_tree.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace engine {

BasicScene* BasicScene::current = nullptr;

namespace {

constexpr int ListBlock = 1024;
constexpr float SmallestQuadTreeCell = 96.0f;
constexpr int MaxVisibleEntries = 5000;
constexpr float ZoneFogReach = 200.0f;
// Each sky is drawn this far above the camera, and the drawing takes it off again.
constexpr float SkyHeightOffset = 1024.0f;

template <typename... Args> void warn(const char* format, Args... args) {
    platform::trace(platform::TraceLevel::Warning, "Scene", format, args...);
}

} // namespace

BasicScene::BasicScene(bool active) : GameObject(active) {
    cameraFlashModelCounter() = 0;
    current = this;
}

bool BasicScene::isChild(const GameObject* object) const {
    for (const GameObject* c = firstChild(); c != nullptr; c = c->nextSibling()) {
        if (c == object) {
            return true;
        }
    }
    return false;
}

void BasicScene::releaseChild(GameObject* child) {
    // A scene released through its last reference has let its children go already.
    if (child != nullptr && isChild(child)) {
        child->release();
    }
}

BasicScene::~BasicScene() {
    // The shadows' receivers read the terrain: they go first.
    releaseShadows();
    // Everything entered in the zones goes before the zones themselves.
    releaseChild(soundGroup_);
    releaseChild(staticModelRoot_);
    releaseChild(collisionModelRoot_);
    releaseChild(lightRoot_);
    releaseChild(fog_);
    for (SkyCubeEntry& entry : skyCubes_) {
        releaseChild(entry.cube);
        entry.cube = nullptr;
    }
    releaseChild(terrain);
    releaseChild(terrainGrid_);
    releaseChild(ecosystem_);
    releaseChild(zoneRoot_);
    soundGroup_ = staticModelRoot_ = collisionModelRoot_ = lightRoot_ = zoneRoot_ = nullptr;
    fog_ = nullptr;
    terrain = nullptr;
    terrainGrid_ = nullptr;
    ecosystem_ = nullptr;
    sounds_.clear();
    models_.clear();
    modelOfObject_.clear();
    collisionModels_.clear();
    lights_.clear();
    portals_.clear();
    renderNodes_.clear();
    collisionNodes_.clear();
    zones_.clear();
    if (distanceFade_ != nullptr) {
        distanceFade_->release();
        distanceFade_ = nullptr;
    }
    if (LightManager* manager = LightManager::current()) {
        manager->clearZones();
    }
    for (SearchMethod* m : methods_) {
        if (m != nullptr) {
            m->release();
        }
    }
    methods_.clear();
    if (current == this) {
        current = nullptr;
    }
}

std::unique_ptr<ParamFile> BasicScene::openParamFile(const std::string& path) {
    auto file = std::make_unique<ParamFile>();
    if (!file->load(path)) {
        return nullptr;
    }
    return file;
}

std::vector<int> BasicScene::numberedSections(std::initializer_list<const char*> bases, int count) const {
    std::vector<int> numbers;
    if (!sceneFile_ || count <= 0) {
        return numbers;
    }
    // A missing numbered section is skipped, so only the numbers the file holds are walked,
    // whatever the count says.
    char name[256];
    for (int i = 0; i < sceneFile_->sectionCount(); ++i) {
        if (!sceneFile_->sectionName(i, name, sizeof name)) {
            continue;
        }
        for (const char* base : bases) {
            const std::size_t length = std::strlen(base);
            if (std::strlen(name) <= length || !equalsNoCase(std::string_view(name, length), base)) {
                continue;
            }
            const char* digits = name + length;
            char* end = nullptr;
            const long n = std::strtol(digits, &end, 10);
            if (end != digits && *end == '\0' && n >= 1 && n <= count) {
                numbers.push_back(static_cast<int>(n));
            }
        }
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

int BasicScene::loadScene(const char* path, int shadowCount, int objectReceivers, int terrainReceivers,
                          int dynamicReceivers) {
    initialize();
    if (!openSceneFile(path)) {
        warn("%s: the scene file cannot be read", path != nullptr ? path : "");
        return 0;
    }
    const int read = readSceneInfo(1, 1);
    closeSceneFile();
    if (!read) {
        return 0;
    }
    if (openSolFile(sceneName_.c_str())) {
        loadStaticModels();
        loadCollisionObjects();
        closeSceneFile();
    }
    if (openAudioFile(sceneName_.c_str()) == 1) {
        loadSounds();
        closeAudioFile();
    }
    createSkyCubes();
    loadTerrain(0, 0, 0);
    if (!createEcosystem(ecosystemCollide, ecosystemLoadShrubbery)) {
        warn("%s: the vegetation did not load", sceneName_.c_str());
    }
    createShadows(shadowCount, objectReceivers, terrainReceivers, dynamicReceivers);
    return 1;
}

int BasicScene::openSceneFile(const char* path) {
    return openSceneFileForms(path, {".scn"});
}

int BasicScene::openSceneFileForms(const char* path, std::initializer_list<const char*> extensions) {
    const std::string p = path != nullptr ? path : "";
    const std::size_t slash = p.find_last_of('\\');
    sceneFolder_ = dataRoot_ + (slash == std::string::npos ? "" : p.substr(0, slash + 1));
    sceneName_ = slash == std::string::npos ? p : p.substr(slash + 1);
    sceneFile_.reset();
    for (const char* extension : extensions)
        if ((sceneFile_ = openParamFile(sceneFolder_ + sceneName_ + extension))) return 1;
    return 0;
}

void BasicScene::closeSceneFile() {
    sceneFile_.reset();
}

int BasicScene::openSolFile(const char* name) {
    return openSolFileForms(name, {".sol"});
}

int BasicScene::openSolFileForms(const char* name, std::initializer_list<const char*> extensions) {
    closeSceneFile();
    std::string path = sceneFolder_ + (name != nullptr ? name : "");
    for (const char* extension : extensions) {
        setFileExtension(path, extension);
        if ((sceneFile_ = openParamFile(path))) return 1;
    }
    return 0;
}

int BasicScene::openAudioFile(const char* name) {
    return openAudioFileForms(name, {".aud"});
}

int BasicScene::openAudioFileForms(const char* name, std::initializer_list<const char*> extensions) {
    audioFile_.reset();
    std::string path = sceneFolder_ + (name != nullptr ? name : "");
    for (const char* extension : extensions) {
        setFileExtension(path, extension);
        if ((audioFile_ = openParamFile(path))) return 1;
    }
    return 0;
}

void BasicScene::closeAudioFile() {
    audioFile_.reset();
}

void BasicScene::readPlayerStart() {
    ParamFile& f = *sceneFile_;
    if (!f.selectSection("SceneInfo")) {
        playerStart_ = PlayerStart{};
        return;
    }
    playerStart_.position = readParamVector(f, "DefaultStartPosition", Vec3{0, 0, 0, 1});
    playerStart_.direction = readParamVector(f, "DefaultStartDirection", Vec3{0, 0, 1, 1});
    playerStart_.zone = indexFromNumber(readParamInt(f, "DefaultStartZone", 1));
}

int BasicScene::readSceneInfo(int loadStaticModelsFlag, int loadCollisionObjectsFlag) {
    if (!sceneFile_) {
        return 0;
    }
    ParamFile& f = *sceneFile_;
    displayName_.clear();
    zoneCountRead_ = 1;
    portalCountRead_ = 0;
    if (f.selectSection("SceneInfo")) {
        displayName_ = readParamText(f, "SceneName", "");
        portalCountRead_ = readParamInt(f, "NumPortals", 0);
        zoneCountRead_ = readParamInt(f, "NumZones", 1);
        useEnvironmentNode_ = readParamInt(f, "UseEnvironmentNode", 0);
        materialLodUseFeet_ = readParamInt(f, "MaterialLODUseFeet", 0);
    }
    readPlayerStart();
    if (zoneCountRead_ < 0 || zoneCountRead_ > MaxZones) {
        warn("%s: the scene names an impossible number of zones (%d)", sceneName_.c_str(), zoneCountRead_);
        return 0;
    }
    if (portalCountRead_ < 0 || portalCountRead_ > MaxPortals) {
        warn("%s: the scene names an impossible number of portals (%d)", sceneName_.c_str(),
             portalCountRead_);
        return 0;
    }
    environment_.reset();
    if (f.selectSection("Environment")) {
        environment_ = std::make_unique<EnvironmentInfo>();
        environment_->read(f, zoneCountRead_, dataRoot_);
    }
    fogInfo_.reset();
    if (f.selectSection("Fog")) {
        fogInfo_ = std::make_unique<FogInfo>();
        fogInfo_->read(f);
    }
    distanceFadeInfo_.reset();
    if (f.selectSection("DistanceFade")) {
        distanceFadeInfo_ = std::make_unique<DistanceFadeInfo>();
        distanceFadeInfo_->read(f);
    }
    zoneInfos_.assign(static_cast<std::size_t>(zoneCountRead_), ZoneInfo{});
    for (int z = 0; z < zoneCountRead_; ++z) {
        ZoneInfo& info = zoneInfos_[static_cast<std::size_t>(z)];
        info.read(f, z, fogInfo_.get());
        if (environment_ && environment_->numberOfSkyCubes > 0) {
            info.cubeIndex = environment_->cubeFileForZone[static_cast<std::size_t>(z)];
        }
    }
    portalInfos_.assign(static_cast<std::size_t>(portalCountRead_), PortalInfo{});
    for (int p = 0; p < portalCountRead_; ++p) {
        if (f.selectSection("Portal" + std::to_string(p + 1))) {
            portalInfos_[static_cast<std::size_t>(p)].read(f);
        }
    }
    numberOfLights_ = 0;
    forceLightGraph_ = 0;
    if (f.selectSection("Lights")) {
        numberOfLights_ = readParamInt(f, "NumberOfLights", 0);
        forceLightGraph_ = readParamInt(f, "ForceLightGraphCreation", 0);
    }
    createZones(forceLightGraph_);
    createLights();
    findSunDirection();
    createFog();
    createDistanceFade();
    readInstanceMasters();
    if (loadStaticModelsFlag) {
        loadStaticModels();
    }
    if (loadCollisionObjectsFlag) {
        loadCollisionObjects();
    }
    zoneFogFilters_.clear();
    for (const ZoneInfo& info : zoneInfos_) {
        if (info.hasFog) {
            sceneFlags_ |= FlagZoneFog;
        }
    }
    if ((sceneFlags_ & FlagZoneFog) != 0) {
        // Visibility, haziness and the three colour channels.
        zoneFogFilters_.assign(5, ScalarFilter(1.0f, 0.1f, FltMax));
    }
    wind_ = Vec3{0, 0, 1, 1};
    flashEnabled_ = 0;
    if (f.selectSection("Environment")) {
        wind_ = readParamVector(f, "Wind", Vec3{0, 0, 1, 1});
        bool present = false;
        flashMinIdle_ = readParamFloat(f, "AmbientColorFlashMinIdleTime", 0.0f, &present);
        flashEnabled_ = present ? 1 : 0;
        flashIdle_ = readParamFloat(f, "AmbientColorFlashIdleTime", 0.0f);
        flashMinDuration_ = readParamFloat(f, "AmbientColorFlashMinDuration", 0.0f);
        flashDuration_ = readParamFloat(f, "AmbientColorFlashDuration", 0.0f);
        const std::array<float, 4> c = readParamColour(f, "AmbientColorFlashColorRGB", "undef");
        // Half of each channel, on the lights' 0..1 scale.
        for (int i = 0; i < 3; ++i) {
            flashColour_[i] = c[static_cast<std::size_t>(i)] / 255.0f * 0.5f;
        }
        flashColour_[3] = 1.0f;
        flashStart_ = flashIdle_;
        flashEnd_ = flashDuration_;
        flashTimer_ = 0.0f;
    }
    if (f.selectSection("VelmiranTerrain")) {
        bool present = false;
        const std::string file = readParamText(f, "File", "", &present);
        const Vec3 position = readParamVector(f, "Position", Vec3{0, 0, 0, 1});
        if (present) {
            loadTerrainCollisionGrid(withoutExtension(file).c_str(), position);
        }
    }
    return 1;
}

void BasicScene::quadTreeBounds(int zone, float out[4], bool* ok) const {
    if (environment_) {
        out[0] = environment_->xMin;
        out[1] = environment_->zMin;
        out[2] = environment_->xMax;
        out[3] = environment_->zMax;
    } else {
        // Without an environment the zone's own extent bounds its trees.
        const ZoneInfo& info = zoneInfos_[static_cast<std::size_t>(zone)];
        out[0] = info.xMin;
        out[1] = info.zMin;
        out[2] = info.xMax;
        out[3] = info.zMax;
    }
    *ok = std::isfinite(out[0]) && std::isfinite(out[1]) && std::isfinite(out[2]) && std::isfinite(out[3]) &&
          out[2] > out[0] && out[3] > out[1];
}

SearchMethod* BasicScene::makeMethod(SearchType type, int zone) {
    if (type == SearchType::List) {
        return new SearchList(ListBlock);
    }
    float b[4];
    bool ok = false;
    quadTreeBounds(zone, b, &ok);
    if (!ok) {
        warn("%s: zone %d has no extent for its quad trees; it gets none", sceneName_.c_str(), zone + 1);
        return nullptr;
    }
    auto* tree = new VisibilityQuadTree();
    tree->setBounds(b[0], -FltMax, b[1], b[2], FltMax, b[3], SmallestQuadTreeCell);
    tree->setMaxVisible(MaxVisibleEntries);
    return tree;
}

int BasicScene::createZones(int forceLightGraph) {
    const int count = static_cast<int>(zoneInfos_.size());
    if (zoneRoot_ == nullptr) {
        zoneRoot_ = new GameObject(true);
        addChild(zoneRoot_, EventKeyDown);
    }
    methods_.assign(static_cast<std::size_t>(count) * 4, nullptr);
    for (int z = 0; z < count; ++z) {
        auto* render = new SearchNode(true);
        auto* collision = new SearchNode(true);
        render->zoneIndex = z;
        collision->zoneIndex = z;
        const ZoneInfo& info = zoneInfos_[static_cast<std::size_t>(z)];
        render->setExclusionList(info.exclusionList.data(), static_cast<int>(info.exclusionList.size()));
        renderNodes_.push_back(render);
        collisionNodes_.push_back(collision);
        zones_.push_back(Zone{render, collision});
    }
    LightManager* manager = LightManager::current();
    if (manager != nullptr) {
        if (forceLightGraph != 0 || count > 1 || numberOfLights_ > 2) {
            manager->createZones(count);
        } else {
            manager->setZoneCount(count);
        }
    }
    for (int z = 0; z < count; ++z) {
        const std::vector<int>& supers = zoneInfos_[static_cast<std::size_t>(z)].superSearchNodes;
        renderNodes_[static_cast<std::size_t>(z)]->setSuperSearchNodes(
            supers.data(), static_cast<int>(supers.size()), renderNodes_.data(), count);
        collisionNodes_[static_cast<std::size_t>(z)]->setSuperSearchNodes(
            supers.data(), static_cast<int>(supers.size()), collisionNodes_.data(), count);
    }
    for (std::size_t p = 0; p < portalInfos_.size(); ++p) {
        const PortalInfo& info = portalInfos_[p];
        auto* portalObject = new Portal();
        portalObject->setup(info.vertices, info.zoneA, info.zoneB, info.startEnabled);
        zoneRoot_->addChild(portalObject, 0);
        portals_.push_back(portalObject);
        portalLinked_.push_back(false);
        if (info.startEnabled != 0) {
            openPortal(static_cast<int>(p));
        }
    }
    portalInfos_.clear();
    for (int z = 0; z < count; ++z) {
        zoneRoot_->addChild(renderNodes_[static_cast<std::size_t>(z)], EventKeyDown);
        zoneRoot_->addChild(collisionNodes_[static_cast<std::size_t>(z)], 0);
        createStaticSearchMethods(z);
        createDynamicSearchMethods(z);
    }
    return 1;
}

const ZoneInfo* BasicScene::zoneForMethods(int zone) const {
    if (zone < 0 || zone >= static_cast<int>(zoneInfos_.size())) {
        return nullptr;
    }
    const ZoneInfo& info = zoneInfos_[static_cast<std::size_t>(zone)];
    return info.valid ? &info : nullptr;
}

int BasicScene::createStaticSearchMethods(int zone) {
    const ZoneInfo* found = zoneForMethods(zone);
    if (found == nullptr) {
        return 0;
    }
    const ZoneInfo& info = *found;
    SearchMethod* drawing = makeMethod(info.staticVisibility, zone);
    SearchMethod* collision = nullptr;
    const bool ecosystemZone = environment_ && zone == environment_->ecosystemZone;
    if (ecosystemZone && info.staticVisibility == SearchType::QuadTree &&
        info.staticCollision == SearchType::QuadTree && drawing != nullptr) {
        // The vegetation of this zone is searched by drawing and collision alike.
        collision = drawing;
        collision->addRef();
    } else {
        collision = makeMethod(info.staticCollision, zone);
    }
    renderNodes_[static_cast<std::size_t>(zone)]->setStaticSearchMethod(drawing);
    collisionNodes_[static_cast<std::size_t>(zone)]->setStaticSearchMethod(collision);
    methods_[static_cast<std::size_t>(zone) * 4 + 0] = drawing;
    methods_[static_cast<std::size_t>(zone) * 4 + 2] = collision;
    return drawing != nullptr && collision != nullptr ? 1 : 0;
}

int BasicScene::createDynamicSearchMethods(int zone) {
    const ZoneInfo* found = zoneForMethods(zone);
    if (found == nullptr) {
        return 0;
    }
    const ZoneInfo& info = *found;
    SearchMethod* drawing = makeMethod(info.dynamicVisibility, zone);
    SearchMethod* collision = makeMethod(info.dynamicCollision, zone);
    renderNodes_[static_cast<std::size_t>(zone)]->setDynamicSearchMethod(drawing);
    collisionNodes_[static_cast<std::size_t>(zone)]->setDynamicSearchMethod(collision);
    methods_[static_cast<std::size_t>(zone) * 4 + 1] = drawing;
    methods_[static_cast<std::size_t>(zone) * 4 + 3] = collision;
    return drawing != nullptr && collision != nullptr ? 1 : 0;
}

void BasicScene::linkPortal(int p, bool link) {
    Portal* portalObject = portals_[static_cast<std::size_t>(p)];
    const int a = portalObject->zoneA, b = portalObject->zoneB;
    const int count = static_cast<int>(renderNodes_.size());
    if (a < 0 || b < 0 || a >= count || b >= count) {
        // A portal to a zone the scene does not have joins nothing.
        if (link) {
            warn("%s: portal %d joins a zone the scene does not have", sceneName_.c_str(), p + 1);
        }
        return;
    }
    for (auto* nodes : {&renderNodes_, &collisionNodes_}) {
        SearchNode::linkBothWays((*nodes)[static_cast<std::size_t>(a)], (*nodes)[static_cast<std::size_t>(b)],
                                 portalObject, link);
    }
    if (LightManager* manager = LightManager::current()) {
        if (link) {
            manager->connectZones(a, b, portalObject);
        } else {
            manager->disconnectZones(a, b, portalObject);
        }
    }
    portalLinked_[static_cast<std::size_t>(p)] = link;
}

void BasicScene::openPortal(int p) {
    if (p < 0 || p >= portalCount() || portalLinked_[static_cast<std::size_t>(p)]) {
        return;
    }
    linkPortal(p, true);
}

void BasicScene::closePortal(int p) {
    if (p < 0 || p >= portalCount() || !portalLinked_[static_cast<std::size_t>(p)]) {
        return;
    }
    linkPortal(p, false);
}

void BasicScene::setPortalZones(int p, int zoneA, int zoneB) {
    if (p < 0 || p >= portalCount()) {
        return;
    }
    Portal* portalObject = portals_[static_cast<std::size_t>(p)];
    const int a = zoneA < 0 ? portalObject->zoneA : zoneA;
    const int b = zoneB < 0 ? portalObject->zoneB : zoneB;
    if (a == portalObject->zoneA && b == portalObject->zoneB) {
        return;
    }
    const bool linked = portalLinked_[static_cast<std::size_t>(p)];
    if (linked) {
        linkPortal(p, false);
    }
    portalObject->zoneA = a;
    portalObject->zoneB = b;
    if (linked) {
        linkPortal(p, true);
    }
}

int BasicScene::createLights() {
    if (!sceneFile_ || !sceneFile_->selectSection("Lights")) {
        return 0;
    }
    if (numberOfLights_ == 0) {
        numberOfLights_ = readParamInt(*sceneFile_, "NumberOfLights", 0);
    }
    if (numberOfLights_ <= 0) {
        return 0;
    }
    if (numberOfLights_ > MaxLights) {
        warn("%s: more lights than the scene can hold; the first %d are made", sceneName_.c_str(), MaxLights);
        numberOfLights_ = MaxLights;
    }
    if (lightRoot_ == nullptr) {
        lightRoot_ = new GameObject(true);
        addChild(lightRoot_, EventAll);
    }
    lights_.assign(static_cast<std::size_t>(numberOfLights_), nullptr);
    for (const int i : numberedSections({"Light"}, numberOfLights_)) {
        if (!sceneFile_->selectSection("Light" + std::to_string(i))) {
            continue;
        }
        if (LightEmitter* l = createLight(i - 1)) {
            lightRoot_->addChild(l, EventAll);
            lights_[static_cast<std::size_t>(i - 1)] = l;
        }
    }
    return 1;
}

namespace {

std::uint32_t flashPatternBits(const std::string& text) {
    std::uint32_t bits = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::size_t first = start;
        while (first < end && text[first] == ' ') {
            ++first;
        }
        bits = bits << 1 | (first < end && text[first] == '0' ? 0u : 1u);
        start = end + 1;
    }
    return bits;
}

} // namespace

LightEmitter* BasicScene::createLight(int) {
    ParamFile& f = *sceneFile_;
    int type = lightTypeFromName(readParamText(f, "Type", "none").c_str());
    if (type == LightEmitter::TypeNone) {
        type = LightEmitter::TypeAmbient;
    }
    bool colourGiven = false;
    std::array<float, 4> colour = readParamColour(f, "ColorRGB", "none", &colourGiven);
    if (!colourGiven) {
        // A light that names no colour is white.
        colour = {255, 255, 255, 255};
    }
    const int zone = indexFromNumber(readParamInt(f, "InitialZone", 1));
    const std::string refName = readParamText(f, "RefName", "");
    LightManager* manager = LightManager::current();
    if (type == LightEmitter::TypeAmbient) {
        auto* light = new LightEmitter(true);
        light->setup(type, colour[0], colour[1], colour[2], colour[3], nullptr, nullptr, nullptr, 0.0f);
        if (manager != nullptr) {
            manager->addLight(light, zone);
        }
        if (!refName.empty()) {
            light->setName(refName.c_str());
        }
        return light;
    }
    const Vec3 position = readParamVector(f, "Position", Vec3{0, 0, 0, 1});
    bool given = false;
    Vec3 direction = readParamVector(f, "Direction", Vec3{0, 0, 0, 1}, &given);
    if (!given) {
        direction = readParamVector(f, "LookVector", Vec3{0, 0, 0, 1}, &given);
    }
    if (!given) {
        const Vec3 target = readParamVector(f, "TargetPosition", Vec3{0, 0, 0, 1}, &given);
        if (given) {
            direction = Vec3{target.x - position.x, target.y - position.y, target.z - position.z, 0};
        }
    }
    const Vec3 attenuation = readParamVector(f, "Attenuation", Vec3{1, 0, 0, 1});
    const float range = readParamFloat(f, "Range", 0.0f);
    const float inner = readParamFloat(f, "InnerConeAngle", 30.0f);
    const float outer = readParamFloat(f, "OuterConeAngle", 45.0f);
    readParamInt(f, "CastsShadows", 1);
    const float shadowIntensity = readParamFloat(f, "ShadowIntensity", -1.0f);
    bool shadowColourGiven = false;
    const std::array<float, 4> shadowColour = readParamColour(f, "ShadowRGB", "none", &shadowColourGiven);
    const int emits = readParamInt(f, "EmitsLight", 1);
    const int hasFlare = readParamInt(f, "HasLightFlare", 0);
    if (manager != nullptr) {
        if (shadowIntensity > 0.0f) {
            manager->shadowColourEnabled = 1;
            manager->shadowIntensity = shadowIntensity * 255.0f;
        }
        if (shadowColourGiven) {
            for (int i = 0; i < 3; ++i) {
                manager->shadowColour[i] = 2.0f * shadowColour[static_cast<std::size_t>(i)];
            }
        }
    }
    if (emits == 0 && hasFlare == 0) {
        return nullptr;
    }
    auto* light = new LightEmitter(true);
    light->setup(type, colour[0], colour[1], colour[2], colour[3], &position, &direction, &attenuation,
                 range);
    if (type == LightEmitter::TypeSpot) {
        light->setConeAngles(inner, outer);
    }
    if (emits != 0 && manager != nullptr) {
        manager->addLight(light, zone);
    }
    if (hasFlare != 0) {
        const std::array<float, 4> c = readParamColour(f, "LightFlareColorRGB", "undef");
        const float size = readParamFloat(f, "LightFlareSize", 1.0f);
        const std::string texture = readParamText(f, "LightFlareTextureMapName", "none");
        const int turning = readParamInt(f, "LightFlareTurning", 1);
        auto* flare = new LightFlare(true);
        flare->setup(position, packColourBytes(c[0], c[1], c[2], c[3]), size, texture.c_str(), turning);
        flare->insertIntoZone(getRenderSearchNode(zone), SearchStatic);
        light->attachFlare(flare);
    }
    if (!refName.empty()) {
        light->setName(refName.c_str());
    }
    if (readParamInt(f, "HasFlasher", 0) != 0) {
        bool patternGiven = false;
        const std::string pattern = readParamText(f, "FlashPattern", "none", &patternGiven);
        const float period = readParamFloat(f, "FlashPeriod", 1.0f);
        const float filter = readParamFloat(f, "FlashFilter", 1.0f);
        if (patternGiven) {
            light->setFlasher(flashPatternBits(pattern), period, filter);
        }
    }
    return light;
}

void BasicScene::findSunDirection() {
    if (LightManager* manager = LightManager::current()) {
        if (LightEmitter* sun = manager->findLight(LightEmitter::TypeDirectional, 0)) {
            sunDirection_ = sun->direction;
            return;
        }
    }
    for (auto it = lights_.rbegin(); it != lights_.rend(); ++it) {
        if (*it != nullptr && (*it)->type == LightEmitter::TypeDirectional) {
            sunDirection_ = (*it)->direction;
            return;
        }
    }
    sunDirection_ = Vec3{0, 0, 0, 1};
}

int BasicScene::createFog() {
    if (!fogInfo_) {
        return 1;
    }
    const FogInfo& info = *fogInfo_;
    fog_ = new Fog(true);
    fog_->init(packColourBytes(info.colour[0], info.colour[1], info.colour[2], info.colour[3]),
               info.visibility, info.haziness, info.maximumDistance, info.minimumDistance, 64.0f);
    addChild(fog_, EventTick | EventPrepareGeometry | EventRender3D);
    fogInfo_.reset();
    return 1;
}

int BasicScene::createDistanceFade() {
    if (!distanceFadeInfo_) {
        return 1;
    }
    const DistanceFadeInfo& info = *distanceFadeInfo_;
    distanceFade_ = new DistanceFade(true);
    distanceFade_->setup(info.startFade, info.endFade, info.nearPlane, info.farPlane);
    distanceFadeInfo_.reset();
    return 1;
}

int BasicScene::readInstanceMasters() {
    instanceMasters_.clear();
    if (!sceneFile_ || !sceneFile_->selectSection("InstanceMasters")) {
        return 0;
    }
    const int count = readParamInt(*sceneFile_, "NumberOfInstanceMasters", 0);
    for (const int i : numberedSections({"InstanceMaster"}, count)) {
        if (sceneFile_->selectSection("InstanceMaster" + std::to_string(i))) {
            instanceMasters_.push_back(readParamText(*sceneFile_, "Model", ""));
        }
    }
    return 1;
}

engine::StaticModel* BasicScene::createStaticModel(ParamFile& file) {
    const std::string type = readParamText(file, "Type", "StaticModel");
    if (equalsNoCase(type, "CameraFollowing")) {
        return new CameraFollowingModel(true);
    }
    if (equalsNoCase(type, "Shelled")) {
        return new ShelledStaticModel(true);
    }
    if (equalsNoCase(type, "TerrainScreenSpace")) {
        return new TerrainScreenSpaceStaticModel(true);
    }
    return new engine::StaticModel(true);
}

CollisionObjectModel* BasicScene::createCollisionObjectModel(ParamFile& file) {
    if (equalsNoCase(readParamText(file, "TypeID", "StaticCollision"), "WaterObject")) {
        return new WaterCollisionObjectModel(true);
    }
    return new CollisionObjectModel(true);
}

int BasicScene::loadStaticModels() {
    if (!sceneFile_) {
        return 0;
    }
    ParamFile& f = *sceneFile_;
    const int count = f.selectSection("StaticModels") ? readParamInt(f, "NumberOfStaticModels", 0) : 0;
    if (staticModelRoot_ == nullptr) {
        staticModelRoot_ = new GameObject(true);
        addChild(staticModelRoot_, EventPrepareGeometry);
    }
    // A streamed world would add its models here; this system has none.
    if (StreamingManager* streaming = StreamingManager::current()) {
        if (streaming->streamedModelCount(0) > 0) {
            std::vector<GameObject*> streamed;
            streaming->createStreamedStaticModels(this, &streamed, staticModelRoot_);
        }
    }
    for (const int i : numberedSections({"Model"}, count)) {
        if (!f.selectSection("Model" + std::to_string(i))) {
            continue;
        }
        engine::StaticModel* model = createStaticModel(f);
        if (model == nullptr) {
            continue;
        }
        if (!model->read(&f, this)) {
            model->release();
            continue;
        }
        staticModelRoot_->addChild(model, model->getEventMask());
        models_.push_back(model);
        modelOfObject_[model->renderable] = model;
        staticModels.push_back(LevelStaticModel{model->renderable, model->refName, 0});
    }
    return 1;
}

int BasicScene::loadCollisionObjects() {
    if (!sceneFile_) {
        return 0;
    }
    ParamFile& f = *sceneFile_;
    int count = 0;
    const char* base = "Object";
    if (f.selectSection("CollisionObjects")) {
        count = readParamInt(f, "NumberOfCollisionObjects", 0);
    } else if (f.selectSection("StaticModels")) {
        count = readParamInt(f, "NumberOfStaticModels", 0);
        base = "Model";
    }
    if (collisionModelRoot_ == nullptr) {
        collisionModelRoot_ = new GameObject(true);
        addChild(collisionModelRoot_, 0);
    }
    if (StreamingManager* streaming = StreamingManager::current()) {
        if (streaming->streamedModelCount(2) > 0) {
            std::vector<GameObject*> streamed;
            streaming->createStreamedCollisionModels(this, &streamed, collisionModelRoot_, 0);
        }
    }
    for (const int i : numberedSections({base, "Model"}, count)) {
        const std::string number = std::to_string(i);
        if (!f.selectSection("Object" + number) && !f.selectSection("Model" + number)) {
            continue;
        }
        CollisionObjectModel* model = createCollisionObjectModel(f);
        if (model == nullptr) {
            continue;
        }
        if (!model->read(&f, this)) {
            model->release();
            continue;
        }
        collisionModelRoot_->addChild(model, 0);
        collisionModels_.push_back(model);
    }
    return 1;
}

int BasicScene::loadSounds() {
    if (!audioFile_) {
        return 0;
    }
    if (soundGroup_ == nullptr) {
        soundGroup_ = createSceneSoundGroup();
        addChild(soundGroup_, EventTick);
    }
    loadAmbientSounds();
    loadVelmiranSounds();
    return 1;
}

namespace {

int loadSoundList(ParamFile& file, const char* countKey, const char* prefix, SceneSound::Kind kind,
                  GameObject* group, BasicScene* scene, std::vector<SceneSound*>& list,
                  const std::string& sceneName) {
    if (!file.selectSection("Sounds")) {
        return 0;
    }
    int count = readParamInt(file, countKey, 0);
    if (count <= 0) {
        return 0;
    }
    if (count > BasicScene::MaxSounds) {
        platform::trace(platform::TraceLevel::Warning, "Scene",
                        "%s: %s %d is more than %d; the rest are left out", sceneName.c_str(), countKey,
                        count, BasicScene::MaxSounds);
        count = BasicScene::MaxSounds;
    }
    for (int i = 1; i <= count; ++i) {
        SceneSound* sound = createSceneSound(kind);
        if (file.selectSection(prefix + std::to_string(i))) {
            sound->load(&file, "", group, scene);
        }
        // Every slot gets its sound, whether its section was there or not.
        group->addChild(sound, 0);
        list.push_back(sound);
    }
    return 1;
}

} // namespace

int BasicScene::loadAmbientSounds() {
    if (!audioFile_ || soundGroup_ == nullptr) {
        return 0;
    }
    return loadSoundList(*audioFile_, "NumAmbientSounds", "AmbientSound", SceneSound::KindAmbient,
                         soundGroup_, this, sounds_, sceneName_);
}

int BasicScene::loadVelmiranSounds() {
    if (!audioFile_ || soundGroup_ == nullptr) {
        return 0;
    }
    return loadSoundList(*audioFile_, "NumVelmiranSounds", "VelmiranSound", SceneSound::KindVelmiran,
                         soundGroup_, this, sounds_, sceneName_);
}

int BasicScene::loadTerrain(int screenSpaceMode, int screenSpacePreset, int ignored) {
    if (!environment_) {
        return 1;
    }
    std::string path = sceneFolder_ + environment_->terrainFile;
    setFileExtension(path, ".dx.trn");
    DataAccess* files = DataAccess::current();
    if (files == nullptr || !files->exists(path)) {
        return 0;
    }
    std::string detail = environment_->terrainFile;
    setFileExtension(detail, "_d");
    auto* made = new Terrain(true);
    made->textureFolder = sceneFolder_;
    Terrain* loaded =
        made->load(path.c_str(), 1, 8, detail.c_str(), 0, 0, 0, environment_->detailMapTilingMultiplier,
                   screenSpaceMode, screenSpacePreset, ignored);
    if (loaded == nullptr) {
        return 0;
    }
    terrain = loaded;
    addChild(loaded, EventPrepareGeometry | EventRender3D);
    return 1;
}

int BasicScene::createSkyCubes() {
    if (!environment_) {
        return 1;
    }
    std::vector<std::string> extra;
    const std::size_t named = environment_->cubeFiles.size();
    for (ZoneInfo& info : zoneInfos_) {
        if (info.skyCubeFile.empty()) {
            continue;
        }
        int match = -1;
        for (std::size_t i = 0; i < named; ++i) {
            if (equalsNoCase(environment_->cubeFiles[i], info.skyCubeFile)) {
                match = static_cast<int>(i); // the last of several matches wins
            }
        }
        if (match < 0) {
            match = static_cast<int>(named + extra.size());
            extra.push_back(info.skyCubeFile);
        }
        info.cubeIndex = match;
    }
    skyCubes_.clear();
    for (const std::string& name : environment_->cubeFiles) {
        skyCubes_.push_back(SkyCubeEntry{name, false});
    }
    for (const std::string& name : extra) {
        skyCubes_.push_back(SkyCubeEntry{name, false});
    }
    if (skyCubes_.empty()) {
        return 1;
    }
    DataAccess* files = DataAccess::current();
    for (SkyCubeEntry& entry : skyCubes_) {
        if (equalsNoCase(entry.name, "none")) {
            continue;
        }
        if (files == nullptr || !files->exists("Skies\\" + entry.name + ".dx.cub")) {
            warn("%s: sky cube %s is missing; the later cubes are not made", sceneName_.c_str(),
                 entry.name.c_str());
            return 0;
        }
        auto* sky = new SkyCube(false);
        if (sky->load((entry.name + ".dx.cub").c_str(), SkyHeightOffset) == nullptr) {
            warn("%s: sky cube %s does not load; the later cubes are not made", sceneName_.c_str(),
                 entry.name.c_str());
            return 0;
        }
        addChild(sky, EventTick | EventPrepareGeometry | EventRender3D);
        entry.cube = sky;
        entry.present = true;
    }
    environment_->cubeFiles.insert(environment_->cubeFiles.end(), extra.begin(), extra.end());
    sceneFlags_ |= FlagSkyReady;
    return 1;
}

void BasicScene::releaseShadows() {
    for (ShadowSetup& s : shadows_) {
        GameObject* const made[] = {s.objectShadow, s.dynamicShadow, s.terrainShadow, s.shadow};
        for (GameObject* o : made) {
            releaseChild(o);
        }
        s = ShadowSetup{};
    }
}

int BasicScene::createShadows(int count, int objectReceivers, int terrainReceivers, int dynamicReceivers) {
    // A second set-up replaces the first.
    releaseShadows();
    shadowCount_ = count;
    if (count <= 0) {
        return 0;
    }
    if (count > ShadowPlaces) {
        warn("%s: %d shadows asked for; the scene holds 12", sceneName_.c_str(), count);
        shadowCount_ = count = ShadowPlaces;
    }
    const ShadowReceiverMakers& makers = shadowReceiverMakers();
    for (int i = 1; i <= count; ++i) {
        ShadowSetup& s = shadows_[static_cast<std::size_t>(i - 1)];
        const std::string n = std::to_string(i);
        s.present = true;
        s.casterMaterial = "shadowCaster" + n;
        // After the terrain among the children, so that its patches are listed for the frame
        // when the shadow prepares its receivers.
        s.shadow = new ProjectedShadow(true);
        s.shadow->init(s.casterMaterial.c_str());
        addChild(s.shadow, EventTick | EventPrepareGeometry | EventRender3D);
        if (objectReceivers != 0) {
            s.objectReceiver = "shadowReceiver" + n;
            if (makers.object != nullptr) {
                s.objectShadow = makers.object(s.shadow, s.objectReceiver.c_str());
                addChild(s.objectShadow, EventPrepareGeometry | EventRender3D);
            }
        }
        if (dynamicReceivers != 0) {
            s.dynamicReceiver = "dynamicShadowReceiver" + n;
            if (makers.dynamic != nullptr) {
                s.dynamicShadow = makers.dynamic(s.shadow, s.dynamicReceiver.c_str());
                addChild(s.dynamicShadow, EventPrepareGeometry | EventRender3D);
            }
        }
        if (terrainReceivers != 0 && terrain != nullptr) {
            s.terrainReceiver = "terrainShadowReceiver" + n;
            s.terrainShadow = TerrainShadow::setupFor(terrain, s.shadow, s.terrainReceiver.c_str());
            addChild(s.terrainShadow, EventRender3D);
        }
        // The light is handed over as a copy: the shadow writes back its normalised form.
        Vec3 position = s.lightPosition, direction = s.lightDirection;
        s.shadow->setLight(position, direction, s.lightKind);
    }
    return 1;
}

void BasicScene::clearShadowCasters() {
    for (ShadowSetup& s : shadows_) {
        if (s.shadow != nullptr) {
            s.shadow->clearCasters();
        }
    }
}

void BasicScene::applyStaticModelVisibility() {
    for (engine::StaticModel* m : models_) {
        if (m->renderable == nullptr) {
            continue;
        }
        if (m->enabled == 0) {
            m->renderable->searchFlags |= SearchFlagHidden;
        } else {
            m->renderable->searchFlags &= static_cast<std::uint8_t>(~SearchFlagHidden);
        }
    }
}

void BasicScene::applySoundStates() {
    for (SceneSound* s : sounds_) {
        if (s->emitterKind == SceneSound::EmitterAmbient) {
            s->restart();
        }
        s->switchOn(s->enabled != 0);
    }
}

void BasicScene::resetState() {
    for (int p = 0; p < portalCount(); ++p) {
        const bool requested = portals_[static_cast<std::size_t>(p)]->enabled != 0;
        if (portalLinked_[static_cast<std::size_t>(p)] && !requested) {
            closePortal(p);
        } else if (!portalLinked_[static_cast<std::size_t>(p)] && requested) {
            openPortal(p);
        }
    }
    applyStaticModelVisibility();
    applySoundStates();
    if (fog_ != nullptr) {
        fog_->reset();
    }
    if (distanceFade_ != nullptr) {
        distanceFade_->reset();
    }
}

SearchNode* BasicScene::getRenderSearchNode(int zone) const {
    if (zones_.empty()) return nullptr;
    if (zone < 0 || zone >= zoneCount()) zone = 0;
    return zones_[static_cast<std::size_t>(zone)].render;
}

SearchNode* BasicScene::getCollisionSearchNode(int zone) const {
    if (zones_.empty()) return nullptr;
    if (zone < 0 || zone >= zoneCount()) zone = 0;
    return zones_[static_cast<std::size_t>(zone)].collision;
}

void BasicScene::addZone(SearchNode* renderNode, SearchNode* collisionNode) {
    zones_.push_back(Zone{renderNode, collisionNode});
}

TerrainSurface* BasicScene::levelTerrain() const {
    return terrain;
}

void BasicScene::registerStaticModelName(const char* name, engine::StaticModel* model) {
    if (name != nullptr && *name != '\0') {
        staticNames_.push_back(NameRow{model, std::string(name).substr(0, 31)});
    }
}

void BasicScene::registerCollisionModelName(const char* name, CollisionObjectModel* model) {
    if (name != nullptr && *name != '\0') {
        collisionNames_.push_back(NameRow{model, std::string(name).substr(0, 31)});
    }
}

BasicScene::StaticModel* BasicScene::findStaticModel(const char* name) {
    if (!name) return nullptr;
    for (const NameRow& row : staticNames_) {
        if (!equalsNoCase(row.name, name)) continue;
        const auto* model = static_cast<const engine::StaticModel*>(row.owner);
        for (StaticModel& m : staticModels)
            if (m.object == model->renderable) return &m;
    }
    for (StaticModel& m : staticModels)
        if (equalsNoCase(m.instanceName, name)) return &m;
    return nullptr;
}

int BasicScene::getStaticModelName(const engine::StaticModel* model, std::string* out) const {
    for (const NameRow& row : staticNames_) {
        if (row.owner == model) {
            if (out != nullptr) *out = row.name;
            return 1;
        }
    }
    return 0;
}

CollisionObjectModel* BasicScene::findCollisionModel(const char* name) const {
    if (!name) return nullptr;
    for (const NameRow& row : collisionNames_)
        if (equalsNoCase(row.name, name)) return static_cast<CollisionObjectModel*>(row.owner);
    return nullptr;
}

SceneSound* BasicScene::findSound(const char* name) const {
    if (!name) return nullptr;
    for (SceneSound* s : sounds_)
        if (!s->refName.empty() && equalsNoCase(s->refName, name)) return s;
    return nullptr;
}

BasicScene::StaticModel* BasicScene::findStaticModelByModelName(const char* text, int* from) {
    if (!text) return nullptr;
    static const std::uint32_t plain = classMaskTable().getMask("StaticModel");
    for (int i = from && *from > 0 ? *from : 0; i < static_cast<int>(staticModels.size()); ++i) {
        StaticModel& m = staticModels[static_cast<std::size_t>(i)];
        const auto kind = modelOfObject_.find(m.object);
        if (kind != modelOfObject_.end() && kind->second->typeMask != plain) continue;
        const char* modelName = m.object ? m.object->getName() : nullptr;
        if (!modelName || !stristr(modelName, text)) continue;
        if (from) *from = i;
        return &m;
    }
    return nullptr;
}

RenderableObject* BasicScene::findRenderable(const char* text, int* from) {
    if (!text) return nullptr;
    for (int i = from && *from > 0 ? *from : 0; i < static_cast<int>(models_.size()); ++i) {
        engine::StaticModel* m = models_[static_cast<std::size_t>(i)];
        if (!stristr(m->modelName.c_str(), text)) continue;
        if (from) *from = i;
        return m->renderable;
    }
    return nullptr;
}

CollisionObject* BasicScene::findCollisionObject(const char* text, int* from) {
    if (!text) return nullptr;
    for (int i = from && *from > 0 ? *from : 0; i < static_cast<int>(collisionModels_.size()); ++i) {
        CollisionObjectModel* m = collisionModels_[static_cast<std::size_t>(i)];
        if (!stristr(m->collisionName.c_str(), text)) continue;
        if (from) *from = i;
        return m->collision;
    }
    return nullptr;
}

int BasicScene::checkWorldEdge(const Vec3* pos, float margin, float* outWidth, float* outDepth,
                               float* outDistance) const {
    if (pos == nullptr || terrain == nullptr) {
        return 0;
    }
    const float width = terrain->boundsMax.x, depth = terrain->boundsMax.z;
    if (outWidth) *outWidth = width;
    if (outDepth) *outDepth = depth;
    if (outDistance) *outDistance = std::min({pos->x, width - pos->x, pos->z, depth - pos->z});
    return pos->x < margin || pos->x > width - margin || pos->z < margin || pos->z > depth - margin ? 1 : 0;
}

int BasicScene::createEcosystem(int collide, int loadShrubbery) {
    if (!environment_ || equalsNoCase(environment_->ecosystemFile, "none")) {
        return 1;
    }
    const EnvironmentInfo& e = *environment_;
    SearchNode* zone = getRenderSearchNode(e.ecosystemZone);
    auto* made = new EcoSystem(true);
    // A failed load releases the eco system.
    if (made->load(terrain, e.ecosystemPath.c_str(), collide, e.ecoDistance2D, e.ecoDistance3D, 0,
                   zone != nullptr ? zone->staticMethod() : nullptr, e.shrubberyDistLimit,
                   e.amountOfTransmittedLight, loadShrubbery) == nullptr) {
        return 0;
    }
    // Drawn through the zone's visibility, not by the tree's passes.
    addChild(made, 0);
    ecosystem_ = made;
    if (e.ecosystemWindStrength != 0.0f) {
        made->setWind(wind_, e.ecosystemWindStrength, e.ecosystemWindGustRate);
    }
    const float ambient[4] = {e.ecoAmbientScale.x, e.ecoAmbientScale.y, e.ecoAmbientScale.z,
                              e.ecoAmbientScale.w};
    const float diffuse[4] = {e.ecoDiffuseScale.x, e.ecoDiffuseScale.y, e.ecoDiffuseScale.z,
                              e.ecoDiffuseScale.w};
    made->setAmbientScale(ambient);
    made->setDiffuseScale(diffuse);
    if (e.useEcoPhysics != 0) {
        auto query = std::make_unique<CollisionQuery>();
        query->allocate(192, 25.0f, 200.0f);
        query->terrainGrid = terrainGrid_;
        const float slots =
            std::isfinite(e.ecoMaxPhysicsEco) ? std::clamp(e.ecoMaxPhysicsEco, 0.0f, 4096.0f) : 0.0f;
        made->setUpEcoPhysics(getCollisionSearchNode(0), std::move(query), static_cast<int>(slots));
    }
    made->set2DDistances(e.eco2dFadeDistance, e.eco2dClipDistance);
    return 1;
}

int BasicScene::loadTerrainCollisionGrid(const char* name, const Vec3& position) {
    auto* grid = new VelmiranTerrainCollisionGrid(true);
    if (!grid->load(name, position)) {
        grid->release();
        return 0;
    }
    addChild(grid, EventRender3D);
    terrainGrid_ = grid;
    return 1;
}

void BasicScene::computeZoneFog(const SceneCameraPose& camera, float out[6]) const {
    const int zone = camera.zone >= 0 && camera.zone < zoneInfoCount() ? camera.zone : 0;
    const auto add = [&](const ZoneInfo& info, float weight, float sum[6]) {
        for (int i = 0; i < 4; ++i) {
            sum[i] += info.fog.colour[static_cast<std::size_t>(i)] * weight;
        }
        sum[4] += info.fog.visibility * weight;
        sum[5] += info.fog.haziness * weight;
    };
    float sum[6] = {};
    float weights = 1.0f;
    add(zoneInfos_[static_cast<std::size_t>(zone)], 1.0f, sum);
    if (SearchNode* node = getRenderSearchNode(zone)) {
        for (const SearchNode::PortalLink& link : node->portalLinks()) {
            float distance = 0.0f;
            if (link.portal == nullptr ||
                !link.portal->touchesSphere(camera.position, ZoneFogReach, &distance)) {
                continue;
            }
            const int neighbour = link.neighbour->zoneIndex;
            if (neighbour < 0 || neighbour >= zoneInfoCount()) {
                continue;
            }
            const float w = (ZoneFogReach - distance) / ZoneFogReach;
            add(zoneInfos_[static_cast<std::size_t>(neighbour)], w, sum);
            weights += w;
        }
    }
    for (int i = 0; i < 6; ++i) {
        out[i] = sum[i] / weights;
    }
}

int BasicScene::tick(float seconds) {
    if (flashEnabled_ != 0) {
        if (LightManager* manager = LightManager::current()) {
            if (flashTimer_ > flashStart_) {
                manager->overrideAmbient(flashColour_);
            } else {
                manager->restoreAmbient();
            }
        }
        if (flashTimer_ > flashEnd_) {
            flashTimer_ = 0.0f;
            const float r1 = static_cast<float>(randomInt(0, 32767)) / 32768.0f;
            const float r2 = static_cast<float>(randomInt(0, 32767)) / 32768.0f;
            flashStart_ = std::max(flashMinIdle_, r1 * flashIdle_);
            flashEnd_ = flashStart_ + std::min(flashMinDuration_, r2 * flashDuration_);
        }
        flashTimer_ += seconds;
    }
    return GameObject::tick(seconds);
}

int BasicScene::prepareGeometry() {
    SceneCameraPose camera;
    const bool haveCamera = views != nullptr && views->cameraPose(views->currentView() + 1, &camera);
    if (haveCamera && (sceneFlags_ & FlagZoneFog) != 0 && fog_ != nullptr && !zoneInfos_.empty()) {
        float f[6];
        computeZoneFog(camera, f);
        if (views->smoothZoneFog() && zoneFogFilters_.size() == 5) {
            const float dt = views->frameTime();
            f[4] = zoneFogFilters_[0].update(f[4], dt);
            f[5] = zoneFogFilters_[1].update(f[5], dt);
            for (int i = 0; i < 3; ++i) {
                f[i] = zoneFogFilters_[static_cast<std::size_t>(2 + i)].update(f[i], dt);
            }
        }
        fog_->set(packColourBytes(f[0], f[1], f[2], f[3]), f[4], f[5], 0.0f);
    }
    if (haveCamera && !skyCubes_.empty() && camera.zone >= 0 && camera.zone < zoneInfoCount()) {
        // Only the cube of the camera's zone is drawn.
        activeSkyCube_ = -1;
        const int cube = zoneInfos_[static_cast<std::size_t>(camera.zone)].cubeIndex;
        if ((sceneFlags_ & FlagSkyReady) != 0 && cube >= 0 && cube < static_cast<int>(skyCubes_.size()) &&
            skyCubes_[static_cast<std::size_t>(cube)].present) {
            activeSkyCube_ = cube;
        }
        for (std::size_t i = 0; i < skyCubes_.size(); ++i) {
            if (SkyCube* sky = skyCubes_[i].cube) {
                if (static_cast<int>(i) == activeSkyCube_) {
                    sky->activate();
                } else {
                    sky->deactivate();
                }
            }
        }
    }
    return GameObject::prepareGeometry();
}

} // namespace engine
