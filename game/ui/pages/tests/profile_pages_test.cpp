#include "game/ui/pages/qv_pages_profile.h"

#include "engine/core/data/param_file.h"
#include "engine/ui/ui_list_container.h"
#include "game/shell/profile/qv_profile.h"
#include "game/shell/qv_settings.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/flows/qv_ui_pages_popup.h"
#include "game/ui/pages/qv_pages_services.h"
#include "game/ui/pages/tests/given_list_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace game {
namespace {

TEST(ProfileFigures, PercentsTakeOneDecimalAndNoNumberShowsNone) {
    struct Case {
        float value;
        const char* text;
    };
    for (const Case c : {Case{0, "0.0%"}, Case{12.345f, "12.3%"}, Case{100, "100.0%"}, Case{99.96f, "100.0%"},
                         Case{std::nanf(""), "0.0%"}, Case{std::numeric_limits<float>::infinity(), "0.0%"},
                         Case{1e30f, "1000.0%"}})
        EXPECT_EQ(qvPercentText(c.value), c.text) << c.value;
}

TEST(ProfileFigures, TheLastVehicleIsNamedOrDashedWithoutOne) {
    // No table: nothing to name any type by.
    for (const int type : {-1, 0, 8, 9, 10})
        EXPECT_EQ(qvVehicleTypeText(nullptr, type), "---");
    QvProfileHeader header;
    header.overall = 50;
    header.supercrossAtv = 25.25f;
    header.catalogue = 3;
    const auto figures = qvProfileFigures(header, nullptr);
    EXPECT_EQ(figures[0], "50.0%");
    EXPECT_EQ(figures[2], "25.2%");
    EXPECT_EQ(figures[6], "---");
    EXPECT_EQ(figures[7], "3.0%");
}

TEST(ProfileFigures, ANameNeedsMoreThanSpaces) {
    for (const char* blank : {"", " ", "       ", static_cast<const char*>(nullptr)})
        EXPECT_FALSE(qvNameHasText(blank));
    for (const char* name : {"A", " A ", "PLAYER1"})
        EXPECT_TRUE(qvNameHasText(name));
}

// The keyboard as the text-entry page reads it.
class FakeKeyboard : public engine::UIComponent, public QvTextEntryKeyboard {
public:
    bool cursorOnDoneKey() const override { return onDone; }
    int keyModeCount() const override { return 1; }
    int keyMode() const override { return 0; }
    void setKeyMode(int) override {}
    const char* text() const override { return typed.c_str(); }
    void setText(const char* t) override { typed = t ? t : ""; }
    bool onDone = true;
    std::string typed;
};

template <class Page> class WithKeyboard : public Page {
public:
    using Page::Page;
    void onLoaded() override {
        Page::onLoaded();
        this->keyboard_ = &keys;
    }
    FakeKeyboard keys;
};

using ProfileWithList = test::WithGivenList<QvProfileMemoryOptions>;

class ProfileManager : public QvUIManager {
public:
    engine::UIPage* createPage(std::string_view name, engine::ParamFile& cfg) override {
        if (name == "Save Profile") return new WithKeyboard<QvPageSaveProfile>(*this);
        if (name == "Create Profile") return new WithKeyboard<QvPageCreateProfile>(*this);
        if (name == "Profile") return new ProfileWithList(*this);
        return QvUIManager::createPage(name, cfg);
    }
};

class ProfilePages : public ::testing::Test {
protected:
    void SetUp() override {
        qvPagesServices() = {};
        qvPagesServices().profile = &profile;
        qvPagesServices().startChart = [this](engine::FlowChart& chart) { started.push_back(&chart); };
        qvPagesServices().resetUnlocks = [this] { ++unlockResets; };
        std::snprintf(profile.name, sizeof profile.name, "%s", "OLD");
        ui.init(1);
        ui.uiMode = QvUIModeFrontEnd;
        engine::ParamFile cfg;
        cfg.loadText("[Profile]\n[Save Profile]\n[Create Profile]\n[Popup]\n");
        ui.loadPages(cfg);
    }
    void TearDown() override { qvPagesServices() = {}; }
    template <class T> WithKeyboard<T>* page(const char* name) {
        return static_cast<WithKeyboard<T>*>(ui.findPage(name));
    }
    std::vector<std::string> stack() const {
        std::vector<std::string> out;
        const engine::UIPageStack* s = ui.getPageStack(0);
        for (int i = s->count() - 1; i >= 0; --i)
            out.push_back(s->pageAt(i)->name());
        return out;
    }
    void show(const char* name) {
        ui.pushPage(name, 0);
        ui.tick(0);
    }

