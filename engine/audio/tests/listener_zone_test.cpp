#include "engine/audio/listener_zone.h"

#include "engine/audio/listener.h"
#include "engine/core/math/vec3.h"

#include <gtest/gtest.h>

namespace {

using engine::Listener;
using engine::ListenerZone;
using engine::Vec3;

class CountedListener : public Listener {
public:
    explicit CountedListener(int& destroyed) : destroyed_(destroyed) {}
    ~CountedListener() override { ++destroyed_; }

private:
    int& destroyed_;
};

TEST(ListenerZone, StartsUnboundAndUnnumbered) {
    const ListenerZone zone;
    EXPECT_EQ(zone.listener, nullptr);
    EXPECT_EQ(zone.active, 1);
    EXPECT_EQ(zone.updated, 0);
    EXPECT_EQ(zone.zoneNumber, -1);
    EXPECT_EQ(zone.positionSource, nullptr);
}

TEST(ListenerZone, ReleasesItsListenerOnce) {
    int destroyed = 0;
    auto* shared = new CountedListener(destroyed);
    shared->addRef(); // someone else holds it too
    ListenerZone zone;
    zone.listener = shared;
    zone.releaseListener();
    EXPECT_EQ(zone.listener, nullptr);
    EXPECT_EQ(shared->getRefCount(), 1);
    zone.releaseListener();
    EXPECT_EQ(shared->getRefCount(), 1) << "a second release must not drop another reference";
    EXPECT_EQ(destroyed, 0);
    shared->release();
    EXPECT_EQ(destroyed, 1);
}

TEST(ListenerZone, FollowsTheVectorsItIsGiven) {
    Vec3 position, front, top;
    ListenerZone zone;
    zone.setSources(&position, &front, &top);
    EXPECT_EQ(zone.positionSource, &position);
    EXPECT_EQ(zone.frontSource, &front);
    EXPECT_EQ(zone.topSource, &top);
    zone.setSources(&top, nullptr, nullptr);
    EXPECT_EQ(zone.positionSource, &top);
    EXPECT_EQ(zone.frontSource, nullptr);
    EXPECT_EQ(zone.topSource, nullptr);
}

} // namespace
