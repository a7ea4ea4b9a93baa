#include "game/shell/activities/qv_activity.h"

#include "engine/core/bit_field_registry.h"
#include "engine/core/data/param_file.h"
#include "engine/core/frame_parts.h"
#include "engine/physics/collision_type_registry.h"
#include "engine/race/game/qv_vehicle_ai_class.h"
#include "engine/race/race_status_interfaces.h"
#include "engine/race/track_gate_class.h"
#include "engine/race/track_type.h"
#include "engine/scene/toy_manager.h"
#include "engine/scene/trigger_object.h"
#include "engine/world/terrain_surface.h"
#include "engine/world/velmiran_object.h"
#include "game/shell/activities/qv_activity_manager.h"
#include "game/shell/activities/qv_activity_props.h"
#include "game/shell/world/qv_player.h"
#include "game/vehicles/qv_vehicle.h"
#include "game/vehicles/vehicle_type.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace game {

using engine::RacerRecord;
using engine::RaceStatusClass;
using engine::Vec3;

// The race status of the activity: its step is the activity's.
class QvActivity::RaceStatusPart : public RaceStatusClass {
public:
    explicit RaceStatusPart(QvActivity* o) : owner(o) {}
    int tick(float dt) override {
        const engine::FramePart part("activity");
        return owner ? owner->tick(dt) : RaceStatusClass::tick(dt);
    }
    int prepareGeometry() override {
        if (owner) owner->prepareView();
        return RaceStatusClass::prepareGeometry();
    }
    int stepRace(float dt) {
        const engine::FramePart part("race status");
        return RaceStatusClass::tick(dt);
    }
    QvActivity* owner;
};

namespace {

// The reader of one parameter file's keys: every value checked before it is taken.
class KeyReader {
public:
    KeyReader(engine::ParamFile& f, std::string* r) : file(f), reason(r) {}

    // A number within [low, high], taken into out.
    void number(const char* key, float low, float high, float& out) {
        float v = 0;
        if (value(key, low, high, v)) out = v;
    }
    void integer(const char* key, std::int32_t low, std::int32_t high, std::int32_t& out) {
        float v = 0;
        if (!value(key, static_cast<float>(low), static_cast<float>(high), v)) return;
        if (v != std::floor(v)) {
            refuse(key, "is not a whole number");
            return;
        }
        out = static_cast<std::int32_t>(v);
    }
    // A boolean key sets or clears the bits.
    void flag(const char* key, std::uint32_t bits, std::uint32_t& flags) {
        int on = 0;
        if (!file.getBool(key, &on)) return;
        if (on)
            flags |= bits;
        else
            flags &= ~bits;
    }
    void boolean(const char* key, std::int32_t& out) {
        int on = 0;
        if (file.getBool(key, &on)) out = on ? 1 : 0;
    }

    bool ok = true;

private:
    bool value(const char* key, float low, float high, float& out) {
        char text[engine::ParamFile::MaxLine + 2] = {};
        if (!file.getString(key, text, sizeof text)) return false;
        char* end = nullptr;
        const float v = std::strtof(text, &end);
        while (end && (*end == ' ' || *end == '\t'))
            ++end;
        if (end == text || !end || *end != '\0' || !std::isfinite(v)) {
            refuse(key, std::string("\"") + text + "\" is not a number");
            return false;
        }
        if (v < low || v > high) {
            refuse(key, "lies outside " + std::to_string(static_cast<int>(low)) + " to " +
                            std::to_string(static_cast<int>(high)));
            return false;
        }
        out = v;
        return true;
    }
    void refuse(const char* key, const std::string& why) {
        const std::string text =
            "[" + file.section().sectionName() + "] " + key + " " + why + ": the key is left out";
        platform::trace(platform::TraceLevel::Warning, "Activity", "%s", text.c_str());
        if (ok && reason) *reason = text;
        ok = false;
    }

    engine::ParamFile& file;
    std::string* reason;
};

// Seconds and feet a file may give.
constexpr float LongestTime = 3600.0f;
constexpr float LongestRace = 36000.0f;
constexpr float FarthestDistance = 10000.0f;
constexpr std::int32_t MaxGroups = 99;

} // namespace

QvActivity::QvActivity(std::string_view name)
    : Activity(name), VNObject(MessageGroup), race_(new RaceStatusPart(this)) {
    RaceStatusClass& r = *race_;
    r.setListener(this);
    r.flags |= RaceFlags;
    r.maxLapRecords = 10;
    r.raceMode = RaceStatusClass::ModeFreeRoam;
    r.raceTimeOut = 30.0f;
    r.startDelay = 0.0f;
    r.wrongWayIndicatorDelay = 1.0f;
    r.minTimeOnGround = 0.5f;
}

