// The game's camera controller of one player: it makes the race's behaviours for the
// player's camera (the race and follow cameras as chase views, the helmet camera, the wreck
// and the thrill views), loads the chase presets of the player's vehicle,
// answers the player's three camera buttons and the race's events, and hides cuts with
// short dips of the viewport.
#pragma once

#include "engine/core/virtual_network.h"
#include "engine/race/camera_controller.h"

#include <cstdint>
#include <string>

namespace pc {
class ControlInterface;
}

namespace engine {

class BasicScene;
class CameraInterface;
class QvCameraAudio;
class QvCameraVehicleInterface;
class QvFirstPersonCamera;
class QvFollowCamera;
class QvWreckView;
class RaceCamera;
class SimpleFollowCamera;
class TerrainSurface;

class QvCameraController : public CameraController, public VNObject {
public:
    // The player's camera buttons.
    static constexpr std::int32_t ActionLookBack = 34;
    static constexpr std::int32_t ActionChangeCamera = 35;
    static constexpr std::int32_t ActionThrillCamera = 36;
    // The activity type whose races use the race camera: the hill climb.
    static constexpr std::int32_t HillClimbActivity = 5;
    // The message that shows a camera's name (data: the name, up to 128 characters).
    static constexpr std::int32_t MessagePresetName = 16;
    // Time before the rider's reset at which the screen dips.
    static constexpr float ResetDipLead = 0.34f;

    QvCameraController();
    ~QvCameraController() override;

    // The behaviours for camera in the scene (null: none), set up for the split mode;
    // longView is the scene's long-view flag. No first-person file, or one that cannot be
    // read, leaves the helmet camera out.
    void load(Camera* cameraIn, std::int32_t splitModeIn, BasicScene* sceneIn, std::int32_t longView,
              const char* chasePresetName, const char* firstPersonPresetFile);
    // The player's view: its vehicle's presets and race events.
    virtual void attachPlayer(Player* playerIn);
    // The race camera for hill climbs, the follow camera for the rest, keeping the choice.
    void chooseChaseCamera(std::int32_t activityType);
    // index >= 0 shows that chase preset; -1 steps the change-camera cycle. announce makes
    // the view the player's choice and shows its name.
    std::int32_t selectPreset(std::int32_t index, std::int32_t announce);
    // A chase preset of that name, or "First Person"; 0 when there is none.
    virtual std::int32_t selectPresetByName(const char* name, std::int32_t blend);
    void setSelected(CameraBehavior* behavior, std::int32_t preset);
    std::int32_t restoreSelected();
    bool isChaseSelected() const;
    std::int32_t getSelectedPreset() const { return selectedPreset; }
    void setSplitMode(std::int32_t mode, std::int32_t force);
    // The current behaviour cuts, and its viewport's listener jumps with it.
    void cutToCurrent();
    // A short dip to black of the camera's viewport, out and in over milliseconds.
    std::int32_t dipViewport(std::int32_t milliseconds);

    // Other wreck and thrill views in place of those load made (which go): ticked children
    // given the camera. wreckView is how the wreck view is started (commonly the same object).
    void setWreckCamera(CameraBehavior* behavior, QvWreckView* wreckView);
    void setThrillCamera(CameraBehavior* behavior);

    // The race and follow cameras are chase views.
    std::int32_t setBehavior(CameraBehavior* behavior, std::int32_t blend) override;
    int tick(float seconds) override;
    int keyDown(const InputEvent& event, const ControlState* control) override;
    int keyUp(const InputEvent& event, const ControlState* control) override;
    std::int32_t onMessage(VNObject* sender, const VNMessage& message) override;

    // The vehicle of the attached player, null when none.
    QvCameraVehicleInterface* vehicle() const;
    // The index of the camera among the game's four viewports, -1 when none.
    std::int32_t viewportIndex() const;
    // The far limit of the wreck and thrill views: 200 in scenes with far fog, else none.
    float farLimit() const;
    // The chase preset indices of the stunt and look-back views, found again.
    void refreshPresetIndices();

    BasicScene* scene = nullptr;
    std::int32_t splitMode = 0;
    CameraBehavior* selected = nullptr;
    std::int32_t selectedPreset = 0;
    std::int32_t stuntPreset = -1;
    std::int32_t lookBackPreset = -1;
    std::int32_t lookBackHeld = 0, thrillHeld = 0;
    float resetTimer = 0.0f;
    std::int32_t cutTicks = 0;
    SimpleFollowCamera* chase = nullptr;
    RaceCamera* raceCamera = nullptr;
    QvFollowCamera* followCamera = nullptr;
    QvFirstPersonCamera* firstPerson = nullptr;
    CameraBehavior* wreck = nullptr;
    QvWreckView* wreckView = nullptr;
    CameraBehavior* thrill = nullptr;

    // The first player's controller, whose presets the others share; null for the first.
    QvCameraController* firstPlayer = nullptr;
    // The game's audio; none plays no part.
    QvCameraAudio* audio = nullptr;
    // Where the camera buttons are looked up; none: the player's.
    const pc::ControlInterface* controls = nullptr;

private:
    void beginLookBack();
    void endLookBack();
    void beginThrillView();
    void endThrillView();
    void beginWreckView(std::int32_t kind);
    const pc::ControlInterface* controlInterface() const;
    // The button an action is bound to on the player's port, -1 when none.
    std::int32_t buttonOf(std::int32_t action, std::int32_t pad) const;
    // The event comes from the player's own pad.
    bool fromPlayersPad(const InputEvent& event) const;
    // How fast the followed vehicle moves.
    float followedSpeed() const;
    // The chase camera of this controller that holds that preset file, or null.
    SimpleFollowCamera* chaseWithPresets(const std::string& fileName) const;
    void addBehavior(CameraBehavior* behavior);
    void replaceBehavior(CameraBehavior*& slot, CameraBehavior* behavior);
    bool chaseShowsLookBack() const;

    TerrainSurface* terrain_ = nullptr;
    char announced_[128] = {};
};

} // namespace engine
