// The points store: its catalogue read from Store.dat (and refused whole when damaged), what
// is for sale and purchasable, the refusals in the store's order, and what a purchase takes
// and unlocks.
#include "engine/core/data/param_file.h"
#include "engine/core/tests/data_test_support.h"
#include "game/shell/catalogues/qv_track_list.h"
#include "game/shell/profile/qv_profile.h"
#include "game/ui/pages/qv_pages_points_store.h"

#include <gtest/gtest.h>

#include <string>

namespace game {
namespace {

using engine::test::bytesOf;

constexpr const char* Vehicles = R"([Logos]
logo = Hornet
[Hornet]
logo = hornet
sub = QV_S_125_TR125RZUV1
sub = QV_S_250F_TRF250ZUV1
[250cc]
Locked = F
[BiPlane]
numSkins = 1
)";

constexpr const char* Gear = R"([Helmets]
helmet = K2R,1,2
)";

constexpr const char* TracksDat = R"([Tracks]
track = Valley
track = SM01
[Valley]
Locked = F
)";

constexpr const char* ValleyList = R"([General]
DisplayName = "The Valley"
Activity = Climb
Activity = ClimbGates
Activity = Short
Activity = Moto
[Climb]
Type = "hill climb"
Locked = T
[ClimbGates]
Type = "hill climb waypoint"
Locked = T
[Short]
Type = "short track"
Locked = T
[Moto]
Type = supermoto
)";

constexpr const char* SmList = R"([General]
DisplayName = "Moto One"
Activity = Moto
[Moto]
Type = supermoto
)";

constexpr const char* StoreDat = R"([Categories]
cat = Gear
cat = Bikes
cat = Tracks
[Gear]
StoreText = "Rider gear"
Material = store_gear
SubCat = Helmets
[Helmets]
Item = Helmet1
Item = Helmet2
[Helmet1]
AssetName = K2R_helmet_01
StoreText = "Red helmet"
Price = 100
Type = Helmet
Material = helmet_red
[Helmet2]
AssetName = K2R_helmet_02
Price = 250
Type = helmet
[Bikes]
SubCat = Bikes50
SubCat = Bikes125
SubCat = Bikes250
SubCat = Bikes500
[Bikes50]
[Bikes125]
Item = Bike125
Item = Class125
[Bike125]
AssetName = QV_S_125_TR125RZUV1
Price = 300
Type = Bike
[Class125]
AssetName = 125cc
Price = 500
Type = Icon
[Bikes250]
Item = Bike250
[Bike250]
AssetName = QV_S_250F_TRF250ZUV1
Price = 300
Type = Bike
[Bikes500]
[Tracks]
SubCat = TrackItems
[TrackItems]
Item = ValleyClimb
Item = ValleyShort
Item = SmTrack
Item = SmSwitch
[ValleyClimb]
AssetName = Valley
Price = 50
Type = HillClimb
Material = valley_pic
[ValleyShort]
AssetName = Valley
Price = 50
Type = ShortTrack
[SmTrack]
AssetName = SM01
Price = 70
Type = SuperMoto
[SmSwitch]
AssetName = SuperMoto
Price = 80
Type = Icon
)";

struct Store {
    engine::test::FileSystemFixture files;
    QvSettings settings;
    QvAssetLibrary library{&settings};
    engine::ParamFile vehicles, gear;
    QvTrackList tracks{true, &library};
    QvStoreCatalogue catalogue;
    QvStoreRules rules{library};
    QvProfile profile;

    Store() {
        vehicles.loadText(Vehicles);
        gear.loadText(Gear);
        library.loadCatalogues(&vehicles, &gear, nullptr, nullptr);
        engine::PakWriter pak;
        pak.add("data\\UI\\Tracks.dat", bytesOf(TracksDat));
        pak.add("data\\Env\\Valley\\Valley.atyList", bytesOf(ValleyList));
        pak.add("data\\Env\\SM01\\SM01.atyList", bytesOf(SmList));
        files.addPak(pak);
        EXPECT_TRUE(tracks.loadTracks());
        engine::ParamFile file;
        file.loadText(StoreDat);
        std::string error;
        EXPECT_TRUE(catalogue.read(file, &error)) << error;
        catalogue.bind(library);
    }
    const QvStoreItem& item(int c, int s, int i) const {
        return catalogue.categories.at(std::size_t(c))
            .subCategories.at(std::size_t(s))
            .items.at(std::size_t(i));
    }
    QvAssetEntry* entry(const char* name) const { return library.findEntry(name); }
};

