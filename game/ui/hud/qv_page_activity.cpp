#include "game/ui/hud/qv_page_activity.h"

#include "engine/pc/xbox_icon.h"
#include "engine/race/racer_record.h"
#include "engine/race/track_gate_class.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_names.h"
#include "game/shell/activities/activity_types.h"
#include "game/shell/activities/qv_activity_start_zone.h"
#include "game/shell/world/qv_gap.h"
#include "game/ui/core/qv_ui_manager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace game {

namespace {

constexpr const char* PreferenceKeys[QvOverlayPreferences::Count] = {
    "StuntScore", "LapCount",    "Position",  "LapTime",      "TimeBehindLeader",
    "BestLap",    "Speedometer", "RacingMap", "PreloadMeter", "GateCount"};

bool containsNoCase(std::string_view text, std::string_view key) {
    if (key.empty()) return true;
    if (key.size() > text.size()) return false;
    for (std::size_t i = 0; i + key.size() <= text.size(); ++i) {
        std::size_t j = 0;
        while (j < key.size() && std::tolower(static_cast<unsigned char>(text[i + j])) ==
                                     std::tolower(static_cast<unsigned char>(key[j])))
            ++j;
        if (j == key.size()) return true;
    }
    return false;
}

template <typename T> T* as(QvOverlay* overlay) {
    return dynamic_cast<T*>(overlay);
}

} // namespace

int QvOverlayPreferences::indexOf(std::string_view name) {
    for (int i = 0; i < Count; ++i)
        if (engine::sameUIName(name, PreferenceKeys[i])) return i;
    return -1;
}

const char* QvOverlayPreferences::keyOf(int index) {
    return index >= 0 && index < Count ? PreferenceKeys[index] : nullptr;
}

bool QvOverlayPreferences::set(std::string_view name, bool value) {
    const int i = indexOf(name);
    if (i < 0) return false;
    on[std::size_t(i)] = value;
    return true;
}

std::string cameraTextId(std::string_view camera) {
    std::string id = "STR_CAMERA_";
    for (const char c : camera.substr(0, 64))
        id += std::isalnum(static_cast<unsigned char>(c)) ? char(std::toupper(static_cast<unsigned char>(c)))
                                                          : '_';
    return id;
}

const char* activityPageBase(int type) {
    switch (type) {
    case ActivitySupercross:
    case ActivityNational:
    case ActivityShortTrack:
    case ActivityOpenClass:
    case ActivityDashForCash:
    case ActivityMachineChallenge:
    case ActivityMachineChallengeAB:
    case ActivitySupermoto:
        return "Activity Race";
    case ActivityOpenClassWaypoint:
    case ActivityHillClimbWaypoint:
    case ActivityMachineChallengeWaypoint:
        return "Activity Waypoint";
    case ActivityHillClimb:
        return "Activity Hill Climb";
    case ActivityHighScoreChallenge:
    case ActivityComboChallenge:
    case ActivityBigAirChallenge:
        return "Activity HSC";
    case ActivityFollowTheLeader:
        return "Activity FTL";
    case ActivityFreeRide:
        return "Activity Free Ride";
    default:
        return nullptr;
    }
}

std::string QvPageActivity::pageName(std::string_view base, int slot, bool vertical) {
    std::string name(base);
    if (slot == 1 || slot == 2)
        name += std::string(vertical ? " Vertical" : " Horizontal") + char('0' + slot);
    return name;
}

QvPageActivity::QvPageActivity(engine::UIManager& manager, int slot)
    : UIPage(manager), VNObject(0), slot_(slot) {}

QvPageActivity::~QvPageActivity() {
    if (engine::VirtualNetwork* bus = engine::VirtualNetwork::instance()) bus->disconnect(this);
}

void QvPageActivity::render() {
    const auto* qv = dynamic_cast<const QvUIManager*>(&manager_);
    const int viewport = qv ? qv->viewportIndex : 0;
    if (slot_ == 0 || slot_ == viewport + 1) {
        if (arrow_) arrow_->ownViewportPass();
        if (slot_ == 0) {
            UIPage::render();
            return;
        }
        // A split screen's player's page lies in its own half of the screen.
        const pc::InterfaceArea half =
            pc::splitInterfaceArea(slot_, name_.find("Vertical") != std::string::npos);
        pc::setInterfaceArea(&half);
        UIPage::render();
        pc::setInterfaceArea(nullptr);
    } else {
        otherViewport();
    }
}

void QvPageActivityRace::otherViewport() {
    if (!visible) return;
    for (int i = 0; i < layerCount(); ++i)
        if (auto* overlay = dynamic_cast<QvOverlay*>(getLayer(i))) overlay->otherViewportPass();
}

void QvPageActivity::onLoaded() {
    UIPage::onLoaded();
    collectOverlays();
}

QvOverlay* QvPageActivity::findOverlayLayer(std::string_view base) const {
    std::string name(base);
    if (slot_ == 1 || slot_ == 2) name += char('0' + slot_);
    // Only a layer of this page serves it.
    for (int i = 0; i < layerCount(); ++i)
        if (engine::UILayer* layer = getLayer(i); layer && engine::sameUIName(layer->name(), name))
            return dynamic_cast<QvOverlay*>(layer);
    return nullptr;
}