QvActivity::~QvActivity() {
    setState(StateEnded);
    if (raceMapTexture >= 0 && scene) scene->releaseMaterial(raceMapTexture);
    raceMapTexture = -1;
    // The flashes are hidden now; the groups go with the race status, which may outlive the
    // scene's objects.
    for (StadiumCameraFlashManager* f : flashGroups_) {
        f->clear();
        f->pool.clear();
    }
    flashGroups_.clear();
    for (engine::PlayerBase* player : std::vector<engine::PlayerBase*>(participants()))
        QvActivity::removeParticipant(player);
    race_->owner = nullptr;
    race_->setListener(nullptr);
    if (race_->parent()) {
        race_->detach();
        race_->release(); // the tree's
    }
    race_->release();
    state = StateGone;
}

RaceStatusClass& QvActivity::race() {
    return *race_;
}

const RaceStatusClass& QvActivity::race() const {
    return *race_;
}

void QvActivity::attachTo(engine::GameObject* parent, std::uint32_t events) {
    if (!parent || race_->parent()) return;
    parent->addChild(race_, events);
    race_->addRef();
}

std::int32_t QvActivity::announce(std::int32_t type, void* data, std::int32_t value) {
    engine::VirtualNetwork* bus = engine::VirtualNetwork::instance();
    return bus ? bus->send(this, MessageKind, type, data, value) : 0;
}

std::int32_t QvActivity::announceKind(std::int32_t kind, std::int32_t type, void* data, std::int32_t value) {
    engine::VirtualNetwork* bus = engine::VirtualNetwork::instance();
    return bus ? bus->send(this, kind, type, data, value) : 0;
}

void QvActivity::enable() {
    Activity::enable();
    race_->activate();
}

void QvActivity::disable() {
    Activity::disable();
    race_->deactivate();
}

std::uint32_t QvActivity::getObjectMask() {
    return engine::interfaceRegistry().getBit(engine::RaceStatusVehicleActorInterface::InterfaceName, true);
}

QvVehicle* QvActivity::vehicleOf(engine::PlayerBase* player) const {
    if (!player) return nullptr;
    for (const Registration& r : registrations())
        for (engine::Actor* actor : player->inputReceivers())
            if (r.actor == actor) return dynamic_cast<QvVehicle*>(actor);
    return nullptr;
}

QvPlayer* QvActivity::findPlayerOfRacer(const RacerRecord* racer) const {
    if (!racer) return nullptr;
    for (engine::PlayerBase* p : participants()) {
        const QvVehicle* v = vehicleOf(p);
        if (v && v->racer() == racer) return dynamic_cast<QvPlayer*>(p);
    }
    return nullptr;
}

bool QvActivity::isActive(const QvActivity* activity) {
    return activity && activity->state >= StateCountdown && activity->state <= StateFinished;
}

void QvActivity::removePlayersOfType(std::int32_t type) {
    for (engine::PlayerBase* p : std::vector<engine::PlayerBase*>(participants())) {
        const auto* player = dynamic_cast<const QvPlayer*>(p);
        if (player && player->getEffectivePlayerType() == type) removeParticipant(p);
    }
}

void QvActivity::removeAllPlayers() {
    for (engine::PlayerBase* p : std::vector<engine::PlayerBase*>(participants()))
        removeParticipant(p);
}

std::uint32_t QvActivity::racerFlagsOf(const engine::PlayerBase* player) const {
    const auto* p = dynamic_cast<const QvPlayer*>(player);
    const std::int32_t type = p ? p->getEffectivePlayerType() : QvPlayer::LocalHuman;
    std::uint32_t flags = LocalRacerFlags;
    if (type == QvPlayer::ComputerDriver)
        flags = computerDrivesThePlayer() ? ComputerRacerFlags | RacerRecord::FlagLocalPlayer
                                          : ComputerRacerFlags;
    if (type == QvPlayer::Remote) flags = RemoteRacerFlags;
    if (type == QvPlayer::Ghost) return RacerRecord::GhostFlags;
    return flags | racerFlagMask;
}

std::int32_t QvActivity::addParticipant(engine::PlayerBase* player) {
    if (!Activity::addParticipant(player)) return 0;
    QvVehicle* vehicle = vehicleOf(player);
    if (!vehicle) return 1;
    engine::RaceStatusVehicleActorInterface& side = vehicle->raceStatus();
    RacerRecord* r = race_->addRacer(&side, racerFlagsOf(player), RaceStatusClass::FlagsSet, -1);
    side.racer = r;
    side.attachRace(race_);
    if (auto* driver = vehicle->ai().driver) {
        const auto* p = dynamic_cast<const QvPlayer*>(player);
        if (p && p->getEffectivePlayerType() == QvPlayer::ComputerDriver) {
            if (disableHillAvoidance)
                driver->setFlags(AIFlagHillAvoidanceOff);
            else
                driver->clearFlags(AIFlagHillAvoidanceOff);
            if (disableRubberBand)
                driver->setFlags(AIFlagRubberBandOff);
            else
                driver->clearFlags(AIFlagRubberBandOff);
        }
    }
    announce(MessageParticipantAdded, &side);
    return 1;
}