    QvSettings settings;
    QvProfile profile;
    ProfileManager ui;
    std::vector<engine::FlowChart*> started;
    int unlockResets = 0;
};

TEST_F(ProfilePages, ABlankNameIsRefusedAndTheKeyboardKeepsIt) {
    for (const char* name : {"Save Profile", "Create Profile"}) {
        show(name);
        auto* entry = static_cast<QvProfileNameEntry*>(ui.findPage(name));
        FakeKeyboard* keys = std::string(name) == "Save Profile" ? &page<QvPageSaveProfile>(name)->keys
                                                                 : &page<QvPageCreateProfile>(name)->keys;
        EXPECT_EQ(keys->typed, "OLD");
        keys->typed = "   ";
        entry->onAccept(nullptr);
        ui.tick(0);
        auto* popup = dynamic_cast<QvPagePopup*>(ui.getTopPage(0));
        ASSERT_NE(popup, nullptr) << name;
        EXPECT_EQ(popup->userValue, std::string(name) == "Save Profile" ? 0 : 1);
        EXPECT_EQ(keys->typed, "   ");
        EXPECT_TRUE(started.empty());
        EXPECT_STREQ(profile.name, "OLD");
        entry->onPopupResult(popup, QvPagePopup::ResultMessage);
        ui.tick(0);
        EXPECT_EQ(stack(), std::vector<std::string>{name});
        ui.popAllPages(0, 0);
        ui.tick(0);
    }
}

TEST_F(ProfilePages, AcceptWaitsForTheDoneKey) {
    show("Save Profile");
    auto* save = page<QvPageSaveProfile>("Save Profile");
    save->keys.onDone = false;
    save->keys.typed = "NEW";
    save->onAccept(nullptr);
    EXPECT_TRUE(started.empty());
    save->fromMouse = true;
    save->onAccept(nullptr);
    EXPECT_EQ(started.size(), 1u);
}

TEST_F(ProfilePages, ASaveWritesSevenCharactersAndADeclinedSaveKeepsTheOldName) {
    show("Save Profile");
    auto* save = page<QvPageSaveProfile>("Save Profile");
    save->keys.typed = "ABCDEFGHIJ";
    save->onAccept(nullptr);
    ui.tick(0);
    EXPECT_STREQ(profile.name, "ABCDEFG");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], &save->saveChart());
    EXPECT_TRUE(stack().empty());
    save->saveChart().result = QvResultDeclined;
    save->onFlowChartDone(&save->saveChart());
    ui.tick(0);
    EXPECT_STREQ(profile.name, "OLD");
    EXPECT_EQ(stack(), std::vector<std::string>{"Profile"});
    // A save that went through keeps the new name.
    ui.popAllPages(0, 0);
    show("Save Profile");
    save->keys.typed = "NEWNAME";
    save->onAccept(nullptr);
    save->saveChart().result = QvResultDone;
    save->onFlowChartDone(&save->saveChart());
    EXPECT_STREQ(profile.name, "NEWNAME");
}

TEST_F(ProfilePages, NoOnTheCreateWarningChangesNothing) {
    settings.brakeGyro = 0;
    profile.storePoints = 77;
    show("Create Profile");
    auto* create = page<QvPageCreateProfile>("Create Profile");
    create->keys.typed = "FRESH";
    create->onAccept(nullptr);
    ui.tick(0);
    auto* popup = dynamic_cast<QvPagePopup*>(ui.getTopPage(0));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(stack(), std::vector<std::string>{"Popup"});
    create->onPopupResult(popup, QvPagePopup::ResultSecond);
    ui.tick(0);
    EXPECT_EQ(stack(), std::vector<std::string>{"Profile"});
    EXPECT_STREQ(profile.name, "OLD");
    EXPECT_EQ(profile.storePoints, 77);
    EXPECT_EQ(settings.brakeGyro, 0);
    EXPECT_EQ(unlockResets, 0);
    EXPECT_TRUE(started.empty());
}