QvOverlay* QvPageActivity::findPlayerOverlayLayer(std::string_view base) const {
    std::string name(base);
    name += slot_ == 2 ? '2' : '1';
    for (int i = 0; i < layerCount(); ++i)
        if (engine::UILayer* layer = getLayer(i); layer && engine::sameUIName(layer->name(), name))
            return dynamic_cast<QvOverlay*>(layer);
    return nullptr;
}

engine::UILayer* QvPageActivity::findLayerByKey(std::string_view key) const {
    for (int i = 0; i < layerCount(); ++i)
        if (engine::UILayer* layer = getLayer(i); layer && containsNoCase(layer->name(), key)) return layer;
    return nullptr;
}

void QvPageActivity::setLayerVisibleByKey(std::string_view key, int visible) {
    if (engine::UILayer* layer = findLayerByKey(key)) layer->setVisible(visible);
}

void QvPageActivity::applyPreferences(const QvOverlayPreferences& p) {
    for (int i = 0; i < QvOverlayPreferences::Count; ++i) {
        bool on = p.on[std::size_t(i)];
        // Only bikes and ATVs score stunts in a race; in a score challenge the score is the
        // event's result, and every vehicle's counts (a car's gaps).
        const bool challenge =
            link_.activityType >= ActivityHighScoreChallenge && link_.activityType <= ActivityFollowTheLeader;
        if (i == 0) on = on && (challenge || link_.vehicleType == 0 || link_.vehicleType == 1);
        setLayerVisibleByKey(PreferenceKeys[i], on ? 1 : 0);
    }
}

void QvPageActivity::onActivated() {
    UIPage::onActivated();
    applyPreferences(preferences);
    if (auto* ui = dynamic_cast<QvUIManager*>(&manager_)) ui->controllerUnpluggedAllowed = 1;
}

void QvPageActivity::setTopState(int state) {
    UIPage::setTopState(state);
    if (state == 1)
        if (auto* ui = dynamic_cast<QvUIManager*>(&manager_)) ui->controllerUnpluggedAllowed = 1;
}

void QvPageActivity::clearOverlayResets() {
    for (int i = 0; i < layerCount(); ++i)
        if (auto* overlay = dynamic_cast<QvOverlay*>(getLayer(i))) overlay->clearReset();
}

void QvPageActivity::collectOverlays() {
    for (int i = 0; i < layerCount(); ++i)
        if (auto* overlay = dynamic_cast<QvOverlay*>(getLayer(i))) {
            overlay->localPlayers = localPlayers;
            // The arrow's offset follows the display: a wide picture has keys of its own.
            if (auto* arrow = dynamic_cast<QvOverlayArrow*>(overlay))
                arrow->wideLines = arrowWideLines(manager_.displayMode, manager_.aspect);
            overlay->setPlayer(slot_);
        }
    preload_ = as<QvOverlayPreloadMeter>(findPlayerOverlayLayer("OverlayPreloadMeter"));
    speedometer_ = as<QvOverlaySpeedometer>(findOverlayLayer("OverlaySpeedometer"));
    if (!speedometer_) speedometer_ = as<QvOverlaySpeedometer>(findOverlayLayer("OverlaySpeedometerDigital"));
    stuntDisplay_ = link_.activityType == ActivityFollowTheLeader
                        ? nullptr
                        : as<QvOverlayStuntDisplay>(findPlayerOverlayLayer("OverlayStuntDisplay"));
    stuntScore_ = as<QvOverlayStuntScore>(findOverlayLayer("OverlayStuntScore"));
    arrow_ = nullptr;
}

void QvPageActivity::collectArrow(int model) {
    arrow_ = as<QvOverlayArrow>(findOverlayLayer("OverlayArrow"));
    if (!arrow_) return;
    arrow_->selectArrow(model);
    arrow_->setEnabled(false);
    arrow_->setViewportNode(link_.viewportNode);
}

void QvPageActivity::pointArrow() {
    const engine::RacerRecord* me = link_.racer;
    if (!arrow_ || !arrow_->enabled() || !me) return;
    const engine::TrackGateClass* gate = arrowToGate() ? me->nextGate : nullptr;
    if (!arrowToGate() || gate) {
        // Off the course the race aims the racer back at the course ahead of where it left.
        float toward[3] = {me->targetDirection.x, me->targetDirection.y, me->targetDirection.z};
        if (gate) {
            toward[0] = gate->position.x - me->worldPosition.x;
            toward[1] = gate->position.y - me->worldPosition.y;
            toward[2] = gate->position.z - me->worldPosition.z;
        }
        engine::VNMessage m;
        m.kind = VehicleKind;
        m.type = ArrowDirection;
        m.data = toward;
        onMessage(nullptr, m);
    }
    QvArrowCamera camera;
    if (link_.arrowCamera && link_.arrowCamera(arrow_->cameraNumber(), &camera)) arrow_->place(camera);
}

