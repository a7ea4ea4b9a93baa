#include "game/shell/world/qv_scene.h"

#include "engine/core/data/host_path.h"
#include "engine/core/data/param_file.h"
#include "engine/core/data/string_helpers.h"
#include "engine/core/math/matrix_builders.h"
#include "engine/physics/collision_object.h"
#include "engine/physics/collision_result.h"
#include "engine/physics/collision_type_registry.h"
#include "engine/physics/dynamic_ray.h"
#include "engine/render/projected_shadow.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/renderable_object.h"
#include "engine/render/shader_pass_params.h"
#include "engine/scene/collision_object_model.h"
#include "engine/scene/scene_records.h"
#include "engine/scene/terrain.h"
#include "engine/scene/toy_manager.h"
#include "engine/scene/toy_object.h"
#include "engine/world/searchable_object.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace game {

namespace {

constexpr float DegreesToRadians = 0.01745329f;
constexpr float TwoPi = 6.28318531f;
// A collision model this close to a model's place is the model's own.
constexpr float SamePlace = 0.01f;

std::uint32_t maskOf(const char* name) {
    return engine::classMaskTable().getMask(name);
}

void setFlag(std::uint32_t& flags, std::uint32_t bit, int on) {
    if (on)
        flags |= bit;
    else
        flags &= ~bit;
}

void setCollisionShown(engine::CollisionObjectModel* c, bool shown) {
    for (engine::GameObject* o :
         {static_cast<engine::GameObject*>(c), static_cast<engine::GameObject*>(c->collision)}) {
        if (!o) continue;
        if (shown)
            o->activate();
        else
            o->deactivate();
    }
    if (c->collision) {
        // Hidden entries are passed over by every search of the zone.
        if (shown)
            c->collision->searchFlags &= std::uint8_t(~engine::SearchFlagHidden);
        else
            c->collision->searchFlags |= engine::SearchFlagHidden;
    }
}

float clampFinite(float v, float lo, float hi) {
    if (!std::isfinite(v)) return lo <= 0.0f && hi >= 0.0f ? 0.0f : lo;
    return std::min(std::max(v, lo), hi);
}

} // namespace

ActivityStaticModel::ActivityStaticModel(bool active) : StaticModel(active) {
    static const std::uint32_t mask = maskOf("ActivityStaticModel");
    typeMask = mask;
}

int ActivityStaticModel::read(engine::ParamFile* file, engine::BasicScene* scene) {
    if (!StaticModel::read(file, scene)) return 0;
    activityNames = engine::readParamText(*file, "Activity", "None", 256);
    setFlag(flags, FlagAlphaFade, engine::readParamInt(*file, "AlphaFade", 0));
    setFlag(flags, FlagHide, engine::readParamInt(*file, "Hide", 1));
    setFlag(flags, FlagInvisible, engine::readParamInt(*file, "Invisible", 0));
    setFlag(flags, FlagHasCol, engine::readParamInt(*file, "HasCOL", 1));
    setFlag(flags, FlagIsTrigger, engine::readParamInt(*file, "IsTrigger", 0));
    return 1;
}

bool ActivityStaticModel::belongsTo(const std::string& activity) const {
    // Parameter files drop the blanks of a value, so names are matched without them.
    std::string name;
    for (char c : activity)
        if (c != ' ' && c != '\t') name += c;
    return !name.empty() && engine::stristr(activityNames.c_str(), name.c_str()) != nullptr;
}

std::vector<engine::CollisionObjectModel*> ActivityStaticModel::collisionModels() const {
    std::vector<engine::CollisionObjectModel*> out;
    if (!scene_) return out;
    for (engine::CollisionObjectModel* c : scene_->collisionModels()) {
        const float dx = c->position.x - position.x, dy = c->position.y - position.y,
                    dz = c->position.z - position.z;
        if (dx * dx + dy * dy + dz * dz <= SamePlace * SamePlace) out.push_back(c);
    }
    return out;
}

void ActivityStaticModel::hide(bool named) {
    hidden_ = true;
    if ((flags & FlagAlphaFade) && renderable) renderable->setOpacity(0.5f);
    if (flags & FlagHasCol)
        for (engine::CollisionObjectModel* c : collisionModels())
            setCollisionShown(c, false);
    const std::uint32_t off = named ? (FlagHide | FlagInvisible) : FlagHide;
    if ((flags & off) && renderable) renderable->deactivate();
}

