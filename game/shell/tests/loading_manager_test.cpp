// The loading screens by kind: the pictures and icons of each, the title picture only on the
// run's first front-end screen, the freestyle icon only on the first freestyle load (or none
// when the profile's switch marks it seen), the icon-only kinds, and the screen that ends.
#include "game/shell/qv_loading_manager.h"

#include "engine/pc/xbox_loading_icon.h"
#include "engine/render/loading_icon.h"
#include "game/shell/qv_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game {
namespace {

class RecordingLoading : public QvLoadingManager {
public:
    using QvLoadingManager::QvLoadingManager;
    std::vector<std::string> pictures, icons;

protected:
    void drawPicture(const std::string& name, const std::string& bundle) override {
        pictures.push_back(bundle.empty() ? name : name + " in " + bundle);
    }
    engine::LoadingIcon* startIcon(const std::string& name) override {
        icons.push_back(name);
        return new pc::XboxLoadingIcon();
    }
};

TEST(LoadingManager, EachKindShowsItsPictureAndIcon) {
    struct Case {
        int kind;
        const char* picture; // "" none
        const char* icon;
    };
    const Case cases[] = {
        {1, "titlescreen in UI\\Res\\titlescreen.res", "ld_logo"},
        {1, "ld_logo in UI\\Res\\ld_logo.res", "ld_logo"},
        {2, "ld_logo", "ld_logo"},
        {2, "ld_logo", "ld_logo"},
        {3, "ld_logo", "ld_free"},
        {3, "ld_logo", "ld_logo"},
        {4, "titlescreen in titlescreen.res", "ld_boot"},
        {5, "", "ld_gear"},
        {6, "", "ld_gear_02"},
    };
    QvSettings settings;
    RecordingLoading loading(&settings);
    pc::loadingTitlePicture() = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        loading.pictures.clear();
        loading.icons.clear();
        loading.showScreen(c.kind);
        EXPECT_EQ(loading.currentKind(), c.kind);
        EXPECT_TRUE(loading.iconRunning());
        ASSERT_EQ(loading.icons.size(), 1u);
        EXPECT_EQ(loading.icons[0], c.icon);
        if (*c.picture) {
            ASSERT_EQ(loading.pictures.size(), 1u);
            EXPECT_EQ(loading.pictures[0], c.picture);
            ASSERT_NE(loading.screen(), nullptr);
            EXPECT_EQ(loading.screen()->kind, c.kind);
        } else {
            EXPECT_TRUE(loading.pictures.empty());
            EXPECT_EQ(loading.screen(), nullptr);
        }
        if (c.kind == 1 && std::string(c.picture).starts_with("titlescreen")) {
            EXPECT_TRUE(pc::loadingTitlePicture()) << "the icon draws the title picture once";
            pc::loadingTitlePicture() = false;
        }
        loading.deactivate();
        EXPECT_FALSE(loading.iconRunning());
        EXPECT_EQ(loading.screen(), nullptr);
        EXPECT_EQ(loading.firstChild(), nullptr);
    }
    EXPECT_EQ(settings.loadingScreensShown[0], 1);
    EXPECT_EQ(settings.loadingScreensShown[1], 1);
}

TEST(LoadingManager, KindZeroAndUnknownKindsChangeNothing) {
    RecordingLoading loading;
    loading.showScreen(2);
    for (int kind : {0, -1, 7}) {
        loading.showScreen(kind);
        EXPECT_EQ(loading.requestedKind(), kind);
        EXPECT_EQ(loading.currentKind(), 2);
        EXPECT_TRUE(loading.iconRunning());
    }
    EXPECT_EQ(loading.icons.size(), 1u);
}

TEST(LoadingManager, TheProfilesSwitchMarksTheFreestyleScreenSeen) {
    QvSettings settings;
    settings.loadingScreenSwitch = 1;
    RecordingLoading loading(&settings);
    loading.showScreen(3);
    ASSERT_EQ(loading.icons.size(), 1u);
    EXPECT_EQ(loading.icons[0], "ld_logo");
}

TEST(LoadingManager, AScreenReplacesTheOneBefore) {
    RecordingLoading loading;
    loading.showScreen(2);
    loading.showScreen(5);
    EXPECT_EQ(loading.screen(), nullptr) << "the racing screen went with its icon";
    EXPECT_EQ(loading.icons.size(), 2u);
    loading.showScreen(2);
}

} // namespace
} // namespace game