void QvPageActivity::collectRadar() {
    radar_ = as<QvOverlayRadar>(findPlayerOverlayLayer("OverlayCompassRadar"));
    if (!radar_) return;
    radar_->setWorldSize(link_.worldTiles);
    radar_->setZones(link_.activityType == ActivityFreeRide ? link_.startZones : QvRadarZones{});
    radar_->setActivity(link_.radar && link_.activity, link_.activityType);
    radar_->clearRacers();
    if (!link_.firstRacer || !link_.radar) return;
    int n = 0;
    for (const engine::RacerRecord* r = link_.firstRacer(); r && n < QvOverlayRacingMap::Racers;
         r = r->next, ++n) {
        const bool human = link_.localHuman ? link_.localHuman(r) : r == link_.racer;
        const int type = human ? 1 : r->has(engine::RacerRecord::FlagGhost) ? 3 : 2;
        radar_->addRacer(r, type, r == link_.racer);
    }
}

void QvPageActivity::collectRacingSet() {
    flags_ = link_.raceMode == 0 ? as<QvOverlayFlags>(findOverlayLayer("OverlayFlags")) : nullptr;
    lapTime_ = as<QvOverlayLapTime>(findOverlayLayer("OverlayLapTime"));
    const bool gateRace = link_.activityType == ActivityOpenClassWaypoint ||
                          link_.activityType == ActivityMachineChallengeWaypoint;
    gateCount_ = gateRace ? as<QvOverlayGateCount>(findOverlayLayer("OverlayGateCount")) : gateCount_;
    bestLap_ = gateRace ? nullptr : as<QvOverlayBestLapTime>(findOverlayLayer("OverlayBestLapTime"));
    gap_ = as<QvOverlayTimeBehindLeader>(findOverlayLayer("OverlayTimeBehindLeader"));
    lapCount_ = link_.activityType == ActivityHillClimb
                    ? nullptr
                    : as<QvOverlayLapCount>(findOverlayLayer("OverlayLapCount"));
    position_ = slot_ == 0 ? as<QvOverlayRacePosition>(findOverlayLayer("OverlayRacePosition")) : nullptr;
    positionSplit_ =
        slot_ != 0 ? as<QvOverlayRacePositionSplit>(findOverlayLayer("OverlayRacePositionSplit")) : nullptr;
    if (bestLap_) bestLap_->ghostRace = link_.raceMode == 1;
    if (lapCount_) {
        lapCount_->laps = link_.laps;
        lapCount_->raceMode = link_.raceMode;
    }
    if (gateCount_) gateCount_->gates = link_.gates;
    if (position_) position_->ownRacer = link_.racer;
}

void QvPageActivity::attachPlayer(const QvHudRaceLink& link, int playerNumber) {
    if (attached_) detachPlayer();
    link_ = link;
    playerNumber_ = playerNumber;
    attached_ = true;
    seenLaps_ = link_.racer ? link_.racer->laps : 0;
    seenPosition_ = -1;
    seenGates_ = 0;
    seenBest_ = link_.racer ? link_.racer->bestLapTime : 0.0f;
    seenRaceTime_ = link_.racer ? link_.racer->raceTime : 0.0f;
    seenWrongWay_ = seenOffCourse_ = false;
    seenCountdown_ = -1.0f;
    seenScore_ = link_.racer ? link_.racer->score : 0.0f;
    seenPending_ = link_.racer ? link_.racer->pendingTrickPoints : 0.0f;
    seenNextGate_ = previousGate_ = nullptr;
    std::fill(std::begin(seenOrder_), std::end(seenOrder_), nullptr);
    if (engine::VirtualNetwork* bus = engine::VirtualNetwork::instance()) {
        if (link_.activity) bus->connect(this, link_.activity, engine::VNConnectMessages);
        if (link_.camera) bus->connect(this, link_.camera, engine::VNConnectMessages);
        if (link_.leaderEntry) bus->connect(this, link_.leaderEntry, engine::VNConnectMessages);
        // Every page hears the gaps.
        bus->subscribeMask(this, GapGroupMask, engine::VNConnectMessages);
        // The free ride hears the level's start zones.
        if (link_.activityType == ActivityFreeRide)
            bus->subscribeMask(this, StartZoneTriggerAction::MessageGroup, engine::VNConnectMessages);
    }
    collectOverlays();
    clearOverlayResets();
    manager_.pushPage(name_, playerNumber_);
}

void QvPageActivity::detachPlayer() {
    if (!attached_) return;
    // The groups' subscriptions outlive a disconnect: senders made later would still reach it.
    if (engine::VirtualNetwork* bus = engine::VirtualNetwork::instance()) {
        bus->unsubscribeMask(this, GapGroupMask | StartZoneTriggerAction::MessageGroup);
        bus->disconnect(this);
    }
    if (manager_.isPageOnStack(this, playerNumber_)) manager_.popPage(playerNumber_, 0, name_.c_str());
    if (countdown321_) countdown321_->reset();
    if (board30_) board30_->stop();
    if (map_) map_->clearRacers();
    if (radar_) radar_->clearRacers();
    if (switch_) switch_->leaveZone();
    if (arrow_) {
        arrow_->setEnabled(false);
        arrow_->setViewportNode(nullptr);
    }
    if (offTrack_) {
        offTrack_->showCountdown(0.0f);
        offTrack_->showWrongWay(offTrack_->wrongWayFlag);
    }
    attached_ = false;
    link_ = {};
}