std::int32_t QvActivity::removeParticipant(engine::PlayerBase* player) {
    QvVehicle* vehicle = vehicleOf(player);
    if (!Activity::removeParticipant(player)) return 0;
    if (!vehicle) return 1;
    engine::RaceStatusVehicleActorInterface& side = vehicle->raceStatus();
    announce(MessageParticipantRemoved, &side);
    if (RacerRecord* r = side.racer) {
        r->timeLeft = 0.0f;
        RacerRecord* slot = r;
        race_->removeRacer(&slot, 1);
    }
    side.racer = nullptr;
    side.attachRace(nullptr);
    vehicle->setBrakeHold(0);
    return 1;
}

void QvActivity::setup(const QvActivityInfo* definition, engine::TerrainSurface* terrain) {
    info = definition;
    ground = terrain;
    if (info) {
        startPosition = info->startPosition;
        startDirection = info->startDirection;
        settings = info->settings;
    }
    disable();
}

int QvActivity::load() {
    if (!info) return 0;
    readParameterFile(info->defaultActivityFile);
    readParameterFile(info->activityFile);
    loadTrackPath(info->trackPathFile, 1);
    loadTrackPath(info->aiPathFile, 0);
    loadCollision();
    loadRaceMap();
    loadCrowds();
    return 1;
}

void QvActivity::loadRaceMap() {
    if (raceMapTexture >= 0 || !scene || !info || info->raceMap.empty()) return;
    raceMapTexture = scene->useMaterial(RaceMapFolder + info->raceMap);
}

void QvActivity::loadCollision() {
    if (!scene) return;
    scene->addCollisionType(StadiumCollisionFile,
                            engine::collisionTypeRegistry().getTypeBit(StadiumCollisionType));
}

void QvActivity::loadCrowds() {
    if (!scene) return;
    char name[32];
    for (std::int32_t i = 1;
         i <= flashGroupCount && flashGroups_.size() < static_cast<std::size_t>(flashGroupCount); ++i) {
        std::vector<QvPropObject*> objects;
        std::snprintf(name, sizeof name, "%s%02d", "cameraflash", static_cast<int>(i));
        scene->findObjects(name, objects);
        auto* group = new StadiumCameraFlashManager(true);
        group->baseLevel = scene->flashLevel(false);
        for (QvPropObject* o : objects)
            group->addFlash(o);
        race_->addChild(group, engine::EventTick); // the tree keeps it
        flashGroups_.push_back(group);
    }
    for (std::int32_t c = 1;
         c <= crowdGroupCount && crowdGroups_.size() < static_cast<std::size_t>(crowdGroupCount); ++c) {
        CrowdGroup group;
        std::snprintf(name, sizeof name, "%s%02d", "crowd", static_cast<int>(c));
        scene->findObjects(name, group.crowd);
        std::snprintf(name, sizeof name, "%s%02d", "seats", static_cast<int>(c));
        scene->findObjects(name, group.seats);
        for (QvPropObject* o : group.crowd)
            o->setHidden(false);
        for (QvPropObject* o : group.seats)
            o->setHidden(true);
        crowdGroups_.push_back(std::move(group));
    }
}

void QvActivity::resetTriggers() {
    engine::ToyManager* toys = engine::ToyManager::current;
    if (!toys || !info || info->name.empty()) return;
    int at = 0;
    while (engine::TriggerObject* t = toys->findTrigger(info->name.c_str(), &at, 1)) {
        t->reset();
        ++at;
    }
}

void QvActivity::applyCrowdLevel() {
    const std::int32_t level = scene ? scene->crowdLevel() : 2;
    for (std::size_t i = 0; i < crowdGroups_.size(); ++i) {
        CrowdGroup& g = crowdGroups_[i];
        g.crowdShown = static_cast<std::int32_t>(i) <= level;
        for (QvPropObject* o : g.crowd)
            o->setHidden(!g.crowdShown);
        for (QvPropObject* o : g.seats)
            o->setHidden(g.crowdShown);
    }
    for (std::size_t i = 0; i < flashGroups_.size(); ++i) {
        if (static_cast<std::int32_t>(i) <= level)
            flashGroups_[i]->activate();
        else
            flashGroups_[i]->deactivate();
    }
    if (scene) scene->playCrowdSound(level);
}