TEST_F(ProfilePages, YesResetsProgressAndSettingsBeforeTheSave) {
    settings.brakeGyro = 0;
    settings.customization[0].vehicle.vehicleType = 4;
    profile.storePoints = 77;
    show("Create Profile");
    auto* create = page<QvPageCreateProfile>("Create Profile");
    create->keys.typed = "FRESH";
    create->onAccept(nullptr);
    ui.tick(0);
    auto* popup = dynamic_cast<QvPagePopup*>(ui.getTopPage(0));
    ASSERT_NE(popup, nullptr);
    create->onPopupResult(popup, QvPagePopup::ResultFirst);
    ui.tick(0);
    EXPECT_EQ(unlockResets, 1);
    EXPECT_EQ(settings.brakeGyro, 1);
    EXPECT_EQ(settings.customization[0].vehicle.vehicleType, 0);
    EXPECT_EQ(settings.customization[0].vehicle.bikeClass, 2);
    EXPECT_EQ(profile.storePoints, 0);
    EXPECT_STREQ(profile.name, "FRESH");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(create->saveChart().chartId, QvPageCreateProfile::NewProfileChartId);
    create->onFlowChartDone(&create->saveChart());
    ui.tick(0);
    EXPECT_EQ(stack(), std::vector<std::string>{"Profile"});
}

TEST_F(ProfilePages, TheProfilePageStartsItsFlowsAndComesBackAfterEach) {
    engine::UIListContainer list;
    engine::UIComponent lines[4];
    const char* names[] = {"Load", "Save", "Delete", "Create"};
    auto* options = static_cast<ProfileWithList*>(ui.findPage("Profile"));
    show("Profile");
    for (int i = 0; i < 4; ++i) {
        lines[i].setName(names[i]);
        list.addChild(&lines[i]);
    }
    options->setList(&list);
    list.setSelectedIndex(0);
    options->goToNextPage();
    ui.tick(0);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], &options->loadChart());
    EXPECT_TRUE(stack().empty());
    options->enteredForward = 0;
    options->loadChart().result = QvResultDone;
    options->onFlowChartDone(&options->loadChart());
    ui.tick(0);
    EXPECT_EQ(stack(), std::vector<std::string>{"Profile"});
    EXPECT_EQ(options->enteredForward, 1);
    list.setSelectedIndex(2);
    options->goToNextPage();
    EXPECT_EQ(started.back(), &options->deleteChart());
    ui.tick(0);
    // Save asks first; yes opens the name page, no saves at once.
    show("Profile");
    list.setSelectedIndex(1);
    options->goToNextPage();
    ui.tick(0);
    auto* popup = dynamic_cast<QvPagePopup*>(ui.getTopPage(0));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->userValue, 0);
    options->onPopupResult(popup, QvPagePopup::ResultFirst);
    ui.tick(0);
    EXPECT_EQ(stack().back(), "Save Profile");
    show("Popup");
    options->onPopupResult(popup, QvPagePopup::ResultSecond);
    EXPECT_EQ(started.back(), &options->saveChart());
    list.setSelectedIndex(3);
    options->chooseNextPage();
    EXPECT_EQ(options->nextPage, "Create Profile");
    options->setList(nullptr);
    for (auto& line : lines)
        list.removeChild(&line);
}

// An interface without the save's name page: yes on the save question brings the profile
// page back rather than leaving nothing on the screen.
TEST_F(ProfilePages, YesToTheSaveQuestionWithoutTheNamePageComesBackToTheProfilePage) {
    QvUIManager bare;
    bare.init(1);
    bare.uiMode = QvUIModeFrontEnd;
    engine::ParamFile cfg;
    cfg.loadText("[Profile]\n[Popup]\n");
    bare.loadPages(cfg);
    auto* options = dynamic_cast<QvProfileMemoryOptions*>(bare.findPage("Profile"));
    auto* popup = dynamic_cast<QvPagePopup*>(bare.findPage("Popup"));
    ASSERT_NE(options, nullptr);
    ASSERT_NE(popup, nullptr);
    bare.pushPage("Popup", 0);
    bare.tick(0);
    popup->userValue = 0;
    options->onPopupResult(popup, QvPagePopup::ResultFirst);
    bare.tick(0);
    ASSERT_NE(bare.getTopPage(0), nullptr);
    EXPECT_EQ(bare.getTopPage(0)->name(), "Profile");
    EXPECT_EQ(bare.getPageStack(0)->count(), 1);
}

} // namespace
} // namespace game