void QvPageActivity::updatePositions(int animate) {
    if (!link_.firstRacer) return;
    std::vector<QvPositionRacer> racers;
    int n = 0;
    for (const engine::RacerRecord* r = link_.firstRacer(); r && n < QvOverlayRacePosition::Rows;
         r = r->next, ++n) {
        racers.push_back({r, link_.racerName ? link_.racerName(r) : std::string()});
        seenOrder_[n] = r;
    }
    for (; n < QvOverlayRacePosition::Rows; ++n)
        seenOrder_[n] = nullptr;
    if (position_) position_->updatePositions(racers, animate);
}

void QvPageActivity::racingSet(const engine::VNMessage& m) {
    const engine::RacerRecord* r = link_.racer;
    if (m.kind == ActivityKind) {
        if (m.type == 11) updatePositions(m.data ? *static_cast<const std::int32_t*>(m.data) : 1);
        if (m.type == 26 && bestLap_ && r) bestLap_->showBestLap(r->bestLapTime, m.value != 0);
        return;
    }
    if (m.kind != VehicleKind || !r) return;
    switch (m.type) {
    case RacerUpdate:
        // A finished racer's clock is zeroed at the line: its last lap stays shown.
        if (lapTime_)
            lapTime_->showRunningTime(r->has(engine::RacerRecord::FlagFinished) ? r->lastLapTime
                                                                                : r->lapTime);
        if (gap_) gap_->showGap(r->gap);
        break;
    case NewBestLap:
        if (bestLap_ && link_.raceMode != 1) bestLap_->showBestLap(r->bestLapTime, true);
        break;
    case LapDone:
        if (lapTime_) lapTime_->showLapDone(r->lastLapTime);
        if (lapCount_) lapCount_->showLaps(r->laps + 1, link_.laps, link_.raceMode);
        if (flags_ && link_.raceMode == 0) flags_->onLap(r->laps, link_.laps);
        break;
    case PositionChanged:
        if (positionSplit_) positionSplit_->setPosition(r->position);
        break;
    case GatePassed:
        if (gateCount_) gateCount_->showGates(r->gatesPassed, link_.gates);
        break;
    default:
        break;
    }
}

bool QvPageActivity::refreshLink() {
    if (!attached_ || relinking_) return false;
    relinking_ = true;
    bool again = false;
    if (QvHudRaceLink next; relink && relink(next)) {
        attachPlayer(next, playerNumber_);
        again = true;
    } else if (link_.racer && link_.racer->raceTime + 0.5f < seenRaceTime_) {
        // The same racers from the grid again: the overlays start over.
        const QvHudRaceLink same = link_;
        attachPlayer(same, playerNumber_);
        again = true;
    }
    relinking_ = false;
    return again;
}

std::int32_t QvPageActivity::onMessage(engine::VNObject*, const engine::VNMessage& m) {
    // A message of a race that took new racers reads none of the old ones.
    refreshLink();
    if (onOwnMessage(m)) return 1;
    if (m.kind == VehicleKind && m.type == ArrowDirection) {
        if (arrow_ && m.data) {
            const auto* v = static_cast<const float*>(m.data);
            arrow_->setDirection(v[0], v[1], v[2]);
        }
        return 1;
    }
    if (m.kind == VehicleKind && m.type == VehicleState) {
        const float speed = link_.speed ? link_.speed() : 0.0f;
        if (speedometer_) speedometer_->setSpeed(std::max(0.0f, speed * link_.units.speedFactor));
        if (switch_) switch_->onVehicleState(speed, false);
        return 1;
    }
    stuntMessage(m);
    racingSet(m);
    return 1;
}

void QvPageActivity::stuntMessage(const engine::VNMessage& m) {
    const engine::RacerRecord* r = link_.racer;
    if (m.kind == CameraKind && m.type == 0) {
        // The camera's name is the table's text of it; a camera the table does not name shows
        // nothing.
        if (stuntDisplay_ && m.data)
            if (const std::string name = hudText(cameraTextId(static_cast<const char*>(m.data)).c_str());
                !name.empty())
                stuntDisplay_->showCamera(name);
        return;
    }
    if (m.kind == ActivityKind) {
        if (!stuntDisplay_) return;
        switch (m.type) {
        case 5:
        case 6:
        case 15:
        case 16:
        case 20:
            stuntDisplay_->showCurrent(false);
            break;
        case HoleshotBonus:
        case DashForCashBonus:
            // Only the page of the racer that earned it, on a bike or an ATV.
            if (r && m.data == r && (link_.vehicleType == 0 || link_.vehicleType == 1)) {
                const bool holeshot = m.type == HoleshotBonus;
                stuntDisplay_->showBonus(
                    hudText(holeshot ? "STR_HOLESHOT_STUNT_TEXT" : "STR_DASH_FOR_CASH_STUNT_TEXT"),
                    holeshot ? 5000 : 15000);
            }
            break;
        default:
            break;
        }
        return;
    }
    // A gap jump of this page's player: the gap is the stunt in progress, then lands or not.
    if (m.kind == GapMessageKind && stuntDisplay_ && m.data && link_.ownsGapRider) {
        if (m.type == GapEntered) {
            const auto* entered = static_cast<const QvGapEnteredMessage*>(m.data);
            if (entered->gap && link_.ownsGapRider(entered->player))
                stuntDisplay_->setCurrent(entered->gap->gapName, entered->gap->pointValue);
        } else if (m.type == GapResult) {
            const auto* result = static_cast<const QvGapResultMessage*>(m.data);
            if (link_.ownsGapRider(result->player)) stuntDisplay_->setLanded(result->success != 0);
        }
        return;
    }
    if (m.kind != VehicleKind || !r) return;
    if (m.type != StuntEvent && m.type != StuntCombination) return;
    if (stuntScore_)
        if (const std::optional<float> score = stuntScoreOf(*r, m.type == StuntCombination))
            stuntScore_->showScore(*score);
    if (m.type == StuntEvent) {
        if (stuntDisplay_) stuntDisplay_->showCurrent(m.value != 0);
    } else {
        if (stuntDisplay_) {
            QvOverlayStuntDisplay::Trick tricks[16];
            int n = 0;
            for (const engine::TrickRecord* t = r->tricks; t && n < 16; t = t->next, ++n)
                tricks[n] = {t->id, (t->flags & engine::TrickRecord::FlagInProgress) != 0};
            stuntDisplay_->onStuntFlags(tricks, n, r->trickCount, r->pendingTrickPoints, -1, -1, -1);
        }
    }
}