void QvActivity::burstFlashes(float time, float level) {
    for (StadiumCameraFlashManager* f : flashGroups_)
        if (f->isActive()) f->burst(time, level);
}

std::int32_t QvActivity::onTrickStarted(RacerRecord* racer, engine::TrickRecord*) {
    if (flashGroups_.empty() || !racer) return 0;
    const bool local = (racer->flags & 0x4u) != 0;
    burstFlashes(scene ? scene->flashBurstTime() : 1.0f, scene ? scene->flashLevel(local) : 1.0f);
    return 0;
}

int QvActivity::readParameterFile(const std::string& path) {
    if (path.empty()) return 1;
    engine::ParamFile file;
    if (!file.load(path)) {
        platform::trace(platform::TraceLevel::Warning, "Activity", "%s cannot be read", path.c_str());
        return 0;
    }
    readParameters(file);
    return 1;
}

bool QvActivity::readParameters(engine::ParamFile& file, std::string* reason) {
    KeyReader keys(file, reason);
    RaceStatusClass& r = *race_;
    if (file.selectSection("RaceStatus")) {
        keys.flag("UseTriggers", RaceStatusClass::FlagUseTriggers, r.flags);
        keys.flag("KeepLapRecords", RaceStatusClass::FlagKeepLapRecords, r.flags);
        keys.flag("ShowOffTrack", RaceStatusClass::FlagShowOffTrack, r.flags);
        keys.flag("ShowWrongWay", RaceStatusClass::FlagShowWrongWay, r.flags);
        keys.flag("OffTrackReset", RaceStatusClass::FlagOffTrackReset, r.flags);
        keys.flag("ResetOnTrack", RaceStatusClass::FlagResetOnTrack, r.flags);
        keys.flag("CalculateRaceOrder", RaceStatusClass::FlagCalculateRaceOrder, r.flags);
        keys.flag("DontClearVehicleStats", RaceStatusClass::FlagDontClearVehicleStats, r.flags);
        keys.flag("TrackForwardProgress", RaceStatusClass::FlagTrackForwardProgress, r.flags);
        keys.flag("NoFudgingTimes", RaceStatusClass::FlagNoFudgingTimes, r.flags);
        keys.number("ForwardProgressDisqualDelay", 0, LongestTime, r.noProgressDisqualifyDelay);
        keys.number("ForwardProgressMinDistance", 0, FarthestDistance, r.minForwardProgress);
        keys.number("RaceStartDelay", 0, LongestTime, r.startDelay);
        keys.boolean("RandomizeStartDelay", randomizeStartDelay);
        keys.number("WrongWayIndicatorDelay", 0, LongestTime, r.wrongWayIndicatorDelay);
        keys.number("OffTrackIndicatorDelay", 0, LongestTime, r.offTrackIndicatorDelay);
        keys.number("OffTrackResetDelay", 0, LongestTime, r.offTrackResetDelay);
        keys.number("MinTimeOnGround", 0, LongestTime, r.minTimeOnGround);
        keys.number("RaceTimeOutValue", 0, LongestTime, r.raceTimeOut);
        keys.integer("MaxLapRecords", 0, MaxLapRecordLimit, r.maxLapRecords);
        keys.integer("DefaultLapCount", 0, MaxLaps, settings.laps);
        keys.number("DefaultDuration", 0, LongestRace, settings.duration);
    }
    if (file.selectSection("StartLine")) keys.number("VehicleSpacing", 0, 100, vehicleSpacing);
    if (file.selectSection("AI")) {
        keys.boolean("DisableALOD", disableRubberBand);
        keys.boolean("DisableHillAvoidance", disableHillAvoidance);
    }
    if (file.selectSection("Audio")) {
        const struct {
            const char* key;
            std::uint32_t bit;
        } audio[] = {
            {"WantsDropGateAudio", 0x1}, {"Wants321Audio", 0x2},       {"WantsTimeElimAudio", 0x4},
            {"WantsFireworkAudio", 0x8}, {"WantsRaceOverAudio", 0x10}, {"WantsWaypointAudio", 0x20},
            {"WantsFTLAudio", 0x80},     {"WantsHSCAudio", 0x100},     {"WantsStuntFailedAudio", 0x200}};
        for (const auto& a : audio)
            keys.flag(a.key, a.bit, audioFlags);
    }
    if (file.selectSection("CameraFlashGroups"))
        keys.integer("NumFlashGroups", 0, MaxGroups, flashGroupCount);
    if (file.selectSection("CrowdGroups")) keys.integer("NumCrowdGroups", 0, MaxGroups, crowdGroupCount);
    return keys.ok;
}

int QvActivity::loadTrackPath(const std::string& path, int main) {
    if (path.empty()) return 1;
    return race_->loadTrack(path.c_str(), main);
}

