#include "engine/race/player.h"

#include "engine/core/actor.h"
#include "engine/core/game.h"
#include "engine/pc/control_interface.h"
#include "engine/pc/input_control.h"
#include "engine/pc/joystick_device.h"
#include "engine/pc/xbox_game.h"
#include "engine/race/vcr.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace engine {
namespace {

// The axis lists of the primary device's controls (axes 0-3) and of the secondary's (0-1).
constexpr std::int32_t ControlKinds[Player::AxisCount] = {0, 1, 2, 5};
constexpr float ControlRate = 0.01f;
// The sub-kind of a button binding query.
constexpr std::int32_t ButtonSubKind = 10;

// The recorder's interpolation code for a descriptor's interpolation field.
std::int32_t interpolationCode(std::int32_t interpolation) {
    switch (interpolation) {
    case 1:
        return 1;
    case 2:
        return 2;
    case 3:
        return 0;
    default:
        return 4;
    }
}

std::int32_t truncateLimit(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return INT_MAX;
    if (value <= -2147483648.0f) return INT_MIN;
    return static_cast<std::int32_t>(value);
}

void* offsetBy(void* at, std::size_t bytes) {
    return at == nullptr ? nullptr : static_cast<std::uint8_t*>(at) + bytes;
}

const std::array<ControlState, Player::ControlCount> NeutralControls{};

} // namespace

Player::Player(bool active) : PlayerBase(active) {}

Player::~Player() {
    removeTimeCallback();
    // Each control leaves the device it is registered on as it goes.
    for (auto& control : primaryControls_)
        control.reset();
    for (auto& control : secondaryControls_)
        control.reset();
    for (Actor* actor : inputReceivers_) {
        if (actor->player == this) actor->player = nullptr;
    }
    inputReceivers_.clear();
    listeners_.clear();
}

void Player::addListener(Actor* actor) {
    if (actor == nullptr) return;
    if (std::find(listeners_.begin(), listeners_.end(), actor) == listeners_.end())
        listeners_.push_back(actor);
}

void Player::removeListener(Actor* actor) {
    if (actor == nullptr) return;
    const auto found = std::find(listeners_.begin(), listeners_.end(), actor);
    if (found != listeners_.end()) listeners_.erase(found);
}

std::int32_t Player::addInputReceiver(Actor* actor) {
    if (actor == nullptr) return 0;
    auto at = inputReceivers_.begin();
    for (; at != inputReceivers_.end(); ++at) {
        if (*at == actor) return 0;
        if ((*at)->priority > actor->priority) break;
    }
    // Past the insertion point the actor may still be listed.
    if (std::find(at, inputReceivers_.end(), actor) != inputReceivers_.end()) return 0;
    inputReceivers_.insert(at, actor);
    onReceiverAdded(actor);
    return 1;
}

void Player::removeInputReceiver(Actor* actor) {
    if (actor == nullptr) return;
    const auto found = std::find(inputReceivers_.begin(), inputReceivers_.end(), actor);
    if (found == inputReceivers_.end()) return;
    inputReceivers_.erase(found);
    onReceiverRemoved(actor);
}

void Player::removeAllInputReceivers() {
    const std::vector<Actor*> receivers = inputReceivers_;
    for (Actor* actor : receivers)
        onReceiverRemoved(actor);
    inputReceivers_.clear();
}

void Player::removeAllListeners() {
    const std::vector<Actor*> listeners = listeners_;
    for (Actor* actor : listeners)
        onReceiverRemoved(actor);
    listeners_.clear();
}

void Player::connectReceivers() {
    const std::vector<Actor*> receivers = inputReceivers_;
    for (Actor* taker : receivers) {
        const std::int32_t count = taker->getInterfaceCount();
        for (std::int32_t i = 0; i < count; ++i) {
            std::uint32_t mask = 0;
            if (!taker->getInterfaceMask(i, &mask)) continue;
            for (Actor* giver : receivers) {
                if (ActorInterface* offered = giver->queryInterface(mask)) {
                    taker->bindInterface(mask, offered);
                    giver->subscribe(mask, taker);
                }
            }
        }
    }
}

void Player::setType(std::int32_t type, float deadZone, std::int32_t port) {
    playerType_ = type;
    if (port >= 0) {
        bindController(deadZone, port);
        if (type == 0 || type == 1) inputEnabled_ = 1;
    } else if (type == 2) {
        inputEnabled_ = 0;
    }
}

GameObject* Player::setup(std::int32_t type, float deadZone, std::int32_t port, std::int32_t cameraSlots) {
    playerType_ = type;
    if (port >= 0) {
        bindController(deadZone, port);
        if (type == 0 || type == 1) inputEnabled_ = 1;
    }
    if (cameraSlots > 0) cameraControllers_.assign(static_cast<std::size_t>(cameraSlots), nullptr);
    return GameObject::initialize();
}