std::optional<float> QvPageActivity::stuntScoreOf(const engine::RacerRecord& r, bool combination) const {
    return combination ? r.pendingTrickPoints + r.score : r.score;
}

void QvPageActivity::pollRacer() {
    const engine::RacerRecord* r = link_.racer;
    if (!r) return;
    seenRaceTime_ = r->raceTime;
    const auto send = [this](int type, int value = 0) {
        engine::VNMessage m;
        m.kind = VehicleKind;
        m.type = type;
        m.value = value;
        onMessage(nullptr, m);
    };
    send(RacerUpdate);
    send(VehicleState);
    if (r->bestLapTime > 0.0f && r->bestLapTime != seenBest_) {
        seenBest_ = r->bestLapTime;
        send(NewBestLap);
    }
    if (r->laps != seenLaps_) {
        seenLaps_ = r->laps;
        if (r->laps > 0) send(LapDone);
    }
    if (r->position != seenPosition_ && r->position > 0) {
        seenPosition_ = r->position;
        send(PositionChanged);
    }
    if (r->gatesPassed != seenGates_) {
        seenGates_ = r->gatesPassed;
        send(GatePassed);
    }
    // The race status scores the tricks: a new pending value is a combination under way, a new
    // score a trick landed.
    if (r->pendingTrickPoints != seenPending_) {
        seenPending_ = r->pendingTrickPoints;
        send(StuntCombination);
    }
    if (r->score != seenScore_) {
        seenScore_ = r->score;
        send(StuntEvent, 1);
    }
    const bool wrongWay = r->has(engine::RacerRecord::FlagWrongWayShown);
    if (wrongWay != seenWrongWay_) {
        seenWrongWay_ = wrongWay;
        send(WrongWay, wrongWay ? 1 : 0);
    }
    // Off the course: the race's indicator, and the seconds until the race puts the racer back
    // (a racer it does not put back has no countdown).
    const bool offCourse = r->has(engine::RacerRecord::FlagOffTrackShown);
    if (offCourse != seenOffCourse_) {
        seenOffCourse_ = offCourse;
        seenCountdown_ = -1.0f;
        send(OffTrack, offCourse ? 1 : 0);
    }
    if (offCourse && r->has(engine::RacerRecord::FlagOffTrackReset) && link_.offCourseResetDelay > 0.0f) {
        float left = link_.offCourseResetDelay - r->offTrackTime;
        if (!std::isfinite(left) || left < 0.0f) left = 0.0f;
        if (left != seenCountdown_) {
            seenCountdown_ = left;
            engine::VNMessage m;
            m.kind = VehicleKind;
            m.type = OffTrackCountdown;
            m.data = &left;
            onMessage(nullptr, m);
        }
    }
    // The race's order as the list shows it; a change the activity did not announce still
    // moves the rows. Follow the leader's list is its follow order, which it announces.
    if (position_ && link_.firstRacer && !link_.followOrder) {
        int n = 0;
        bool changed = false;
        for (const engine::RacerRecord* o = link_.firstRacer(); n < QvOverlayRacePosition::Rows; ++n) {
            if (seenOrder_[n] != o) changed = true;
            if (o) o = o->next;
        }
        // Nothing set up yet: the list is placed, not moved.
        if (changed) updatePositions(seenOrder_[0] ? 1 : 0);
    }
}

void QvPageActivity::collectMap() {
    map_ = as<QvOverlayRacingMap>(findOverlayLayer("OverlayRacingMap"));
    if (!map_) return;
    map_->clearRacers();
    map_->setTrack(link_.mapBounds ? &*link_.mapBounds : nullptr, slot_ != 0,
                   link_.mapMaterial.empty() ? std::string() : mapPictureName(link_.mapMaterial, slot_ != 0));
    if (!link_.firstRacer) return;
    int n = 0;
    for (const engine::RacerRecord* r = link_.firstRacer(); r && n < QvOverlayRacingMap::Racers;
         r = r->next, ++n)
        map_->addRacer(r, link_.localHuman ? link_.localHuman(r) : r == link_.racer);
}

