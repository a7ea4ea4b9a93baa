#include "game/ui/widgets/qv_ui_sub_tree.h"

#include "engine/core/data/param_file.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/renderable_object.h"
#include "engine/ui/cel_file.h"
#include "engine/ui/screen_text_font.h"
#include "engine/world/velmiran_object.h"
#include "game/shell/catalogues/qv_assets.h"
#include "game/shell/catalogues/qv_vehicle_models.h"
#include "game/shell/race_setup.h"
#include "game/shell/world/qv_name_textures.h"
#include "game/ui/layers/qv_background_layers.h"
#include "game/ui/widgets/tests/widget_fixture.h"

#include <algorithm>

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
    EXPECT_EQ(tree.placement(0), "Bar");
    EXPECT_EQ(tree.placement(2), "");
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

// A root model with a "Bike" node and a "Bar" node under it, and two part models; the
// models outlive the tree that shows them.
struct Models {
    Models() {
        root->setName("atvs_body");
        bike->setName("Bike");
        bar->setName("Bar");
        root->addChild(bike);
        bike->addChild(bar);
        root->materialIndices = {0, 1, 0};
        guards->materialIndices = {1, 0};
        seat->materialIndices = {2};
    }
    ~Models() {
        root->release();
        guards->release();
        seat->release();
    }
    engine::RenderableObject* root = new engine::RenderableObject(true);
    engine::VelmiranObject* bike = new engine::VelmiranObject(true);
    engine::VelmiranObject* bar = new engine::VelmiranObject(true);
    engine::RenderableObject* guards = new engine::RenderableObject(true);
    engine::RenderableObject* seat = new engine::RenderableObject(true);
};

template <typename Component> std::unique_ptr<Component> shown(engine::VelmiranObject* model) {
    auto c = std::make_unique<Component>();
    c->renderable = std::make_unique<engine::UIRenderableObject>();
    c->renderable->setObject(model);
    return c;
}

engine::Matrix4 at(float x, float y, float z) {
    engine::Matrix4 m = engine::IdentityMatrix4;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

class SubTreeModels : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"Veh\\Tex\\Jersey", "Veh\\Tex\\JerseyRed", "Veh\\Tex\\Pants"})
            tables.materials.add(name, nullptr);
        tree.setName("Preview");
        auto root = shown<engine::UIStatic3DComponent>(models.root);
        root->modelName = "atvs_body";
        tree.setRoot(std::move(root));
        auto guards = shown<UISubObject>(models.guards);
        guards->placement = "Bar";
        tree.addSubObject(std::move(guards));
        tree.addSubObject(shown<UISubObject>(models.seat));
        tree.baseMaterials = tree.currentMaterials = {"Veh\\Tex\\Jersey", "Veh\\Tex\\Pants"};
    }
    engine::RenderStringTables tables;
    Models models;
    UISubTree tree;
};

TEST_F(SubTreeModels, ASlotsMaterialChangesEveryModelThatUsesIt) {
    ASSERT_EQ(tree.rootObjectName, "250q_atv_chasis");
    tree.setSlotMaterial(0, "Veh\\Tex\\JerseyRed");
    EXPECT_EQ(models.root->materialIndices, (std::vector<std::int32_t>{1, 1, 1}));
    EXPECT_EQ(models.guards->materialIndices, (std::vector<std::int32_t>{1, 1}));
    EXPECT_EQ(models.seat->materialIndices, (std::vector<std::int32_t>{2}));
    // Back to the base: the jersey's slots are the base's again; the parts that used the
    // replacement of their own move along, as the slot's uses cannot be told apart.
    tree.setSlotMaterial(0, "Veh\\Tex\\Jersey");
    EXPECT_EQ(models.root->materialIndices, (std::vector<std::int32_t>{0, 0, 0}));
    EXPECT_EQ(tree.currentMaterials[0], "Veh\\Tex\\Jersey");
    // A replacement the table lacks, with no loaded material to fall back on, changes no
    // model (the slot still records it); a slot out of range changes nothing.
    tree.setSlotMaterial(1, "Veh\\Tex\\Nothing");
    EXPECT_EQ(models.seat->materialIndices, (std::vector<std::int32_t>{2}));
    EXPECT_EQ(tree.currentMaterials[1], "Veh\\Tex\\Nothing");
    tree.setSlotMaterial(-1, "Veh\\Tex\\JerseyRed");
    tree.setSlotMaterial(2, "Veh\\Tex\\JerseyRed");
    EXPECT_EQ(models.root->materialIndices, (std::vector<std::int32_t>{0, 0, 0}));
}