void Player::bindRecorder(std::uint32_t bufferBytes, VCR* recorder, bool doubleBuffered) {
    if (recorder == nullptr) return;
    std::uint32_t channels = 0;
    for (Actor* listener : listeners_)
        channels += static_cast<std::uint32_t>(countRecordedChannels(*listener));
    recorder->setup(channels, bufferBytes, doubleBuffered);

    std::vector<RecordChannelDescriptor> descriptors;
    for (Actor* listener : listeners_) {
        const std::int32_t count = listener->getRecordChannelCount();
        if (count <= 0) continue;
        descriptors.assign(static_cast<std::size_t>(count), RecordChannelDescriptor{});
        listener->getRecordChannels(descriptors.data());
        for (const RecordChannelDescriptor& d : descriptors) {
            const std::int32_t code = interpolationCode(d.interpolation);
            switch (d.kind) {
            case 0:
                recorder->addByteChannel(d.source, d.destination, 1);
                break;
            case 1:
                recorder->addIntChannel(d.precision, d.source, d.destination, code, truncateLimit(d.minimum),
                                        truncateLimit(d.maximum), 1);
                break;
            case 2:
                recorder->addFloatChannel(d.precision, d.source, d.destination, code, d.minimum, d.maximum,
                                          1);
                break;
            case 3:
            case 4:
                // Vectors and quaternions: one float channel per component.
                for (std::size_t k = 0; k < static_cast<std::size_t>(d.kind); ++k)
                    recorder->addFloatChannel(d.precision, offsetBy(d.source, 4 * k),
                                              offsetBy(d.destination, 4 * k), d.kind == 4 ? 3 : code,
                                              d.minimum, d.maximum, 1);
                break;
            default:
                break;
            }
        }
    }
}

VCR* Player::createRecorder(std::uint32_t bufferBytes, bool doubleBuffered, VCR* recorder) {
    if (recorder == nullptr) {
        recorder = new VCR();
        recorder_ = recorder;
        addChild(recorder, EventTick);
    }
    bindRecorder(bufferBytes, recorder, doubleBuffered);
    return recorder;
}

Actor* Player::getFirstInputReceiver() {
    return inputReceivers_.empty() ? nullptr : inputReceivers_.front();
}

Actor* Player::findInputReceiver(std::uint32_t kindBit) {
    for (Actor* actor : inputReceivers_) {
        if (actor->kindBit == kindBit) return actor;
    }
    return nullptr;
}

Actor* Player::findListener(std::uint32_t kindBit) {
    for (Actor* actor : listeners_) {
        if (actor->kindBit == kindBit) return actor;
    }
    return nullptr;
}

ActorInterface* Player::queryReceiverInterface(std::uint32_t mask) {
    for (Actor* actor : inputReceivers_) {
        if (ActorInterface* offered = actor->queryInterface(mask)) return offered;
    }
    return nullptr;
}

void Player::resetInputReceivers() {
    removeAllInputReceivers();
    const std::vector<Actor*> listeners = listeners_;
    for (Actor* actor : listeners)
        addInputReceiver(actor);
    connectReceivers();
}

Actor* Player::onReceiverAdded(Actor* actor) {
    actor->player = this;
    return actor;
}

void Player::onReceiverRemoved(Actor* actor) {
    actor->unbindAll();
    actor->unsubscribeAll();
    actor->player = nullptr;
}

PlayerCameraController** Player::cameraSlot(std::int32_t index) {
    if (index == -1) return &cameraController_;
    if (index >= 0 && static_cast<std::size_t>(index) < cameraControllers_.size())
        return &cameraControllers_[static_cast<std::size_t>(index)];
    return nullptr;
}

void Player::setCameraController(PlayerCameraController* controller, std::int32_t index) {
    if (PlayerCameraController** slot = cameraSlot(index)) *slot = controller;
}

void Player::clearCameraController(std::int32_t index) {
    PlayerCameraController** slot = cameraSlot(index);
    if (slot == nullptr || *slot == nullptr) return;
    if (Actor* behaviour = (*slot)->currentBehaviorActor()) removeInputReceiver(behaviour);
    // Emptied even without a behaviour: the controller now belongs to another player.
    *slot = nullptr;
}

PlayerCameraController* Player::getCameraController(std::int32_t index) const {
    if (index == -1) return cameraController_;
    if (index >= 0 && static_cast<std::size_t>(index) < cameraControllers_.size())
        return cameraControllers_[static_cast<std::size_t>(index)];
    return nullptr;
}