void ActivityStaticModel::show(bool named) {
    if (named && (flags & FlagInvisible)) return;
    hidden_ = false;
    if ((flags & FlagAlphaFade) && renderable) renderable->setOpacity(1.0f);
    if ((flags & FlagHide) && renderable) renderable->activate();
    if (flags & FlagHasCol)
        for (engine::CollisionObjectModel* c : collisionModels())
            setCollisionShown(c, true);
}

void ActivityStaticModel::setHidden(bool hide) {
    if (hide)
        this->hide(false);
    else
        show(false);
}

void ActivityStaticModel::setFade(float fade) {
    if (renderable) renderable->setOpacity(std::isfinite(fade) ? std::clamp(fade, 0.0f, 1.0f) : 1.0f);
}

WaypointStaticModel::WaypointStaticModel(bool active) : ActivityStaticModel(active) {
    static const std::uint32_t mask = maskOf("WaypointStaticModel");
    typeMask = mask;
}

int WaypointStaticModel::read(engine::ParamFile* file, engine::BasicScene* scene) {
    if (!ActivityStaticModel::read(file, scene)) return 0;
    waypoint = engine::readParamInt(*file, "Waypoint", 2147483647);
    return 1;
}

StartZoneStaticModel::StartZoneStaticModel(bool active) : ActivityStaticModel(active) {
    static const std::uint32_t mask = maskOf("StartZoneStaticModel");
    typeMask = mask;
}

PlayerFacingStaticModel::PlayerFacingStaticModel(bool active)
    : StaticModel(active), maxHeading(FLT_MAX), minHeading(-FLT_MAX), maxPitch(FLT_MAX), minPitch(-FLT_MAX) {
    static const std::uint32_t mask = maskOf("PlayerFacingStaticModel");
    typeMask = mask;
}

int PlayerFacingStaticModel::read(engine::ParamFile* file, engine::BasicScene* scene) {
    if (!StaticModel::read(file, scene)) return 0;
    auto angle = [&](const char* key, float& out) {
        if (file->section().countKey(key) > 0)
            out = engine::readParamFloat(*file, key, 0.0f) * DegreesToRadians;
    };
    angle("MinHeading", minHeading);
    angle("MaxHeading", maxHeading);
    angle("MinPitch", minPitch);
    angle("MaxPitch", maxPitch);
    playerToFace = engine::readParamInt(*file, "PlayerToFace", -1);
    activityName = engine::readParamText(*file, "Activity", "", 63);
    basePosition_ = position;
    direction = engine::Vec3{lookVector.x, lookVector.y, lookVector.z, 0.0f};
    const float len =
        std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    if (len > 0.0f && std::isfinite(len))
        direction = engine::Vec3{direction.x / len, direction.y / len, direction.z / len, 0};
    else
        direction = engine::Vec3{0, 0, 1, 0};
    target = engine::Vec3{position.x + direction.x, position.y + direction.y, position.z + direction.z, 1.0f};
    return 1;
}

void PlayerFacingStaticModel::reportPosition(std::int32_t racer, const std::string& activity,
                                             const engine::Vec3& reported) {
    if (racer != playerToFace) return;
    if (!activityName.empty() && !engine::equalsNoCase(activityName, activity)) return;
    if (!std::isfinite(reported.x) || !std::isfinite(reported.y) || !std::isfinite(reported.z)) return;
    target = engine::Vec3{reported.x, reported.y, reported.z, 1.0f};
}

int PlayerFacingStaticModel::tick(float dt) {
    // The model looks along the line from its target through itself.
    engine::Vec3 d{basePosition_.x - target.x, basePosition_.y - target.y, basePosition_.z - target.z, 0.0f};
    float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (len > 1e-6f && std::isfinite(len)) {
        d = engine::Vec3{d.x / len, d.y / len, d.z / len, 0.0f};
        // A first-order filter with a time constant of 0.1 s.
        const float step = std::isfinite(dt) && dt > 0.0f ? dt : 0.0f;
        const float k = 1.0f - std::exp(-step / 0.1f);
        direction = engine::Vec3{direction.x + (d.x - direction.x) * k, direction.y + (d.y - direction.y) * k,
                                 direction.z + (d.z - direction.z) * k, 0.0f};
        len = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
        if (len > 1e-6f)
            direction = engine::Vec3{direction.x / len, direction.y / len, direction.z / len, 0.0f};
    }
    float h = QvScene::headingFromDirection(direction);
    // Headings past pi are the negative side, so that bounds around 0 hold.
    if (h > 3.14159265f) h -= TwoPi;
    heading = clampFinite(h, minHeading, maxHeading);
    pitch = clampFinite(std::asin(std::clamp(direction.y, -1.0f, 1.0f)), minPitch, maxPitch);
    if (renderable) {
        engine::Matrix4 m;
        const engine::Vec3 forward{std::sin(heading) * std::cos(pitch), std::sin(pitch),
                                   std::cos(heading) * std::cos(pitch), 0.0f};
        engine::basisFromVectors(m, basePosition_, forward, engine::Vec3{0, 1, 0, 0}, 1, 1);
        renderable->setLocalMatrix(m);
        renderable->updateSearchPosition();
    }
    return StaticModel::tick(dt);
}

