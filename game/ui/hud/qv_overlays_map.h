// The overlays that place the 3D world on the HUD: the racing map (the track from above with
// an icon per racer), the compass radar (the gates or the free ride's start zones and the other
// racers around the player) and the direction arrow's pose in front of the camera.
#pragma once

#include "game/ui/hud/qv_overlay.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class SearchNode;
}

namespace game {

// Racing map ------------------------------------------------------------------------

// A track's bounds on its map picture: x grows to the right, z to the top.
struct QvMapBounds {
    float leftX = 0.0f, topZ = 0.0f, rightX = 0.0f, bottomZ = 0.0f;
};

// The map picture's rectangle on screen.
struct QvMapRect {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
};

struct QvPoint2 {
    float x = 0.0f, y = 0.0f;
};

// Map size in pixels: 64 in split screen, 128 otherwise.
inline float mapPixels(bool split) {
    return split ? 64.0f : 128.0f;
}
// A world point on the map: pinned to the rectangle's edges; a point that is not finite, or
// bounds of no extent, land on the rectangle's top left.
QvPoint2 projectToMap(const QvMapBounds& bounds, bool split, const QvMapRect& rect, float worldX,
                      float worldZ);
// The picture of a track's map: "<map>", or "<map>_SS" in split screen.
std::string mapPictureName(std::string_view map, bool split);

class QvOverlayRacingMap : public QvOverlay {
public:
    static constexpr int Racers = 6;
    static constexpr int HumanIcons = 2;
    static constexpr int OtherIcons = 5;
    static constexpr std::uint32_t FirstHumanColor = 0xFFFF0000u;
    static constexpr std::uint32_t SecondHumanColor = 0xFF0000FFu;
    static constexpr std::uint32_t OtherColor = 0xFF00FF00u;

    // The activity's track; null (a track without a map picture) hides the map. material: the
    // icon material that draws the track's picture ("<track>" or "<track>_SS"; empty: the
    // layer's own).
    void setTrack(const QvMapBounds* bounds, bool split, const std::string& material = {});
    const std::string& material() const { return material_; }
    // A record for the racer: its icon from the pool of its kind. False, and nothing taken,
    // when the six records or the kind's icons are all in use or the racer has one.
    bool addRacer(const void* racer, bool localHuman);
    // Its icon back to its pool; the later records move up.
    void removeRacer(const void* racer);
    void clearRacers();
    // Places the racer's icon; human icons turn to the heading (radians). Unknown racers: nothing.
    void onRacerMoved(const void* racer, float worldX, float worldZ, float heading);
    void reset() override;
    void refresh() override;

    int racers() const { return count_; }
    bool hasTrack() const { return hasTrack_; }
    const QvMapRect& rect() const { return rect_; }
    // The icon of a record, or null.
    engine::UIComponent* iconOf(int record) const;
    int freeIcons(bool human) const { return human ? freeHuman_ : freeOther_; }
    // The icons' size against their pictures ("IconScale" of "General").
    float iconScale = 1.0f;

protected:
    void loadSettings(engine::ParamFile& cfg) override;

private:
    struct Record {
        const void* racer = nullptr;
        bool human = false;
        engine::UIComponent* icon = nullptr;
    };
    engine::UIComponent* map_ = nullptr;
    std::array<engine::UIComponent*, HumanIcons> humanPool_{};
    std::array<engine::UIComponent*, OtherIcons> otherPool_{};
    int freeHuman_ = 0, freeOther_ = 0;
    std::array<Record, Racers> records_{};
    int count_ = 0, humans_ = 0;
    QvMapBounds bounds_;
    QvMapRect rect_;
    bool split_ = false, hasTrack_ = false;
    std::string material_;
};

// Compass radar ---------------------------------------------------------------------

// The ground-plane angle of an offset: 0 along +z, negative toward -x; 0 for a zero offset.
float radarTargetAngle(float vx, float vz);
// The facing angle of a unit direction: positive when it leans toward +x.
float radarFacingAngle(float fx, float fz);

struct QvRadarPlacement {
    QvPoint2 at;
    float angle = 0.0f;    // u: toward the target, relative to the player's heading
    float distance = 0.0f; // ground distance in feet
    bool far = false;      // beyond MaxUnitDistance: drawn on the disc's edge
};
// A target at offset (vx, vz) from the player whose heading direction is (hx, hz).
QvRadarPlacement radarPlace(QvPoint2 centre, float pixelsPerFoot, float maxUnitDistance, float vx, float vz,
                            float hx, float hz);
// The passed gate's colour as it fades over 0.2 s: alpha 510 × timer, grey 200.
std::uint32_t radarPreviousGateColor(float fadeTimer);
// The colour of the gate after the one to pass, by the fade g (0 opaque grey, 1 transparent).
std::uint32_t radarNextGateColor(float g);
// g: with a previous gate, how far the player still is from (D - distance from it) / D; before
// the first gate, the distance to the gate to pass over D. Clamped to 0..1; D of no length: 0.
float radarNextGateFade(float referenceDistance, bool hasPrevious, float previousDistance,
                        float toPassDistance);

// The free ride's start zones: ten, the rest of a level's trigger objects dropped.
struct QvRadarZones {
    static constexpr int Cap = 10;
    struct Zone {
        int activityType = 17;
        float x = 0.0f, z = 0.0f;
    };
    std::array<Zone, Cap> zones{};
    int count = 0;
    // False, and nothing stored, once the table is full.
    bool add(int activityType, float x, float z);
};

class QvOverlayRadar : public QvOverlay {
public:
    static constexpr std::uint32_t HumanColor = 0xFF15A8DEu;
    static constexpr std::uint32_t OtherColor = 0xFFFF0000u;
    static constexpr std::uint32_t OwnColor = 0xFFFFFF00u;
    // Start zones whose activity type has no colour key.
    static constexpr std::uint32_t UnlistedZoneColor = OpaqueWhite;

