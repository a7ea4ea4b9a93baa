#include "engine/scene/sequence_animated_toy.h"

#include "engine/anim/tests/toy_world_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::SequenceAnimatedToy;

struct SequenceToys : toy_world::Level {
    SequenceAnimatedToy*
    flag(const std::string& keys,
         const std::string& motions = "NumberOfMotionsInSequence = 3\nMotionToPlay1 = Open\n"
                                      "MotionToPlay2 = Shut\nMotionToPlay3 = Swing\n") {
        toys = std::make_unique<engine::ToyManager>();
        load("[SequenceAnimatedToys]\nNumberOfSequenceAnimatedToys = 1\n[SequenceAnimatedToy1]\nName = Flag\n"
             "MCFName = gate\nHasCollision = 0\n" +
             motions + keys);
        return dynamic_cast<SequenceAnimatedToy*>(toys->toy(0));
    }
    // The motions played, one per motion's end; "-" while none plays.
    std::vector<std::string> played(SequenceAnimatedToy* toy, int n) {
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i) {
            engine::MotionController* c = toy->character();
            names.push_back(c->isStopped() ? "-" : c->motionInstanceName(c->currentMotion()));
            tick(1.0f); // to the end of the motion
            tick(0.0f); // the next one is chosen
        }
        return names;
    }
};

using Names = std::vector<std::string>;

TEST_F(SequenceToys, EntriesAreTakenInTurnByTheirChance) {
    struct Case {
        const char* keys;
        Names expected;
    } cases[] = {
        {"NumberInSequence = 3\nMotionSequence = 1, 2, 3\nProbabilityList = 100, 100, 100\n",
         {"Open", "Shut", "Swing", "Open", "Shut", "Swing"}},
        {"NumberInSequence = 2\nMotionSequence = 1, 2\nProbabilityList = 100, 0\n",
         {"Open", "Open", "Open", "Open"}},
        // Nothing has a chance: after more failed attempts than entries the one at hand is
        // taken, the fifth attempt of each choice: entry 2, then 1, then 3.
        {"NumberInSequence = 3\nMotionSequence = 1, 2, 3\nProbabilityList = 0, 0, 0\n",
         {"Shut", "Open", "Swing"}},
    };
    for (const Case& c : cases) {
        SequenceAnimatedToy* toy = flag(c.keys);
        ASSERT_NE(toy, nullptr) << c.keys;
        ASSERT_NE(toy->character(), nullptr);
        EXPECT_EQ(played(toy, static_cast<int>(c.expected.size())), c.expected) << c.keys;
    }
}

TEST_F(SequenceToys, EmptyAndBrokenSequencesPlayNothing) {
    SequenceAnimatedToy* empty = flag("NumberInSequence = 0\n");
    EXPECT_EQ(played(empty, 2), (Names{"-", "-"}))
        << "an empty sequence chooses nothing, and divides by nothing";

    SequenceAnimatedToy* broken =
        flag("NumberInSequence = 3\nMotionSequence = 7, 0, 2\nProbabilityList = 100, 100, 100\n");
    EXPECT_EQ(broken->sequence, (std::vector<int>{0, 0, 2})) << "numbers past the motions name none";
    // A stopped character chooses again at once: the empty entries go by until one plays.
    EXPECT_EQ(played(broken, 3), (Names{"-", "Shut", "-"}));

    SequenceAnimatedToy* unknown = flag("NumberInSequence = 1\nMotionSequence = 1\nProbabilityList = 100\n",
                                        "NumberOfMotionsInSequence = 1\nMotionToPlay1 = NoSuchMotion\n");
    EXPECT_EQ(played(unknown, 2), (Names{"-", "-"}));
}

TEST_F(SequenceToys, OffScreenToyOutsideTheViewedZoneWaits) {
    SequenceAnimatedToy* toy =
        flag("NumberInSequence = 3\nMotionSequence = 1, 2, 3\nProbabilityList = 100, 100, 100\n"
             "AnimateWhenNotVisible = 0\nAnimateWhenZoneNotVisible = 0\n");
    const int cursor = toy->cursor;
    tick(1.0f);
    tick(1.0f);
    EXPECT_EQ(toy->cursor, cursor) << "not drawn and not in view: the sequence does not advance";
}

} // namespace