QvScene::QvScene(bool active) : BasicScene(active) {}

QvScene::~QvScene() = default;

std::uint32_t QvScene::activityBit() {
    static const std::uint32_t bit = maskOf("ActivityStaticModel");
    return bit;
}
std::uint32_t QvScene::waypointBit() {
    static const std::uint32_t bit = maskOf("WaypointStaticModel");
    return bit;
}
std::uint32_t QvScene::startZoneBit() {
    static const std::uint32_t bit = maskOf("StartZoneStaticModel");
    return bit;
}
std::uint32_t QvScene::playerFacingBit() {
    static const std::uint32_t bit = maskOf("PlayerFacingStaticModel");
    return bit;
}

int QvScene::load(const char* path) {
    if (!loadScene(path)) return 0;
    hideAllActivityModels(allActivityBits());
    return 1;
}

int QvScene::loadShadows(int playerCount, int localPlayers, bool dynamicShadows) {
    const int places = dynamicShadows ? std::clamp(playerCount, 0, int(ShadowPlaces)) : 0;
    // The shadows' materials are the data root's, whatever folder the track set.
    const std::string folder = engine::materialFolderPrefix();
    engine::materialFolderPrefix() = "Tex\\";
    // Every caster's row before every receiver's, each found by its receiver: the passes
    // draw in row order, the shadows into their textures before the ground lays them.
    if (engine::RenderStringTables* tables = engine::RenderStringTables::current())
        for (const char* form : {"Tex\\shadowCaster%d", "Tex\\terrainShadowReceiver%dLOD"})
            for (int i = 1; i <= places; ++i) {
                char name[64];
                std::snprintf(name, sizeof name, form, i);
                if (tables->materials.find(name) < 0) tables->materials.add(name, nullptr);
            }
    const int made = createShadows(places, 0, 1, 0);
    engine::materialFolderPrefix() = folder;
    if (!made) return 0;
    // The sun places each shadow's camera; a level without one keeps the default light.
    findSunDirection();
    engine::Vec3 sun = sunDirection();
    sun.w = 0.0f;
    const bool lit = std::isfinite(sun.y) && sun.y < -0.1f;
    for (int i = 0; i < places; ++i) {
        const ShadowSetup& place = shadowSetup(i);
        if (lit && place.shadow) {
            engine::Vec3 position{0, 0, 0, 1}, direction = sun;
            place.shadow->setLight(position, direction, engine::ShadowProjection::KindDirectional);
        }
        setShadowSwitch(i, i >= (localPlayers < 2 ? 1 : 0));
    }
    return 1;
}

QvScene::ShadowCasting QvScene::shadowCastingFor(int localPlayers) {
    ShadowCasting c;
    if (localPlayers >= 2) {
        c.reach = 40.0f;
        c.fadeStart = 10.0f;
    }
    return c;
}

bool QvScene::registerShadowCasters(int player, std::initializer_list<engine::RenderableObject*> models,
                                    const ShadowCasting& casting) {
    if (player < 0 || player >= ShadowPlaces) return false;
    const ShadowSetup& place = shadowSetup(player);
    if (!place.shadow) return false;
    engine::ProjectedShadow& shadow = *place.shadow;
    // The shadow is small and soft: the followed racer's drawn at its second level, the
    // others' at their coarsest.
    const std::int32_t level = place.switched ? engine::RenderableObject::AutomaticLod : 1;
    for (engine::RenderableObject* m : models)
        if (m) shadow.addCaster(m, level);
    shadow.strength = casting.strength;
    if (place.switched) {
        shadow.rangeSquared = casting.reach * casting.reach;
        shadow.fadeStartSquared = casting.fadeStart * casting.fadeStart;
    }
    return true;
}

