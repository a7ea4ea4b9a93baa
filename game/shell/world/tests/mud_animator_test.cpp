// The mud of the racers through the "MudAnimator" pass animator: the owner's racer found
// among riders and vehicles, the fade with the rider's distance (full near, none far, extreme
// and non-finite distances), the register and channels written, objects of no racer left as
// they were, and the kind made by name in the race's tables.
#include "engine/render/render_string_tables.h"
#include "engine/render/tests/render_test_support.h"
#include "game/shell/world/qv_mud_animator.h"
#include "game/vehicles/vehicle_type.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace game {
namespace {

class Source : public QvMudSource {
public:
    const std::vector<Racer>& racers() const override { return list; }
    float fadeDistance() const override { return fade; }
    std::vector<Racer> list;
    float fade = 100.0f;
};

class Mud : public ::testing::Test {
protected:
    void SetUp() override {
        auto* data = new engine::test::TestVertexData;
        for (std::int32_t reg : {engine::ColorScaleRegister, engine::ColorScaleRegister + 1,
                                 engine::ShaderRgbaRegister, engine::ShaderRgbaRegister + 1})
            data->constants.push_back({reg, {9, 9, 9, 9}});
        set.vertex = engine::ObjectRef<engine::VertexAnimationData>::adopt(data);

        QvMudSource::Racer bike;
        bike.hasRider = true;
        bike.riderDistance = 10.0f;
        bike.riderModel = &riderModel;
        bike.riderMud = true;
        bike.riderColour = {0.1f, 0.2f, 0.3f, 0.8f};
        bike.hasVehicle = true;
        bike.vehicleType = VehicleBike;
        bike.mainModel = &bikeModel;
        bike.furtherModels = {&wheelModel};
        bike.vehicleMud = false;
        bike.vehicleColour = {0.5f, 0.4f, 0.3f, 0.6f};
        QvMudSource::Racer buggy;
        buggy.hasVehicle = true;
        buggy.vehicleType = VehicleBuggy;
        buggy.mainModel = &buggyModel;
        buggy.vehicleMud = true;
        buggy.vehicleColour = {0.7f, 0.6f, 0.5f, 1.0f};
        source.list = {bike, buggy};
    }
    const float* reg(std::int32_t r) { return set.vertex->constant(r); }

    engine::ShaderPassAnimationSet set;
    Source source;
    QvMudAnimator mud;
    int riderModel = 0, bikeModel = 0, wheelModel = 0, buggyModel = 0, stranger = 0;
};

TEST_F(Mud, TheOwnersRacerGivesItsColourAndTheRidersDistanceFadesIt) {
    ASSERT_EQ(mud.apply(&riderModel, set, &source), 1);
    const float* r = reg(engine::ColorScaleRegister);
    // The register's components as the colour animators keep them: red, blue, green, alpha.
    EXPECT_FLOAT_EQ(r[0], 0.1f);
    EXPECT_FLOAT_EQ(r[1], 0.3f);
    EXPECT_FLOAT_EQ(r[2], 0.2f);
    EXPECT_FLOAT_EQ(r[3], 0.8f) << "10 is within 0.3 of 100: the full amount";
    EXPECT_FLOAT_EQ(reg(engine::ShaderRgbaRegister)[0], 9.0f) << "only the selected register";

    // A further model of a bike shows the bike's mud though its switch is off, at the
    // distance of the last rider seen.
    ASSERT_EQ(mud.apply(&wheelModel, set, &source), 1);
    EXPECT_FLOAT_EQ(r[0], 0.5f);
    EXPECT_FLOAT_EQ(r[3], 0.6f);
    // Its main model with the switch off shows nothing.
    r = reg(engine::ColorScaleRegister);
    const float before[4] = {r[0], r[1], r[2], r[3]};
    EXPECT_EQ(mud.apply(&bikeModel, set, &source), 0);
    EXPECT_EQ(mud.apply(&stranger, set, &source), 0) << "an object of no racer";
    EXPECT_EQ(mud.apply(nullptr, set, &source), 0);
    EXPECT_EQ(mud.apply(&riderModel, set, nullptr), 0) << "no race";
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(r[k], before[k]) << "left as it was";

    ASSERT_EQ(mud.apply(&buggyModel, set, &source), 1);
    EXPECT_FLOAT_EQ(r[0], 0.7f);
    EXPECT_FLOAT_EQ(r[3], 1.0f) << "the buggy has no rider: the distance of the rider before, near";
}

TEST_F(Mud, TheAmountFadesBetweenThreeTenthsOfTheDistanceAndTheDistance) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float distance;
        float fade;
        float alpha;
    } cases[] = {
        {0.0f, 100.0f, 1.0f}, {30.0f, 100.0f, 1.0f}, {65.0f, 100.0f, 0.5f}, {100.0f, 100.0f, 0.0f},
        {1e9f, 100.0f, 0.0f}, {-5.0f, 100.0f, 1.0f}, {inf, 100.0f, 0.0f},   {-inf, 100.0f, 1.0f},
        {nan, 100.0f, 0.0f},  {10.0f, 0.0f, 0.0f},   {0.0f, 0.0f, 1.0f},    {10.0f, -50.0f, 0.0f},
        {10.0f, nan, 0.0f},
    };
    for (const auto& c : cases) {
        const float alpha = QvMudAnimator::fadedAmount(1.0f, c.distance, c.fade);
        EXPECT_FALSE(std::isnan(alpha)) << c.distance << " " << c.fade;
        EXPECT_NEAR(alpha, c.alpha, 1e-5f) << c.distance << " " << c.fade;
    }
    source.list[0].riderDistance = 65.0f;
    ASSERT_EQ(mud.apply(&riderModel, set, &source), 1);
    EXPECT_NEAR(reg(engine::ColorScaleRegister)[3], 0.4f, 1e-5f) << "half of 0.8";
}