void QvActivity::applySettings() {
    race_->racerTimeLimit = settings.duration;
    race_->lapCount = lapsToRun();
    setState(StateSetUp);
}

void QvActivity::setRaceMode(std::int32_t mode) {
    raceMode = mode;
    race_->lapCount = lapsToRun();
    racerFlagMask = 0;
    switch (mode) {
    case QvActivitySettings::RaceCompetition:
        race_->raceKind = RaceStatusClass::KindCompetition;
        break;
    case QvActivitySettings::RaceGhost:
        race_->raceKind = RaceStatusClass::KindGhost;
        racerFlagMask = 0x1C00000;
        break;
    default:
        race_->raceKind = RaceStatusClass::KindPractice;
        racerFlagMask = RacerRecord::FlagTargetFromPath;
        break;
    }
}

void QvActivity::reset() {
    // The participants stay: the engine's reset, which lets them all go, is not this one.
    if (!race_->mainTrack) placeOnStartLine(startPosition, startDirection);
    resetTriggers();
    for (StadiumCameraFlashManager* f : flashGroups_)
        f->clear();
    announce(MessageReset);
}

void QvActivity::start() {
    setStartPose(startPosition, startDirection);
    race_->reset();
    setRaceMode(settings.raceMode);
    for (engine::PlayerBase* p : participants()) {
        QvVehicle* v = vehicleOf(p);
        if (!v || !v->racer()) continue;
        RacerRecord* r = v->racer();
        r->flags = (r->flags & ~(LocalRacerFlags | ComputerRacerFlags | RemoteRacerFlags | 0x1C00000u)) |
                   racerFlagsOf(p);
        r->vehicle = &v->raceStatus();
    }
    applyCrowdLevel();
    announce(MessageStarted, this);
}

void QvActivity::stop() {
    setState(StateEnded);
    disable();
    setState(StateGone);
    announce(MessageStopped);
}

void QvActivity::pause() {
    race_->flags |= RaceStatusClass::FlagPaused;
}

void QvActivity::resume() {
    race_->flags &= ~static_cast<std::uint32_t>(RaceStatusClass::FlagPaused);
}

int QvActivity::requestState(std::int32_t next) {
    if (!canEnterState(next)) return 0;
    setState(next);
    return 1;
}

bool QvActivity::canEnterState(std::int32_t next) const {
    switch (next) {
    case StateCreated:
    case StatePrepared:
    case StateGone:
        return true;
    case StateCountdown:
        return !manager || manager->menuInputReasons == 0;
    case StateRacing:
        return (race_->flags & RaceStatusClass::FlagRunning) != 0;
    case StateFinished:
        // A practice ends only when its time is up (a free ride of a counted run).
        return (race_->flags & RaceStatusClass::FlagOverAnnounced) != 0 &&
               (race_->raceKind != RaceStatusClass::KindPractice || race_->raceTimeLimit > 0.0f);
    case StateResults:
        return timeInState > ResultsDelay;
    default:
        return false;
    }
}

void QvActivity::setState(std::int32_t next) {
    if (state == next) return;
    state = next;
    switch (next) {
    case StatePrepared:
        onPrepared();
        break;
    case StateCountdown:
        onCountdown();
        break;
    case StateRacing:
        onRacing();
        break;
    case StateFinished:
        onFinished();
        break;
    case StateResults:
        onResults();
        break;
    case StateEnded:
        onEnded();
        break;
    default:
        break;
    }
}

void QvActivity::holdVehicles(bool hold) {
    for (engine::PlayerBase* p : participants())
        if (QvVehicle* v = vehicleOf(p)) v->setBrakeHold(hold ? 1 : 0);
}

void QvActivity::enableInput(bool on) {
    for (engine::PlayerBase* p : participants()) {
        auto* player = dynamic_cast<engine::Player*>(p);
        if (!player) continue;
        if (!on) player->sendNeutralInput(nullptr);
        player->setReceiversEnabled(nullptr, on ? 1 : 0);
    }
}

void QvActivity::onPrepared() {
    timeInState = 0.0f;
    holdVehicles(true);
    race_->clearAllRacing();
    enableInput(false);
    announce(MessagePrepared, this);
}

void QvActivity::onCountdown() {
    race_->reset();
    race_->startCountdown();
    announce(MessageCountdown, this);
    std::int32_t order = 0;
    announce(MessageOrderChanged, &order);
    enableInput(true);
}

void QvActivity::onRacing() {
    announce(MessageRacing, this);
}

void QvActivity::onFinished() {
    timeInState = 0.0f;
    announce(MessageFinished, this);
}

void QvActivity::onResults() {
    enableInput(false);
    announce(MessageResults, this);
}