int QvScene::openSceneFile(const char* path) {
    return openSceneFileForms(path, {".scb", ".scn"});
}

int QvScene::openSolFile(const char* name) {
    return openSolFileForms(name, {".sob", ".sol"});
}

int QvScene::openAudioFile(const char* name) {
    return openAudioFileForms(name, {".aub", ".aud"});
}

engine::StaticModel* QvScene::createStaticModel(engine::ParamFile& file) {
    const std::string type = engine::readParamText(file, "Type", "", 64);
    if (engine::equalsNoCase(type, "ActivitySpecific")) return new ActivityStaticModel(true);
    if (engine::equalsNoCase(type, "Waypoint")) return new WaypointStaticModel(true);
    if (engine::equalsNoCase(type, "PlayerFacing")) return new PlayerFacingStaticModel(true);
    if (engine::equalsNoCase(type, "StartZone")) return new StartZoneStaticModel(true);
    return BasicScene::createStaticModel(file);
}

void QvScene::setStaticModelsActive(bool active) {
    for (engine::StaticModel* m : models()) {
        if (active && (sceneSwitches & 2))
            m->activate();
        else
            m->deactivate();
    }
}

ActivityStaticModel* QvScene::findActivityModel(const std::string& name, std::uint32_t typeMask,
                                                int* position) const {
    const std::vector<engine::StaticModel*>& all = models();
    for (std::size_t i = position ? static_cast<std::size_t>(std::max(*position, 0)) : 0; i < all.size();
         ++i) {
        if ((all[i]->typeMask & typeMask) == 0) continue;
        auto* a = dynamic_cast<ActivityStaticModel*>(all[i]);
        if (!a || !a->belongsTo(name)) continue;
        if (position) *position = static_cast<int>(i);
        return a;
    }
    return nullptr;
}

void QvScene::hideActivityModels(const std::string& name, std::uint32_t typeMask) {
    for (int i = 0; ActivityStaticModel* m = findActivityModel(name, typeMask, &i); ++i)
        m->hide(true);
}

void QvScene::showActivityModels(const std::string& name, std::uint32_t typeMask) {
    for (int i = 0; ActivityStaticModel* m = findActivityModel(name, typeMask, &i); ++i)
        m->show(true);
}

void QvScene::hideAllActivityModels(std::uint32_t typeMask) {
    for (engine::StaticModel* m : models())
        if (m->typeMask & typeMask)
            if (auto* a = dynamic_cast<ActivityStaticModel*>(m)) a->hide(false);
}

void QvScene::showAllActivityModels(std::uint32_t typeMask) {
    for (engine::StaticModel* m : models())
        if (m->typeMask & typeMask)
            if (auto* a = dynamic_cast<ActivityStaticModel*>(m)) a->show(false);
}

void QvScene::findWaypoints(const std::string& activity, std::vector<QvWaypointModel>& out) const {
    for (int i = 0; ActivityStaticModel* m = findActivityModel(activity, waypointBit(), &i); ++i) {
        auto* w = static_cast<WaypointStaticModel*>(m);
        QvWaypointModel r;
        r.model = w;
        r.flags = w->flags;
        r.number = w->waypoint;
        r.position = w->position;
        const float x = w->lookVector.x, z = w->lookVector.z, len = std::sqrt(x * x + z * z);
        r.forward = len > 0.0f && std::isfinite(len) ? engine::Vec3{x / len, 0, z / len, 0}
                                                     : engine::Vec3{0, 0, 1, 0};
        if (w->renderable) {
            engine::Vec3 centre, extent;
            w->renderable->getWorldBounds(&centre, &extent);
            r.halfWidth = std::max(std::fabs(extent.x), std::fabs(extent.z));
            r.halfHeight = std::fabs(extent.y);
        }
        out.push_back(r);
    }
}

float QvScene::headingFromDirection(const engine::Vec3& d) {
    const float len = std::sqrt(d.x * d.x + d.z * d.z);
    if (!(len > 0.0f) || !std::isfinite(len)) return 0.0f;
    const float a = std::acos(std::clamp(d.z / len, -1.0f, 1.0f));
    return d.x < 0.0f ? TwoPi - a : a;
}

