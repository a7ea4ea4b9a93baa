#include "engine/render/tests/render_test_support.h"
#include "engine/render/video_card.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using PlainCard = test::PlainVideoCard;

TEST(VideoCard, VSyncModesKeepAStickyDefault) {
    PlainCard card;
    EXPECT_EQ(card.vsyncMode(), VSync60Hz);
    EXPECT_EQ(card.defaultVSyncMode(), VSync60Hz);

    EXPECT_EQ(card.setVSync30Hz(true), VSync30Hz);
    EXPECT_EQ(card.defaultVSyncMode(), VSync30Hz);
    // Switched off without becoming the default: restoring returns to 30 Hz, not 60.
    EXPECT_EQ(card.setVSyncOff(false), VSyncOff);
    EXPECT_EQ(card.vsyncMode(), VSyncOff);
    card.restoreDefaultVSync();
    EXPECT_EQ(card.vsyncMode(), VSync30Hz);

    EXPECT_EQ(card.setVSync60Hz(false), VSync60Hz);
    card.restoreDefaultVSync();
    EXPECT_EQ(card.vsyncMode(), VSync30Hz);
    card.setVSyncOff(true);
    card.setVSync60Hz(false);
    card.restoreDefaultVSync();
    EXPECT_EQ(card.vsyncMode(), VSyncOff);
}

} // namespace
} // namespace engine