TEST_F(SubTreeModels, PartsFollowTheirNodesAsTheyMove) {
    models.root->setLocalMatrix(at(10, 0, 0));
    models.bike->setLocalMatrix(at(0, 1, 0));
    models.bar->setLocalMatrix(at(0, 0, 2));
    tree.render();
    // Guards hang on "Bar", the seat on the root object name, which this model lacks.
    EXPECT_FLOAT_EQ(models.guards->worldMatrix().m[3][0], 10);
    EXPECT_FLOAT_EQ(models.guards->worldMatrix().m[3][1], 1);
    EXPECT_FLOAT_EQ(models.guards->worldMatrix().m[3][2], 2);
    EXPECT_FLOAT_EQ(models.seat->worldMatrix().m[3][0], 0);
    EXPECT_FLOAT_EQ(models.seat->worldMatrix().m[0][0], 1);
    // The node moves (as an animation moves it): the next frame's part is there too.
    models.bar->setLocalMatrix(at(0, 0, -3));
    tree.render();
    EXPECT_FLOAT_EQ(models.guards->worldMatrix().m[3][2], -3);
    // Named "Bike", the seat's node is found and the seat follows it.
    tree.rootObjectName = "bike";
    tree.placeParts();
    EXPECT_FLOAT_EQ(models.seat->worldMatrix().m[3][0], 10);
    EXPECT_FLOAT_EQ(models.seat->worldMatrix().m[3][1], 1);
    EXPECT_EQ(tree.rootNode(""), nullptr);
    EXPECT_EQ(tree.rootNode("atvs_body"), models.root);
}

TEST_F(SubTreeModels, TheLayoutPlacesTheRootObjectNode) {
    tree.rootObjectName = "Bike";
    engine::ParamFile cfg;
    cfg.loadText("[Preview]\nPosition = 1, 2, 3\nLook = 1, 0, 0\nUp = 0, 1, 0\n");
    cfg.selectSection("Preview");
    engine::UI3DComponentLayout layout("Preview");
    layout.load(cfg);
    tree.applyLayout(&layout);
    engine::Matrix4 local;
    models.bike->getLocalMatrix(local);
    EXPECT_FLOAT_EQ(local.m[3][0], layout.position.x);
    EXPECT_FLOAT_EQ(local.m[3][1], layout.position.y);
    EXPECT_FLOAT_EQ(local.m[2][0], 1); // facing +x
    EXPECT_FLOAT_EQ(local.m[1][1], 1);
    // Without parts the node stays where the model put it.
    Models other;
    UISubTree bare;
    bare.setRoot(shown<engine::UIStatic3DComponent>(other.root));
    bare.rootObjectName = "Bike";
    bare.applyLayout(&layout);
    other.bike->getLocalMatrix(local);
    EXPECT_FLOAT_EQ(local.m[3][0], 0);
}