void QvActivity::onEnded() {
    announce(MessageEnded, race_->firstRacer());
}

void QvActivity::setStartPose(const Vec3& position, const Vec3& direction) {
    startPosition = position;
    startDirection = direction;
}

void QvActivity::placeOnStartLine(const Vec3& position, const Vec3& direction) {
    const std::vector<GridSlot> slots = gridSlots();
    placeRow(slots, 0, slots.size(), position, direction);
}

std::vector<QvActivity::GridSlot> QvActivity::gridSlots() const {
    std::vector<GridSlot> slots;
    for (engine::PlayerBase* p : participants()) {
        QvVehicle* v = vehicleOf(p);
        if (!v) continue;
        // A body of unknown size counts as a car of about 7 by 10 ft.
        float width = 7.0f, length = 10.0f;
        if (v->vehicleType == VehicleHelicopter) {
            width = length = 40.0f; // by its rotor
        } else if (engine::VelmiranObject* node = v->sceneNode()) {
            Vec3 centre, extent;
            node->getHierarchyLocalBounds(&centre, &extent);
            if (extent.x > 0) width = 2.0f * extent.x;
            if (extent.z > 0) length = 2.0f * extent.z;
        }
        slots.push_back({v, width, length});
    }
    return slots;
}

std::vector<QvActivity::GridPlace> QvActivity::rowPlaces(const std::vector<GridSlot>& slots,
                                                         std::size_t first, std::size_t last,
                                                         const Vec3& position, const Vec3& direction) const {
    std::vector<GridPlace> places;
    last = std::min(last, slots.size());
    if (first >= last) return places;
    Vec3 forward{direction.x, 0, direction.z, 0};
    if (engine::lengthSquared3(forward) <= 0) forward = Vec3{0, 0, 1, 0};
    engine::normalize3(forward, forward);
    const Vec3 side{-forward.z, 0, forward.x, 0};
    float total = 0;
    for (std::size_t i = first; i < last; ++i)
        total += slots[i].width;
    float cursor = -(static_cast<float>(last - first - 1) * 2.0f * vehicleSpacing + total) / 2.0f;
    for (std::size_t i = first; i < last; ++i) {
        const float across = cursor + slots[i].width / 2.0f;
        places.push_back({Vec3{position.x + side.x * across, position.y, position.z + side.z * across, 1},
                          forward, slots[i].width, slots[i].length});
        cursor += 2.0f * vehicleSpacing + slots[i].width;
    }
    return places;
}

bool QvActivity::GridPlace::clearOf(const GridPlace& o, float gap) const {
    // Two boxes on the ground apart when one of their four axes separates them.
    const float dx = o.centre.x - centre.x, dz = o.centre.z - centre.z;
    const auto reach = [](const GridPlace& p, float ax, float az) {
        const float along = p.forward.x * ax + p.forward.z * az;
        const float aside = p.forward.z * ax - p.forward.x * az;
        return p.length / 2.0f * std::fabs(along) + p.width / 2.0f * std::fabs(aside);
    };
    for (const GridPlace* p : {this, &o}) {
        const float axes[2][2] = {{p->forward.x, p->forward.z}, {p->forward.z, -p->forward.x}};
        for (const auto& axis : axes)
            if (std::fabs(dx * axis[0] + dz * axis[1]) >=
                reach(*this, axis[0], axis[1]) + reach(o, axis[0], axis[1]) + gap)
                return true;
    }
    return false;
}

void QvActivity::placeRow(const std::vector<GridSlot>& slots, std::size_t first, std::size_t last,
                          const Vec3& position, const Vec3& direction) {
    const std::vector<GridPlace> places = rowPlaces(slots, first, last, position, direction);
    for (std::size_t i = 0; i < places.size(); ++i) {
        Vec3 centre = places[i].centre;
        if (ground && (!info || info->useTerrainHeight)) ground->getHeight(centre, nullptr, 0, nullptr);
        slots[first + i].vehicle->raceStatus().placeAt(centre, places[i].forward, 0);
    }
}

std::size_t QvActivity::vehiclesPerGridRow(float pathWidth, float vehicleSpacing) {
    // Two vehicles of about 7 ft need 7 + 2 x spacing + 7 ft.
    const float slot = 7.0f + 2.0f * vehicleSpacing;
    const float fits = (pathWidth + 2.0f * vehicleSpacing) / slot;
    // No field is that large: the bound keeps the conversion defined.
    constexpr float MostInARow = 1024.0f;
    return fits >= 1.0f ? static_cast<std::size_t>(std::min(fits, MostInARow)) : 1;
}

