// The in-race page of one local player: its layers are the overlays its activity needs,
// found by name and screen slot; it shows them by the player's overlay preferences and turns
// the race's and the vehicle's messages into calls on them. One class a family of activity
// types; the manager makes them by page name.
#pragma once

#include "engine/core/virtual_network.h"
#include "engine/ui/ui_page.h"
#include "game/ui/hud/qv_overlays_info.h"
#include "game/ui/hud/qv_overlays_map.h"
#include "game/ui/hud/qv_overlays_meters.h"
#include "game/ui/hud/qv_overlays_stunt.h"
#include "game/ui/hud/qv_overlays_timing.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class SearchNode;
struct RacerRecord;
} // namespace engine

namespace game {

class QvActivity;
class QvVehicle;

// What a page reads of its player's race. The world fills it from its activity; tests fill
// it by hand.
struct QvHudRaceLink {
    // The sender whose messages the page hears (the activity), or null.
    engine::VNObject* activity = nullptr;
    // The player's camera controller, which names each camera chosen; or null.
    engine::VNObject* camera = nullptr;
    engine::RacerRecord* racer = nullptr;
    // The racers in race order (the race status's list), or null.
    std::function<const engine::RacerRecord*()> firstRacer;
    // The name a racer shows in the position list.
    std::function<std::string(const engine::RacerRecord*)> racerName;
    // The player's vehicle's speed in feet per second.
    std::function<float()> speed;
    int activityType = 0;
    int raceMode = 0; // 0 competition, 1 ghost, 2 practice
    int laps = 1;
    int gates = 0;
    int vehicleType = 0;
    // The track's activity list checksum on a user track (any value but 0 marks one), 0 on a
    // stock track: a user track earns no store points.
    std::uint32_t userTrackChecksum = 0;
    QvHudUnits units;
    // The track's bounds on its map picture; none when the track has no map.
    std::optional<QvMapBounds> mapBounds;
    // The material that draws the track's map picture ("_SS" added in split screen); empty:
    // the layer's own.
    std::string mapMaterial;
    // Where a racer is on the ground (x, z) and its heading in radians; false when unknown.
    std::function<bool(const engine::RacerRecord*, float*, float*, float*)> racerPlace;
    // Whether a racer is one of this machine's human players.
    std::function<bool(const engine::RacerRecord*)> localHuman;
    // The radar's world: the terrain's larger dimension in tiles, whether the activity asks
    // for a radar, and the free ride's start zones (activity type, x, z).
    int worldTiles = 0;
    bool radar = true;
    QvRadarZones startZones;
    // The type of the track's activity of a name (a start zone's), or -1 when none has it.
    std::function<int(std::string_view)> activityTypeNamed;
    // Follow the leader: the player's combos still to follow into out (at most cap), their
    // number returned and the count left into *remaining; the combo rows' stunt buttons and
    // input names. Any may be empty.
    std::function<int(QvComboMoves* out, int cap, int* remaining)> pendingCombos;
    // The player's entry of the follow the leader, which tells its combos' changes; or null.
    engine::VNObject* leaderEntry = nullptr;
    std::function<int(int stuntId)> stuntButtons;
    std::function<std::string(int action)> bindingName;
    // Follow the leader's six follow slots in order, each the racer of its player (null for an
    // empty slot), into out; their number returned.
    std::function<int(const engine::RacerRecord** out, int cap)> followOrder;
    // Score challenges that keep a table of runs: the score of the racer's run entry into
    // *score, false when the racer has none. Empty when the activity keeps no such table.
    std::function<bool(const engine::RacerRecord*, float* score)> runScore;
    // Whether the score alone counts (the trick under way adds nothing to the shown score).
    bool scoreAlone = false;
    // A score challenge's participant records in its order, each with its racer (null for a
    // free record), into out; their number returned. Empty for other activities.
    struct ScoreSlot {
        const engine::RacerRecord* racer = nullptr;
        float best = 0.0f;
        int stunts = 0, combos = 0, biggestCombo = 0;
    };
    std::function<int(ScoreSlot* out, int cap)> scoreSlots;
    // Whether a gap's rider is the player's.
    std::function<bool(const void* rider)> ownsGapRider;
    // Whether a collision object is the player's vehicle's (a start zone's visitor).
    std::function<bool(const void*)> ownsObject;
    // The frame of the player's race camera (its number: 1 or 2) into *out, false when there
    // is none; and the race's node the player's viewport draws from, which takes the arrow.
    std::function<bool(int camera, QvArrowCamera* out)> arrowCamera;
    engine::SearchNode* viewportNode = nullptr;
    // Off the course this long, a racer the race may put back is put back: the off-course
    // countdown's start. 0: the race puts none back.
    float offCourseResetDelay = 0.0f;
};

// The ten overlay preferences of a profile, in profile order.
struct QvOverlayPreferences {
    static constexpr int Count = 10;
    std::array<bool, Count> on{true, true, true, true, true, true, true, true, true, true};
    // The preference of an overlay's name ("StuntScore", "LapCount", ..., "GateCount"), or -1:
    // an explicit table, so that an unknown name touches no other word.
    static int indexOf(std::string_view name);
    static const char* keyOf(int index);
    // False, and nothing changed, for an unknown name.
    bool set(std::string_view name, bool value);
};

class QvPageActivity : public engine::UIPage, public engine::VNObject {
public:
    // Vehicle messages (kind 8) the page hears: the vehicles do not announce their race
    // state, so the page reads it from its racer each frame and routes it the same way.
    enum VehicleMessage {
        RacerUpdate = 0,
        NewBestLap = 1,
        LapDone = 2,
        PositionChanged = 3,
        VehicleState = 4,
        OffTrack = 17,
        OffTrackCountdown = 18,
        WrongWay = 19,
        StuntEvent = 8,
        StuntCombination = 9,
        GatePassed = 20,
        // The arrow's direction (data: three floats).
        ArrowDirection = 16,
    };
    // Activity events (kind 1) the stunt display and its bonuses answer.
    enum ActivityEvent {
        HoleshotBonus = 21,
        DashForCashBonus = 22,
    };
    static constexpr std::int32_t VehicleKind = 8;
    static constexpr std::int32_t ActivityKind = 1;
    // The camera controller's message of a camera chosen (type 0, data: its name).
    static constexpr std::int32_t CameraKind = 16;
    // Follow-the-leader events (type 1: the player's combos changed; type 2: the follow order
    // changed, data the animate flag).
    static constexpr std::int32_t LeaderKind = 10;
    static constexpr std::int32_t LeaderRankingChanged = 2;