TEST(PointsStore, CatalogueReadsCategoriesSubCategoriesAndItemsInOrder) {
    Store s;
    ASSERT_EQ(s.catalogue.categories.size(), 3u);
    const QvStoreCategory& gear = s.catalogue.categories[0];
    EXPECT_EQ(gear.text, "Rider gear");
    EXPECT_EQ(gear.texture, "UI\\Tex\\store_gear");
    // Without StoreText the section's name; without Material no picture.
    EXPECT_EQ(s.catalogue.categories[1].text, "Bikes");
    EXPECT_EQ(s.catalogue.categories[1].texture, "");
    ASSERT_EQ(s.catalogue.categories[1].subCategories.size(), 4u);
    const QvStoreItem& helmet = s.item(0, 0, 0);
    EXPECT_EQ(helmet.text, "Red helmet");
    EXPECT_EQ(helmet.price, 100);
    EXPECT_EQ(helmet.type, StoreHelmet);
    EXPECT_EQ(helmet.texture, "Rider\\Tex\\helmet_red");
    EXPECT_EQ(helmet.entry, s.entry("K2R_helmet_01"));
    ASSERT_NE(helmet.entry, nullptr);
    EXPECT_EQ(s.item(0, 0, 1).text, "Helmet2");
    EXPECT_EQ(s.item(0, 0, 1).texture, "");
    EXPECT_EQ(s.item(2, 0, 0).texture, "UI\\Tex\\valley_pic");
    EXPECT_EQ(s.catalogue.findItemOfAsset(s.entry("K2R_helmet_02")), &s.item(0, 0, 1));
    EXPECT_EQ(s.catalogue.findItemOfAsset(nullptr), nullptr);
    EXPECT_EQ(s.catalogue.bundleName(0, 0), "UI\\Res\\Store_Gear_Helmets.res");
    EXPECT_EQ(s.catalogue.bundleName(0, 1), "");
    EXPECT_EQ(s.catalogue.bundleName(-1, 0), "");
}

TEST(PointsStore, TheWriterReadsBackToTheSameCatalogue) {
    engine::ParamFile file;
    file.loadText(StoreDat);
    QvStoreCatalogue first;
    ASSERT_TRUE(first.read(file, nullptr));
    std::string text;
    ASSERT_TRUE(first.write(text));
    engine::ParamFile again;
    again.loadText(text);
    QvStoreCatalogue second;
    std::string error;
    ASSERT_TRUE(second.read(again, &error)) << error;
    ASSERT_EQ(second.categories.size(), first.categories.size());
    for (std::size_t c = 0; c < first.categories.size(); ++c) {
        const QvStoreCategory& a = first.categories[c];
        const QvStoreCategory& b = second.categories[c];
        EXPECT_EQ(a.section, b.section);
        EXPECT_EQ(a.text, b.text);
        EXPECT_EQ(a.texture, b.texture);
        ASSERT_EQ(a.subCategories.size(), b.subCategories.size());
        for (std::size_t s = 0; s < a.subCategories.size(); ++s) {
            ASSERT_EQ(a.subCategories[s].items.size(), b.subCategories[s].items.size());
            EXPECT_EQ(a.subCategories[s].text, b.subCategories[s].text);
            for (std::size_t i = 0; i < a.subCategories[s].items.size(); ++i) {
                const QvStoreItem& x = a.subCategories[s].items[i];
                const QvStoreItem& y = b.subCategories[s].items[i];
                EXPECT_EQ(x.text, y.text);
                EXPECT_EQ(x.assetName, y.assetName);
                EXPECT_EQ(x.texture, y.texture);
                EXPECT_EQ(x.price, y.price);
                EXPECT_EQ(x.type, y.type);
            }
        }
    }
    // A text no parameter file holds is refused.
    first.categories[0].text = "say \"hi\"";
    EXPECT_FALSE(first.write(text));
}

