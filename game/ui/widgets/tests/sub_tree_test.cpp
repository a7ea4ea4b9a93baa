#include "game/ui/widgets/qv_ui_sub_tree.h"

#include "engine/core/data/param_file.h"
#include "game/shell/race_setup.h"
#include "game/ui/widgets/tests/widget_fixture.h"

namespace game {
namespace {

TEST(SubTree, TheRootObjectNameFollowsTheModelsFileName) {
    struct Case {
        const char* file;
        const char* name;
    } cases[] = {
        {"atvs_x", "250q_atv_chasis"},
        {"Geo\\ATV_Blue.slt", "250q_atv_chasis"},
        {"models/my_250Q_ATV_CHASIS_2.slt", "250q_atv_chasis"},
        {"atv", "Bike"},
        {"xatv_one", "Bike"},
        {"Bikes\\125_moto.slt", "Bike"},
        {"", "Bike"},
        {"atvs_folder\\bike.slt", "Bike"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qvRootObjectName(c.file), c.name) << c.file;
}

std::string subTreeFile() {
    std::string text;
    engine::writeUIFile({{"Objects", {{"MCF", "atvs_rider"}, {"NumberOfSubObjects", "3"}}},
                         {"SubObject1", {{"SLT", "HandGuards_A"}, {"Placement", "Bar"}}},
                         {"SubObject2", {{"SLT", "Fatbar_A"}}},
                         {"SubObject3", {{"SLT", "Crossbar_A"}, {"Placement", "Bike"}}},
                         {"Base Materials", {{"Material", "Jersey"}, {"Material", "Pants"}}},
                         {"Material Changes", {{"Jersey", "JerseyRed"}, {"Pants", "Pants"}}}},
                        text);
    return text;
}

TEST(SubTree, AFileGivesThePartsAndTheMaterialSlots) {
    QvUIMotoSharedComponent tree;
    tree.setName("Preview");
    tree.textureDirectory = "Veh\\Tex\\";
    engine::ParamFile file;
    file.loadText(subTreeFile());
    ASSERT_EQ(tree.readSubTree(file, ""), 1);
    ASSERT_NE(tree.root(), nullptr);
    EXPECT_EQ(std::string(tree.root()->name()), "Preview - atvs_rider");
    EXPECT_EQ(tree.rootObjectName, "250q_atv_chasis");
    ASSERT_EQ(tree.subObjectCount(), 3);
    EXPECT_EQ(tree.subObject(0)->placement, "Bar");
    EXPECT_EQ(tree.subObject(2)->placement, "");
    EXPECT_EQ(tree.findSubObject("fatbar"), tree.subObject(1));
    EXPECT_EQ(tree.findSubObject("Seat"), nullptr);
    EXPECT_EQ(tree.childCount(), 4);
    EXPECT_EQ(tree.baseMaterials, (std::vector<std::string>{"Veh\\Tex\\Jersey", "Veh\\Tex\\Pants"}));
    EXPECT_EQ(tree.currentMaterials, (std::vector<std::string>{"Veh\\Tex\\JerseyRed", "Veh\\Tex\\Pants"}));
    ASSERT_EQ(tree.replacements.size(), 1u);
    // A slot set back to its base restores it; the same material again changes nothing.
    tree.setSlotMaterial(0, "Veh\\Tex\\Jersey");
    tree.setSlotMaterial(0, "Veh\\Tex\\Jersey");
    tree.setSlotMaterial(9, "Nothing");
    EXPECT_EQ(tree.replacements.size(), 2u);
    EXPECT_EQ(tree.currentMaterials[0], tree.baseMaterials[0]);

    // The fat bar hides the cross bar; hand guards follow their flag.
    EXPECT_TRUE(tree.hasHandGuards());
    EXPECT_TRUE(tree.hasFatBar());
    tree.setFatBar(1);
    EXPECT_EQ(tree.subObject(1)->visible, 1);
    EXPECT_EQ(tree.subObject(2)->visible, 0);
    tree.setHandGuards(0);
    EXPECT_EQ(tree.subObject(0)->visible, 0);
    tree.setFatBar(0);
    EXPECT_EQ(tree.subObject(2)->visible, 1);
    tree.clear();
    EXPECT_EQ(tree.childCount(), 0);
    EXPECT_FALSE(tree.hasFatBar());
}

TEST(SubTree, ATreeWithItsOwnControllerKeepsTheModelsName) {
    UISubTree tree;
    tree.setName("Rider");
    engine::ParamFile file;
    file.loadText(subTreeFile());
    tree.readSubTree(file, "rider_body");
    EXPECT_EQ(tree.rootObjectName, "Bike");
    EXPECT_EQ(tree.subObjectCount(), 3);
    // A file that is not there loads nothing.
    UISubTree missing;
    EXPECT_EQ(missing.loadSubTree("UI\\NoSuchTree.sub", ""), 0);
    EXPECT_EQ(missing.root(), nullptr);
}

TEST(SubTree, TheVehiclePreviewStandsOurVehicle) {
    QvUIMotoSharedComponent preview;
    preview.setName("Vehicle");
    for (const QvVehicleKind& kind : QvVehicleKinds) {
        preview.setVehicle(kind);
        ASSERT_NE(preview.root(), nullptr) << kind.name;
        EXPECT_EQ(preview.root()->modelName, kind.model) << kind.name;
        EXPECT_EQ(preview.vehicle(), &kind);
    }
    preview.clearVehicle();
    EXPECT_EQ(preview.root(), nullptr);
    // The stand's layout turns whichever vehicle stands on it, also one set afterwards.
    engine::ParamFile cfg;
    cfg.loadText("[Vehicle]\nAutoRotate = 1\nAngularVelocity = 90\n");
    cfg.selectSection("Vehicle");
    engine::UI3DComponentLayout layout("Vehicle");
    layout.load(cfg);
    ASSERT_EQ(layout.autoRotate, 1);
    preview.setVehicle(QvVehicleKinds[0]);
    preview.applyLayout(&layout);
    EXPECT_EQ(preview.root()->autoRotate, 1);
    preview.setVehicle(QvVehicleKinds[1]);
    EXPECT_EQ(preview.root()->autoRotate, 1);
    EXPECT_FLOAT_EQ(preview.root()->angularVelocity, layout.angularVelocity);
}

class RiderLayer : public testing::WidgetTest {};

TEST_F(RiderLayer, ARiderWithoutItsOwnTreeShowsOurDriver) {
    auto layer = loadLayer({root({"Rider"}), {"Rider", {{"Type", "QvUIRiderComponent"}, {"AutoLoad", "1"}}}});
    auto* rider = dynamic_cast<QvUIRiderComponent*>(layer->findComponent("Rider"));
    ASSERT_NE(rider, nullptr);
    ASSERT_NE(rider->root(), nullptr);
    EXPECT_EQ(rider->root()->modelName, DriverModelName);
    EXPECT_EQ(rider->rootObjectName, "Bike");
    auto* tree = dynamic_cast<UISubTree*>(
        loadLayer({root({"Tree"}), {"Tree", {{"Type", "UISubTree"}, {"AutoLoad", "0"}}}})
            ->findComponent("Tree"));
    (void)tree;
}

TEST(RiderPreview, NameNumberAndTheirFonts) {
    QvUIRiderComponent rider;
    rider.setRiderName(std::string(40, 'n'));
    EXPECT_EQ(rider.riderName().size(), 31u);
    EXPECT_TRUE(rider.nameDirty());
    rider.jerseyDrawn();
    rider.setRiderName(std::string(40, 'n'));
    EXPECT_FALSE(rider.nameDirty());
    rider.setRiderNumber("12345");
    EXPECT_EQ(rider.riderNumber(), "123");
    const float fits[3] = {40, 30, 20}, second[3] = {80, 55, 40}, none[3] = {200, 150, 100};
    EXPECT_EQ(QvUIRiderComponent::nameFontSize(fits), 0);
    EXPECT_EQ(QvUIRiderComponent::nameFontSize(second), 1);
    EXPECT_EQ(QvUIRiderComponent::nameFontSize(none), 2);
    EXPECT_EQ(QvUIRiderComponent::numberFontSize("7"), 0);
    EXPECT_EQ(QvUIRiderComponent::numberFontSize("42"), 1);
    EXPECT_EQ(QvUIRiderComponent::numberFontSize("420"), 2);
    EXPECT_EQ(QvUIRiderComponent::stepVariant(0, 4, true), 3);
    EXPECT_EQ(QvUIRiderComponent::stepVariant(3, 4, false), 0);
    EXPECT_EQ(QvUIRiderComponent::stepVariant(9, 4, false), 2);
    EXPECT_EQ(QvUIRiderComponent::stepVariant(2, 0, true), 0);
}

} // namespace
} // namespace game