    // The terrain's larger dimension in tiles: the world extent is 256 × it.
    void setWorldSize(int tiles);
    float pixelsPerFoot() const;
    float maxUnitDistance() const { return maxUnit_; }
    std::uint32_t zoneColor(int activityType) const;
    // Start zones of the free ride: shown markers for the ten kept, the rest hidden.
    void setZones(const QvRadarZones& zones);
    const QvRadarZones& zones() const { return zones_; }
    // The gate events.
    void raceStarted(bool hasGate, float distanceToFirst);
    void gatePassed(bool hasNext, float distanceToNext);
    float referenceDistance() const { return referenceD_; }
    float fadeTimer() const { return fade_; }
    void update(float dt) override;
    void reset() override;

    // The activity: every marker hidden; the radar shown only when the activity asks for one.
    void setActivity(bool wanted, int activityType);
    bool enabled() const { return enabled_; }
    // The racers' icons: a local human (player type 1) the next "Human %d", a computer or
    // network racer (2, 4) the next "AI %d", a ghost (3) none.
    void clearRacers();
    void addRacer(const void* racer, int playerType, bool own);
    void hideRacer(const void* racer);
    // A gate of the course as the radar places it: where it stands and the way it faces.
    struct Gate {
        bool exists = false;
        float x = 0.0f, z = 0.0f, fx = 0.0f, fz = 1.0f;
    };
    // The previous gate, the one to pass and the one after it, before the player's state.
    void setGates(const Gate& previous, const Gate& toPass, const Gate& after);
    // The player's own vehicle at (x, z) heading along (hx, hz): the compass turns, the gates
    // or start zones are placed around the centre and the own icon in its middle.
    void onOwnState(float x, float z, float hx, float hz);
    // Another racer's vehicle; a ghost or an unknown racer: nothing.
    void onRacerState(const void* racer, float x, float z, float hx, float hz);
    QvPoint2 centre() const { return centre_; }
    float compassAngle() const { return compassAngle_; }
    // The icon of a racer, or null.
    engine::UIComponent* iconOf(const void* racer) const;
    engine::UIComponent* marker(const char* name) const { return findComponent(name); }

protected:
    void loadSettings(engine::ParamFile& cfg) override;

private:
    void placeGate(const Gate& gate, engine::UIComponent* point, engine::UIComponent* arrow,
                   std::uint32_t color, float* distance);
    void hideMarkers();
    struct Racer {
        const void* racer = nullptr;
        int type = 0;
        engine::UIComponent* icon = nullptr;
    };
    static constexpr int Racers = 6;
    std::array<Racer, Racers> racers_{};
    int racerCount_ = 0, humans_ = 0, others_ = 0;
    engine::UIComponent* ownIcon_ = nullptr;
    engine::UIComponent* compass_ = nullptr;
    engine::UIComponent* humanIcons_ = nullptr;
    engine::UIComponent* otherIcons_ = nullptr;
    std::array<engine::UIComponent*, 8> gateMarkers_{};
    std::array<engine::UIComponent*, 2> humanIconPool_{};
    std::array<engine::UIComponent*, 5> otherIconPool_{};
    Gate gates_[3];
    bool enabled_ = false, freeRide_ = false, shiftCentre_ = false;
    int activityType_ = -1;
    QvPoint2 centre_;
    float ownX_ = 0.0f, ownZ_ = 0.0f, ownHx_ = 0.0f, ownHz_ = 1.0f;
    float compassAngle_ = 0.0f;
    float radius_ = 64.0f;
    float maxUnit_ = 0.0f;
    bool maxUnitSet_ = false;
    float extent_ = 256.0f * 256.0f;
    std::array<std::uint32_t, 18> colors_{};
    std::array<bool, 18> colored_{};
    std::array<engine::UIComponent*, QvRadarZones::Cap> zoneMarkers_{};
    QvRadarZones zones_;
    float referenceD_ = 1.0f, fade_ = 0.0f;
};

// Direction arrow -------------------------------------------------------------------

// The arrow model's axes in world space: z along the target's ground direction, pitched down by
// the tilt, each of length scale. A target of no ground length points along +z.
struct QvArrowPose {
    std::array<float, 3> x{}, y{}, z{};
};
inline constexpr float ArrowTilt = -0.1745f;
QvArrowPose arrowPose(float targetX, float targetZ, float scale, float tilt = ArrowTilt);
// Scale by split mode: 0.45 full screen, 0.35 top-and-bottom, 0.375 left-and-right.
float arrowScale(int slot, bool vertical);
// The layer's key of the offset for a slot and split, by the display's lines (0 a normal
// display mode, 480, 720 or 1080 a wide one; any other wide mode takes 480's keys).
std::string arrowOffsetKey(int slot, bool vertical, int wideLines);
// The wide lines of a display mode (0-12) and aspect (0-2) that pick the arrow's keys: 0 for a
// normal display; a wide one (the 16:9 aspect or the wide 480-line mode) 720 or 1080 for those
// modes, else 480.
int arrowWideLines(int displayMode, int aspect);

// A camera's frame: its position and unit axes (right = up x forward).
struct QvArrowCamera {
    std::array<float, 3> position{}, right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, 1};
};
// camera position + offset x right + offset y up + offset z forward.
std::array<float, 3> arrowPosition(const QvArrowCamera& camera, const std::array<float, 3>& offset);