TEST(PointsStore, DamagedCataloguesLeaveTheStoreEmptyWithTheReason) {
    const std::string good = StoreDat;
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    std::string manyCats = "[Categories]\n";
    for (int i = 0; i <= QvStoreCatalogue::MaxCategories; ++i)
        manyCats += "cat = Gear\n";
    manyCats += good.substr(good.find("[Gear]"));
    std::string manyItems = good;
    std::string extra;
    for (int i = 0; i < QvStoreCatalogue::MaxItems; ++i)
        extra += "Item = Helmet1\n";
    manyItems.insert(manyItems.find("Item = Helmet2"), extra);
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"no list", "[Gear]\nSubCat = Helmets\n"},
        {"missing category", replaced("cat = Tracks", "cat = Nowhere")},
        {"missing item", replaced("Item = Bike250", "Item = Nothing")},
        {"negative price", replaced("Price = 100", "Price = -5")},
        {"price not a number", replaced("Price = 100", "Price = 10x")},
        {"price too large", replaced("Price = 100", "Price = 1000000000")},
        {"unknown type", replaced("Type = Helmet\n", "Type = Hat\n")},
        {"long asset name", replaced("AssetName = K2R_helmet_01", "AssetName = " + std::string(81, 'a'))},
        {"too many categories", manyCats},
        {"too many items", manyItems},
    };
    for (const auto& c : cases) {
        engine::ParamFile file;
        file.loadText(c.text);
        QvStoreCatalogue catalogue;
        catalogue.categories.resize(2);
        std::string error;
        EXPECT_FALSE(catalogue.read(file, &error)) << c.what;
        EXPECT_TRUE(catalogue.categories.empty()) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    // Texts are cut, not refused.
    engine::ParamFile file;
    file.loadText(replaced("\"Red helmet\"", std::string(200, 'r')));
    QvStoreCatalogue catalogue;
    ASSERT_TRUE(catalogue.read(file, nullptr));
    EXPECT_EQ(catalogue.categories[0].subCategories[0].items[0].text.size(),
              std::size_t(QvStoreCatalogue::TextCapacity));
}

TEST(PointsStore, AnExactPriceBuysAndLeavesZeroOneLessIsRefused) {
    Store s;
    const QvStoreItem& helmet = s.item(0, 0, 0);
    ASSERT_TRUE(s.rules.forSale(helmet));
    s.profile.storePoints = 99;
    EXPECT_FALSE(s.rules.purchasable(helmet, 0, s.profile.storePoints));
    EXPECT_STREQ(s.rules.refusal(helmet, 0, 99).title, "STR_PURCHASE_NO_MONEY_TITLE");
    EXPECT_FALSE(s.rules.purchase(helmet, 0, s.profile));
    EXPECT_EQ(s.profile.storePoints, 99);
    EXPECT_TRUE(helmet.entry->isLocked());

    s.profile.storePoints = 100;
    EXPECT_TRUE(s.rules.purchase(helmet, 0, s.profile));
    EXPECT_EQ(s.profile.storePoints, 0);
    EXPECT_FALSE(helmet.entry->isLocked());
    // Owned now: the refusal names the item.
    s.profile.storePoints = 1000;
    const QvStoreRefusal owned = s.rules.refusal(helmet, 0, 1000);
    EXPECT_STREQ(owned.title, "STR_PURCHASE_ALREADY_HAVE_TITLE");
    EXPECT_STREQ(owned.dynamicId, "STR_DYN_ITEM_TO_BUY");
    EXPECT_EQ(owned.dynamicText, "Red helmet");
    EXPECT_FALSE(s.rules.purchase(helmet, 0, s.profile));
    EXPECT_EQ(s.profile.storePoints, 1000);
}

TEST(PointsStore, BikesNeedTheirClassExceptInTheThirdSubCategory) {
    Store s;
    s.profile.storePoints = 10000;
    const QvStoreItem& bike125 = s.item(1, 1, 0);
    const QvStoreItem& bike250 = s.item(1, 2, 0);
    ASSERT_TRUE(s.rules.forSale(bike125));
    ASSERT_TRUE(s.rules.forSale(bike250));
    ASSERT_TRUE(s.library.builtIn(1)->isLocked());
    EXPECT_STREQ(s.rules.refusal(bike125, 1, 10000).title, "STR_STORE_CLASS_IS_LOCKED_TITLE");
    EXPECT_FALSE(s.rules.purchase(bike125, 1, s.profile));
    // Sub-category 2 never asks for a class, even with its class switch locked.
    s.library.builtIn(2)->setLocked(true);
    EXPECT_TRUE(s.rules.purchasable(bike250, 2, 10000));
    // Too few points is told before the locked class.
    EXPECT_STREQ(s.rules.refusal(bike125, 1, 0).title, "STR_PURCHASE_NO_MONEY_TITLE");

    // Buying the class switch unlocks the class and its own entries.
    const QvStoreItem& class125 = s.item(1, 1, 1);
    EXPECT_TRUE(s.rules.purchase(class125, 1, s.profile));
    EXPECT_EQ(s.profile.storePoints, 9500);
    EXPECT_FALSE(s.library.builtIn(1)->isLocked());
    EXPECT_FALSE(s.entry("QV_S_125_TR125RZUV1")->isLocked());
    EXPECT_FALSE(s.rules.forSale(bike125));
}