void Player::setReceiversEnabled(Actor* actor, std::int32_t enabled) {
    if (actor != nullptr) {
        actor->enabled = enabled;
        return;
    }
    for (Actor* receiver : inputReceivers_)
        receiver->enabled = enabled;
}

void Player::deliver(const PlayerInput& input, Actor* only) {
    if (!inputEnabled_) return;
    if (only != nullptr) {
        if (only->enabled) only->applyControls(input);
        return;
    }
    // Each gets the same record; one dropped by an earlier one gets nothing. A receiver
    // that sends input again from its own hand-over gets a list of its own.
    std::vector<Actor*> nested;
    std::vector<Actor*>& receivers = delivering_.empty() ? delivering_ : nested;
    receivers.assign(inputReceivers_.begin(), inputReceivers_.end());
    for (Actor* receiver : receivers) {
        if (std::find(inputReceivers_.begin(), inputReceivers_.end(), receiver) == inputReceivers_.end())
            continue;
        if (receiver->enabled) receiver->applyControls(input);
    }
    receivers.clear();
}

void Player::sendNeutralInput(Actor* actor) {
    PlayerInput input;
    input.port = portIndex();
    input.controls = NeutralControls.data();
    deliver(input, actor);
}

pc::ControlInterface* Player::controlInterface() const {
    if (controlInterface_ != nullptr) return controlInterface_;
    const auto* game = dynamic_cast<const pc::XboxGame*>(Game::instance());
    return game != nullptr ? game->controls() : nullptr;
}

void Player::attachControl(std::unique_ptr<pc::InputControl>& control, pc::JoystickDevice* device,
                           std::int32_t kind, float deadZone) {
    if (!control) {
        control = std::make_unique<pc::InputControl>();
        control->init(-1.0f, 1.0f, 0.0f, pc::InputControl::allocateId(), kind, deadZone);
    } else if (control->device == device) {
        return; // kept, with its first dead zone
    } else {
        // Another port's pad fed it: it follows the player to the new one.
        control->unregister();
    }
    device->addControl(control.get(), ControlRate, ControlRate);
}

void Player::bindController(float deadZone, std::int32_t port) {
    if (port < 0) return;
    pc::ControlInterface* interface = controlInterface();
    primaryDevice_ = interface != nullptr ? interface->pad(port) : nullptr;
    secondaryDevice_ = interface != nullptr ? interface->axisPad(port) : nullptr;
    if (primaryDevice_ == nullptr && secondaryDevice_ == nullptr) return;
    if (primaryDevice_ != nullptr) {
        for (int a = 0; a < AxisCount; ++a)
            attachControl(primaryControls_[static_cast<std::size_t>(a)], primaryDevice_, ControlKinds[a],
                          deadZone);
    }
    if (secondaryDevice_ != nullptr) {
        for (int a = 0; a < 2; ++a)
            attachControl(secondaryControls_[static_cast<std::size_t>(a)], secondaryDevice_, ControlKinds[a],
                          deadZone);
    }
    removeTimeCallback();
    if (Game* game = Game::instance()) {
        game->addTimeCallback(&Player::sampleAnalogAxes, this);
        callbackGame_ = game;
    }
}

void Player::removeTimeCallback() {
    // A game gone first took its callbacks with it.
    if (callbackGame_ != nullptr && Game::instance() == callbackGame_)
        callbackGame_->removeTimeCallback(&Player::sampleAnalogAxes, this);
    callbackGame_ = nullptr;
}

bool Player::plugged(const pc::JoystickDevice* device) {
    return device != nullptr && device->isBound();
}

std::int32_t Player::portIndex() const {
    const pc::ControlInterface* interface = controlInterface();
    if (interface == nullptr || primaryDevice_ == nullptr) return 0;
    for (int port = 0; port < pc::ControlInterface::PadSlots; ++port) {
        if (interface->pad(port) == primaryDevice_) return port;
    }
    return 0;
}

const pc::InputControl* Player::primaryControl(int axis) const {
    return axis >= 0 && axis < AxisCount ? primaryControls_[static_cast<std::size_t>(axis)].get() : nullptr;
}

const pc::InputControl* Player::secondaryControl(int axis) const {
    return axis >= 0 && axis < 2 ? secondaryControls_[static_cast<std::size_t>(axis)].get() : nullptr;
}

void Player::sampleAnalogAxes(std::int32_t phase, float seconds, void* player) {
    static_cast<Player*>(player)->sample(phase, seconds);
}