int QvSceneActivities::addCollisionType(const std::string& file, std::uint32_t typeBit) {
    // A collision file is named with or without its folder and its ".col".
    const auto stem = [](std::string_view name) {
        const std::size_t slash = name.find_last_of("\\/");
        if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
        if (name.size() > 4 && engine::equalsNoCase(name.substr(name.size() - 4), ".col"))
            name.remove_suffix(4);
        return name;
    };
    int tagged = 0;
    for (engine::CollisionObjectModel* c : scene_.collisionModels()) {
        if (!c->collision || !engine::equalsNoCase(stem(c->collisionName), stem(file))) continue;
        c->collision->typeBits |= typeBit;
        ++tagged;
    }
    return tagged;
}

bool QvSceneActivities::highestSurface(const engine::Vec3& from, float length, float* y) {
    engine::CollisionTypeRegistry& types = engine::collisionTypeRegistry();
    const std::uint32_t movers = types.getTypeBit("VEHICLE") | types.getTypeBit("RIDER");
    engine::DynamicRayCollisionObject ray;
    const engine::Vec3 ends[2] = {from, engine::Vec3{from.x, from.y - length, from.z, 1.0f}};
    ray.setRays(1, ends, nullptr);
    ray.beginStep();
    engine::SegmentSetResult cast;
    cast.resize(1);
    float nearest = 2.0f;
    for (engine::CollisionObjectModel* c : scene_.collisionModels()) {
        if (!c->collision || (c->collision->typeBits & movers)) continue;
        if (engine::rayCastObject(ray, c->collision, cast) && cast.hitFlags[0] &&
            cast.fractions[0] < nearest) {
            nearest = cast.fractions[0];
            if (y) *y = cast.points[0].y;
        }
    }
    return nearest <= 1.0f;
}

std::int32_t QvSceneActivities::useMaterial(const std::string& name) {
    engine::RenderStringTables* tables = engine::RenderStringTables::current();
    if (!tables || name.empty()) return -1;
    engine::MaterialStringTable& materials = tables->materials;
    int row = materials.findMaterial(name.c_str(), 0);
    if (row < 0) row = materials.add(name.c_str(), nullptr);
    if (row < 0) return -1;
    materials.setUser(row, &engine::shaderPassTemplates().standard);
    // Only this one loads: the others are loaded already.
    materials.loadMaterial(row);
    return row;
}

void QvSceneActivities::releaseMaterial(std::int32_t row) {
    if (engine::RenderStringTables* tables = engine::RenderStringTables::current())
        tables->materials.releaseObject(row);
}

// A static model the race turns (the drop gate) or stands by (the end gate), with the
// collision objects that turn with it.
class QvSceneActivities::PlacedObject : public QvPropObject {
public:
    explicit PlacedObject(engine::StaticModel& model) : model(model) {}
    void setHidden(bool hide) override {
        if (auto* a = dynamic_cast<ActivityStaticModel*>(&model)) a->setHidden(hide);
    }
    void setFade(float fade) override {
        if (auto* a = dynamic_cast<ActivityStaticModel*>(&model)) a->setFade(fade);
    }
    void rotateLocal(const engine::Vec3& axis, float radians) override {
        engine::RenderableObject* r = model.renderable;
        if (!r || !std::isfinite(radians)) return;
        r->rotateLocal(axis, radians);
        r->updateSearchPosition();
        // Placed as the model was, so the model's frame is theirs.
        const engine::Matrix4& frame = r->worldMatrix();
        for (engine::CollisionObject* c : collisions)
            c->setTransformAndUpdateSearch(&frame);
    }

    engine::StaticModel& model;
    std::vector<engine::CollisionObject*> collisions;
};

QvSceneActivities::QvSceneActivities(QvScene& scene) : scene_(scene) {}
QvSceneActivities::~QvSceneActivities() = default;