void QvPageActivity::placeRacersOnMap() {
    if (!map_ || !map_->hasTrack() || !link_.firstRacer || !link_.racerPlace) return;
    int n = 0;
    for (const engine::RacerRecord* r = link_.firstRacer(); r && n < QvOverlayRacingMap::Racers;
         r = r->next, ++n) {
        float x = 0, z = 0, heading = 0;
        if (link_.racerPlace(r, &x, &z, &heading)) map_->onRacerMoved(r, x, z, heading);
    }
}

void QvPageActivity::placeOnRadar() {
    const engine::RacerRecord* me = link_.racer;
    if (!radar_ || !radar_->enabled() || !me) return;
    const auto gateOf = [](const engine::TrackGateClass* g) {
        QvOverlayRadar::Gate gate;
        if (!g) return gate;
        gate.exists = true;
        gate.x = g->position.x;
        gate.z = g->position.z;
        const float len = std::sqrt(g->normal.x * g->normal.x + g->normal.z * g->normal.z);
        if (len > 0.0f && std::isfinite(len)) {
            gate.fx = g->normal.x / len;
            gate.fz = g->normal.z / len;
        }
        return gate;
    };
    const auto distanceTo = [me](const engine::TrackGateClass* g) {
        const float dx = g->position.x - me->worldPosition.x, dy = g->position.y - me->worldPosition.y,
                    dz = g->position.z - me->worldPosition.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    };
    const engine::TrackGateClass* toPass = me->nextGate;
    if (toPass != seenNextGate_) {
        if (!seenNextGate_) {
            previousGate_ = nullptr;
            radar_->raceStarted(toPass != nullptr, toPass ? distanceTo(toPass) : 1.0f);
        } else {
            previousGate_ = seenNextGate_;
            radar_->gatePassed(toPass != nullptr, toPass ? distanceTo(toPass) : 0.0f);
        }
        seenNextGate_ = toPass;
    }
    const auto* previous = static_cast<const engine::TrackGateClass*>(previousGate_);
    radar_->setGates(gateOf(previous), gateOf(toPass), gateOf(toPass ? toPass->next : nullptr));
    radar_->onOwnState(me->worldPosition.x, me->worldPosition.z, me->forward.x, me->forward.z);
    if (!link_.firstRacer) return;
    int n = 0;
    for (const engine::RacerRecord* r = link_.firstRacer(); r && n < QvOverlayRacingMap::Racers;
         r = r->next, ++n)
        if (r != me)
            radar_->onRacerState(r, r->worldPosition.x, r->worldPosition.z, r->forward.x, r->forward.z);
}

void QvPageActivity::update(float dt) {
    refreshLink();
    // Under the pause pages the race stands still, and its HUD with it: the boards' animations
    // and the timer's blink wait for the resume. The boards in the middle of the screen give way
    // to the pause pages meanwhile: they would draw over the pages' texts of the same fonts.
    const auto* ui = dynamic_cast<const QvUIManager*>(&manager_);
    const bool paused = ui && ui->paused();
    if (paused != underPause_) {
        underPause_ = paused;
        for (const char* board : {"Overlay30Sec", "Overlay321"})
            if (QvOverlay* layer = findOverlayLayer(board)) layer->setVisible(paused ? 0 : 1);
    }
    if (paused) return;
    if (attached_) {
        pollRacer();
        placeRacersOnMap();
        placeOnRadar();
    }
    UIPage::update(dt);
    // After the layers' own update, which would put the models back at their layout's pose.
    if (attached_) pointArrow();
}

// Race ----------------------------------------------------------------------------

void QvPageActivityRace::collectOverlays() {
    QvPageActivity::collectOverlays();
    collectRacingSet();
    const bool board = link_.activityType == ActivitySupercross || link_.activityType == ActivityNational;
    countdown321_ = board ? nullptr : as<QvOverlay321>(findOverlayLayer("Overlay321"));
    board30_ = board ? as<QvOverlay30Sec>(findOverlayLayer("Overlay30Sec")) : nullptr;
    offTrack_ = as<QvOverlayOffTrackCounter>(findOverlayLayer("OverlayOffTrack"));
    collectArrow(1);
    collectMap();
}

