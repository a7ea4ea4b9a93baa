// The rider-name pass: the fonts each participant's name, number and plate are printed with,
// and the texture names it keeps, through a name-texture set that records what it is asked.
#include "game/shell/profile/qv_profile.h"
#include "game/shell/tests/small_catalogue.h"
#include "game/shell/world/qv_name_textures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game {
namespace {

struct RecordingSet : QvNameTextureSet {
    std::vector<std::string> asked;
    // The numbers the number and plate textures carry.
    std::vector<std::string> numbers;
    bool finished = false;
    std::string nameTexture(std::string_view text, std::string_view font, int width) override {
        asked.push_back("name " + std::string(text) + " " + std::string(font) + " " + std::to_string(width));
        return "name_" + std::to_string(asked.size());
    }
    std::string numberTexture(std::string_view number, std::string_view font, int length) override {
        numbers.emplace_back(number);
        asked.push_back("number " + std::string(font) + " " + std::to_string(length));
        return "number" + std::to_string(length);
    }
    std::string plateTexture(std::string_view number, std::string_view font, int length) override {
        numbers.emplace_back(number);
        asked.push_back("plate " + std::string(font) + " " + std::to_string(length));
        return std::string(font) + std::to_string(length);
    }
    void finish() override { finished = true; }
};

struct Race {
    test::SmallLibrary lib;
    QvProfile profile;
    RecordingSet set;
    Race() {
        QvProfileLinks links;
        links.settings = &lib.settings;
        links.library = &lib.library;
        profile.setLinks(links);
    }
    QvPlayerInfo* seat(int kind, int key, int type, int bikeClass, const char* vehicle, const char* name,
                       const char* number) {
        QvPlayerInfo* p = lib.settings.participants.add(kind, key);
        p->acquireVehicleSetup(type, bikeClass, 1, vehicle);
        // A computer rider's bike comes from its catalogue entry, which these have none of.
        copyField(p->vehicleSetup->choice.vehicleName, vehicle);
        copyField(p->rider.look.riderName, name);
        copyField(p->rider.look.riderNumber, number);
        return p;
    }
};

TEST(NameTextures, FontsByRiderAndPlatesByVehicle) {
    Race r;
    // The local player wears the jersey with its own fonts.
    QvAssetList* jerseys = r.lib.library.getList(QvAssetLibrary::Jerseys);
    r.profile.gear[1] = jerseys->find("Ardenne_jersey_03")->listIndex;
    r.lib.settings.customization[0].vehicle.vehicleType = 0;
    r.lib.settings.customization[0].vehicle.bikeClass = 2;
    QvPlayerInfo* local = r.seat(QvPlayerInfo::Local, 0, 0, 2, "QV_S_250_250TXZUV2", "ROSA", "7");
    QvPlayerInfo* bot =
        r.seat(QvPlayerInfo::Computer, 0, 1, 2, "ATV_R_450F_250QZUV1", "Ana Lucia Vega", "44");
    QvPlayerInfo* truck = r.seat(QvPlayerInfo::Computer, 1, 3, 2, "", "Tom", "100");
    generateRiderNameTextures(r.lib.settings, r.profile, r.lib.library, r.set, true);
    EXPECT_TRUE(r.set.finished);
    const std::vector<std::string> expected = {"name ROSA bold 60",      "number boldnum 0",
                                               "plate qvplate 0",        "name Ana Lucia Vega Font\\name 60",
                                               "number Font\\number 2",  "plate atvplate 2",
                                               "name Tom Font\\name 60", "number Font\\number 3"};
    EXPECT_EQ(r.set.asked, expected);
    EXPECT_EQ(r.set.numbers, (std::vector<std::string>{"7", "7", "44", "44", "100"}));
    EXPECT_STREQ(local->rider.nameTexture, "name_1");
    EXPECT_STREQ(local->rider.plateTexture, "qvplate0");
    EXPECT_STREQ(bot->rider.numberTexture, "number2");
    EXPECT_STREQ(bot->rider.plateTexture, "atvplate2");
    EXPECT_STREQ(truck->rider.plateTexture, "qvplate") << "a machine carries the plain plate";
}

TEST(NameTextures, WithoutProRidersOfItsVehicleThePlayersOwnRiderIsPrinted) {
    Race r;
    r.lib.settings.customization[0].vehicle.vehicleType = 1;
    r.lib.settings.customization[0].vehicle.bikeClass = 2;
    r.profile.customRider = 0;
    ASSERT_EQ(r.lib.library.getProRiderKind(1, 2), 3) << "the catalogue lists no pro rider";
    QvPlayerInfo* local = r.seat(QvPlayerInfo::Local, 0, 1, 2, "ATV_R_450F_250QZUV1", "ROSA", "7");
    generateRiderNameTextures(r.lib.settings, r.profile, r.lib.library, r.set, false);
    EXPECT_FALSE(r.set.finished) << "in the front end the layer's set is finished by the layer";
    EXPECT_STREQ(local->rider.nameTexture, "name_1");
    EXPECT_STREQ(local->rider.plateTexture, "atvplate0");
}

} // namespace
} // namespace game