TEST_F(SubTreeModels, TheVehiclePreviewShowsARecordsModelsAndChosenMaterials) {
    // The record keeps its models: the preview shows them and leaves them to it.
    engine::UIAnimated3DComponent body;
    body.modelName = "atvs_body";
    body.renderable = std::make_unique<engine::UIRenderableObject>();
    body.renderable->setObject(models.root);
    engine::UIStatic3DComponent guards, crossbar;
    guards.setName("Quad - HandGuards_A");
    crossbar.setName("Quad - Crossbar_A");
    guards.renderable = std::make_unique<engine::UIRenderableObject>();
    guards.renderable->setObject(models.guards);
    QvMotoSharedAsset record;
    record.models = std::make_unique<QvVehicleCatalogueModels>();
    record.models->uiModel = &body;
    record.models->subObjects = {&guards, nullptr, &crossbar};
    record.models->baseMaterials = {"Veh\\Tex\\Jersey", "Veh\\Tex\\Pants"};
    record.models->changedMaterials = {"Veh\\Tex\\JerseyRed"};
    {
        QvUIMotoSharedComponent preview;
        preview.setName("Quad");
        preview.setVehicle(record, true);
        EXPECT_EQ(preview.vehicleRecord(), &record);
        EXPECT_EQ(preview.root(), &body);
        EXPECT_EQ(preview.rootObjectName, "250q_atv_chasis");
        ASSERT_EQ(preview.subObjectCount(), 2);
        EXPECT_TRUE(preview.hasHandGuards());
        EXPECT_FALSE(preview.hasFatBar());
        EXPECT_EQ(preview.currentMaterials,
                  (std::vector<std::string>{"Veh\\Tex\\JerseyRed", "Veh\\Tex\\Pants"}));
        EXPECT_EQ(models.root->materialIndices, (std::vector<std::int32_t>{1, 1, 1}));
        EXPECT_EQ(models.guards->materialIndices, (std::vector<std::int32_t>{1, 1}));
        // No fat bar: the cross bar shows; the hand guards follow their flag.
        preview.setVisible(1);
        preview.setHandGuards(0);
        EXPECT_EQ(guards.visible, 0);
        EXPECT_EQ(crossbar.visible, 1);
        preview.clearVehicle();
        EXPECT_EQ(preview.root(), nullptr);
        EXPECT_EQ(preview.vehicleRecord(), nullptr);
        EXPECT_TRUE(preview.currentMaterials.empty());
        // A record without models shows nothing and is still the one shown.
        QvMotoSharedAsset bare;
        preview.setVehicle(bare, false);
        EXPECT_EQ(preview.root(), nullptr);
        EXPECT_EQ(preview.subObjectCount(), 0);
        EXPECT_EQ(preview.vehicleRecord(), &bare);
        preview.setVehicle(record, false);
    }
    // The preview gone, the record's models remain whole.
    EXPECT_EQ(body.modelName, "atvs_body");
    EXPECT_EQ(guards.renderable->object(), models.guards);
}

// Two items in each gear slot, two gear sets (the second locked, a third that keeps the
// boots), and a profile on that library.
class RiderGear : public ::testing::Test {
protected:
    void SetUp() override {
        const char* slotNames[4] = {"Helmet", "Jersey", "Boots", "Goggles"};
        for (int slot = 0; slot < 4; ++slot)
            for (const char* suffix : {"_A", "_B"}) {
                std::unique_ptr<QvRiderGearAsset> item;
                if (slot == 1)
                    item = std::make_unique<QvJerseyAsset>();
                else
                    item = std::make_unique<QvRiderGearAsset>();
                item->gearSlot = slot;
                QvAssetEntry* e = library.getList(slot)->add(std::string(slotNames[slot]) + suffix, nullptr,
                                                             std::move(item));
                e->setLocked(false);
            }
        auto set = [&](const char* name, bool locked, std::array<int, 4> items) {
            auto asset = std::make_unique<QvRiderGearSetAsset>();
            for (int slot = 0; slot < 4; ++slot)
                asset->gear[std::size_t(slot)] =
                    items[std::size_t(slot)] < 0
                        ? nullptr
                        : dynamic_cast<QvRiderGearAsset*>(
                              library.getList(slot)->getAsset(items[std::size_t(slot)]));
            library.getList(QvAssetLibrary::GearSets)
                ->add(name, nullptr, std::move(asset))
                ->setLocked(locked);
        };
        set("Set_A", false, {0, 0, 0, 0});
        set("Set_Locked", true, {1, 1, 1, 1});
        set("Set_B", false, {1, 1, -1, 1});
        rider.setName("Rider");
        rider.library = &library;
        rider.profile = &profile;
        rider.textureDirectory = "Rider\\";
        rider.baseMaterials =
            rider.currentMaterials = {"Rider\\Helmet", "Rider\\Jersey", "Rider\\Boots", "Rider\\Goggles"};
    }
    // Three pro riders of the kind, the second locked; the first in three colours (the
    // last without goggles), the second in two, the third in one.
    void addProRiders(int kind) {
        QvAssetList* pros = library.getProRiderList(kind);
        QvAssetList* sets = library.getList(QvAssetLibrary::GearSets);
        const std::vector<std::vector<QvRiderGearSetAsset*>> colours = {
            {setAt(sets, 0), setAt(sets, 2), &noGoggles}, {setAt(sets, 0), setAt(sets, 2)}, {setAt(sets, 2)}};
        noGoggles.gear = {itemAt(0, 1), itemAt(1, 0), itemAt(2, 1), nullptr};
        for (int i = 0; i < 3; ++i) {
            auto pro = std::make_unique<QvProRiderAsset>();
            pro->firstName = "PRO_" + std::to_string(i + 1);
            pro->lastName = "RIDER";
            pro->number = i * 10 + 7;
            pro->uniforms = colours[std::size_t(i)];
            const std::string name = pro->firstName + std::to_string(kind);
            pros->add(name, nullptr, std::move(pro))->setLocked(i == 1);
        }
    }
    QvRiderGearAsset* itemAt(int slot, int i) {
        return dynamic_cast<QvRiderGearAsset*>(library.getList(slot)->getAsset(i));
    }
    static QvRiderGearSetAsset* setAt(QvAssetList* sets, int i) {
        return dynamic_cast<QvRiderGearSetAsset*>(sets->getAsset(i));
    }
    static QvProfileLinks linksTo(QvAssetLibrary& library) {
        QvProfileLinks links;
        links.library = &library;
        return links;
    }
    QvAssetLibrary library;
    QvProfile profile{false, linksTo(library)};
    QvUIRiderComponent rider;
    QvRiderGearSetAsset noGoggles;
};