QvPropObject* QvSceneActivities::findPlacedObject(const std::string& name, QvPropPose* pose) {
    if (name.empty() || engine::equalsNoCase(name, "NONE")) return nullptr;
    engine::StaticModel* found = nullptr;
    for (engine::StaticModel* m : scene_.models())
        if (m && m->renderable && engine::equalsNoCase(m->refName, name)) {
            found = m;
            break;
        }
    if (!found)
        for (engine::StaticModel* m : scene_.models())
            if (m && m->renderable && engine::equalsNoCase(m->modelName, name)) {
                found = m;
                break;
            }
    if (!found) return nullptr;
    PlacedObject* placed = nullptr;
    for (const auto& p : placed_)
        if (&p->model == found) placed = p.get();
    if (!placed) {
        placed_.push_back(std::make_unique<PlacedObject>(*found));
        placed = placed_.back().get();
        for (engine::CollisionObjectModel* c : scene_.collisionModels()) {
            const float dx = c->position.x - found->position.x, dy = c->position.y - found->position.y,
                        dz = c->position.z - found->position.z;
            if (c->collision && dx * dx + dy * dy + dz * dz <= SamePlace * SamePlace)
                placed->collisions.push_back(c->collision);
        }
    }
    if (pose) {
        engine::RenderableObject* r = found->renderable;
        const engine::Matrix4& m = r->worldMatrix();
        pose->position = engine::Vec3{m.m[3][0], m.m[3][1], m.m[3][2], 1.0f};
        pose->up = engine::Vec3{m.m[1][0], m.m[1][1], m.m[1][2], 0.0f};
        pose->forward = engine::Vec3{m.m[2][0], m.m[2][1], m.m[2][2], 0.0f};
        engine::Vec3 centre, extent;
        r->getHierarchyLocalBounds(&centre, &extent);
        pose->halfWidth = std::isfinite(extent.x) ? std::fabs(extent.x) : 0.0f;
    }
    return placed;
}

bool QvSceneActivities::findObjectNode(QvPropObject* object, const std::string& node, QvPropPose* pose) {
    PlacedObject* placed = nullptr;
    for (const auto& p : placed_)
        if (p.get() == object) placed = p.get();
    engine::RenderableObject* r = placed ? placed->model.renderable : nullptr;
    if (!r || node.empty()) return false;
    // The root is the model itself, never a slot.
    engine::VelmiranObject* found =
        r->firstChildNode() ? r->firstChildNode()->findByName(node.c_str()) : nullptr;
    if (!found) return false;
    if (pose) {
        const engine::Matrix4& m = found->worldMatrix();
        pose->position = engine::Vec3{m.m[3][0], m.m[3][1], m.m[3][2], 1.0f};
        pose->up = engine::Vec3{m.m[1][0], m.m[1][1], m.m[1][2], 0.0f};
        pose->forward = engine::Vec3{m.m[2][0], m.m[2][1], m.m[2][2], 0.0f};
        pose->halfWidth = 0.0f;
    }
    return true;
}

void QvSceneActivities::attachCollision(QvPropObject* object, const std::string& file) {
    PlacedObject* placed = nullptr;
    for (const auto& p : placed_)
        if (p.get() == object) placed = p.get();
    if (!placed || file.empty() || engine::equalsNoCase(file, "NONE")) return;
    const auto stem = [](std::string_view name) {
        const std::size_t slash = name.find_last_of("\\/");
        if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
        if (name.size() > 4 && engine::equalsNoCase(name.substr(name.size() - 4), ".col"))
            name.remove_suffix(4);
        return name;
    };
    std::vector<engine::CollisionObject*> named;
    for (engine::CollisionObjectModel* c : scene_.collisionModels())
        if (c->collision && engine::equalsNoCase(stem(c->collisionName), stem(file)))
            named.push_back(c->collision);
    if (!named.empty()) placed->collisions = std::move(named);
}

QvPropToy* QvSceneActivities::findToy(const std::string& name) {
    engine::ToyManager* manager = engine::ToyManager::current;
    engine::ToyObject* toy = manager ? manager->findToy(name.c_str()) : nullptr;
    if (!toy) return nullptr;
    struct Toy : QvPropToy {
        explicit Toy(engine::ToyObject& t) : toy(t) {}
        void reset() override { toy.reset(); }
        engine::ToyObject& toy;
    };
    toys_.push_back(std::make_unique<Toy>(*toy));
    return toys_.back().get();
}

engine::TerrainSurface* QvSceneActivities::terrain() const {
    return scene_.terrain;
}

engine::Vec3 QvSceneActivities::defaultStartPosition() const {
    return scene_.playerStart().position;
}

engine::Vec3 QvSceneActivities::defaultStartDirection() const {
    return scene_.playerStart().direction;
}

float QvSceneActivities::flashLevel(bool local) const {
    return local ? scene_.playerStuntBurstPercent : scene_.aiStuntWinBurstPercent;
}

} // namespace game
