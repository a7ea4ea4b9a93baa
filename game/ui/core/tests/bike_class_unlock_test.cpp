// The bike classes a menu visit unlocks: one class a visit by the completion, the popup only
// when the challenges' reward did not come with it.
#include "game/ui/core/qv_bike_class_unlock.h"

#include "engine/core/data/param_file.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/ui/ui_page.h"
#include "game/shell/catalogues/qv_assets.h"
#include "game/shell/qv_settings.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/flows/qv_ui_pages_popup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace game {
namespace {

// Built-ins only, and one challenge not yet done (or none: every challenge done).
struct Catalogue {
    QvSettings settings;
    QvAssetLibrary library{&settings};
    engine::ParamFile vehicles, gear, riders, challenges;
    explicit Catalogue(bool oneChallenge) {
        riders.loadText("[Riders]\nRider = Tom\n");
        if (oneChallenge)
            challenges.loadText("[Challenges]\nChallenge = \"Dust Devil\"\n[Dust Devil]\nEnv = Valley\n"
                                "Activity = LapRace\nRider = Tom\nNumLaps = 2\n");
        library.loadCatalogues(&vehicles, &gear, &riders, &challenges);
    }
    bool locked(int reward) const { return library.builtIn(reward)->isLocked(); }
};

TEST(BikeClassUnlock, OneClassAVisitFromItsCompletion) {
    struct Case {
        float percent;
        int first, second; // the class rewards of two visits
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const Case c :
         {Case{0, -1, -1}, Case{29.9f, -1, -1}, Case{30, 1, -1}, Case{59.9f, 1, -1}, Case{65, 1, 3},
          Case{100, 1, 3}, Case{nan, -1, -1}, Case{-inf, -1, -1}, Case{inf, -1, -1}}) {
        SCOPED_TRACE(c.percent);
        Catalogue cat(true);
        ASSERT_TRUE(cat.locked(1));
        ASSERT_TRUE(cat.locked(3));
        const QvBikeClassUnlock a = offerBikeClassUnlock(cat.library, c.percent);
        EXPECT_EQ(a.classReward, c.first);
        EXPECT_EQ(a.popup, c.first >= 0);
        EXPECT_FALSE(a.challengesUnlocked);
        const QvBikeClassUnlock b = offerBikeClassUnlock(cat.library, c.percent);
        EXPECT_EQ(b.classReward, c.second);
        EXPECT_EQ(cat.locked(1), c.first < 0);
        EXPECT_EQ(cat.locked(3), c.second < 0);
        EXPECT_EQ(offerBikeClassUnlock(cat.library, c.percent).classReward, -1) << "nothing left to unlock";
        EXPECT_TRUE(cat.locked(0));
    }
    Catalogue cat(true);
    EXPECT_STREQ(offerBikeClassUnlock(cat.library, 65).classText, "STR_CHAMP_BIKE_CLASS_125CC");
    EXPECT_STREQ(offerBikeClassUnlock(cat.library, 65).classText, "STR_EVENT_OPTIONS_VALUE_500CC");
}

// Every challenge done: its reward unlocks once and the visit shows no popup, the class
// unlocked with it or not.
TEST(BikeClassUnlock, TheChallengesRewardEndsTheOfferWithoutAPopup) {
    Catalogue cat(false);
    ASSERT_TRUE(cat.locked(0));
    const QvBikeClassUnlock a = offerBikeClassUnlock(cat.library, 40);
    EXPECT_EQ(a.classReward, 1);
    EXPECT_TRUE(a.challengesUnlocked);
    EXPECT_FALSE(a.popup);
    EXPECT_FALSE(cat.locked(0));
    const QvBikeClassUnlock b = offerBikeClassUnlock(cat.library, 70);
    EXPECT_EQ(b.classReward, 3);
    EXPECT_FALSE(b.challengesUnlocked);
    EXPECT_TRUE(b.popup);
}

// The menus' offer: only in the front end, outside a network game, with a profile to read;
// the popup asked for once a class unlocks.
TEST(BikeClassUnlock, TheMenusOfferItOnlyInTheFrontEndOutsideANetworkGame) {
    Catalogue cat(true);
    ASSERT_EQ(QvAssetLibrary::current(), &cat.library);
    QvUIManager manager;
    manager.init(1);
    int popups = 0;
    manager.onBikeClassPopup = [&](const QvBikeClassUnlock& offer) {
        ++popups;
        EXPECT_EQ(offer.classReward, QvBikeClassUnlock::Reward125);
    };
    manager.uiMode = QvUIModeFrontEnd;
    EXPECT_EQ(manager.offerBikeClassUnlock().classReward, -1) << "no profile";
    manager.profileCompletion = [] { return 45.0f; };
    manager.uiMode = QvUIModeRace;
    EXPECT_EQ(manager.offerBikeClassUnlock().classReward, -1) << "in a race";
    manager.uiMode = QvUIModeFrontEnd;
    for (int mode : {1, 2}) {
        cat.settings.networkMode = mode;
        EXPECT_EQ(manager.offerBikeClassUnlock().classReward, -1) << "network mode " << mode;
    }
    cat.settings.networkMode = 3; // left the network game
    EXPECT_TRUE(cat.locked(1));
    EXPECT_EQ(manager.offerBikeClassUnlock().classReward, QvBikeClassUnlock::Reward125);
    EXPECT_FALSE(cat.locked(1));
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(manager.offerBikeClassUnlock().classReward, -1);
    EXPECT_EQ(popups, 1);
}

// Without a listener of its own the offer shows the congratulations on "Popup", one button,
// in the built-in front end's texts, the class named in them; while that popup is up the
// next visit offers nothing.
TEST(BikeClassUnlock, AClassUnlockedShowsTheCongratulationsPopup) {
    engine::test::FileSystemFixture files;
    ASSERT_GE(files.paks->addArchive(std::string(KESTRUN_DATA) + "/FrontEnd.pak"), 0);
    Catalogue cat(true);
    QvUIManager manager;
    manager.init(1);
    ASSERT_GT(manager.loadTextTables("Loc\\frontend.lst", 0), 0);
    engine::ParamFile pages;
    pages.loadText("[Main Menu]\nlayer = x\n[Popup]\nlayer = x\n");
    manager.loadPages(pages);
    manager.uiMode = QvUIModeFrontEnd;
    manager.profileCompletion = [] { return 70.0f; };
    manager.pushPage("Main Menu", 0);
    manager.tick(0);
    EXPECT_EQ(manager.offerBikeClassUnlock().classReward, QvBikeClassUnlock::Reward125);
    manager.tick(0);
    auto* popup = dynamic_cast<QvPagePopup*>(manager.getTopPage(0));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->buttonCount(), 1);
    EXPECT_EQ(popup->resultOf(0), QvPagePopup::ResultMessage);
    EXPECT_EQ(popup->titleText(), "Congratulations!");
    EXPECT_EQ(popup->messageText(), "You unlocked the 125cc bike class.");
    EXPECT_EQ(manager.offerBikeClassUnlock().classReward, -1) << "the popup is up";
    EXPECT_TRUE(cat.locked(3));
}

} // namespace
} // namespace game