TEST_F(Mud, OnlyTheEnabledChannelsOfTheSelectedRegisterAreWritten) {
    mud.mode = 1;
    mud.stage = 1;
    mud.fadeRed = 0;
    mud.fadeAlpha = 0;
    mud.fading = true;
    ASSERT_EQ(mud.apply(&riderModel, set, &source), 1);
    EXPECT_FALSE(mud.fading) << "the base's fade is cleared";
    const float* r = reg(engine::ShaderRgbaRegister + 1);
    EXPECT_EQ(r[0], 9.0f);
    EXPECT_FLOAT_EQ(r[1], 0.3f);
    EXPECT_FLOAT_EQ(r[2], 0.2f);
    EXPECT_EQ(r[3], 9.0f);
    for (std::int32_t other :
         {engine::ColorScaleRegister, engine::ColorScaleRegister + 1, engine::ShaderRgbaRegister})
        EXPECT_EQ(reg(other)[1], 9.0f) << other;
    // A stage without colour registers writes nothing, and a set without data neither.
    mud.stage = 3;
    EXPECT_EQ(mud.apply(&riderModel, set, &source), 1);
    engine::ShaderPassAnimationSet empty;
    EXPECT_EQ(mud.apply(&riderModel, empty, &source), 1);
}

TEST_F(Mud, TheKindIsMadeByNameAndCopiesItsParameters) {
    engine::RenderStringTables tables;
    const int row = QvMudAnimator::registerKind(tables.animatorKinds);
    EXPECT_GE(row, 0);
    EXPECT_EQ(QvMudAnimator::registerKind(tables.animatorKinds), row) << "once";
    std::unique_ptr<engine::ShaderPassAnimator> made = tables.animatorKinds.create("MudAnimator");
    ASSERT_NE(dynamic_cast<QvMudAnimator*>(made.get()), nullptr);
    EXPECT_EQ(made->kindRow, row);
    mud.mode = 1;
    mud.fadeGreen = 0;
    std::unique_ptr<engine::ShaderPassAnimator> copy = mud.clone();
    auto* mudCopy = dynamic_cast<QvMudAnimator*>(copy.get());
    ASSERT_NE(mudCopy, nullptr);
    EXPECT_EQ(mudCopy->mode, 1);
    EXPECT_EQ(mudCopy->fadeGreen, 0);
    EXPECT_TRUE(mud.isSameAs(*copy));

    // Drawn in a race, it reads the race's racers.
    QvMudSource::setCurrent(&source);
    engine::test::TestPass pass;
    mud.mode = 0;
    mud.update(0, &riderModel, set, pass);
    EXPECT_FLOAT_EQ(reg(engine::ColorScaleRegister)[0], 0.1f);
    QvMudSource::setCurrent(nullptr);
}

} // namespace
} // namespace game
