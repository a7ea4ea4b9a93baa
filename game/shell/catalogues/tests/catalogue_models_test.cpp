// The catalogue's models as the asset library holds them: a bike or ATV whose model file the
// data has gets its models (the UI models shared by name), one without a file and every other
// machine none, and a release lets the shared models go with the vehicles' hold on them.
#include "engine/core/data/pak_writer.h"
#include "engine/core/tests/data_test_support.h"
#include "game/shell/catalogues/qv_assets.h"
#include "game/shell/catalogues/qv_vehicle_models.h"
#include "game/shell/profile/qv_game_records.h"
#include "game/shell/tests/built_in_records.h"
#include "game/shell/tests/small_catalogue.h"

#include <gtest/gtest.h>

#include <string>

namespace game {
namespace {

std::vector<std::uint8_t> bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

std::string modelFile(const std::string& mcf) {
    return "[Base Materials]\nMaterial = Frame\nMaterial = Rear_Tire\n[Objects]\nMCF = " + mcf + "\n";
}

QvMotoSharedAsset* moto(QvAssetLibrary& library, const char* name) {
    QvAssetEntry* e = library.findEntry(name);
    return e ? dynamic_cast<QvMotoSharedAsset*>(e->getAsset()) : nullptr;
}

TEST(CatalogueModels, TheVehiclesWithAModelFileHoldTheirModelsSharedByName) {
    engine::test::FileSystemFixture files;
    engine::PakWriter pak;
    // Two bikes of class 2 on one UI model, the ATV on its own; the 125 has no file.
    pak.add("data\\Veh\\Anim\\QV_S_250_250TXZUV2.sub", bytes(modelFile("QV_250.mcf")));
    pak.add("data\\Veh\\Anim\\QV_S_250_250RZUV3.sub", bytes(modelFile("QV_250.mcf")));
    pak.add("data\\Veh\\Anim\\ATV_R_450F_250QZUV1.sub", bytes(modelFile("ATV_450.mcf")));
    files.addPak(pak);
    test::SmallLibrary lib;
    QvMotoSharedAsset* a = moto(lib.library, "QV_S_250_250TXZUV2");
    QvMotoSharedAsset* b = moto(lib.library, "QV_S_250_250RZUV3");
    QvMotoSharedAsset* atv = moto(lib.library, "ATV_R_450F_250QZUV1");
    ASSERT_TRUE(a && b && atv);
    ASSERT_TRUE(a->models && b->models && atv->models);
    EXPECT_NE(a->models->uiModel, nullptr);
    EXPECT_EQ(a->models->uiModel, b->models->uiModel) << "one model for one MCF";
    EXPECT_NE(atv->models->uiModel, a->models->uiModel);
    EXPECT_EQ(a->models->tireSlot, 1);
    EXPECT_EQ(a->models->supermotoTire, "Veh\\Tex\\Bike_Tire_SuperMoto");
    EXPECT_EQ(atv->models->supermotoTire, "Veh\\Tex\\ATV_Tire_SuperMoto");
    // The bikes' model, the bikes' supermoto model, the ATV's and its supermoto model.
    EXPECT_EQ(lib.library.modelLibrary().vehicleModelCount(), 4);
    ASSERT_NE(moto(lib.library, "QV_S_125_TR125RZUV1"), nullptr);
    EXPECT_EQ(moto(lib.library, "QV_S_125_TR125RZUV1")->models, nullptr) << "no model file, no models";

    // The pages' hold on a vehicle's resources goes through to its models.
    a->setLoaded(true);
    EXPECT_EQ(a->models->shownModel(*a), a->models->uiModel);
    a->setLoaded(false);

    lib.library.releaseAssets(false);
    EXPECT_EQ(lib.library.modelLibrary().vehicleModelCount(), 0);
    for (const char* name : {"QV_S_250_250TXZUV2", "QV_S_250_250RZUV3", "ATV_R_450F_250QZUV1"})
        if (QvMotoSharedAsset* kept = moto(lib.library, name)) {
            EXPECT_EQ(kept->models, nullptr) << name;
        }
}

// The game's own records on the built-in data: our cars and aircraft are machines with no
// models of the catalogue's, and no bike or ATV names a model the data has.
TEST(CatalogueModels, TheBuiltInCatalogueHasNoneForItsMachines) {
    test::BuiltInRecords builtIn;
    ASSERT_TRUE(builtIn.load());
    QvAssetLibrary& library = *builtIn.records.assets();
    EXPECT_EQ(library.modelLibrary().vehicleModelCount(), 0);
    int machines = 0;
    for (QvAssetEntry* e : library.registry()) {
        if (auto* m = dynamic_cast<QvMotoSharedAsset*>(e->getAsset())) {
            EXPECT_EQ(m->models, nullptr) << e->name;
        }
        if (dynamic_cast<QvMachineAsset*>(e->getAsset())) ++machines;
    }
    EXPECT_GT(machines, 0) << "the cars' and aircraft's skins";
}

} // namespace
} // namespace game
