// Lens flares: the angle of the short atan2 and the quad that faces the camera.
#include "engine/core/tests/math_test_support.h"
#include "engine/render/light_flare.h"
#include "engine/world/tests/camera_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

using test::lookingAt;
using test::v;

TEST(LensFlare, TheShortArcTangentFollowsTheQuadrantsAndIsZeroAtTheOrigin) {
    const struct {
        float y, x, expected;
    } axes[] = {{1, 1, 0.7854795f}, {0, -3, Pi}, {0, 3, 0},         {2, 0, HalfPi},
                {-2, 0, -HalfPi},   {0, 0, 0},   {1e-6f, -1e-6f, 0}};
    for (const auto& c : axes) {
        EXPECT_NEAR(LightFlare::fastAtan2(c.y, c.x), c.expected, 1e-6f) << c.y << ", " << c.x;
    }
    // Both sides of the diagonal in every quadrant.
    for (const float y : {0.5f, 2.0f, -0.5f, -2.0f}) {
        for (const float x : {2.0f, 0.5f, -2.0f, -0.5f}) {
            EXPECT_NEAR(LightFlare::fastAtan2(y, x), std::atan2(y, x), 1e-4f) << y << ", " << x;
        }
    }
}

TEST(LensFlare, TheQuadFacesTheCameraAndATurningOneRollsAroundTheScreenCentre) {
    const SearchCamera camera = lookingAt(v(0, 0, 0), v(0, 0, 10));
    const struct {
        const char* what;
        Vec3 at;
        int turning;
        Vec3 corner0; // relative to the flare
    } cases[] = {
        {"fixed: vertex 0 at the lower left", v(3, 1, 10), 0, v(-2, -2, 0)},
        {"turning, on the view axis", v(0, 0, 10), 1, v(2, -2, 0)},
        {"turning, left of the centre: half a turn", v(-10, 0, 10), 1, v(-2, 2, 0)},
    };
    for (const auto& c : cases) {
        LightFlare flare(true);
        flare.setup(c.at, 0x80FF0000u, 2, "flare", c.turning);
        flare.setRenderCamera(&camera);
        flare.prepareGeometry();
        flare.render3D();
        const Vec3& p = flare.vertices[0].position;
        EXPECT_NEAR(p.x - c.at.x, c.corner0.x, 2e-3f) << c.what;
        EXPECT_NEAR(p.y - c.at.y, c.corner0.y, 2e-3f) << c.what;
        EXPECT_NEAR(p.z - c.at.z, c.corner0.z, 2e-3f) << c.what;
        // The quad is 4 by 4 feet about the flare whichever way it turns.
        const Vec3& q = flare.vertices[3].position;
        EXPECT_NEAR(q.x + p.x, 2 * c.at.x, 1e-4f) << c.what;
        EXPECT_NEAR(q.y + p.y, 2 * c.at.y, 1e-4f) << c.what;
        EXPECT_EQ(flare.vertices[2].colour, 0x80FF0000u);
        EXPECT_EQ(flare.vertices[1].v, 1.0f);
    }
}

} // namespace
} // namespace engine