bool QvPageActivityRace::onOwnMessage(const engine::VNMessage& m) {
    if (m.kind == ActivityKind) {
        if (countdown321_) countdown321_->onActivityEvent(m.type);
        if (m.type == 1 && board30_) board30_->start();
        if (m.type == 3 && board30_) board30_->stop();
        // A racer that left the race leaves the map.
        if (m.type == 12 && map_) map_->removeRacer(m.data);
        return m.type == 1 || m.type == 3 || m.type == 12;
    }
    if (m.kind != VehicleKind) return false;
    switch (m.type) {
    case 5:
        return true;
    case OffTrack:
        if (arrow_) arrow_->setEnabled(m.value != 0);
        if (offTrack_) {
            if (m.value == 1) {
                offTrack_->showWrongWay(false);
            } else {
                offTrack_->showCountdown(0.0f);
                offTrack_->showWrongWay(offTrack_->wrongWayFlag);
            }
        }
        return true;
    case OffTrackCountdown:
        if (offTrack_) {
            const float seconds = m.data ? *static_cast<const float*>(m.data) : 0.0f;
            offTrack_->showCountdown(link_.raceMode == 2 ? 0.0f : seconds);
        }
        return true;
    case WrongWay:
        if (offTrack_) {
            offTrack_->wrongWayFlag = m.value != 0;
            // While the arrow shows the way, the wrong-way text waits.
            if (!arrow_ || !arrow_->enabled()) offTrack_->showWrongWay(offTrack_->wrongWayFlag);
        }
        return true;
    default:
        return false;
    }
}

// Waypoint ------------------------------------------------------------------------

void QvPageActivityWaypoint::collectOverlays() {
    QvPageActivity::collectOverlays();
    gateCount_ = as<QvOverlayGateCount>(findOverlayLayer("OverlayGateCount"));
    collectRacingSet();
    countdown321_ = as<QvOverlay321>(findOverlayLayer("Overlay321"));
    collectArrow(2);
    collectRadar();
}

bool QvPageActivityWaypoint::onOwnMessage(const engine::VNMessage& m) {
    if (m.kind == ActivityKind && countdown321_) countdown321_->onActivityEvent(m.type);
    // The arrow shows the way from the start to the end; the countdown hides it.
    if (m.kind == ActivityKind && m.type == 1 && arrow_ && arrow_->enabled()) arrow_->setEnabled(false);
    if (m.kind == ActivityKind && m.type == 3 && arrow_ && !arrow_->enabled()) arrow_->setEnabled(true);
    if (m.kind == ActivityKind && m.type == 12 && radar_) radar_->hideRacer(m.data);
    return m.kind == VehicleKind && m.type == 5;
}

// Hill climb ----------------------------------------------------------------------

void QvPageActivityHillClimb::collectOverlays() {
    QvPageActivity::collectOverlays();
    collectRacingSet();
    distance_ = as<QvOverlayDistance>(findOverlayLayer("OverlayDistance"));
    if (distance_) distance_->units = link_.units;
    countdown321_ = as<QvOverlay321>(findOverlayLayer("Overlay321"));
    offTrack_ = as<QvOverlayOffTrackCounter>(findOverlayLayer("OverlayOffTrack"));
    collectArrow(1);
}

bool QvPageActivityHillClimb::onOwnMessage(const engine::VNMessage& m) {
    if (m.kind == ActivityKind) {
        if (countdown321_) countdown321_->onActivityEvent(m.type);
        if (m.type == 0 && distance_) distance_->setWarning(false);
        return false;
    }
    if (m.kind == VehicleKind && m.type == VehicleState && distance_ && link_.racer)
        distance_->showDistance(link_.racer->progress);
    if (m.kind == VehicleKind && m.type == WrongWay && offTrack_) {
        offTrack_->wrongWayFlag = m.value != 0;
        if (!arrow_ || !arrow_->enabled()) offTrack_->showWrongWay(offTrack_->wrongWayFlag);
        return true;
    }
    if (m.kind == VehicleKind && m.type == OffTrack) {
        if (arrow_) arrow_->setEnabled(m.value != 0);
        if (offTrack_ && m.value == 1) offTrack_->showWrongWay(false);
        if (offTrack_ && m.value != 1) {
            offTrack_->showCountdown(0.0f);
            offTrack_->showWrongWay(offTrack_->wrongWayFlag);
        }
        return true;
    }
    if (m.kind == VehicleKind && m.type == OffTrackCountdown) {
        const float seconds = m.data ? *static_cast<const float*>(m.data) : 0.0f;
        if (arrow_) arrow_->setEnabled(seconds > 0.0f);
        if (offTrack_) offTrack_->showCountdown(link_.raceMode == 2 ? 0.0f : seconds);
        return true;
    }
    return m.kind == VehicleKind && m.type == 5;
}

// Score challenges ----------------------------------------------------------------

void QvPageActivityHSC::collectOverlays() {
    QvPageActivity::collectOverlays();
    countdown321_ = as<QvOverlay321>(findOverlayLayer("Overlay321"));
    timer_ = as<QvOverlayTimer>(findOverlayLayer("OverlayTimer"));
    position_ = slot_ == 0 ? as<QvOverlayRacePosition>(findOverlayLayer("OverlayRacePosition")) : nullptr;
    positionSplit_ =
        slot_ != 0 ? as<QvOverlayRacePositionSplit>(findOverlayLayer("OverlayRacePositionSplit")) : nullptr;
    if (position_) position_->ownRacer = link_.racer;
}

