#include "net/modules/network_stack.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using namespace net;

struct Heard : NetworkStack::Callbacks {
    std::vector<std::pair<int, int>> calls;
    void onLinkStateChanged(std::int32_t v, std::int32_t d) override { calls.emplace_back(v, d); }
};

TEST(NetworkStack, AStateClearsTheWarningFirstAndAWarningLeavesTheState) {
    NetworkStack stack;
    Heard a, b;
    stack.addListener(&a);
    stack.addListener(&b);
    stack.setLinkState(ModemConnected, 3);
    EXPECT_EQ(a.calls, (std::vector<std::pair<int, int>>{{NoWarning, 0}, {ModemConnected, 3}}));
    EXPECT_EQ(b.calls, a.calls);
    stack.setLinkState(EthernetCableUnplugged, 0);
    EXPECT_EQ(stack.linkState(), ModemConnected);
    EXPECT_EQ(stack.warning(), EthernetCableUnplugged);
    EXPECT_EQ(a.calls.size(), 3u);
    stack.setLinkState(ModemConnected, 3); // unchanged, still told
    EXPECT_EQ(a.calls.size(), 5u);
    EXPECT_EQ(stack.warning(), NoWarning);
    stack.removeListener(&b);
    stack.setLinkState(Idle, 0);
    EXPECT_EQ(b.calls.size(), 5u);
}

TEST(NetworkGameAttributes, NamesMatchInAnyCaseAndTextsAreCut) {
    NetworkGameAttributeList list;
    ASSERT_TRUE(list.addString("TrackName", "Dunes", 1));
    ASSERT_TRUE(list.addInt("laps", 3, 2));
    EXPECT_EQ(list.find("TRACKNAME"), list.find("trackname"));
    ASSERT_NE(list.find("tRaCkNaMe"), nullptr);
    EXPECT_EQ(list.find("missing"), nullptr);
    EXPECT_TRUE(list.setString("trackname", "abcdefghijklmnopqrstuvwxy")); // 25 characters
    EXPECT_STREQ(list.find("TrackName")->value, "abcdefghijklmnopqrs");
    EXPECT_TRUE(list.setInt("LAPS", -12));
    EXPECT_STREQ(list.find("laps")->value, "-12");
    EXPECT_FALSE(list.setString("absent", "x"));
    EXPECT_EQ(list.count(), 2u);
    NetworkGameAttributeList copy;
    copy.addString("old", "x", 0);
    copy.copyFrom(list);
    EXPECT_EQ(copy.count(), 2u);
    EXPECT_EQ(copy.find("old"), nullptr);
    EXPECT_EQ(copy.find("laps")->kind, 2);
    for (std::size_t i = copy.count(); i < NetworkGameAttributeList::MaxAttributes; ++i)
        copy.addInt("n", 1, 0);
    EXPECT_FALSE(copy.addInt("one more", 1, 0));
    copy.clear();
    EXPECT_EQ(copy.count(), 0u);
}

} // namespace