TEST_F(RiderGear, GearItemsShowTheirMaterialsAndFallBackOnTheProfile) {
    profile.gear = {1, 0, 1, 0};
    rider.look.gear = {-1, 1, -1, -1};
    ASSERT_NE(rider.getGearItem(0), nullptr);
    EXPECT_STREQ(rider.getGearItem(0)->getName(), "Helmet_B");
    EXPECT_STREQ(rider.getGearItem(1)->getName(), "Jersey_B");
    EXPECT_EQ(rider.getGearItem(-1), nullptr);
    EXPECT_EQ(rider.getGearItem(4), nullptr);
    rider.refresh();
    EXPECT_EQ(rider.currentMaterials, (std::vector<std::string>{"Rider\\Helmet_B", "Rider\\Jersey_B",
                                                                "Rider\\Boots_B", "Rider\\Goggles_A"}));
    rider.setGearItem(1, 0);
    EXPECT_EQ(rider.currentMaterials[1], "Rider\\Jersey_A");
    // An item that is not in the list leaves the slot as it was.
    rider.setGearItem(1, 7);
    EXPECT_EQ(rider.getGearItem(1), nullptr);
    EXPECT_EQ(rider.currentMaterials[1], "Rider\\Jersey_A");
    rider.setGearItem(9, 0);
    // A pro rider wears no custom gear.
    rider.setCustom(0);
    EXPECT_EQ(rider.getGearItem(0), nullptr);
}

TEST_F(RiderGear, OutfitsStepOverLockedSetsAndKeepTheSlotsASetLeaves) {
    rider.look.gear = {1, 1, 1, 0};
    rider.look.gearSetIndex = 0;
    rider.stepOutfit(false);
    EXPECT_EQ(rider.look.gearSetIndex, 2);
    EXPECT_EQ(rider.look.gear, (std::array<std::int32_t, 4>{1, 1, 1, 1}));
    rider.stepOutfit(false); // around to the first
    EXPECT_EQ(rider.look.gearSetIndex, 0);
    EXPECT_EQ(rider.look.gear, (std::array<std::int32_t, 4>{0, 0, 0, 0}));
    rider.stepOutfit(true);
    EXPECT_EQ(rider.look.gearSetIndex, 2);
    EXPECT_EQ(rider.look.gear[2], 0);
    // Every set locked: nothing moves.
    for (int i = 0; i < 3; ++i)
        library.getList(QvAssetLibrary::GearSets)->entryAt(i)->setLocked(true);
    rider.stepOutfit(false);
    EXPECT_EQ(rider.look.gearSetIndex, 2);
}

