// The catalogue's bike and ATV models from their model files, written as text: the base
// materials with their tire slot and colour changes, the supermoto tire by mode and class,
// the UI and supermoto models shared by name (the rider's ATV taking the menus' version),
// the sub-objects with their bounds, the ATV suspension pose, and no reading while a race
// world exists.
#include "engine/anim/character.h"
#include "engine/core/data/param_file.h"
#include "engine/ui/tests/ui_test_support.h"
#include "engine/ui/ui_3d_component.h"
#include "engine/world/velmiran_object.h"
#include "game/shell/catalogues/qv_assets.h"
#include "game/shell/catalogues/qv_vehicle_models.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace game {
namespace {

struct Vehicle {
    QvAssetEntry entry;
    QvMotoSharedAsset asset;
    Vehicle(const char* name, int type, int bikeClass) {
        std::strncpy(entry.name, name, QvAssetEntry::NameCapacity - 1);
        asset.setEntry(&entry);
        asset.vehicleType = type;
        asset.bikeClass = bikeClass;
    }
};

std::string modelFile(const std::string& mcf, const std::string& extra = {}) {
    return "[Base Materials]\nMaterial = Frame\nMaterial = Rear_TIRE\nMaterial = Plastics\n"
           "[Material Changes]\nPlastics = Plastics_Red\n"
           "[Objects]\nMCF = " +
           mcf + "\n" + extra;
}

class VehicleModels : public ::testing::Test {
protected:
    void TearDown() override {
        supermotoMode() = false;
        setAtvSuspensionPoser(nullptr);
    }
    QvVehicleCatalogueModels read(const Vehicle& v, const std::string& text) {
        engine::ParamFile file;
        EXPECT_EQ(file.loadText(text), 1);
        QvVehicleCatalogueModels models;
        EXPECT_TRUE(models.read(file, v.asset, library));
        return models;
    }
    QvVehicleModelLibrary library;
};

TEST_F(VehicleModels, BaseMaterialsGiveTheTireSlotAndTheChangesTheColourScheme) {
    Vehicle bike("QV_250", 0, 2);
    const QvVehicleCatalogueModels m = read(bike, modelFile("QV_250.mcf"));
    ASSERT_EQ(m.materialCount, 3);
    EXPECT_EQ(m.baseMaterials[0], "Veh\\Tex\\Frame");
    EXPECT_EQ(m.changedMaterials[0], "Veh\\Tex\\Frame") << "no change: the base";
    EXPECT_EQ(m.changedMaterials[2], "Veh\\Tex\\Plastics_Red");
    EXPECT_EQ(m.tireSlot, 1) << "\"tire\" in any case";
    EXPECT_EQ(m.normalTire, "Veh\\Tex\\Rear_TIRE");
    EXPECT_EQ(m.supermotoTire, "Veh\\Tex\\Bike_Tire_SuperMoto");
    EXPECT_EQ(m.baseMaterialIndices.size(), 3u);
    Vehicle atv("ATV_Blue", 1, 0);
    EXPECT_EQ(read(atv, modelFile("ATV_Blue.mcf")).supermotoTire, "Veh\\Tex\\ATV_Tire_SuperMoto");
    Vehicle plain("QV_125", 0, 1);
    EXPECT_EQ(read(plain, "[Base Materials]\nMaterial = Frame\n").tireSlot, -1);
}

TEST_F(VehicleModels, TheSupermotoTireGoesOnInSupermotoModeForBikesAboveClassZero) {
    const struct {
        const char* name;
        int type, bikeClass;
        bool supermoto;
        bool expectSupermotoTire;
    } cases[] = {
        {"class 2 bike, supermoto", 0, 2, true, true},    {"class 2 bike, normal", 0, 2, false, false},
        {"class 0 bike, supermoto", 0, 0, true, false},   {"ATV of class 1, supermoto", 1, 1, true, true},
        {"ATV of class 0, supermoto", 1, 0, true, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Vehicle v("V", k.type, k.bikeClass);
        QvVehicleCatalogueModels m = read(v, modelFile("V.mcf"));
        supermotoMode() = k.supermoto;
        m.loadResources(true, v.asset, library);
        EXPECT_EQ(m.changedMaterials[std::size_t(m.tireSlot)],
                  k.expectSupermotoTire ? m.supermotoTire : m.normalTire);
        // Back in the other mode, the other tire.
        supermotoMode() = !k.supermoto;
        m.loadResources(true, v.asset, library);
        const bool other = !k.supermoto && k.bikeClass != 0;
        EXPECT_EQ(m.changedMaterials[std::size_t(m.tireSlot)], other ? m.supermotoTire : m.normalTire);
        m.loadResources(false, v.asset, library);
    }
}

TEST_F(VehicleModels, UIModelsAreSharedByNameAndTheSupermotoModelFollowsTheVehicle) {
    Vehicle a("QV_250_A", 0, 2), b("QV_250_B", 0, 2), zero("QV_65", 0, 0), atv("ATV_Red", 1, 1),
        rider("Rider_Atv", 1, 1);
    const QvVehicleCatalogueModels ma = read(a, modelFile("QV_250.mcf"));
    const QvVehicleCatalogueModels mb = read(b, modelFile("qv_250.MCF"));
    ASSERT_NE(ma.uiModel, nullptr);
    EXPECT_EQ(ma.uiModel, mb.uiModel) << "one UI model for both";
    EXPECT_EQ(ma.uiModel->modelName, "QV_250.mcf");
    EXPECT_EQ(ma.uiModel->geometryDirectory, "Veh\\Anim\\");
    EXPECT_EQ(ma.uiModel->textureDirectory, "Veh\\Tex\\");
    ASSERT_NE(ma.supermotoModel, nullptr);
    EXPECT_EQ(ma.supermotoModel->modelName, "QV_SM.mcf");
    const QvVehicleCatalogueModels m0 = read(zero, modelFile("QV_65.mcf"));
    EXPECT_EQ(m0.supermotoModel, m0.uiModel) << "class 0 bikes keep their model";
    const QvVehicleCatalogueModels matv = read(atv, modelFile("ATV_Red.mcf"));
    EXPECT_EQ(matv.supermotoModel->modelName, "ATV_SM.mcf");
    const QvVehicleCatalogueModels mr = read(rider, modelFile("Rider_ATV_R_02.mcf"));
    EXPECT_EQ(mr.uiModel->modelName, "ATV_R_ui") << "the menus' version";
    // QV_250, QV_SM, QV_65, ATV_Red, ATV_SM, Rider_ATV_R_02.
    EXPECT_EQ(library.vehicleModelCount(), 6);
    // Missing models leave them empty: nothing breaks.
    supermotoMode() = true;
    QvVehicleCatalogueModels shown = ma;
    EXPECT_EQ(shown.shownModel(a.asset), ma.supermotoModel);
    shown.loadResources(true, a.asset, library);
    EXPECT_EQ(ma.supermotoModel->isLoaded(), 0);
    shown.loadResources(false, a.asset, library);
    supermotoMode() = false;
    EXPECT_EQ(shown.shownModel(a.asset), ma.uiModel);
    library.release();
    EXPECT_EQ(library.vehicleModelCount(), 0);
}

TEST_F(VehicleModels, SubObjectsAreSharedAndBounded) {
    Vehicle a("A", 0, 2), b("B", 0, 2), c("C", 0, 2);
    const QvVehicleCatalogueModels ma =
        read(a, modelFile("A.mcf", "NumberOfSubObjects = 3\n[SubObject1]\nSLT = Plate\nPosition = 0, 2, 3\n"
                                   "[SubObject2]\nSLT = ..\\\\Elsewhere\n[SubObject3]\nSLT = Mirror\n"));
    ASSERT_EQ(ma.subObjectCount, 2) << "a name that leaves the folder is refused";
    EXPECT_EQ(ma.subObjects[0]->modelName, "Plate");
    EXPECT_FLOAT_EQ(ma.subObjects[0]->position.z, 3.0f);
    const QvVehicleCatalogueModels mb =
        read(b, modelFile("B.mcf", "NumberOfSubObjects = 1\n[SubObject1]\nSLT = plate\n"));
    EXPECT_EQ(mb.subObjects[0], ma.subObjects[0]);
    EXPECT_EQ(library.subObjectModelCount(), 2);
    // A count beyond what any vehicle has, and one below zero.
    EXPECT_EQ(read(c, modelFile("C.mcf", "NumberOfSubObjects = 100000\n[SubObject1]\nSLT = Plate\n"))
                  .subObjectCount,
              1);
    EXPECT_EQ(read(c, modelFile("C.mcf", "NumberOfSubObjects = -3\n")).subObjectCount, 0);
}

TEST_F(VehicleModels, AnAtvsUiModelTakesTheSuspensionPose) {
    static engine::VelmiranObject* posed = nullptr;
    posed = nullptr;
    setAtvSuspensionPoser([](engine::VelmiranObject* node) { posed = node; });
    const struct {
        const char* mcf;
        bool poses;
    } cases[] = {{"ATV_Blue.mcf", true},
                 {"atvs_Sport.mcf", true},
                 {"Big_250Q_ATV_Chasis.mcf", true},
                 {"QV_250.mcf", false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.mcf);
        posed = nullptr;
        Vehicle v("V", 1, 0);
        QvVehicleCatalogueModels m = read(v, modelFile(k.mcf));
        ASSERT_NE(m.uiModel, nullptr);
        // A model root with a node named as the file, as the loaded model would have.
        auto* character = new engine::Character(true);
        auto* root = new engine::VelmiranObject(true);
        auto* node = new engine::VelmiranObject(true);
        const std::string stem = std::string(k.mcf).substr(0, std::strlen(k.mcf) - 4);
        node->setName(stem.c_str());
        root->addChild(node);
        character->addChild(root, engine::EventAll);
        character->bindModel(root);
        m.uiModel->adoptCharacter(character);
        m.uiModel->loaded = 1;
        m.loadResources(true, v.asset, library);
        EXPECT_EQ(posed, k.poses ? node : nullptr);
        m.loadResources(false, v.asset, library);
        library.release();
    }
}

TEST_F(VehicleModels, ModelFilesAreReadFromTheVehicleFolderButNotDuringARace) {
    engine::test::UIFiles files;
    const std::string text = modelFile("QV_250.mcf");
    files.addBytes("Veh\\Anim\\QV_250.sub", {text.begin(), text.end()});
    files.mount();
    Vehicle bike("QV_250", 0, 2), missing("QV_999", 0, 2), buggy("QV_250", 4, 0), walking("..\\QV_250", 0, 2);
    QvVehicleCatalogueModels m;
    EXPECT_TRUE(m.read(bike.asset, library));
    EXPECT_EQ(m.materialCount, 3);
    EXPECT_FALSE(m.read(missing.asset, library));
    EXPECT_FALSE(m.read(buggy.asset, library)) << "only bikes and ATVs";
    EXPECT_FALSE(m.read(walking.asset, library));
    library.raceWorldExists = true;
    EXPECT_FALSE(m.read(bike.asset, library));
}

TEST_F(VehicleModels, OurWriterWritesWhatTheReaderReadsBackAndRefusesWhatNoFileHolds) {
    QvVehicleModelSource source;
    source.materials = {"Frame", "Front_Tire", "Seat Cover"};
    source.changes = {{"Frame", "Frame_Blue"}};
    source.mcf = "QV_450.mcf";
    source.subObjects = {{"Plate", {0, 1.5f, -2, 1}}};
    std::string text;
    ASSERT_TRUE(writeVehicleModelFile(source, text));
    Vehicle bike("QV_450", 0, 3);
    const QvVehicleCatalogueModels m = read(bike, text);
    ASSERT_EQ(m.materialCount, 3);
    EXPECT_EQ(m.baseMaterials[2], "Veh\\Tex\\Seat Cover");
    EXPECT_EQ(m.changedMaterials[0], "Veh\\Tex\\Frame_Blue");
    EXPECT_EQ(m.tireSlot, 1);
    ASSERT_NE(m.uiModel, nullptr);
    EXPECT_EQ(m.uiModel->modelName, "QV_450.mcf");
    ASSERT_EQ(m.subObjectCount, 1);
    EXPECT_FLOAT_EQ(m.subObjects[0]->position.y, 1.5f);

    const struct {
        const char* name;
        void (*spoil)(QvVehicleModelSource&);
    } refused[] = {
        {"no model", [](QvVehicleModelSource& s) { s.mcf.clear(); }},
        {"a model elsewhere", [](QvVehicleModelSource& s) { s.mcf = "..\\QV.mcf"; }},
        {"a quote", [](QvVehicleModelSource& s) { s.materials.push_back("a\"b"); }},
        {"a key with a blank",
         [](QvVehicleModelSource& s) {
             s.changes.push_back({"Two Words", "X"});
         }},
        {"too many materials", [](QvVehicleModelSource& s) { s.materials.resize(65, "M"); }},
    };
    for (const auto& k : refused) {
        SCOPED_TRACE(k.name);
        QvVehicleModelSource spoilt = source;
        k.spoil(spoilt);
        std::string out = "kept";
        EXPECT_FALSE(writeVehicleModelFile(spoilt, out));
        EXPECT_EQ(out, "kept");
    }
}

} // namespace
} // namespace game
