// Occlusion queries: samples counted between begin and end pass the depth test, what is
// hidden or outside the count is not, and the calls out of order are refused.
#include "platform/gfx/tests/device_fixture.h"

namespace platform::test {
namespace {

class QueryTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        plainStates();
        device_->setRenderState(rs::ZEnable, uint32_t(ZBuffer::True));
        query = device_->createQuery(QueryType::Occlusion);
        ASSERT_TRUE(query);
    }
    void TearDown() override {
        query.reset();
        DeviceTest::TearDown();
    }
    uint32_t samples() {
        uint32_t n = 0xFFFFFFFF;
        EXPECT_EQ(query->getData(&n, true), Result::Ok);
        return n;
    }
    RefPtr<Query> query;
};

TEST_F(QueryTest, CountsTheSamplesThatPassTheDepthTest) {
    const struct {
        const char* what;
        float x0, y0, x1, y1, z;
        uint32_t expected;
    } cases[] = {
        {"open: every pixel of the rectangle", 0, 0, 8, 4, 1.0f, 32},
        {"behind the near half: only the far half counts", 8, 0, 24, 2, 0.9f, 16},
        {"in front of everything", 12, 12, 16, 16, 0.1f, 16},
        {"wholly behind", 16, 0, 24, 8, 0.9f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clear(0xFF000000);
        // Something near over the right half of the target.
        quad(16, 0, 32, 32, 0xFFFFFFFF, 0.5f);
        device_->setRenderState(rs::ColorWriteEnable, 0);
        device_->setRenderState(rs::ZWriteEnable, 0);
        ASSERT_EQ(query->issue(issue::Begin), Result::Ok);
        quad(c.x0, c.y0, c.x1, c.y1, 0xFFFF0000, c.z);
        ASSERT_EQ(query->issue(issue::End), Result::Ok);
        device_->setRenderState(rs::ColorWriteEnable, 0xF);
        device_->setRenderState(rs::ZWriteEnable, 1);
        EXPECT_EQ(samples(), c.expected);
        EXPECT_TRUE(
            nearRgb(pixel(c.x0 + 1, c.y0 + 1), c.x0 >= 16 ? Bgra{255, 255, 255, 0} : Bgra{0, 0, 0, 0}))
            << "colour writes were off";
    }
    // Drawn after the end: not counted.
    clear(0xFF000000);
    ASSERT_EQ(query->issue(issue::Begin), Result::Ok);
    ASSERT_EQ(query->issue(issue::End), Result::Ok);
    fullQuad(0xFFFF0000, 0.5f);
    EXPECT_EQ(samples(), 0u);
}

TEST_F(QueryTest, CallsOutOfOrderAreRefused) {
    uint32_t n = 0;
    EXPECT_EQ(query->getData(&n, true), Result::InvalidCall) << "never ended";
    EXPECT_EQ(query->issue(issue::End), Result::InvalidCall) << "an end without a begin";
    RefPtr<Query> other = device_->createQuery(QueryType::Occlusion);
    ASSERT_TRUE(other);
    ASSERT_EQ(query->issue(issue::Begin), Result::Ok);
    EXPECT_EQ(other->issue(issue::Begin), Result::InvalidCall) << "one occlusion count at a time";
    EXPECT_EQ(query->getData(&n, true), Result::InvalidCall) << "still counting";
    ASSERT_EQ(query->issue(issue::End), Result::Ok);
    EXPECT_EQ(other->issue(issue::Begin), Result::Ok);
    EXPECT_EQ(other->issue(issue::End), Result::Ok);
    EXPECT_EQ(query->getData(nullptr, true), Result::InvalidCall);
    EXPECT_EQ(query->getData(&n, true) == Result::Ok || query->getData(&n, true) == Result::StillDrawing,
              true);
    // A query released while counting ends its count.
    ASSERT_EQ(other->issue(issue::Begin), Result::Ok);
    other.reset();
    EXPECT_EQ(query->issue(issue::Begin), Result::Ok);
    EXPECT_EQ(query->issue(issue::End), Result::Ok);
}

} // namespace
} // namespace platform::test