float Player::sampleAxisValue(int axis, std::int32_t port, std::int32_t towardsLow,
                              std::int32_t towardsHigh) const {
    const pc::InputControl* control = primaryControl(axis);
    if (!sampleAxisFlags[static_cast<std::size_t>(axis)] || control == nullptr || !plugged(primaryDevice_))
        return 0.0f;
    const pc::ControlInterface* interface = controlInterface();
    auto pressed = [&](std::int32_t action) {
        if (action < 0 || interface == nullptr) return false;
        const ControlState* state = primaryDevice_->control(
            interface->getBinding({action, InputKindController, ButtonSubKind, port}));
        return state != nullptr && state->value != 0.0f;
    };
    if (pressed(towardsLow)) return -1.0f;
    if (pressed(towardsHigh)) return 1.0f;
    return control->value;
}

void Player::sample(std::int32_t phase, float seconds) {
    if (samplePhase != -1 && samplePhase != phase) return;
    const std::int32_t port = portIndex();
    const auto slot = static_cast<std::size_t>(ringIndex_);
    sampleTime_[slot] = seconds;
    sampleAxes_[slot] = {sampleAxisValue(0, port, ActionSteerLeft, ActionSteerRight),
                         sampleAxisValue(1, port, ActionLeanForward, ActionLeanBack),
                         sampleAxisValue(2, port, -1, -1), sampleAxisValue(3, port, -1, -1)};
    ringIndex_ = (ringIndex_ + 1) % SampleCount;
}

void Player::updateSwingRates() {
    for (int a = 0; a < AxisCount; ++a) {
        float rate = 0.0f;
        float startTime = 0.0f; // 0: no swing under way
        float startValue = 0.0f;
        for (int k = 0; k < SampleCount; ++k) {
            const auto at = static_cast<std::size_t>((ringIndex_ + k) % SampleCount);
            const float value = sampleAxes_[at][static_cast<std::size_t>(a)];
            const float time = sampleTime_[at];
            if (!(std::fabs(value) > SwingThreshold)) continue;
            if (startTime == 0.0f || (value > 0.0f) == (startValue > 0.0f)) {
                startTime = time;
                startValue = value;
                continue;
            }
            // Two samples of one instant make no rate.
            if (startTime > 0.0f && time > startTime) {
                const float swing = (value - startValue) / (time - startTime);
                if (std::fabs(swing) > std::fabs(rate)) rate = swing;
            }
            startTime = 0.0f;
        }
        controls_[static_cast<std::size_t>(ButtonCount + a)].value = rate;
    }
}

int Player::tick(float seconds) {
    if (primaryDevice_ == nullptr && secondaryDevice_ == nullptr) return PlayerBase::tick(seconds);
    // A pad whose joystick went reads neutral, not its last state.
    const bool primaryPlugged = plugged(primaryDevice_);
    const bool secondaryPlugged = plugged(secondaryDevice_);
    for (int i = 0; i < ButtonCount; ++i) {
        ControlState& state = controls_[static_cast<std::size_t>(i)];
        if (primaryDevice_ != nullptr) state = primaryPlugged ? *primaryDevice_->control(i) : ControlState{};
        if (secondaryDevice_ != nullptr && state.value == 0.0f)
            state = secondaryPlugged ? *secondaryDevice_->control(i) : ControlState{};
    }

    axis0FromSecondary_ = axis1FromSecondary_ = 0;
    if (primaryDevice_ != nullptr) {
        for (int a = 0; a < AxisCount; ++a) {
            const pc::InputControl* control = primaryControl(a);
            axes_[static_cast<std::size_t>(a)] = primaryPlugged && control != nullptr ? control->value : 0.0f;
        }
    }
    if (secondaryPlugged) {
        std::int32_t* taken[2] = {&axis0FromSecondary_, &axis1FromSecondary_};
        for (int a = 0; a < 2; ++a) {
            const pc::InputControl* control = secondaryControl(a);
            float& axis = axes_[static_cast<std::size_t>(a)];
            if (control != nullptr && std::fabs(control->value) > std::fabs(axis)) {
                axis = control->value;
                *taken[a] = 1;
            }
        }
    }
    updateSwingRates();
    if (!primaryPlugged && !secondaryPlugged) {
        // Unplugged: the receivers coast on neutral input, older swings included.
        for (int a = 0; a < AxisCount; ++a)
            controls_[static_cast<std::size_t>(ButtonCount + a)].value = 0.0f;
    }

    PlayerInput input;
    input.port = portIndex();
    input.controls = controls_.data();
    std::copy(axes_.begin(), axes_.end(), input.axis);
    deliver(input, nullptr);
    return PlayerBase::tick(seconds);
}

void Player::onActorDestroyed(Actor* actor) {
    PlayerBase::onActorDestroyed(actor);
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), actor), listeners_.end());
}

} // namespace engine