TEST_F(RiderGear, TheLookNameAndNumberGoThroughTheProfile) {
    rider.look.gear = {1, 0, 1, 1};
    rider.look.gearSetIndex = 2;
    rider.setRiderName("ROSA");
    rider.setRiderNumber("27");
    rider.saveToProfile();
    EXPECT_EQ(profile.gear, (std::array<std::int32_t, 4>{1, 0, 1, 1}));
    EXPECT_EQ(profile.customDisplayName(), "ROSA");
    EXPECT_STREQ(profile.customNumber, "27");

    QvUIRiderComponent again;
    again.library = &library;
    again.profile = &profile;
    again.textureDirectory = "Rider\\";
    again.baseMaterials = again.currentMaterials = rider.baseMaterials;
    again.look.customRider = 0;
    again.loadFromProfile(false);
    EXPECT_EQ(again.look.customRider, 0); // kept unless asked
    again.loadFromProfile(true);
    EXPECT_EQ(again.look.gear, rider.look.gear);
    EXPECT_EQ(again.look.gearSetIndex, 2);
    EXPECT_EQ(again.riderName(), "ROSA");
    EXPECT_EQ(again.riderNumber(), "27");
    EXPECT_EQ(again.currentMaterials[3], "Rider\\Goggles_B");
    // Without a profile nothing is read or written.
    QvUIRiderComponent alone;
    alone.loadFromProfile(true);
    alone.saveToProfile();
    EXPECT_EQ(alone.riderName(), "");
}

TEST_F(RiderGear, ProRidersStepOverLockedOnesAndTakeTheirNameAndNumber) {
    addProRiders(0);
    rider.look.customRider = 0;
    rider.look.proRiderKind = 0;
    rider.look.proRider[0] = 0;
    rider.look.proRiderExtra[0] = 2;
    rider.stepProRider(false);
    EXPECT_EQ(rider.look.proRider[0], 2);
    EXPECT_EQ(rider.look.proRiderExtra[0], 0);
    EXPECT_EQ(rider.riderName(), "PRO_3 RIDER");
    EXPECT_EQ(rider.riderNumber(), "27");
    rider.stepProRider(false); // around
    EXPECT_EQ(rider.look.proRider[0], 0);
    rider.stepProRider(true);
    EXPECT_EQ(rider.look.proRider[0], 2);
    // No pro riders for the vehicle (kind 3), or none unlocked: nothing moves.
    rider.look.proRiderKind = 3;
    rider.stepProRider(false);
    rider.look.proRiderKind = 1;
    rider.stepProRider(false);
    EXPECT_EQ(rider.look.proRider[1], -1);
    // The pro rider's choice reaches the profile's selection for its kind.
    rider.look.proRiderKind = 0;
    rider.saveToProfile();
    EXPECT_EQ(profile.getProRiderSelection(0), 2);
    // Back to the custom rider: the player's own texts again.
    rider.setRiderName("ROSA");
    rider.setCustom(1);
    EXPECT_EQ(rider.riderName(), "ROSA");
}