    QvPageActivity(engine::UIManager& manager, int slot);
    ~QvPageActivity() override;

    void onLoaded() override;
    void update(float dt) override;
    // A whole-screen page (slot 0) draws in every pass; a split screen's player's page only
    // while the manager draws its viewport (slot - 1), and the other player's pass goes to
    // otherViewport instead.
    void render() override;
    void onActivated() override;
    // On top (state 1) the race's page lets an unplugged controller raise its prompt.
    void setTopState(int state) override;

    // The page's player and race: collects the overlays, clears their resets, hears the
    // activity and pushes itself on the player number's stack.
    void attachPlayer(const QvHudRaceLink& link, int playerNumber);
    void detachPlayer();
    bool attached() const { return attached_; }

    // "%s%s" of the base and "" / "1" / "2" by slot.
    QvOverlay* findOverlayLayer(std::string_view base) const;
    // The base and "1" for slots 0 and 1, "2" for slot 2.
    QvOverlay* findPlayerOverlayLayer(std::string_view base) const;
    engine::UILayer* findLayerByKey(std::string_view key) const;
    void setLayerVisibleByKey(std::string_view key, int visible);
    void applyPreferences(const QvOverlayPreferences& preferences);
    void clearOverlayResets();

    std::int32_t onMessage(engine::VNObject* sender, const engine::VNMessage& message) override;

    int slot() const { return slot_; }
    const QvHudRaceLink& link() const { return link_; }
    QvOverlayArrow* arrow() const { return arrow_; }
    QvOverlayPreferences preferences;
    int localPlayers = 1;
    // Asked each frame whether the race took new racers or started again; true with the new
    // link attaches the page to it afresh.
    std::function<bool(QvHudRaceLink&)> relink;

    // The page's name for a family and a slot: "<base>" for slot 0, else with
    // " Horizontal1" / " Vertical1" / " Horizontal2" / " Vertical2".
    static std::string pageName(std::string_view base, int slot, bool vertical);

protected:
    // The other split-screen player's viewport is being drawn.
    virtual void otherViewport() {}
    virtual void collectOverlays();
    // The subclass's own messages; false hands them to the common handling.
    virtual bool onOwnMessage(const engine::VNMessage&) { return false; }
    void racingSet(const engine::VNMessage& message);
    // The stunt display's and the stunt score's share of every page's messages.
    void stuntMessage(const engine::VNMessage& message);
    // The stunt score a stunt event (or, combination true, a combination) shows; none leaves
    // the score as it stands.
    virtual std::optional<float> stuntScoreOf(const engine::RacerRecord& racer, bool combination) const;
    // The radar's frame: the player, the gates or start zones, the other racers.
    void placeOnRadar();
    void collectRadar();
    void collectRacingSet();
    void updatePositions(int animate);
    // The racers of the race on the map, and their places each frame.
    void collectMap();
    void placeRacersOnMap();
    // The vehicle messages of this frame, read from the racer.
    void pollRacer();
    // The arrow of the page's family: its model chosen, disabled and hidden.
    void collectArrow(int model);
    // The arrow turned toward the way to go and placed before the player's camera.
    void pointArrow();
    // The gate races point at the gate to pass; the others, off the course, back to it.
    virtual bool arrowToGate() const { return false; }
    // A race that took new racers or started again attaches the page afresh: true when it did.
    bool refreshLink();

