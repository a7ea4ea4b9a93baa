#include "engine/pc/action_map.h"
#include "engine/pc/control_interface.h"
#include "engine/pc/input_control.h"

#include <gtest/gtest.h>

#include <climits>

namespace pc {
namespace {

using engine::InputKindController;
using engine::InputKindKeyboard;
using engine::InputKindMouse;

TEST(ActionMap, SetBindingWritesTheEntryOfItsKindSlotAndSubKind) {
    struct Case {
        int slot;
        std::int32_t kind, subKind;
        std::int32_t key, mouse;
        std::array<std::int32_t, 4> buttons, axes;
    };
    const Case cases[] = {
        {-1, InputKindController, -1, -1, -1, {7, 7, 7, 7}, {-1, -1, -1, -1}},
        {2, InputKindController, -1, -1, -1, {-1, -1, 7, -1}, {-1, -1, -1, -1}},
        {-1, InputKindController, AxisSubKind, -1, -1, {-1, -1, -1, -1}, {7, 7, 7, 7}},
        {3, InputKindController, AxisSubKind, -1, -1, {-1, -1, -1, -1}, {-1, -1, -1, 7}},
        {0, InputKindKeyboard, -1, 7, -1, {-1, -1, -1, -1}, {-1, -1, -1, -1}},
        {0, InputKindMouse, -1, -1, 7, {-1, -1, -1, -1}, {-1, -1, -1, -1}},
        {0, 3, -1, -1, -1, {-1, -1, -1, -1}, {-1, -1, -1, -1}}, // not a kind: nothing
        {4, InputKindController, -1, -1, -1, {-1, -1, -1, -1}, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        ActionMap map;
        map.setBinding(5, 7, c.slot, c.kind, c.subKind);
        SCOPED_TRACE(testing::Message()
                     << "slot " << c.slot << " kind " << c.kind << " sub-kind " << c.subKind);
        EXPECT_EQ(map.getKeyBinding(5), c.key);
        EXPECT_EQ(map.getMouseBinding(5), c.mouse);
        for (int s = 0; s < 4; ++s) {
            EXPECT_EQ(map.getButtonBinding(5, s), c.buttons[static_cast<std::size_t>(s)]);
            EXPECT_EQ(map.getAxisBinding(5, s), c.axes[static_cast<std::size_t>(s)]);
        }
        EXPECT_EQ(map.getButtonBinding(4, 0), -1); // its neighbours stay unbound
        EXPECT_EQ(map.getKeyBinding(6), -1);
    }
}

TEST(ActionMap, ActionsAndSlotsOutsideTheMapReadUnboundAndWriteNothing) {
    ActionMap map;
    for (int action : {0, 79})
        map.setBinding(action, 1, -1, InputKindController, -1);
    map.setBinding(80, 9, 0, InputKindKeyboard, -1);
    map.setBinding(-1, 9, 0, InputKindKeyboard, -1);
    EXPECT_EQ(map.getButtonBinding(79, 3), 1);
    EXPECT_EQ(map.getButtonBinding(0, 0), 1);
    EXPECT_EQ(map.getKeyBinding(80), -1);
    EXPECT_EQ(map.getKeyBinding(-1), -1);
    EXPECT_EQ(map.getMouseBinding(0), -1);
    EXPECT_EQ(map.getButtonBinding(0, 4), -1);
    EXPECT_EQ(map.getAxisBinding(0, -1), -1);
    map.clear();
    EXPECT_EQ(map.getButtonBinding(79, 3), -1);
}

class Controls : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(controls.init(), 1); }
    ControlInterface controls;
};

TEST_F(Controls, BindingQueriesFollowTheKindAndSubKind) {
    ActionMap& map = *controls.actionMap();
    map.setBinding(12, 3, 1, InputKindController, -1);
    map.setBinding(12, 9, 1, InputKindController, AxisSubKind);
    map.setBinding(12, 0x39, 0, InputKindKeyboard, -1);
    map.setBinding(12, 10, 0, InputKindMouse, -1);
    struct Case {
        InputBinding binding;
        std::int32_t bound;
    };
    const Case cases[] = {
        {{12, InputKindController, AxisSubKind, 1}, 9},
        {{12, InputKindController, 10, 1}, 3},
        {{12, InputKindController, -1, 0}, -1},
        {{12, InputKindKeyboard, 0, 0}, 0x39},
        {{12, InputKindMouse, 0, 0}, 10},
        {{12, 4, 0, 0}, -1},
        {{80, InputKindKeyboard, 0, 0}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(controls.getBinding(c.binding), c.bound) << c.binding.kind << "/" << c.binding.subKind;
    EXPECT_EQ(ControlInterface().getBinding({12, InputKindKeyboard, 0, 0}), -1); // no map yet

    struct Bound {
        InputBinding input;
        std::uint32_t mask;
        int answer;
    };
    const Bound bound[] = {
        {{3, InputKindController, 0, 1}, 0xFF, 1},  {{9, InputKindController, 0, 1}, 0x02, 1},
        {{3, InputKindController, 0, 2}, 0xFF, 0},  {{3, InputKindController, 0, 1}, 0x01, 0},
        {{0x39, InputKindKeyboard, 0, 0}, 0x10, 1}, {{0x39, InputKindKeyboard, 0, 0}, 0x0E, 0},
        {{10, InputKindMouse, 0, 0}, 0x01, 1},      {{3, InputKindController, 0, 1}, 0x0C, 0},
        {{-1, InputKindController, 0, 3}, 0xFF, 0}, // unbound entries never match
    };
    for (const Bound& b : bound)
        EXPECT_EQ(controls.isInputBoundToAction(12, b.mask, b.input, INT_MIN), b.answer)
            << b.input.action << " kind " << b.input.kind << " mask " << b.mask;
}

TEST_F(Controls, TheQueueHoldsNinetySixEventsAStepAndCountsTheRest) {
    for (int i = 0; i < 100; ++i)
        controls.queueEvent(i, InputKindController, -1, i % 2, 1);
    EXPECT_EQ(controls.eventCount(), ControlInterface::MaxEvents);
    EXPECT_EQ(controls.droppedEvents(), 4u);
    const engine::InputEvent& last = controls.event(95);
    EXPECT_EQ(last.code, 95);
    EXPECT_EQ(last.kind, InputKindController);
    EXPECT_EQ(last.subKind, -1);
    EXPECT_EQ(last.pad, 1);
    EXPECT_EQ(last.state, 1);
    EXPECT_EQ(last.extra, 255);

    controls.update(1 / 30.0f, 0);
    EXPECT_EQ(controls.eventCount(), 0);
    controls.queueEvent(1, InputKindKeyboard, -1, 1, 0);
    EXPECT_EQ(controls.eventCount(), 1);
    EXPECT_EQ(controls.droppedEvents(), 4u);
}

TEST_F(Controls, QueriesWithoutADeviceOrAnEnabledKindAnswerNothing) {
    controls.actionMap()->setBinding(1, 0, -1, InputKindController, -1);
    EXPECT_EQ(controls.isActionDown(1, 0x02, -1, 255, 0), 0);
    EXPECT_EQ(controls.isActionDown(1, 0x20, -1, 255, 0), 0);
    EXPECT_EQ(controls.isControlDown(0, 0x04, -1, 255, 0), 0);
    EXPECT_EQ(controls.isPadActionDown(1, 0), 0);
    EXPECT_EQ(controls.isAxisPadControlDown(0, 9), 0);
}

TEST(InputControl, TheDeadZoneReadsTheCentreAndEachSideStretchesToItsEnd) {
    InputControl control;
    control.init(-1, 1, 0, InputControl::allocateId(), 0, 0.2f);
    EXPECT_EQ(control.value, 0.0f);
    EXPECT_EQ(control.lowCode, -1);
    struct Case {
        float raw, value;
    };
    const Case cases[] = {{0.0f, -1.0f}, {0.2f, -0.5f}, {0.4f, 0.0f}, {0.5f, 0.0f},
                          {0.6f, 0.0f},  {0.8f, 0.5f},  {1.0f, 1.0f}};
    for (const Case& c : cases) {
        control.setRawValue(c.raw * 255.0f, 255.0f);
        EXPECT_NEAR(control.value, c.value, 1e-5) << c.raw;
    }
    // A dead zone reaching the end leaves nothing to stretch: the end itself.
    control.init(0, 1, 0.5f, control.id, 1, 0.5f);
    control.setRawValue(1.0f, 1.0f);
    EXPECT_EQ(control.value, 1.0f);
    control.setRawValue(0.0f, 1.0f);
    EXPECT_EQ(control.value, 0.0f);
    control.setRawValue(0.3f, 0.0f); // no scale: unchanged
    EXPECT_EQ(control.value, 0.0f);
}

TEST(InputControl, IdsCountUpFromOne) {
    const std::int32_t first = InputControl::allocateId();
    EXPECT_GE(first, 1);
    EXPECT_EQ(InputControl::allocateId(), first + 1);
}

} // namespace
} // namespace pc