TEST(PointsStore, TrackItemsSellTheirActivities) {
    Store s;
    s.profile.storePoints = 1000;
    QvTrackInfo* valley = s.tracks.findTrackByName("Valley");
    ASSERT_NE(valley, nullptr);
    const QvStoreItem& climb = s.item(2, 0, 0);
    const QvStoreItem& shortTrack = s.item(2, 0, 1);
    EXPECT_EQ(QvStoreRules::trackOf(climb), valley);
    ASSERT_TRUE(s.rules.forSale(climb));
    ASSERT_TRUE(s.rules.forSale(shortTrack));

    // A locked track refuses its items with its name.
    valley->entry->setLocked(true);
    const QvStoreRefusal locked = s.rules.refusal(climb, 0, 1000);
    EXPECT_STREQ(locked.title, "STR_STORE_TRACK_IS_LOCKED_TITLE");
    EXPECT_STREQ(locked.dynamicId, "STR_DYN_TRACK_IS_LOCKED");
    EXPECT_EQ(locked.dynamicText, "The Valley");
    valley->entry->setLocked(false);

    EXPECT_TRUE(s.rules.purchase(climb, 0, s.profile));
    EXPECT_EQ(s.profile.storePoints, 950);
    EXPECT_FALSE(valley->findActivityByType(ActivityHillClimb)->isLocked());
    EXPECT_FALSE(valley->findActivityByType(ActivityHillClimbWaypoint)->isLocked());
    EXPECT_TRUE(valley->findActivityByType(ActivityShortTrack)->isLocked());
    EXPECT_FALSE(s.rules.forSale(climb));
    EXPECT_TRUE(s.rules.purchase(shortTrack, 0, s.profile));
    EXPECT_FALSE(valley->findActivityByType(ActivityShortTrack)->isLocked());
}

TEST(PointsStore, SuperMotoNeedsItsSwitchAndTheSwitchUnlocksSm01) {
    Store s;
    s.profile.storePoints = 1000;
    QvAssetEntry* sm01 = s.entry("SM01");
    ASSERT_NE(sm01, nullptr);
    sm01->setLocked(true);
    const QvStoreItem& track = s.item(2, 0, 2);
    const QvStoreItem& moto = s.item(2, 0, 3);
    ASSERT_TRUE(s.library.builtIn(14)->isLocked());
    ASSERT_TRUE(s.rules.forSale(track));
    EXPECT_STREQ(s.rules.refusal(track, 0, 1000).title, "STR_STORE_SUPERMOTO_IS_LOCKED_TITLE");
    EXPECT_TRUE(s.rules.purchase(moto, 0, s.profile));
    EXPECT_FALSE(s.library.builtIn(14)->isLocked());
    EXPECT_FALSE(sm01->isLocked());
    EXPECT_EQ(s.profile.storePoints, 920);
    // The track is owned with it: nothing left to sell.
    EXPECT_FALSE(s.rules.forSale(track));
}

TEST(PointsStore, ItemTypeNamesAndFolders) {
    const struct {
        const char* name;
        int type;
        const char* folder;
    } cases[] = {{"icon", StoreIcon, "UI\\Tex\\"},
                 {"GEAR", StoreGear, "Rider\\Tex\\"},
                 {"Goggles", StoreGoggles, "Rider\\Tex\\"},
                 {"ATV", StoreAtv, ""},
                 {"Machine", StoreMachine, ""},
                 {"SuperMoto", StoreSuperMoto, "UI\\Tex\\"},
                 {"Pro", StorePro, ""},
                 {"", -1, ""},
                 {"Helmets", -1, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(storeItemTypeFromName(c.name), c.type) << c.name;
        EXPECT_STREQ(storeItemTextureFolder(c.type), c.folder) << c.name;
    }
}

} // namespace
} // namespace game
