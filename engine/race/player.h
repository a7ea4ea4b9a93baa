// The bridge between a controller port and the actors a participant controls: the player
// registers analog controls on the port's devices, samples them into a short history,
// and once a step hands one input record, in priority order, to its enabled receivers
// (vehicle, rider, the active camera behaviour). It also wires its receivers' interfaces
// to each other, keeps the camera controllers that drive its view, and can bind the
// values its listeners offer to a channel recorder.
#pragma once

#include "engine/core/input_event.h"
#include "engine/core/player_base.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace pc {
class ControlInterface;
class JoystickDevice;
struct InputControl;
} // namespace pc

namespace engine {

class Actor;
class ActorInterface;
class Game;
class VCR;

// Built on the stack each step; receivers must not keep it.
struct PlayerInput {
    std::int32_t port = 0;
    // 36 entries: the 32 buttons of the step, then the swing rates of axes 0-3 in their value.
    const ControlState* controls = nullptr;
    float axis[4] = {};
};

// A camera controller as the player in whose slot it sits sees it.
class PlayerCameraController {
public:
    // The actor of the behaviour now driving the camera, null when none.
    virtual Actor* currentBehaviorActor() = 0;

protected:
    ~PlayerCameraController() = default;
};

class Player : public PlayerBase {
public:
    static constexpr int ButtonCount = 32;
    static constexpr int ControlCount = 36; // the buttons and the four swing rates
    static constexpr int AxisCount = 4;
    static constexpr int SampleCount = 32;
    // Samples beyond this magnitude count towards a swing.
    static constexpr float SwingThreshold = 0.8f;
    // Actions whose buttons force the first two axes to full deflection.
    static constexpr std::int32_t ActionSteerLeft = 0, ActionSteerRight = 1;
    static constexpr std::int32_t ActionLeanForward = 2, ActionLeanBack = 3;

    explicit Player(bool active = true);
    // Releases its controls and its time callback; the receivers no longer name this player.
    ~Player() override;

    // Builds the step's input from the devices and hands it to the receivers.
    int tick(float seconds) override;

    virtual void addListener(Actor* actor);
    virtual void removeListener(Actor* actor);
    // After the receivers of lower or equal priority; 0 when it is a receiver already.
    virtual std::int32_t addInputReceiver(Actor* actor);
    virtual void removeInputReceiver(Actor* actor);
    virtual void removeAllInputReceivers();
    virtual void removeAllListeners();
    // Every receiver binds what any receiver of this player (itself included) offers
    // of the interfaces it wants.
    virtual void connectReceivers();
    // Types 0 and 1 take input once a port is bound; type 2 without a port takes none.
    virtual void setType(std::int32_t type, float deadZone, std::int32_t port);
    // As setType (without the type-2 rule), then cameraSlots empty camera-controller slots.
    virtual GameObject* setup(std::int32_t type, float deadZone, std::int32_t port, std::int32_t cameraSlots);
    // Sets the recorder up for the channels the listeners offer and adds them.
    virtual void bindRecorder(std::uint32_t bufferBytes, VCR* recorder, bool doubleBuffered);
    // As bindRecorder; without a recorder it makes one, a ticked child of the player.
    virtual VCR* createRecorder(std::uint32_t bufferBytes, bool doubleBuffered, VCR* recorder);
    virtual Actor* getFirstInputReceiver();
    virtual Actor* findInputReceiver(std::uint32_t kindBit);
    virtual Actor* findListener(std::uint32_t kindBit);
    virtual ActorInterface* queryReceiverInterface(std::uint32_t mask);
    // The listeners become the receivers again, wired anew.
    void resetInputReceivers() override;
    virtual Actor* onReceiverAdded(Actor* actor);
    virtual void onReceiverRemoved(Actor* actor);

    // index -1 is the main slot.
    void setCameraController(PlayerCameraController* controller, std::int32_t index);
    // Empties the slot; the behaviour its controller drives stops being a receiver.
    void clearCameraController(std::int32_t index);
    PlayerCameraController* getCameraController(std::int32_t index) const;
    std::int32_t cameraSlotCount() const { return static_cast<std::int32_t>(cameraControllers_.size()); }