TEST_F(RiderGear, AProRiderWearsItsColourVariantAndStepsAroundThem) {
    addProRiders(0);
    rider.look.customRider = 0;
    rider.look.proRiderKind = 0;
    // Unset: the profile's selection, the first unlocked pro rider, in its first colour.
    ASSERT_NE(rider.proRider(), nullptr);
    EXPECT_EQ(rider.proRider()->firstName, "PRO_1");
    EXPECT_STREQ(rider.getGearItem(1)->getName(), "Jersey_A");
    rider.refresh();
    EXPECT_EQ(rider.currentMaterials, (std::vector<std::string>{"Rider\\Helmet_A", "Rider\\Jersey_A",
                                                                "Rider\\Boots_A", "Rider\\Goggles_A"}));
    // Back from the first colour is the last; the third keeps no goggles of its own.
    rider.stepOutfit(true);
    EXPECT_EQ(rider.look.proRiderExtra[0], 2);
    EXPECT_EQ(rider.getGearItem(3), nullptr);
    EXPECT_EQ(rider.currentMaterials, (std::vector<std::string>{"Rider\\Helmet_B", "Rider\\Jersey_A",
                                                                "Rider\\Boots_B", "Rider\\Goggles_A"}));
    rider.stepOutfit(false);
    EXPECT_EQ(rider.look.proRiderExtra[0], 0);
    rider.stepOutfit(false);
    EXPECT_EQ(rider.look.proRiderExtra[0], 1);
    EXPECT_EQ(rider.currentMaterials[1], "Rider\\Jersey_B");
    // The custom rider's gear set is not touched by a pro rider's colours.
    EXPECT_EQ(rider.look.gearSetIndex, 0);
    // A pro rider of one colour, a variant out of range, a kind without pro riders.
    rider.look.proRider[0] = 2;
    rider.look.proRiderExtra[0] = 0;
    rider.stepOutfit(false);
    EXPECT_EQ(rider.look.proRiderExtra[0], 0);
    rider.look.proRiderExtra[0] = 5;
    EXPECT_EQ(rider.getGearItem(0), nullptr);
    // A pro rider of no colours shows its name and number and wears nothing new.
    auto plain = std::make_unique<QvRiderAsset>();
    plain->firstName = "PLAIN";
    plain->number = 5;
    library.getProRiderList(1)->add("Plain", nullptr, std::move(plain))->setLocked(false);
    rider.look.proRiderKind = 1;
    rider.look.proRider[1] = 0;
    rider.setCustom(0);
    EXPECT_EQ(rider.riderName(), "PLAIN");
    EXPECT_EQ(rider.riderNumber(), "5");
    EXPECT_EQ(rider.getGearItem(1), nullptr);
    rider.stepOutfit(false);
    EXPECT_EQ(rider.look.proRiderExtra[1], 0);
    rider.look.proRiderKind = 3;
    EXPECT_EQ(rider.proRider(), nullptr);
    EXPECT_EQ(rider.getGearItem(0), nullptr);
    rider.stepOutfit(false);
}