void QvActivity::placeByTrack() {
    const engine::TrackType* track = race().mainTrack;
    const engine::TrackGateClass* gate = track ? track->startGate : nullptr;
    if (!gate || !gate->trackPosition.node) {
        const Vec3& d = startDirection;
        const Vec3 p{startPosition.x - 4.0f * d.x, startPosition.y, startPosition.z - 4.0f * d.z, 1};
        placeOnStartLine(p, d);
        return;
    }
    const engine::TrackPosition& at = gate->trackPosition;
    // Back from the gate along the path's nodes, into the segment that leads into this one
    // where the path goes on before its first node (a straight line on from a first node
    // that nothing leads into), each row facing the way the racers go there.
    engine::TrackSegment* segment = at.segment;
    const engine::TrackNode* node = at.node;
    Vec3 point;
    engine::TrackPosition p = at;
    engine::trackPositionToPoint(&p, &point);
    float left = at.fraction * node->length; // to the node's centre
    const auto leadingInto = [&](const engine::TrackSegment* s) -> engine::TrackSegment* {
        for (std::int32_t i = 0; i < track->segmentCount; ++i) {
            engine::TrackSegment* before = track->segment(i);
            if (!before || !before->lastNode || !before->lastNode->prev) continue;
            for (const engine::TrackSegment* c : before->connections)
                if (c == s) return before;
        }
        return nullptr;
    };
    const auto walkBack = [&](float distance) {
        while (distance > 0.0f) {
            if (distance <= left) {
                const float f = (left - distance) / std::max(node->length, 1e-3f);
                engine::TrackPosition q{segment, const_cast<engine::TrackNode*>(node), f};
                engine::trackPositionToPoint(&q, &point);
                left -= distance;
                return;
            }
            distance -= left;
            point = node->centre;
            if (!node->prev) {
                // The segment before ends on this node's place: go on from its last stretch.
                if (engine::TrackSegment* before =
                        node == segment->firstNode ? leadingInto(segment) : nullptr) {
                    segment = before;
                    node = before->lastNode->prev;
                    left = node->length;
                    continue;
                }
                Vec3 along{0, 0, 1, 0};
                engine::trackNodeDirection(node, &along);
                point = Vec3{point.x - along.x * distance, point.y, point.z - along.z * distance, 1};
                left = 0.0f;
                return;
            }
            node = node->prev;
            left = node->length;
        }
    };
    // The path's width where the walk stands: the narrower end of its stretch.
    const auto widthHere = [&] {
        const auto widthOf = [](const engine::TrackNode* n) {
            return std::hypot(n->edgeB.x - n->edgeA.x, n->edgeB.z - n->edgeA.z);
        };
        return node->next ? std::min(widthOf(node), widthOf(node->next)) : widthOf(node);
    };
    const std::vector<GridSlot> slots = gridSlots();
    if (slots.empty()) return;
    // As many vehicles a row as stand side by side, 2 x vehicleSpacing apart, within the path
    // and GridEdgeMargin from its edges (at least one), and each row its vehicles' lengths and
    // 2 x vehicleSpacing (at least GridRowSpacing) behind the one before.
    const auto rowEnd = [&](std::size_t first, float width) {
        std::size_t last = first + 1;
        float used = slots[first].width;
        while (last < slots.size() &&
               used + 2.0f * vehicleSpacing + slots[last].width <= width - 2.0f * GridEdgeMargin) {
            used += 2.0f * vehicleSpacing + slots[last].width;
            ++last;
        }
        return last;
    };
    const auto longest = [&](std::size_t first, std::size_t last) {
        float most = 0.0f;
        for (std::size_t i = first; i < last; ++i)
            most = std::max(most, slots[i].length);
        return most;
    };
    // A vehicle wider than twice the set-back (a helicopter, by its rotor) stands its own width
    // behind the gate, so that the rotor, reaching forward as far as aside, clears the arch; the
    // others their set-back, and at least half their length with a little to spare.
    float widest = 0.0f;
    for (const GridSlot& slot : slots)
        widest = std::max(widest, slot.width);
    float rowLength = 0.0f;
    std::vector<GridPlace> ahead;
    for (std::size_t first = 0; first < slots.size();) {
        // Half the row ahead and the gap behind it; then, once this row's members are known
        // by the width where it stands, half its own length (GridRowSpacing at least).
        const float aheadHalf = rowLength / 2.0f + 2.0f * vehicleSpacing;
        if (first > 0) walkBack(aheadHalf);
        const std::size_t last = rowEnd(first, widthHere());
        const float length = longest(first, last);
        if (first == 0)
            walkBack(widest > 2.0f * GridSetBack ? 4.0f + widest
                                                 : std::max(GridSetBack, length / 2.0f + GridEdgeMargin));
        else
            walkBack(std::max(length / 2.0f, GridRowSpacing - aheadHalf));
        rowLength = length;
        Vec3 along{0, 0, 1, 0};
        engine::trackNodeDirection(node, &along);
        // Where the path bends, the rows' inner ends close up: further back until this row
        // stands clear of the one ahead.
        for (int tries = 0; tries < 100; ++tries) {
            const std::vector<GridPlace> row = rowPlaces(slots, first, last, point, along);
            const bool clear = std::all_of(row.begin(), row.end(), [&](const GridPlace& p) {
                return std::all_of(ahead.begin(), ahead.end(),
                                   [&](const GridPlace& q) { return p.clearOf(q, vehicleSpacing); });
            });
            if (clear) break;
            walkBack(1.0f);
            engine::trackNodeDirection(node, &along);
        }
        if (first == 0) setStartPose(point, along);
        ahead = rowPlaces(slots, first, last, point, along);
        placeRow(slots, first, last, point, along);
        first = last;
    }
}