    // With a null actor, every receiver.
    void setReceiversEnabled(Actor* actor, std::int32_t enabled);
    // Zero buttons and axes, to one receiver or (null) to all, while input is enabled.
    void sendNeutralInput(Actor* actor);
    // Takes the port's two devices and registers the analog controls on them; a
    // negative port does nothing.
    void bindController(float deadZone, std::int32_t port);
    // The game's time callback: one sample of the four axes.
    static void sampleAnalogAxes(std::int32_t phase, float seconds, void* player);

    // Where the ports' devices and bindings are; none: the game's.
    void setControlInterface(pc::ControlInterface* controls) { controlInterface_ = controls; }
    pc::ControlInterface* controlInterface() const;

    void onActorDestroyed(Actor* actor) override;

    const std::vector<Actor*>& listeners() const { return listeners_; }
    std::int32_t inputEnabled() const { return inputEnabled_; }
    void setInputEnabled(std::int32_t enabled) { inputEnabled_ = enabled; }
    bool axis0FromSecondary() const { return axis0FromSecondary_ != 0; }
    bool axis1FromSecondary() const { return axis1FromSecondary_ != 0; }
    pc::JoystickDevice* primaryDevice() const { return primaryDevice_; }
    pc::JoystickDevice* secondaryDevice() const { return secondaryDevice_; }
    // The primary device's control of an axis kind (0, 1, 2, 5), the secondary's (0, 1).
    const pc::InputControl* primaryControl(int axis) const;
    const pc::InputControl* secondaryControl(int axis) const;
    VCR* recorder() const { return recorder_; }
    std::int32_t ringIndex() const { return ringIndex_; }
    float sampleTime(int index) const { return sampleTime_[static_cast<std::size_t>(index)]; }
    float sampleAxis(int index, int axis) const {
        return sampleAxes_[static_cast<std::size_t>(index)][static_cast<std::size_t>(axis)];
    }
    const std::array<float, AxisCount>& axes() const { return axes_; }
    const std::array<ControlState, ControlCount>& controls() const { return controls_; }
    float swingRate(int axis) const { return controls_[static_cast<std::size_t>(ButtonCount + axis)].value; }
    bool timeCallbackRegistered() const { return callbackGame_ != nullptr; }

    // The time-callback phase the sampler takes (-1: every phase).
    std::int32_t samplePhase = -1;
    // Which axes the sampler records; the game sets the first two for local humans.
    std::array<std::int32_t, AxisCount> sampleAxisFlags{};

private:
    // A device that is there but has lost its joystick gives neutral input.
    static bool plugged(const pc::JoystickDevice* device);
    std::int32_t portIndex() const;
    void sample(std::int32_t phase, float seconds);
    float sampleAxisValue(int axis, std::int32_t port, std::int32_t towardsLow,
                          std::int32_t towardsHigh) const;
    void updateSwingRates();
    void deliver(const PlayerInput& input, Actor* only);
    void attachControl(std::unique_ptr<pc::InputControl>& control, pc::JoystickDevice* device,
                       std::int32_t kind, float deadZone);
    void removeTimeCallback();
    PlayerCameraController** cameraSlot(std::int32_t index);

    std::vector<Actor*> listeners_;
    PlayerCameraController* cameraController_ = nullptr;
    std::vector<PlayerCameraController*> cameraControllers_;
    std::int32_t inputEnabled_ = 0;
    std::int32_t axis0FromSecondary_ = 0;
    std::int32_t axis1FromSecondary_ = 0;
    pc::ControlInterface* controlInterface_ = nullptr;
    pc::JoystickDevice* primaryDevice_ = nullptr;
    pc::JoystickDevice* secondaryDevice_ = nullptr;
    VCR* recorder_ = nullptr;
    std::array<std::unique_ptr<pc::InputControl>, AxisCount> primaryControls_;
    std::array<std::unique_ptr<pc::InputControl>, 2> secondaryControls_;
    std::int32_t ringIndex_ = 0;
    std::array<float, SampleCount> sampleTime_{};
    std::array<std::array<float, AxisCount>, SampleCount> sampleAxes_{};
    std::array<float, AxisCount> axes_{};
    std::array<ControlState, ControlCount> controls_{};
    // The receivers as a step began: one may drop others while it takes its input.
    std::vector<Actor*> delivering_;
    // The game the time callback is registered with.
    Game* callbackGame_ = nullptr;
};

} // namespace engine
