#include "game/ui/hud/qv_overlays_map.h"

#include "engine/core/data/param_file.h"
#include "engine/render/icon.h"
#include "engine/render/shader_pass_params.h"
#include "engine/render/surface_geometry.h"
#include "engine/ui/ui_3d_component.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_icon_component.h"
#include "engine/world/searchable_object.h"
#include "engine/world/velmiran_object.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace game {

namespace {

float finiteOr(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

int channel(float v) {
    if (!std::isfinite(v)) return 0;
    return std::clamp(int(v), 0, 255);
}

std::uint32_t argb(float a, float r, float g, float b) {
    return std::uint32_t(channel(a)) << 24 | std::uint32_t(channel(r)) << 16 |
           std::uint32_t(channel(g)) << 8 | std::uint32_t(channel(b));
}

} // namespace

// Racing map ------------------------------------------------------------------------

QvPoint2 projectToMap(const QvMapBounds& b, bool split, const QvMapRect& rect, float worldX, float worldZ) {
    const float size = mapPixels(split);
    const float ux = (b.rightX - b.leftX) / size, uz = (b.topZ - b.bottomZ) / size;
    QvPoint2 p{rect.left, rect.top};
    if (std::isfinite(worldX) && std::isfinite(ux) && ux != 0.0f)
        p.x = std::clamp(rect.left + (worldX - b.leftX) / ux, rect.left, rect.right);
    if (std::isfinite(worldZ) && std::isfinite(uz) && uz != 0.0f)
        p.y = std::clamp(rect.top + (b.topZ - worldZ) / uz, rect.top, rect.bottom);
    return p;
}

std::string mapPictureName(std::string_view map, bool split) {
    std::string name(map);
    if (split) name += "_SS";
    return name;
}

void QvOverlayRacingMap::loadSettings(engine::ParamFile& cfg) {
    cfg.readFloat("IconScale", 1.0f, &iconScale);
    if (!std::isfinite(iconScale) || iconScale <= 0.0f) iconScale = 1.0f;
    map_ = findComponent("Race Map");
    char name[16];
    for (int i = 0; i < HumanIcons; ++i) {
        std::snprintf(name, sizeof name, "Human %d", i + 1);
        if (engine::UIComponent* c = findComponent(name)) humanPool_[std::size_t(freeHuman_++)] = c;
    }
    for (int i = 0; i < OtherIcons; ++i) {
        std::snprintf(name, sizeof name, "AI %d", i + 1);
        if (engine::UIComponent* c = findComponent(name)) otherPool_[std::size_t(freeOther_++)] = c;
    }
    refresh();
}

void QvOverlayRacingMap::setTrack(const QvMapBounds* bounds, bool split, const std::string& material) {
    hasTrack_ = bounds != nullptr;
    // The picture is an icon's material, found in the icons' folder as the layer's are.
    if (auto* picture = dynamic_cast<engine::UIIconComponent*>(map_);
        picture && hasTrack_ && !material.empty() && material != material_)
        if (engine::DynamicImageIcon* icon = picture->icon(); icon && icon->geometry()) {
            icon->geometry()->setMaterialByName(material.c_str(), &engine::shaderPassTemplates().icon,
                                                nullptr);
            material_ = material;
        }
    if (bounds) bounds_ = *bounds;
    split_ = split;
    reset();
}

void QvOverlayRacingMap::reset() {
    rect_ = {};
    if (map_) {
        map_->getPosition(&rect_.left, &rect_.top);
        const float size = mapPixels(split_);
        rect_.right = rect_.left + size;
        rect_.bottom = rect_.top + size;
    }
    refresh();
}

bool QvOverlayRacingMap::addRacer(const void* racer, bool localHuman) {
    if (!racer || count_ >= Racers) return false;
    for (int i = 0; i < count_; ++i)
        if (records_[std::size_t(i)].racer == racer) return false;
    int& free = localHuman ? freeHuman_ : freeOther_;
    if (free <= 0) return false;
    engine::UIComponent* icon =
        localHuman ? humanPool_[std::size_t(--free)] : otherPool_[std::size_t(--free)];
    const std::uint32_t color = !localHuman ? OtherColor : humans_ == 0 ? FirstHumanColor : SecondHumanColor;
    if (localHuman) ++humans_;
    setColor(icon, color);
    records_[std::size_t(count_++)] = {racer, localHuman, icon};
    refresh();
    return true;
}

void QvOverlayRacingMap::removeRacer(const void* racer) {
    for (int i = 0; i < count_; ++i) {
        Record& r = records_[std::size_t(i)];
        if (r.racer != racer) continue;
        if (r.human)
            humanPool_[std::size_t(freeHuman_++)] = r.icon;
        else
            otherPool_[std::size_t(freeOther_++)] = r.icon;
        std::move(records_.begin() + i + 1, records_.begin() + count_, records_.begin() + i);
        records_[std::size_t(--count_)] = {};
        refresh();
        return;
    }
}

void QvOverlayRacingMap::clearRacers() {
    while (count_ > 0)
        removeRacer(records_[0].racer);
    humans_ = 0;
}

void QvOverlayRacingMap::onRacerMoved(const void* racer, float worldX, float worldZ, float heading) {
    if (!hasTrack_) return;
    for (int i = 0; i < count_; ++i) {
        const Record& r = records_[std::size_t(i)];
        if (r.racer != racer || !r.icon) continue;
        const QvPoint2 p = projectToMap(bounds_, split_, rect_, worldX, worldZ);
        r.icon->setPosition(p.x, p.y);
        setScaleRotation(r.icon, iconScale, r.human ? finiteOr(heading, 0.0f) : 0.0f);
        return;
    }
}

void QvOverlayRacingMap::refresh() {
    for (int i = 0; i < freeHuman_; ++i)
        showComponent(humanPool_[std::size_t(i)], false);
    for (int i = 0; i < freeOther_; ++i)
        showComponent(otherPool_[std::size_t(i)], false);
    for (int i = 0; i < count_; ++i)
        showComponent(records_[std::size_t(i)].icon, hasTrack_);
    setScaleRotation(map_, split_ ? 0.5f : 1.0f, 0.0f);
    showComponent(map_, hasTrack_);
}

engine::UIComponent* QvOverlayRacingMap::iconOf(int record) const {
    return record >= 0 && record < count_ ? records_[std::size_t(record)].icon : nullptr;
}

// Compass radar ---------------------------------------------------------------------

float radarTargetAngle(float vx, float vz) {
    const float len = std::sqrt(vx * vx + vz * vz);
    if (!(len > 0.0f) || !std::isfinite(len)) return 0.0f;
    const float a = std::acos(std::clamp(vz / len, -1.0f, 1.0f));
    return vx < 0.0f ? -a : a;
}

float radarFacingAngle(float fx, float fz) {
    const float a = std::acos(std::clamp(finiteOr(fz, 1.0f), -1.0f, 1.0f));
    return fx > 0.0f ? a : -a;
}

QvRadarPlacement radarPlace(QvPoint2 centre, float pixelsPerFoot, float maxUnitDistance, float vx, float vz,
                            float hx, float hz) {
    QvRadarPlacement p;
    p.angle = radarTargetAngle(vx, vz) - radarTargetAngle(hx, hz);
    p.distance = std::sqrt(vx * vx + vz * vz);
    if (!std::isfinite(p.distance)) p.distance = maxUnitDistance;
    p.far = p.distance > maxUnitDistance;
    const float r = pixelsPerFoot * std::min(p.distance, maxUnitDistance);
    p.at = {centre.x + std::sin(p.angle) * r, centre.y - std::cos(p.angle) * r};
    return p;
}

std::uint32_t radarPreviousGateColor(float fadeTimer) {
    return argb(510.0f * finiteOr(fadeTimer, 0.0f), 200, 200, 200);
}

std::uint32_t radarNextGateColor(float g) {
    const float h = 1.0f - std::clamp(finiteOr(g, 1.0f), 0.0f, 1.0f);
    return argb(255.0f * h, 212.0f - 12.0f * h, 84.0f + 116.0f * h, 200.0f * h);
}

float radarNextGateFade(float d, bool hasPrevious, float previousDistance, float toPassDistance) {
    if (!(d > 0.0f) || !std::isfinite(d)) return 0.0f;
    const float g = hasPrevious ? (d - previousDistance) / d : toPassDistance / d;
    return std::clamp(finiteOr(g, 0.0f), 0.0f, 1.0f);
}

bool QvRadarZones::add(int activityType, float x, float z) {
    if (count >= Cap) return false;
    zones[std::size_t(count++)] = {activityType, x, z};
    return true;
}

namespace {
constexpr const char* GateMarkers[8] = {"Previous Gate Point", "Previous Gate Arrow", "Current Gate Point",
                                        "Current Gate Arrow",  "Next Gate Point",     "Next Gate Arrow",
                                        "Machine Point",       "Machine Arrow"};
} // namespace

void QvOverlayRadar::loadSettings(engine::ParamFile& cfg) {
    char name[24];
    for (int i = 0; i < QvRadarZones::Cap; ++i) {
        std::snprintf(name, sizeof name, "Start Zone %d", i + 1);
        zoneMarkers_[std::size_t(i)] = findComponent(name);
    }
    for (std::size_t i = 0; i < gateMarkers_.size(); ++i)
        gateMarkers_[i] = findComponent(GateMarkers[i]);
    compass_ = findComponent("Compass");
    humanIcons_ = findComponent("Human Icons");
    otherIcons_ = findComponent("AI Icons");
    for (std::size_t i = 0; i < humanIconPool_.size(); ++i) {
        std::snprintf(name, sizeof name, "Human %d", int(i) + 1);
        humanIconPool_[i] = findComponent(name);
    }
    for (std::size_t i = 0; i < otherIconPool_.size(); ++i) {
        std::snprintf(name, sizeof name, "AI %d", int(i) + 1);
        otherIconPool_[i] = findComponent(name);
    }
    hideMarkers();
    if (!cfg.selectSection("Radar")) {
        maxUnit_ = extent_ * 2.0f / 3.0f;
        return;
    }
    cfg.readFloat("Radius", 64.0f, &radius_);
    if (!std::isfinite(radius_) || radius_ < 0.0f) radius_ = 64.0f;
    float maxUnit = 0.0f;
    if (cfg.readFloat("MaxUnitDistance", 0.0f, &maxUnit) && std::isfinite(maxUnit) && maxUnit > 0.0f) {
        maxUnit_ = maxUnit;
        maxUnitSet_ = true;
    }
    const struct {
        const char* key;
        int types[2];
    } keys[] = {{"NationalColor", {1, 1}},  {"ShortTrackColor", {2, 2}}, {"WaypointColor", {4, 10}},
                {"HillClimbColor", {5, 6}}, {"OpenClassColor", {8, 9}},  {"SupermotoColor", {11, 11}}};
    for (const auto& k : keys) {
        if (cfg.countKey(k.key) <= 0) continue;
        const std::uint32_t c = readColor(cfg, k.key);
        for (int t : k.types) {
            colors_[std::size_t(t)] = c;
            colored_[std::size_t(t)] = true;
        }
    }
    if (!maxUnitSet_) maxUnit_ = extent_ * 2.0f / 3.0f;
}

void QvOverlayRadar::setWorldSize(int tiles) {
    extent_ = 256.0f * float(std::max(tiles, 1));
    if (!maxUnitSet_) maxUnit_ = extent_ * 2.0f / 3.0f;
}

float QvOverlayRadar::pixelsPerFoot() const {
    return radius_ / extent_;
}

std::uint32_t QvOverlayRadar::zoneColor(int activityType) const {
    if (activityType < 0 || activityType >= int(colors_.size()) || !colored_[std::size_t(activityType)])
        return UnlistedZoneColor;
    return colors_[std::size_t(activityType)];
}

void QvOverlayRadar::setZones(const QvRadarZones& zones) {
    zones_ = zones;
    zones_.count = std::clamp(zones.count, 0, QvRadarZones::Cap);
    for (int i = 0; i < QvRadarZones::Cap; ++i) {
        engine::UIComponent* marker = zoneMarkers_[std::size_t(i)];
        showComponent(marker, i < zones_.count);
        if (i < zones_.count) setColor(marker, zoneColor(zones_.zones[std::size_t(i)].activityType));
    }
}

void QvOverlayRadar::raceStarted(bool hasGate, float distanceToFirst) {
    referenceD_ = hasGate && std::isfinite(distanceToFirst) ? distanceToFirst : 1.0f;
    fade_ = 0.0f;
}

void QvOverlayRadar::gatePassed(bool hasNext, float distanceToNext) {
    fade_ = 0.2f;
    if (hasNext && std::isfinite(distanceToNext)) referenceD_ = distanceToNext;
}

void QvOverlayRadar::update(float dt) {
    QvOverlay::update(dt);
    if (std::isfinite(dt)) fade_ = std::max(0.0f, fade_ - dt);
}

void QvOverlayRadar::hideMarkers() {
    for (engine::UIComponent* m : gateMarkers_)
        showComponent(m, false);
    for (engine::UIComponent* m : zoneMarkers_)
        showComponent(m, false);
}

void QvOverlayRadar::reset() {
    centre_ = {};
    if (compass_) compass_->getPosition(&centre_.x, &centre_.y);
    // In the top-and-bottom split the gate races' compass moves right, clear of the counters.
    if (shiftCentre_ && slot_ != 0) centre_.x += 50.0f;
    if (compass_) compass_->setPosition(centre_.x, centre_.y);
}

void QvOverlayRadar::setActivity(bool wanted, int activityType) {
    hideMarkers();
    activityType_ = activityType;
    freeRide_ = activityType == 17;
    shiftCentre_ = activityType == 4 || activityType == 6 || activityType == 10;
    enabled_ = wanted;
    setVisible(wanted ? 1 : 0);
    setZones(zones_);
    if (!freeRide_) setZones({});
}

void QvOverlayRadar::clearRacers() {
    for (Racer& r : racers_)
        showComponent(r.icon, false);
    racers_ = {};
    racerCount_ = humans_ = others_ = 0;
    ownIcon_ = nullptr;
    for (engine::UIComponent* c : humanIconPool_)
        showComponent(c, false);
    for (engine::UIComponent* c : otherIconPool_)
        showComponent(c, false);
}

void QvOverlayRadar::addRacer(const void* racer, int playerType, bool own) {
    if (!racer || racerCount_ >= Racers) return;
    showComponent(humanIcons_, true);
    showComponent(otherIcons_, true);
    engine::UIComponent* icon = nullptr;
    if (playerType == 1 && humans_ < int(humanIconPool_.size()))
        icon = humanIconPool_[std::size_t(humans_++)];
    else if ((playerType == 2 || playerType == 4) && others_ < int(otherIconPool_.size()))
        icon = otherIconPool_[std::size_t(others_++)];
    racers_[std::size_t(racerCount_++)] = {racer, playerType, icon};
    showComponent(icon, icon != nullptr);
    if (own) ownIcon_ = icon;
}

void QvOverlayRadar::hideRacer(const void* racer) {
    for (int i = 0; i < racerCount_; ++i)
        if (racers_[std::size_t(i)].racer == racer) showComponent(racers_[std::size_t(i)].icon, false);
}

engine::UIComponent* QvOverlayRadar::iconOf(const void* racer) const {
    for (int i = 0; i < racerCount_; ++i)
        if (racers_[std::size_t(i)].racer == racer) return racers_[std::size_t(i)].icon;
    return nullptr;
}

void QvOverlayRadar::setGates(const Gate& previous, const Gate& toPass, const Gate& after) {
    gates_[0] = previous;
    gates_[1] = toPass;
    gates_[2] = after;
}

void QvOverlayRadar::placeGate(const Gate& gate, engine::UIComponent* point, engine::UIComponent* arrow,
                               std::uint32_t color, float* distance) {
    if (!gate.exists) {
        showComponent(point, false);
        showComponent(arrow, false);
        return;
    }
    const QvRadarPlacement p =
        radarPlace(centre_, pixelsPerFoot(), maxUnit_, gate.x - ownX_, gate.z - ownZ_, ownHx_, ownHz_);
    if (distance) *distance = p.distance;
    showComponent(point, !p.far);
    showComponent(arrow, p.far);
    for (engine::UIComponent* m : {point, arrow})
        if (m) {
            m->setPosition(p.at.x, p.at.y);
            setColor(m, color);
        }
    setScaleRotation(arrow, 1.0f, p.angle);
    setScaleRotation(point, 1.0f, compassAngle_ + radarFacingAngle(gate.fx, gate.fz));
}

void QvOverlayRadar::onOwnState(float x, float z, float hx, float hz) {
    if (!enabled_ || !std::isfinite(x) || !std::isfinite(z)) return;
    ownX_ = x;
    ownZ_ = z;
    const float len = std::sqrt(hx * hx + hz * hz);
    if (len > 0.0f && std::isfinite(len)) {
        ownHx_ = hx / len;
        ownHz_ = hz / len;
    }
    // The heading as the ground direction's angle from +z, toward +x.
    float heading = std::atan2(ownHx_, ownHz_);
    if (heading < 0.0f) heading += 6.2831853f;
    compassAngle_ = 6.2831853f - heading;
    setScaleRotation(compass_, 1.0f, compassAngle_);
    if (freeRide_) {
        for (int i = 0; i < zones_.count; ++i) {
            const QvRadarZones::Zone& zone = zones_.zones[std::size_t(i)];
            engine::UIComponent* m = zoneMarkers_[std::size_t(i)];
            if (!m) continue;
            const QvRadarPlacement p =
                radarPlace(centre_, pixelsPerFoot(), maxUnit_, zone.x - x, zone.z - z, ownHx_, ownHz_);
            m->setPosition(p.at.x, p.at.y);
            setColor(m, zoneColor(zone.activityType));
        }
    } else {
        float previous = 0.0f, toPass = 0.0f;
        placeGate(gates_[0], gateMarkers_[0], gateMarkers_[1], radarPreviousGateColor(fade_), &previous);
        placeGate(gates_[1], gateMarkers_[2], gateMarkers_[3], 0xFFC8C8C8u, &toPass);
        const float g = radarNextGateFade(referenceD_, gates_[0].exists, previous, toPass);
        placeGate(gates_[2], gateMarkers_[4], gateMarkers_[5], radarNextGateColor(g), nullptr);
    }
    if (ownIcon_) {
        ownIcon_->setPosition(centre_.x, centre_.y);
        setColor(ownIcon_, OwnColor);
    }
}

void QvOverlayRadar::onRacerState(const void* racer, float x, float z, float hx, float hz) {
    if (!enabled_) return;
    for (int i = 0; i < racerCount_; ++i) {
        const Racer& r = racers_[std::size_t(i)];
        if (r.racer != racer || !r.icon || r.type == 3 || r.icon == ownIcon_) continue;
        const QvRadarPlacement p =
            radarPlace(centre_, pixelsPerFoot(), maxUnit_, x - ownX_, z - ownZ_, ownHx_, ownHz_);
        r.icon->setPosition(p.at.x, p.at.y);
        setColor(r.icon, r.type == 1 ? HumanColor : OtherColor);
        const float len = std::sqrt(hx * hx + hz * hz);
        const float facing = len > 0.0f && std::isfinite(len) ? radarFacingAngle(hx / len, hz / len) : 0.0f;
        setScaleRotation(r.icon, 1.0f, compassAngle_ + facing);
        return;
    }
}

// Direction arrow -------------------------------------------------------------------

QvArrowPose arrowPose(float targetX, float targetZ, float s, float t) {
    // In double: neither a tiny nor a huge target loses its direction to the squares.
    const double x = targetX, z = targetZ, len = std::sqrt(x * x + z * z);
    float ux = 0.0f, uz = 1.0f;
    if (len > 0.0 && std::isfinite(len)) {
        ux = float(x / len);
        uz = float(z / len);
    }
    const float c = std::cos(t), sn = std::sin(t);
    return {{s * uz, 0.0f, -s * ux}, {-s * ux * sn, s * c, -s * uz * sn}, {s * ux * c, s * sn, s * uz * c}};
}

float arrowScale(int slot, bool vertical) {
    if (slot <= 0) return 0.45f;
    return vertical ? 0.375f : 0.35f;
}

std::string arrowOffsetKey(int slot, bool vertical, int wideLines) {
    std::string key = "XBOXOffset";
    if (wideLines > 0)
        key += "16X9X" + std::to_string(wideLines == 720 || wideLines == 1080 ? wideLines : 480);
    if (slot == 1 || slot == 2) key += std::string(vertical ? "Vertical" : "Horizontal") + char('0' + slot);
    return key;
}

int arrowWideLines(int displayMode, int aspect) {
    constexpr int WideMode = 2, Mode720 = 3, Mode1080 = 4, WideAspect = 2;
    if (aspect != WideAspect && displayMode != WideMode) return 0;
    return displayMode == Mode720 ? 720 : displayMode == Mode1080 ? 1080 : 480;
}

std::array<float, 3> arrowPosition(const QvArrowCamera& c, const std::array<float, 3>& o) {
    std::array<float, 3> p{};
    for (std::size_t i = 0; i < 3; ++i)
        p[i] = c.position[i] + o[0] * c.right[i] + o[1] * c.up[i] + o[2] * c.forward[i];
    return p;
}

void QvOverlayArrow::loadSettings(engine::ParamFile& cfg) {
    char name[8];
    for (int i = 0; i < Models; ++i) {
        std::snprintf(name, sizeof name, "Arrow%d", i + 1);
        models_[std::size_t(i)] = findComponent(name);
    }
    // Every key the table names; a missing one is (0, 0, 0).
    offsets_.clear();
    for (const int wide : {0, 480, 720, 1080})
        for (const int slot : {0, 1, 2})
            for (const bool v : {false, true}) {
                if (slot == 0 && v) continue;
                const std::string key = arrowOffsetKey(slot, v, wide);
                float value[4] = {0.0f, 0.0f, 0.0f, 1.0f};
                cfg.readFloats(key, value, 4);
                std::array<float, 3> o{value[0], value[1], value[2]};
                for (float& f : o)
                    f = finiteOr(f, 0.0f);
                offsets_.emplace_back(key, o);
            }
    show(false);
}

engine::UIComponent* QvOverlayArrow::model(int number) const {
    return number >= 1 && number <= Models ? models_[std::size_t(number - 1)] : nullptr;
}

bool QvOverlayArrow::modelShown() const {
    const engine::UIComponent* m = model(selected_);
    return m && m->visible;
}

void QvOverlayArrow::show(bool on) {
    for (int i = 1; i <= Models; ++i)
        if (engine::UIComponent* m = model(i)) showComponent(m, on && i == selected_);
}

void QvOverlayArrow::selectArrow(int number) {
    if (number < 1 || number > Models) return;
    if (engine::UIComponent* before = model(selected_)) showComponent(before, false);
    selected_ = number;
}

void QvOverlayArrow::setEnabled(bool on) {
    enabled_ = on;
    show(on);
}

void QvOverlayArrow::setDirection(float x, float y, float z) {
    // Straight above or below gives no way to turn to: the arrow keeps the last one.
    const double ground = std::sqrt(double(x) * x + double(z) * z);
    if (!std::isfinite(y) || !std::isfinite(ground) || !(ground > 0.0)) return;
    direction_ = {x, y, z};
}

void QvOverlayArrow::setPlayer(int slot) {
    QvOverlay::setPlayer(slot);
    const std::string key = arrowOffsetKey(slot_, vertical, wideLines);
    offset_ = {0.0f, 0.0f, 0.0f};
    for (const auto& [k, o] : offsets_)
        if (k == key) offset_ = o;
    scale_ = arrowScale(slot_, vertical);
    for (int i = 1; i <= Models; ++i)
        showComponent(model(i), false);
}

void QvOverlayArrow::setViewportNode(engine::SearchNode* node) {
    node_ = node;
    for (int i = 1; i <= Models; ++i)
        if (auto* m = dynamic_cast<engine::UI3DComponent*>(model(i)); m && m->renderable) {
            m->renderable->searchFlag = engine::SearchDynamic;
            m->renderable->setSearchNode(node);
        }
}

bool QvOverlayArrow::place(const QvArrowCamera& camera) {
    auto* m = dynamic_cast<engine::UI3DComponent*>(model(selected_));
    if (!enabled_ || !m) return false;
    const std::array<float, 3> at = arrowPosition(camera, offset_);
    for (float f : at)
        if (!std::isfinite(f)) return false;
    placedAt_ = at;
    pose_ = arrowPose(direction_[0], direction_[2], scale_);
    if (engine::VelmiranObject* object = m->object()) {
        const QvArrowPose& p = pose_;
        object->setLocalMatrix(engine::Matrix4{{{p.x[0], p.x[1], p.x[2], 0.0f},
                                                {p.y[0], p.y[1], p.y[2], 0.0f},
                                                {p.z[0], p.z[1], p.z[2], 0.0f},
                                                {at[0], at[1], at[2], 1.0f}}});
        if (node_) object->updateSearchPosition();
    }
    return true;
}

void QvOverlayArrow::ownViewportPass() {
    show(enabled_ && slot_ == 0);
}

void QvOverlayArrow::otherViewportPass() {
    show(enabled_ && slot_ != 0);
}

} // namespace game