TEST_F(RiderGear, TheRaceSetupsVehicleGivesTheKindAndTakesTheShownRiderBack) {
    for (int kind : {0, 1, 2})
        addProRiders(kind);
    struct Case {
        int type, bikeClass;
        int profileCustom;
        int kind;
        int custom;
        const char* name;
        const char* number;
        const char* jersey;
    } cases[] = {
        {0, 1, 0, 0, 0, "PRO_1 RIDER", "7", "Jersey_A"}, // the first unlocked pro rider
        {0, 2, 0, 1, 0, "PRO_1 RIDER", "7", "Jersey_A"},
        {1, 2, 0, 2, 0, "PRO_1 RIDER", "7", "Jersey_A"},
        {0, 2, 1, 1, 1, "ROSA", "27", "Jersey_B"},
        {4, 2, 0, 3, 1, "ROSA", "27", "Jersey_B"}, // no pro riders: the custom rider
        {0, 0, 0, 3, 1, "ROSA", "27", "Jersey_B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 10 + c.bikeClass);
        QvRiderCustomization record;
        record.vehicle.vehicleType = c.type;
        record.vehicle.bikeClass = c.bikeClass;
        profile.customRider = c.profileCustom;
        profile.proRider = {-1, -1, -1};
        profile.gear = {1, 1, 0, 1};
        profile.setCustomRiderName("ROSA");
        std::snprintf(profile.customNumber, sizeof profile.customNumber, "27");
        QvUIRiderComponent shown;
        shown.library = &library;
        shown.profile = &profile;
        shown.setup = &record;
        shown.textureDirectory = "Rider\\";
        shown.baseMaterials = shown.currentMaterials = rider.baseMaterials;
        shown.loadFromProfile(true);
        EXPECT_EQ(shown.look.proRiderKind, c.kind);
        EXPECT_EQ(shown.look.customRider, c.custom);
        EXPECT_EQ(shown.riderName(), c.name);
        EXPECT_EQ(shown.riderNumber(), c.number);
        EXPECT_EQ(shown.playerName(), "ROSA");
        EXPECT_EQ(shown.currentMaterials[1], std::string("Rider\\") + c.jersey);
        if (c.kind < 3) {
            EXPECT_EQ(profile.proRider[std::size_t(c.kind)], 0); // made valid
        }

        shown.saveToProfile();
        EXPECT_STREQ(record.look.gear[1], c.jersey);
        EXPECT_EQ(record.look.customGear, 1);
        EXPECT_STREQ(record.look.riderName, c.name);
        EXPECT_STREQ(record.look.riderNumber, c.number);
        EXPECT_EQ(profile.displayName(), c.name);
        EXPECT_EQ(profile.customDisplayName(), "ROSA");
        EXPECT_STREQ(profile.customNumber, "27");
        // A vehicle without pro riders leaves the profile's own custom flag.
        EXPECT_EQ(profile.customRider, c.kind == 3 ? c.profileCustom : c.custom);
    }
    // Not asked, the flag stays as the component had it.
    QvRiderCustomization atv;
    atv.vehicle.vehicleType = 1;
    profile.customRider = 1;
    QvUIRiderComponent kept;
    kept.library = &library;
    kept.profile = &profile;
    kept.setup = &atv;
    kept.look.customRider = 0;
    kept.loadFromProfile(false);
    EXPECT_EQ(kept.look.customRider, 0);
    EXPECT_EQ(kept.riderName(), "PRO_1 RIDER");
}

// Records what is printed.
struct PrintedSet : QvNameTextureSet {
    std::string nameTexture(std::string_view text, std::string_view font, int width) override {
        names.push_back(std::string(text) + "|" + std::string(font) + "|" + std::to_string(width));
        return "name" + std::to_string(names.size());
    }
    std::string numberTexture(std::string_view number, std::string_view font, int length) override {
        numbers.push_back(std::string(number) + "|" + std::string(font) + "|" + std::to_string(length));
        return "number" + std::to_string(numbers.size());
    }
    std::string plateTexture(std::string_view number, std::string_view font, int length) override {
        plates.push_back(std::string(number) + "|" + std::string(font) + "|" + std::to_string(length));
        return "plate" + std::to_string(plates.size());
    }
    void finish() override { ++finished; }
    std::vector<std::string> names, numbers, plates;
    int finished = 0;
};

// Letters of one advance per font: a larger size's font is narrower.
void loadFont(engine::ScreenTextFontList& fonts, const char* name, std::int16_t advance) {
    engine::CelFile f;
    for (std::uint32_t c = ' '; c <= 'Z'; ++c) {
        engine::CelGlyph g;
        g.code = c;
        g.right = g.bottom = 0.05f;
        g.advance = advance;
        g.height = 12;
        f.glyphs.push_back(g);
    }
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(engine::writeCelFile(f, bytes));
    engine::ScreenTextFont* font = fonts.loadFont(name, 0);
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->loadImage(bytes), 1);
}