// The 3D arrow before the player's camera. Its two models ("Arrow1", "Arrow2") leave the
// interface's scene for the race's: the page gives the node of its viewport, and places the
// selected model each frame before its camera, turned toward the direction it was told.
class QvOverlayArrow : public QvOverlay {
public:
    static constexpr int Models = 2;

    // The previous model hidden; 1 or 2 (others: nothing).
    void selectArrow(int number);
    void setEnabled(bool on);
    // The direction to point at; one that is not finite, or has no ground length (straight
    // above or below), keeps the last.
    void setDirection(float x, float y, float z);
    // Offset, scale and camera number by slot and split mode; both models hidden.
    void setPlayer(int slot) override;
    // The race's node the models are drawn from (null: back out of every node).
    void setViewportNode(engine::SearchNode* node);
    // Places the selected model before the camera; false (nothing moved) while disabled or
    // without a model.
    bool place(const QvArrowCamera& camera);
    // The page draws its own viewport: the model hidden in split screen, shown (if enabled)
    // in full screen; the other player's pass the other way round.
    void ownViewportPass();
    void otherViewportPass() override;

    bool enabled() const { return enabled_; }
    int selected() const { return selected_; }
    bool modelShown() const;
    int cameraNumber() const { return slot_ == 2 ? 2 : 1; }
    const std::array<float, 3>& offset() const { return offset_; }
    float scale() const { return scale_; }
    const std::array<float, 3>& direction() const { return direction_; }
    // The last placement: position and the model's scaled axes.
    const std::array<float, 3>& placedAt() const { return placedAt_; }
    const QvArrowPose& pose() const { return pose_; }
    engine::UIComponent* model(int number) const;
    // The split mode setPlayer reads, and the display's wide lines (0: a normal mode).
    bool vertical = false;
    int wideLines = 0;

protected:
    void loadSettings(engine::ParamFile& cfg) override;

private:
    void show(bool on);
    std::array<engine::UIComponent*, Models> models_{};
    std::vector<std::pair<std::string, std::array<float, 3>>> offsets_;
    engine::SearchNode* node_ = nullptr;
    int selected_ = 0;
    bool enabled_ = true;
    std::array<float, 3> offset_{0.0f, 1.5f, 3.0f};
    std::array<float, 3> direction_{0.0f, 0.0f, 1.0f};
    std::array<float, 3> placedAt_{};
    QvArrowPose pose_;
    float scale_ = 0.45f;
};

} // namespace game