bool QvPageActivityHSC::onOwnMessage(const engine::VNMessage& m) {
    if (m.kind == ActivityKind) {
        if (countdown321_) countdown321_->onActivityEvent(m.type);
        if (m.type == 11) updatePositions(m.data ? *static_cast<const std::int32_t*>(m.data) : 1);
        return true;
    }
    if (m.kind == 4 && m.type == 2 && timer_) {
        timer_->showTime(m.data ? *static_cast<const float*>(m.data) : 0.0f);
        return true;
    }
    if (m.kind == VehicleKind && m.type == PositionChanged && positionSplit_ && link_.racer) {
        positionSplit_->setPosition(link_.racer->position);
        return true;
    }
    if (m.kind == VehicleKind &&
        (m.type == VehicleState || m.type == StuntEvent || m.type == StuntCombination))
        return false;
    return m.kind == VehicleKind;
}

std::optional<float> QvPageActivityHSC::stuntScoreOf(const engine::RacerRecord& r, bool combination) const {
    const float pending = combination ? r.pendingTrickPoints : 0.0f;
    // A table of runs shows the run's score, and only once the run holds a combination.
    if (link_.runScore) {
        float run = 0.0f;
        if (r.trickCount <= 1 || !link_.runScore(&r, &run)) return std::nullopt;
        return run + pending;
    }
    return r.score + (link_.scoreAlone ? 0.0f : pending);
}

// Follow the leader ---------------------------------------------------------------

void QvPageActivityFTL::collectOverlays() {
    QvPageActivity::collectOverlays();
    comboList_ = as<QvOverlayComboList>(findOverlayLayer("OverlayComboList"));
    comboRemain_ = as<QvOverlayComboRemain>(findOverlayLayer("OverlayComboRemain"));
    if (comboList_) {
        comboList_->stuntButtons = link_.stuntButtons;
        comboList_->bindingName = link_.bindingName;
    }
    countdown321_ = as<QvOverlay321>(findOverlayLayer("Overlay321"));
    timer_ = as<QvOverlayTimer>(findOverlayLayer("OverlayTimer"));
    position_ = slot_ == 0 ? as<QvOverlayRacePosition>(findOverlayLayer("OverlayRacePosition")) : nullptr;
    positionSplit_ =
        slot_ != 0 ? as<QvOverlayRacePositionSplit>(findOverlayLayer("OverlayRacePositionSplit")) : nullptr;
    if (position_) position_->ownRacer = link_.racer;
}

bool QvPageActivityFTL::onOwnMessage(const engine::VNMessage& m) {
    if (m.kind == LeaderKind && m.type == 1) {
        if (!link_.pendingCombos) return true;
        QvComboMoves combos[20];
        int remaining = 0;
        const int n = std::clamp(link_.pendingCombos(combos, 20, &remaining), 0, 20);
        if (comboList_) comboList_->showCombos(combos, n);
        if (comboRemain_) comboRemain_->showRemaining(remaining);
        return true;
    }
    if (m.kind == LeaderKind && m.type == LeaderRankingChanged) {
        const engine::RacerRecord* order[QvOverlayRacePosition::Rows] = {};
        const int n = link_.followOrder ? std::clamp(link_.followOrder(order, QvOverlayRacePosition::Rows), 0,
                                                     QvOverlayRacePosition::Rows)
                                        : 0;
        if (position_) {
            std::vector<QvPositionRacer> racers;
            for (int i = 0; i < n; ++i)
                if (order[i])
                    racers.push_back({order[i], link_.racerName ? link_.racerName(order[i]) : std::string()});
            position_->updatePositions(racers, m.data ? *static_cast<const std::int32_t*>(m.data) : 1);
        }
        if (positionSplit_) {
            // The place is the last slot that holds the player; none: 0.
            int place = 0;
            for (int i = 0; i < n; ++i)
                if (order[i] && order[i] == link_.racer) place = i + 1;
            positionSplit_->setPosition(place);
        }
        return true;
    }
    if (m.kind == ActivityKind) {
        if (countdown321_) countdown321_->onActivityEvent(m.type);
        return true;
    }
    if (m.kind == VehicleKind && m.type == VehicleState) {
        if (timer_ && link_.racer) timer_->showTime(link_.racer->raceTime);
        return false;
    }
    return m.kind == VehicleKind && m.type != StuntEvent && m.type != StuntCombination;
}

// Free ride -----------------------------------------------------------------------

void QvPageActivityFreeRide::collectOverlays() {
    QvPageActivity::collectOverlays();
    switch_ = as<QvOverlaySwitchActivity>(findPlayerOverlayLayer("OverlaySwitchActivity"));
    if (switch_) switch_->leaveZone();
    collectRadar();
}

void QvPageActivityFreeRide::onStartZone(std::string_view activity, bool entered) {
    if (!switch_) return;
    if (!entered) {
        switch_->leaveZone();
        return;
    }
    QvOverlaySwitchActivity::Target target;
    target.set = !link_.activityTypeNamed || link_.activityTypeNamed(activity) >= 0;
    switch_->enterZone(target, link_.raceMode == 1);
}

bool QvPageActivityFreeRide::onOwnMessage(const engine::VNMessage& m) {
    if (m.kind != StartZoneTriggerAction::MessageKind) return false;
    const auto* zone = static_cast<const StartZoneTriggerAction::Zone*>(m.data);
    if (zone && zone->activityName &&
        (!link_.ownsObject || link_.ownsObject(static_cast<const void*>(zone->object))))
        onStartZone(zone->activityName, m.type == StartZoneTriggerAction::MessageEntered);
    return true;
}

} // namespace game
