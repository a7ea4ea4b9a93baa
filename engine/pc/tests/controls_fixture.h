// The PC control interface over a scratch settings file, with virtual pads to plug in
// and a game object whose tree records the input events handed to it.
#pragma once

#include "engine/core/game.h"
#include "engine/core/game_object.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/pc/xbox_control_interface.h"
#include "engine/pc/xbox_joystick_device.h"
#include "platform/input/tests/virtual_pad.h"
#include "platform/os/registry_settings.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace pc::testing {

using platform::testing::pushKey;
using platform::testing::VirtualPad;

inline constexpr float Step = 1.0f / 30.0f;

class EventRecorder : public engine::GameObject {
public:
    struct Seen {
        engine::InputEvent event;
        bool down;
        std::optional<engine::ControlState> control;
    };
    int keyDown(const engine::InputEvent& event, const engine::ControlState* control) override {
        return record(event, true, control);
    }
    int keyUp(const engine::InputEvent& event, const engine::ControlState* control) override {
        return record(event, false, control);
    }
    std::vector<Seen> seen;

private:
    int record(const engine::InputEvent& event, bool down, const engine::ControlState* control) {
        seen.push_back({event, down, control ? std::optional(*control) : std::nullopt});
        return 1;
    }
};

class KeyGame : public engine::Game {
public:
    int changeDisplayMode(void*) override { return 1; }
};

class PadControls : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(load()); }
    void TearDown() override {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        pads.clear();
        controls.reset();
    }
    // A fresh interface over the settings files, as at a start of the program.
    bool load() {
        pads.clear();
        controls.reset();
        settings = std::make_unique<platform::RegistrySettings>(
            platform::RegistrySettings::atFiles(folder.file("user.reg"), folder.file("machine.reg")));
        controls = std::make_unique<XboxControlInterface>(settings.get());
        return controls->init() == 1;
    }
    VirtualPad& attach(VirtualPad::Desc desc = {}) {
        pads.push_back(std::make_unique<VirtualPad>(desc));
        return *pads.back();
    }
    void step(float dt = Step) {
        controls->pollConnections();
        controls->update(dt, 1);
    }
    XboxJoystickDevice& pad(int slot) { return *controls->xboxPad(slot); }
    const engine::ControlState& control(int slot, int index) { return *pad(slot).control(index); }

    engine::test::ScratchFolder folder;
    std::unique_ptr<platform::RegistrySettings> settings;
    std::unique_ptr<XboxControlInterface> controls;
    std::vector<std::unique_ptr<VirtualPad>> pads;
};

} // namespace pc::testing
