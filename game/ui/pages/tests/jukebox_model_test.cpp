// The jukebox's choices: what a visit left unaccepted is dropped, accept keeps it, locked songs
// never enter the work copy, and the play cooldown.
#include "game/ui/pages/qv_pages_media.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace game {
namespace {

TEST(JukeboxModel, ToggledSongsLeftWithBackAreDroppedAndAcceptedOnesKept) {
    QvJukeboxModel m;
    m.build({0, 2, 3}, {false, false, false, true});
    EXPECT_EQ(m.work(), (std::vector<int>{0, 2})) << "the locked song 3 is left out";
    m.show();
    EXPECT_EQ(m.custom(), (std::vector<int>{0, 2}));
    m.toggle(2);
    m.toggle(1);
    EXPECT_FALSE(m.inCustom(2));
    EXPECT_TRUE(m.inCustom(1));
    // Back: the next visit starts from what was last accepted.
    m.show();
    EXPECT_EQ(m.custom(), (std::vector<int>{0, 2}));
    m.toggle(0);
    m.accept();
    m.show();
    EXPECT_EQ(m.custom(), (std::vector<int>{2}));
}

TEST(JukeboxModel, ASecondPlayWithinASecondIsRefused) {
    QvJukeboxModel m;
    m.build({0, 1}, {});
    m.show();
    EXPECT_EQ(m.play(0), QvJukeboxModel::Play::AlreadyPlaying) << "row 0 plays from the start";
    EXPECT_EQ(m.play(1), QvJukeboxModel::Play::Cooling) << "the cooldown starts with the page";
    m.update(1.0f);
    EXPECT_EQ(m.play(1), QvJukeboxModel::Play::Started);
    EXPECT_EQ(m.playing(), 1);
    m.update(0.5f);
    EXPECT_EQ(m.play(2), QvJukeboxModel::Play::Cooling);
    m.update(std::numeric_limits<float>::quiet_NaN());
    m.update(-5.0f);
    EXPECT_EQ(m.play(2), QvJukeboxModel::Play::Cooling) << "no frame time that is no time counts";
    m.update(0.5f);
    EXPECT_EQ(m.play(2), QvJukeboxModel::Play::Started);
    EXPECT_EQ(m.play(2), QvJukeboxModel::Play::AlreadyPlaying);
}

} // namespace
} // namespace game