    int slot_;
    QvHudRaceLink link_;
    int playerNumber_ = 0;
    bool attached_ = false;
    // Whether the HUD stands under the pause pages (its middle boards put away meanwhile).
    bool underPause_ = false;
    // The common overlays.
    QvOverlaySpeedometer* speedometer_ = nullptr;
    QvOverlayPreloadMeter* preload_ = nullptr;
    // The racing set (any may be null).
    QvOverlayFlags* flags_ = nullptr;
    QvOverlayLapTime* lapTime_ = nullptr;
    QvOverlayBestLapTime* bestLap_ = nullptr;
    QvOverlayTimeBehindLeader* gap_ = nullptr;
    QvOverlayLapCount* lapCount_ = nullptr;
    QvOverlayRacePosition* position_ = nullptr;
    QvOverlayRacePositionSplit* positionSplit_ = nullptr;
    QvOverlayGateCount* gateCount_ = nullptr;
    QvOverlay321* countdown321_ = nullptr;
    QvOverlay30Sec* board30_ = nullptr;
    QvOverlayOffTrackCounter* offTrack_ = nullptr;
    QvOverlayTimer* timer_ = nullptr;
    QvOverlayDistance* distance_ = nullptr;
    QvOverlayRacingMap* map_ = nullptr;
    QvOverlayStuntDisplay* stuntDisplay_ = nullptr;
    QvOverlayStuntScore* stuntScore_ = nullptr;
    QvOverlayRadar* radar_ = nullptr;
    QvOverlaySwitchActivity* switch_ = nullptr;
    QvOverlayComboList* comboList_ = nullptr;
    QvOverlayComboRemain* comboRemain_ = nullptr;
    QvOverlayArrow* arrow_ = nullptr;
    // What the last poll saw of the racer.
    int seenLaps_ = 0, seenPosition_ = -1, seenGates_ = 0;
    float seenBest_ = 0.0f, seenRaceTime_ = 0.0f;
    float seenScore_ = 0.0f, seenPending_ = 0.0f;
    const void* seenNextGate_ = nullptr;
    const void* previousGate_ = nullptr;
    bool relinking_ = false;
    bool seenWrongWay_ = false, seenOffCourse_ = false;
    float seenCountdown_ = -1.0f;
    const void* seenOrder_[QvOverlayRacePosition::Rows] = {};
};

class QvPageActivityRace : public QvPageActivity {
public:
    using QvPageActivity::QvPageActivity;

protected:
    // While visible, every overlay hears the other viewport's pass (the arrow shows there).
    void otherViewport() override;
    void collectOverlays() override;
    bool onOwnMessage(const engine::VNMessage& message) override;
};

class QvPageActivityWaypoint : public QvPageActivity {
public:
    using QvPageActivity::QvPageActivity;

protected:
    bool arrowToGate() const override { return true; }
    void collectOverlays() override;
    bool onOwnMessage(const engine::VNMessage& message) override;
};

class QvPageActivityHillClimb : public QvPageActivity {
public:
    using QvPageActivity::QvPageActivity;

protected:
    void collectOverlays() override;
    bool onOwnMessage(const engine::VNMessage& message) override;
};

class QvPageActivityHSC : public QvPageActivity {
public:
    using QvPageActivity::QvPageActivity;

protected:
    void collectOverlays() override;
    bool onOwnMessage(const engine::VNMessage& message) override;
    std::optional<float> stuntScoreOf(const engine::RacerRecord& racer, bool combination) const override;
};

class QvPageActivityFTL : public QvPageActivity {
public:
    using QvPageActivity::QvPageActivity;

protected:
    void collectOverlays() override;
    bool onOwnMessage(const engine::VNMessage& message) override;
};

class QvPageActivityFreeRide : public QvPageActivity {
public:
    using QvPageActivity::QvPageActivity;
    // The start zone a vehicle of this machine entered (true) or left: the switch prompt
    // offers that zone's activity meanwhile.
    void onStartZone(std::string_view activity, bool entered);

protected:
    void collectOverlays() override;
    bool onOwnMessage(const engine::VNMessage& message) override;
};

// The text id of a camera's name: "STR_CAMERA_" and the name in capitals, each character
// that is no letter or digit an underscore ("Chase Near": "STR_CAMERA_CHASE_NEAR").
std::string cameraTextId(std::string_view camera);

// The page family's base name of an activity type ("Activity Race", ...); null for a type
// without a page (the gaps).
const char* activityPageBase(int activityType);

} // namespace game