TEST_F(RiderGear, TheJerseyPrintsTheNameInTheFontThatFitsAndTheNumberByItsDigits) {
    engine::ScreenTextFontList fonts;
    loadFont(fonts, "lynx", 12);
    loadFont(fonts, "lynx_2", 6);
    loadFont(fonts, "lynx_3", 3);
    loadFont(fonts, "digits", 10);
    loadFont(fonts, "digits_2", 8);
    auto* jersey = dynamic_cast<QvJerseyAsset*>(library.getList(1)->getAsset(0));
    ASSERT_NE(jersey, nullptr);
    jersey->nameFont = "Font\\lynx";
    jersey->numberFont = "digits";
    rider.look.gear[1] = 0;
    PrintedSet set;
    struct Case {
        const char* name;
        const char* number;
        const char* nameFont;
        const char* numberFont;
    } cases[] = {
        {"ROSA", "7", "lynx", "digits"},                      // 48 pixels fit the normal size
        {"ROSALINDE", "42", "lynx_2", "digits_2"},            // 108, then 54
        {"ROSALINDE MAR", "420", "lynx_3", "digits_3"},       // 156, 78, 39
        {"A VERY LONG NAME FOR ANY", "", "lynx_3", "digits"}, // fits none: the smallest
    };
    for (const Case& c : cases) {
        rider.setRiderName(c.name);
        rider.setRiderNumber(c.number);
        ASSERT_TRUE(rider.redrawJersey(fonts, set)) << c.name;
        EXPECT_EQ(rider.jerseyNameFont, c.nameFont) << c.name;
        EXPECT_EQ(rider.jerseyNumberFont, c.numberFont) << c.name;
    }
    EXPECT_EQ(set.names[1], "ROSALINDE|lynx_2|60");
    EXPECT_EQ(set.numbers[1], "42|digits_2|2");
    EXPECT_EQ(set.numbers[2], "420|digits_3|3");
    EXPECT_EQ(set.numbers[3], "|digits|0");
    EXPECT_EQ(rider.jerseyNumberTexture, "number4");
    // The blank name material gave way once, on the first print.
    EXPECT_TRUE(rider.nameDefaultReplaced);
    EXPECT_EQ(std::count(rider.replacements.begin(), rider.replacements.end(),
                         std::pair<std::string, std::string>{"Rider\\NameDefault", "Rider\\NameDefault0"}),
              1);
    // Nothing changed: nothing printed again; another jersey's fonts print again.
    EXPECT_FALSE(rider.redrawJersey(fonts, set));
    EXPECT_EQ(set.finished, 4);
    rider.look.gear[1] = 1;
    EXPECT_TRUE(rider.redrawJersey(fonts, set));
    EXPECT_EQ(rider.jerseyNameFont, "name_3"); // the default set, not in the registry
    // Unloaded, the blank name material is back and the next print starts afresh.
    rider.unload();
    EXPECT_FALSE(rider.nameDefaultReplaced);
    EXPECT_EQ(rider.replacements.back(),
              (std::pair<std::string, std::string>{"Rider\\NameDefault0", "Rider\\NameDefault"}));
    EXPECT_TRUE(rider.jerseyNameFont.empty());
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

TEST_F(RiderLayer, TheShownVehiclesPlateFontPrintsTheRidersSecondNumber) {
    auto layer = loadLayer<QvRiderVehicleLayer>(
        {root({"Rider"}), {"Rider", {{"Type", "QvUIRiderComponent"}, {"AutoLoad", "1"}}}});
    auto* rider = dynamic_cast<QvUIRiderComponent*>(layer->findRiderComponent());
    ASSERT_NE(rider, nullptr);
    // Without a set to print into, the print waits for one.
    rider->setRiderNumber("42");
    PrintedSet set;
    rider->nameTextures = &set;
    rider->refresh();
    ASSERT_EQ(set.plates.size(), 1u);
    EXPECT_EQ(set.plates[0], "42|qvplate_2|2"); // the default vehicle's plate font
    EXPECT_EQ(rider->jerseyPlateTexture, "plate1");
    // Every vehicle record hands its own font over, and a new font prints again.
    QvUIMotoSharedComponent preview;
    for (const char* font : {"atvplate", "qvplate_black", "qvplate"}) {
        QvMotoSharedAsset record;
        record.plateNumberFont = font;
        preview.setVehicle(record, false);
        EXPECT_EQ(rider->secondNumberFont, font);
        EXPECT_EQ(set.plates.back(), "42|" + std::string(font) + "_2|2");
        preview.clearVehicle();
    }
    EXPECT_EQ(set.plates.size(), 4u);
    // The same font again prints nothing; a three-digit number takes the font's "_3" size.
    rider->setSecondNumberFont("qvplate");
    EXPECT_EQ(set.plates.size(), 4u);
    rider->setRiderNumber("420");
    EXPECT_EQ(set.plates.back(), "420|qvplate_3|3");
    // Without the showroom the record reaches no rider.
    layer.reset();
    QvMotoSharedAsset record;
    preview.setVehicle(record, false);
    EXPECT_EQ(qvUIGlobals().riderVehicleLayer, nullptr);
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