int QvActivity::tick(float dt) {
    if (state == StateFinished || state == StateResults) timeInState += dt;
    if (!participants().empty()) {
        const QvVehicle* v = vehicleOf(participants().front());
        if (v && v->racer()) {
            std::int32_t s = static_cast<std::int32_t>(v->racer()->timeLeft);
            if (s != lastSecondsLeft && s < 10) announce(MessageSecondsLeft, &s);
            lastSecondsLeft = s;
            // The player's laps as they are done, for whoever follows the race from outside.
            if (v->racer()->laps > lastPlayerLaps)
                platform::trace(platform::TraceLevel::Info, "Race", "the player's lap %d done",
                                int(v->racer()->laps));
            lastPlayerLaps = v->racer()->laps;
        }
    }
    if (state >= StateSetUp && state < StateEnded) requestState(state + 1);
    return race_->stepRace(dt);
}

std::int32_t QvActivity::onLapCompleted(RaceStatusClass*, RacerRecord* racer) {
    announce(MessageLapCompleted, racer);
    return 0;
}

std::int32_t QvActivity::onRacerFinished(RaceStatusClass*, RacerRecord* racer) {
    if (raceMode == QvActivitySettings::RaceCompetition && racer && racer->position == 1)
        announce(MessageFirstFinished);
    announce(MessageRacerFinished, racer);
    return 0;
}

std::int32_t QvActivity::onRaceOver() {
    announce(MessageRaceOver, race_->firstRacer());
    return 0;
}

std::int32_t QvActivity::onOrderChanged(RaceStatusClass*) {
    std::int32_t racing = 1;
    announce(MessageOrderChanged, &racing);
    return 0;
}

std::int32_t QvActivity::onCountdown(float total, float elapsed, float) {
    float left = total - elapsed;
    announce(MessageCountdownTick, &left);
    std::int32_t s = static_cast<std::int32_t>(left);
    if (s != lastCountdownSecond && s < 3) announce(MessageCountdownSeconds, &s);
    lastCountdownSecond = s;
    return 0;
}

std::int32_t QvActivity::onTricksCommitted(RacerRecord* racer, std::int32_t landed, float) {
    announce(MessageTricksCommitted, racer, landed);
    return 0;
}

std::int32_t QvActivity::onRaceStarted(RaceStatusClass*) {
    holdVehicles(false);
    race_->setAllRacing();
    announce(MessageRaceStarted);
    return 0;
}

std::int32_t QvActivity::onTrackLoaded(engine::TrackType* track) {
    if (!track || (!ground && !scene)) return 0;
    for (std::int32_t s = 0; s < track->segmentCount; ++s) {
        engine::TrackSegment* segment = track->segment(s);
        for (engine::TrackNode* n = segment ? segment->firstNode : nullptr; n; n = n->next)
            for (Vec3* p : {&n->centre, &n->edgeA, &n->edgeB}) {
                if (ground) {
                    ground->getHeight(*p, nullptr, 0, nullptr);
                    p->y = std::max(p->y, 0.0f);
                }
                // A node over a bridge or a deck stands on what is built there.
                float top = 0.0f;
                if ((n->flags & engine::TrackNode::FlagElevated) && scene &&
                    scene->highestSurface(Vec3{p->x, p->y + ElevatedProbeAbove, p->z, 1.0f},
                                          ElevatedProbeLength, &top) &&
                    top > p->y)
                    p->y = top;
            }
    }
    return 0;
}

std::int32_t QvActivity::placeOnGround(Vec3 source, Vec3& destination) {
    if (!ground) return 0;
    destination = source;
    ground->getHeight(destination, nullptr, 0, nullptr);
    return 1;
}

std::int32_t QvActivity::getActivityType() {
    return info ? info->type : ActivityNone;
}

std::int32_t QvActivity::getActivityKind(std::int32_t type) {
    return game::getActivityKind(type);
}

} // namespace game
