// The game's UI object: a front end that the content does not have is not loaded, and
// leaves nothing behind in the tree; the loading screens it is asked for.
#include "game/ui/qv_ui.h"

#include "engine/audio/tests/scape_test_support.h"
#include "engine/core/data/bundle_writer.h"
#include "engine/core/data/localization_writer.h"
#include "engine/core/data/pak_writer.h"
#include "engine/core/data/word_filter.h"
#include "engine/core/game_object.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/pc/display_mode.h"
#include "engine/pc/xbox_camera.h"
#include "engine/render/tests/render_test_support.h"
#include "engine/ui/ui_3d_scene.h"
#include "engine/ui/ui_file_writer.h"
#include "engine/ui/ui_page.h"
#include "engine/ui/ui_user.h"
#include "game/shell/network/qv_network_services.h"
#include "game/shell/qv_settings.h"
#include "game/ui/core/qv_ui_audio.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/qv_front_end_pages.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace game {
namespace {

std::vector<std::uint8_t> uiFile(const std::vector<engine::UIFileSection>& sections) {
    std::string text;
    EXPECT_TRUE(engine::writeUIFile(sections, text));
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

TEST(QvUI, AFrontEndTheContentDoesNotHaveIsNotLoaded) {
    engine::GameObject root(true);
    QvUI ui(&root);
    for (int mode : {1, 0, 2}) {
        SCOPED_TRACE(mode);
        EXPECT_FALSE(ui.loadUI(mode, "Main", "ZUV Splash", "FrontEnd"));
        EXPECT_EQ(ui.manager(), nullptr);
        EXPECT_EQ(root.firstChild(), nullptr);
    }
    ui.unloadUI();
}

// The files of a least working front end: the splash and the main menu, each on a layer of
// its own that the group "Main" loads, the menu's with its six rows.
using FrontEndFiles = std::map<std::string, std::vector<engine::UIFileSection>>;
FrontEndFiles workingFrontEnd() {
    std::vector<engine::UIFileSection> menu = {
        {"Root", {{"Type", "UIContainer"}, {"component", "MenuItems"}}},
        {"MenuItems", {{"Type", "UIListContainer"}}}};
    for (int i = 0; i < QvPageMainMenu::RowCount; ++i) {
        const std::string item = "Item" + std::to_string(i);
        menu[1].keys.push_back({"component", item});
        menu.push_back({item, {{"Type", "UIContainer"}}});
    }
    return {{"UI\\FrontEnd.pag",
             {{"Layers", {{"layer", "Splash, Splash"}, {"layer", "MainMenu, MainMenu"}}},
              {"ZUV Splash", {{"layer", "Splash, Splash"}}},
              {"Main Menu", {{"layer", "MainMenu, MainMenu"}}}}},
            {"UI\\FrontEnd.lod", {{"Main", {{"layer", "Splash"}, {"layer", "MainMenu"}}}}},
            {"UI\\Splash.lyr", {{"Root", {{"Type", "UIContainer"}}}}},
            {"UI\\MainMenu.lyr", menu}};
}

// The interface's bundle holds the page list and the groups; the group's own bundle the
// layers (read when the group loads). A file named with no sections is left out.
// A layer file goes with both: the interface reads its layout, the group its components.
void addFrontEnd(engine::test::FileSystemFixture& files, const FrontEndFiles& front,
                 std::vector<std::pair<std::string, std::vector<std::uint8_t>>> more = {}) {
    engine::BundleWriter ui, group;
    for (const auto& [name, sections] : front) {
        if (sections.empty()) continue;
        ui.add(name, uiFile(sections));
        if (name.ends_with(".lyr")) group.add(name, uiFile(sections));
    }
    engine::PakWriter pak;
    pak.add("data\\UI\\FrontEnd.res", ui.build({}));
    pak.add("data\\UI\\Group_Main.res", group.build({}));
    for (auto& [name, bytes] : more)
        pak.add(name, std::move(bytes));
    files.addPak(pak, "ui.pak");
}

// A front end the content has: its interface and group load, its first page opens for the
// first user, and the manager joins the tree until the interface is let go.
TEST(QvUI, AFrontEndTheContentHasOpensItsFirstPage) {
    engine::test::FileSystemFixture files;
    addFrontEnd(files, workingFrontEnd());
    engine::GameObject root(true);
    QvUI ui(&root);
    ASSERT_TRUE(ui.loadUI(1, "Main", "ZUV Splash", "FrontEnd"));
    ASSERT_NE(ui.manager(), nullptr);
    EXPECT_EQ(root.firstChild(), ui.manager());
    root.tick(0); // the push takes effect on the manager's tick
    ASSERT_NE(ui.manager()->getTopPage(0), nullptr);
    EXPECT_EQ(ui.manager()->getTopPage(0), ui.manager()->findPage("ZUV Splash"));
    // Loaded again at another page, the interface before is let go first.
    ASSERT_TRUE(ui.loadUI(1, "Main", "Main Menu", "FrontEnd"));
    root.tick(0);
    EXPECT_EQ(ui.manager()->getTopPage(0), ui.manager()->findPage("Main Menu"));
    ui.unloadUI();
    EXPECT_EQ(ui.manager(), nullptr);
    EXPECT_EQ(root.firstChild(), nullptr);
}

// A front end that is there but damaged or short of a file cannot leave the player on a
// screen with nothing to choose: loading it fails and says which file is to blame, for every
// file of the interface, whichever page it opens at.
TEST(QvUI, ADamagedFrontEndSaysWhichFileKeepsItFromAWorkingPage) {
    struct Case {
        const char* what;
        std::function<void(FrontEndFiles&)> damage;
        const char* file;
    };
    const auto section = [](FrontEndFiles& f, const char* file, const char* name) -> engine::UIFileSection& {
        for (engine::UIFileSection& s : f[file])
            if (s.name == name) return s;
        ADD_FAILURE() << name;
        return f[file].front();
    };
    const Case cases[] = {
        {"the first page's name damaged",
         [&](FrontEndFiles& f) { section(f, "UI\\FrontEnd.pag", "ZUV Splash").name = "ZUV Sp1ash"; },
         "UI\\FrontEnd.pag"},
        {"no main menu after the splash",
         [&](FrontEndFiles& f) { section(f, "UI\\FrontEnd.pag", "Main Menu").name = "Main"; },
         "UI\\FrontEnd.pag"},
        {"an empty page list",
         [](FrontEndFiles& f) {
             f["UI\\FrontEnd.pag"] = {{"Layers", {}}};
         },
         "UI\\FrontEnd.pag"},
        {"no page list", [](FrontEndFiles& f) { f["UI\\FrontEnd.pag"].clear(); }, "UI\\FrontEnd.pag"},
        {"a page without layers",
         [&](FrontEndFiles& f) { section(f, "UI\\FrontEnd.pag", "Main Menu").keys.clear(); },
         "UI\\FrontEnd.pag"},
        {"a page's undeclared layer",
         [&](FrontEndFiles& f) { section(f, "UI\\FrontEnd.pag", "Layers").keys.pop_back(); },
         "UI\\FrontEnd.pag"},
        {"no groups", [](FrontEndFiles& f) { f["UI\\FrontEnd.lod"].clear(); }, "UI\\FrontEnd.lod"},
        {"the group's name damaged",
         [&](FrontEndFiles& f) { section(f, "UI\\FrontEnd.lod", "Main").name = "Mian"; }, "UI\\FrontEnd.lod"},
        {"the group without the menu's layer",
         [&](FrontEndFiles& f) { section(f, "UI\\FrontEnd.lod", "Main").keys.pop_back(); },
         "UI\\FrontEnd.lod"},
        {"no menu layer file", [](FrontEndFiles& f) { f["UI\\MainMenu.lyr"].clear(); }, "UI\\MainMenu.lyr"},
        {"the menu layer's root damaged",
         [&](FrontEndFiles& f) { section(f, "UI\\MainMenu.lyr", "Root").name = "Rot"; }, "UI\\MainMenu.lyr"},
        {"a menu without its rows",
         [&](FrontEndFiles& f) { section(f, "UI\\MainMenu.lyr", "MenuItems").keys.resize(3); },
         "UI\\MainMenu.lyr"},
        {"no splash layer file", [](FrontEndFiles& f) { f["UI\\Splash.lyr"].clear(); }, "UI\\Splash.lyr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::test::FileSystemFixture files;
        FrontEndFiles front = workingFrontEnd();
        c.damage(front);
        addFrontEnd(files, front);
        engine::GameObject root(true);
        QvUI ui(&root);
        EXPECT_FALSE(ui.loadUI(1, "Main", "ZUV Splash", "FrontEnd"));
        EXPECT_NE(ui.loadError().find(c.file), std::string::npos) << ui.loadError();
        EXPECT_EQ(ui.manager(), nullptr);
        EXPECT_EQ(root.firstChild(), nullptr);
    }
    // The intact front end opens at either page, and says nothing.
    engine::test::FileSystemFixture files;
    addFrontEnd(files, workingFrontEnd());
    engine::GameObject root(true);
    QvUI ui(&root);
    for (const char* first : {"ZUV Splash", "Main Menu"}) {
        EXPECT_TRUE(ui.loadUI(1, "Main", first, "FrontEnd")) << first << ": " << ui.loadError();
        EXPECT_EQ(ui.loadError(), "");
    }
    // Without any front end there is nothing to blame.
    QvUI none;
    engine::test::FileSystemFixture empty;
    EXPECT_FALSE(none.loadUI(1, "Main", "ZUV Splash", "NoSuchInterface"));
    EXPECT_EQ(none.loadError(), "");
}

// The UI object makes its one manager before anything loads and keeps it, with its audio
// record, through every load, failed load and unload; only while an interface is loaded is
// it handed out and in the tree.
TEST(QvUI, KeepsOneManagerForItsLifeThroughLoadsAndUnloads) {
    engine::test::FileSystemFixture files;
    addFrontEnd(files, workingFrontEnd());
    engine::GameObject root(true);
    QvUI ui(&root);
    QvUIManager* const kept = &ui.uiManager();
    EXPECT_EQ(qvUIGlobals().audio, &kept->audio());
    EXPECT_FALSE(ui.uiLoaded());
    EXPECT_EQ(ui.netManager(), nullptr);
    for (const char* first : {"ZUV Splash", "Main Menu", "ZUV Splash"}) {
        SCOPED_TRACE(first);
        ASSERT_TRUE(ui.loadUI(1, "Main", first, "FrontEnd"));
        EXPECT_EQ(ui.manager(), kept);
        EXPECT_EQ(root.firstChild(), kept);
        EXPECT_EQ(kept->uiMode, QvUIModeFrontEnd);
        ui.unloadUI();
        EXPECT_FALSE(ui.uiLoaded());
        EXPECT_EQ(ui.manager(), nullptr);
        EXPECT_EQ(&ui.uiManager(), kept);
        EXPECT_EQ(root.firstChild(), nullptr);
        EXPECT_EQ(kept->getPageCount(), 0);
    }
    EXPECT_FALSE(ui.loadUI(1, "Main", "ZUV Splash", "NoSuchInterface"));
    EXPECT_EQ(&ui.uiManager(), kept);
    EXPECT_EQ(qvUIGlobals().audio, &kept->audio());
}

// The front end's materials and music come with the load for any first page but the safety
// splash, which asks for them once, on its second update; nothing is readied without an
// interface.
TEST(QvUI, TheSplashAsksForTheFrontEndMaterialsOnItsSecondUpdate) {
    engine::test::FileSystemFixture files;
    addFrontEnd(files, workingFrontEnd());
    engine::GameObject root(true);
    QvUI ui(&root);
    ASSERT_TRUE(ui.loadUI(1, "Main", "Main Menu", "FrontEnd"));
    EXPECT_EQ(ui.frontEndMaterialsLoads(), 1);
    ASSERT_TRUE(ui.loadUI(1, "Main", "ZUV Splash", "FrontEnd"));
    EXPECT_EQ(ui.frontEndMaterialsLoads(), 1) << "the splash waits";
    root.tick(0.1f); // the push
    root.tick(0.1f); // the first update
    EXPECT_EQ(ui.frontEndMaterialsLoads(), 1);
    root.tick(0.1f); // the second asks; the next manager tick answers
    root.tick(0.1f);
    EXPECT_EQ(ui.frontEndMaterialsLoads(), 2);
    for (int i = 0; i < 5; ++i)
        root.tick(0.1f);
    EXPECT_EQ(ui.frontEndMaterialsLoads(), 2) << "asked once";
    ui.unloadUI();
    ui.uiManager().frontEndMaterialsRequested = 1;
    ui.uiManager().tick(0.1f);
    EXPECT_EQ(ui.frontEndMaterialsLoads(), 2) << "no interface, nothing to ready";
}

// Readying the front end also loads the sounds that waited on their names, and starts the
// menu music unless the settings keep the game's hands off it; the safety splash has both
// wait for its second update.
TEST(QvUI, TheFrontEndReadiesItsSoundsAndItsMusicUnlessTheMusicIsKept) {
    class Sounds : public engine::test::FakeSoundInterface {
    public:
        void loadPendingSounds() override { ++sweeps; }
        int sweeps = 0;
    };
    class Music : public QvUIMusic {
    public:
        bool playing() const override { return on; }
        void start() override { on = true; }
        void fadeTo(float, int) override {}
        bool on = false;
    };
    engine::test::FileSystemFixture files;
    addFrontEnd(files, workingFrontEnd());
    struct Case {
        const char* firstPage;
        int keepMusic;
        int ticks; // of the tree after the load
        int sweeps;
        bool music;
    };
    for (const Case c : {Case{"Main Menu", 0, 0, 1, true}, Case{"Main Menu", 1, 0, 1, false},
                         Case{"ZUV Splash", 0, 0, 0, false}, Case{"ZUV Splash", 0, 4, 1, true},
                         Case{"ZUV Splash", 1, 4, 1, false}}) {
        SCOPED_TRACE(std::string(c.firstPage) + " keep " + std::to_string(c.keepMusic) + " ticks " +
                     std::to_string(c.ticks));
        Sounds sounds;
        QvSettings settings;
        settings.keepMusic = c.keepMusic;
        engine::GameObject root(true);
        QvUI ui(&root);
        auto music = std::make_unique<Music>();
        Music* playing = music.get();
        ui.uiManager().audio().load(nullptr, std::move(music), false);
        ASSERT_TRUE(ui.loadUI(1, "Main", c.firstPage, "FrontEnd"));
        for (int i = 0; i < c.ticks; ++i)
            root.tick(0.1f);
        EXPECT_EQ(sounds.sweeps, c.sweeps);
        EXPECT_EQ(playing->on, c.music);
        ui.unloadUI();
    }
}

// The racing event's loading screen is asked for through the interface's camera; the target's
// own camera comes back after it, and the other screens leave the target alone.
TEST(QvUI, TheRaceLoadingScreenIsAskedForThroughTheInterfacesCamera) {
    class Loading : public QvLoadingManager {
    public:
        void drawPicture(const std::string&, const std::string&) override {
            seen = engine::RenderTarget::current() ? engine::RenderTarget::current()->camera : nullptr;
        }
        engine::LoadingIcon* startIcon(const std::string&) override { return nullptr; }
        engine::Camera* seen = nullptr;
    };
    engine::test::StubTarget target;
    for (int kind : {QvGameUI::LoadingRace, QvGameUI::LoadingFrontEnd, 0}) {
        SCOPED_TRACE(kind);
        auto owned = std::make_unique<Loading>();
        Loading* loading = owned.get();
        QvUI ui(nullptr, std::move(owned));
        engine::UI3DScene* scene = ui.uiManager().scene3D();
        ASSERT_TRUE(scene && scene->camera());
        engine::Camera race(true);
        target.setCamera(&race);
        ui.showLoadingScreen(kind);
        EXPECT_EQ(loading->seen,
                  kind == QvGameUI::LoadingRace ? static_cast<engine::Camera*>(scene->camera()) : &race);
        EXPECT_EQ(target.camera, &race);
        EXPECT_TRUE(scene->camera()->isActive());
        ui.hideLoadingScreen();
        target.setCamera(nullptr);
    }
}

// The jukebox's page lies under every first page but the splash screens; the page history
// written in the front end outlives its unload and is replayed by the next load.
TEST(QvUI, TheJukeboxLiesUnderTheFirstPageAndTheHistorySurvives) {
    engine::test::FileSystemFixture files;
    FrontEndFiles front = workingFrontEnd();
    front["UI\\FrontEnd.pag"].push_back({"Persistent Jukebox", {{"layer", "Splash, Splash"}}});
    addFrontEnd(files, front);
    engine::GameObject root(true);
    QvUI ui(&root);
    ASSERT_TRUE(ui.loadUI(1, "Main", "ZUV Splash", "FrontEnd"));
    root.tick(0);
    EXPECT_EQ(ui.manager()->getPageStack(0)->count(), 1);
    EXPECT_EQ(ui.manager()->uiMode, QvUIModeFrontEnd);
    ASSERT_TRUE(ui.loadUI(1, "Main", "Main Menu", "FrontEnd"));
    root.tick(0);
    ASSERT_EQ(ui.manager()->getPageStack(0)->count(), 2);
    EXPECT_EQ(ui.manager()->getPageStack(0)->pageAt(1)->name(), "Persistent Jukebox");
    EXPECT_EQ(ui.manager()->getTopPage(0)->name(), "Main Menu");
    ui.manager()->pushPageHistory(ui.manager()->findPage("ZUV Splash"));
    ui.manager()->pushPageHistory(ui.manager()->findPage("Main Menu"));
    ui.unloadUI();
    ASSERT_TRUE(ui.loadUI(1, "Main", "Main Menu", "FrontEnd"));
    // Replayed and emptied by the load.
    EXPECT_TRUE(ui.manager()->pageHistory().empty());
    ui.unloadUI();
}

struct NoPads : engine::UIInputSource {
    int buttonForAction(int, int) const override { return -1; }
    bool hasDevice(int) const override { return false; }
    bool isConnected(int) const override { return false; }
    bool isButtonHeld(int, int) const override { return false; }
};

// The built-in front end as the game loads it: the interface by its name, its text tables,
// the groups of fonts, of the pages and of the network, and the first page for the first
// user, who alone hears every controller slot; an interface of another name is not there.
TEST(QvUI, TheBuiltInFrontEndLoadsByItsNameWithItsTextsGroupsAndFirstUser) {
    engine::test::FileSystemFixture files;
    ASSERT_GE(files.paks->addArchive(std::string(KESTRUN_DATA) + "/FrontEnd.pak"), 0)
        << "build the content first: FrontEnd.pak";
    engine::GameObject root(true);
    QvUI ui(&root);
    NoPads pads;
    ui.setInputSource(&pads);
    EXPECT_FALSE(ui.loadUI(1, "Main", "ZUV Splash", "NoSuchInterface"));
    EXPECT_EQ(ui.manager(), nullptr);
    ASSERT_TRUE(ui.loadUI(1, "Main", "ZUV Splash", "FrontEnd"));
    QvUIManager& manager = *ui.manager();
    EXPECT_NE(manager.findTextTable("FRONTEND"), nullptr);
    for (const char* group : {"Fonts", "Main", "Network"})
        EXPECT_NE(manager.findResourceGroup(group), nullptr) << group;
    ASSERT_GE(manager.userCount(), 1);
    EXPECT_EQ(manager.getUser(0)->active, 1);
    EXPECT_EQ(manager.getUser(0)->controllerMask() & 0xF, 0xFu) << "every pad slot";
    root.tick(0);
    ASSERT_NE(manager.getTopPage(0), nullptr);
    EXPECT_EQ(manager.getTopPage(0)->name(), "ZUV Splash");
    ui.unloadUI();
    EXPECT_EQ(root.firstChild(), nullptr);
    // The word list the network manager masks typed names with: ours, whole and empty.
    ASSERT_TRUE(engine::DataAccess::current()->exists("UI\\DirtyWords.txt"));
    engine::WordFilter words;
    std::string why;
    EXPECT_TRUE(words.load("UI\\DirtyWords.txt", &why)) << why;
    EXPECT_EQ(words.wordCount(), 0);
}

// Three tracks, one activity each, one vehicle; what the menu was asked to do.
struct OneActivityMenu : QvMenuSource {
    int trackCount() const override { return 3; }
    std::string trackName(int t) const override { return "T" + std::to_string(t); }
    int activityCount(int) const override { return 1; }
    std::string activityName(int, int) const override { return "A"; }
    int vehicleCount() const override { return 3; }
    std::string vehicleName(int v) const override { return "V" + std::to_string(v); }
    int maxOpponents(const QvMenuChoice&) const override { return 5; }
    QvMenuChoice lastChoice() const override { return {}; }
    void startRace(const QvMenuChoice&) override { ++starts; }
    void quitGame() override { ++quits; }
    int starts = 0, quits = 0;
};

// The main menu is heard as the game's lists are: a move to another row (keys, wheel), a
// value changed, leaving for a page and Back each play their sound; a move that changes
// nothing (a value with one choice, a row's step on a row without one) plays none.
struct CountingBank : QvUISoundBank {
    explicit CountingBank(std::map<std::string, int>* plays) : plays_(plays) {}
    int find(const char* name) const override {
        for (std::size_t i = 0; i < std::size(Names); ++i)
            if (std::string(name) == Names[i]) return int(i) + 1;
        return 0;
    }
    void play(int handle, float) override { ++(*plays_)[Names[std::size_t(handle - 1)]]; }
    static constexpr const char* Names[] = {"UpDown", "LeftRight", "Accept", "Back", "MenuOn", "MenuOff"};
    std::map<std::string, int>* plays_;
};

TEST(QvUI, TheMainMenusMovesPlayTheirSoundsAndMovesThatChangeNothingNone) {
    engine::test::FileSystemFixture files;
    ASSERT_GE(files.paks->addArchive(std::string(KESTRUN_DATA) + "/FrontEnd.pak"), 0)
        << "build the content first: FrontEnd.pak";
    using Code = std::int32_t;
    constexpr Code Wheel = -1;
    struct Move {
        Code code;
        const char* heard; // null: nothing
    };
    const Move moves[] = {
        {engine::UICodeDown, "UpDown"},     // onto the activity
        {engine::UICodeRight, nullptr},     // its only choice
        {engine::UICodeUp, "UpDown"},       // onto the track
        {engine::UICodeRight, "LeftRight"}, // the next track
        {engine::UICodeLeft, "LeftRight"},
        {engine::UICodeAccept, "LeftRight"}, // Accept steps a value row too
        {Wheel, "UpDown"},                   // onto the activity again
        {engine::UICodeDown, "UpDown"},      // the vehicle
        {engine::UICodeDown, "UpDown"},      // the opponents
        {engine::UICodeDown, "UpDown"},      // Start
        {engine::UICodeLeft, nullptr},       // no value on Start
    };
    for (const auto& [last, heard] : std::initializer_list<std::pair<Code, const char*>>{
             {engine::UICodeBack, "Back"}, {engine::UICodeAccept, "Accept"}}) {
        SCOPED_TRACE(heard);
        engine::GameObject root(true);
        QvUI ui(&root);
        NoPads pads;
        OneActivityMenu menu;
        std::map<std::string, int> plays;
        ui.setInputSource(&pads);
        ui.setMenuSource(&menu);
        ASSERT_TRUE(ui.loadUI(1, "Main", "Main Menu", "FrontEnd"));
        // Without a game's sound the interface has no bank of its own: this one takes its place.
        ASSERT_FALSE(ui.manager()->audio().loaded());
        ui.manager()->audio().load(std::make_unique<CountingBank>(&plays), nullptr, false);
        ui.ready = true;
        for (int i = 0; i < 40; ++i)
            root.tick(1.0f / 30);
        auto* page = dynamic_cast<QvPageMainMenu*>(ui.manager()->getTopPage(0));
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(plays.empty()) << plays.begin()->first << " before any move";
        std::vector<Move> all(std::begin(moves), std::end(moves));
        all.push_back({last, heard});
        for (std::size_t i = 0; i < all.size(); ++i) {
            const std::map<std::string, int> before = plays;
            if (all[i].code == Wheel) {
                page->onWheel(-1.0f);
            } else {
                engine::UIInputEvent event;
                event.addCode(all[i].code, engine::UIInputPressed);
                page->onInputPressed(&event);
            }
            std::map<std::string, int> added;
            for (const auto& [name, count] : plays)
                if (count != (before.count(name) ? before.at(name) : 0))
                    added[name] = count - (before.count(name) ? before.at(name) : 0);
            std::map<std::string, int> expected;
            if (all[i].heard) expected[all[i].heard] = 1;
            EXPECT_EQ(added, expected) << "move " << i;
        }
        ui.unloadUI();
    }
}

// The mouse over windows of three shapes showing the 640 x 480 interface (the same shape,
// pillarboxed, letterboxed), and over a 1024 x 768 back buffer: pointing at a row as it is
// drawn selects it, and a click there steps that row, whatever the window's size.
TEST(QvUI, TheMouseLandsOnTheRowDrawnUnderItAtEveryWindowSize) {
    engine::test::FileSystemFixture files;
    ASSERT_GE(files.paks->addArchive(std::string(KESTRUN_DATA) + "/FrontEnd.pak"), 0)
        << "build the content first: FrontEnd.pak";
    struct Case {
        int backWidth, backHeight, windowWidth, windowHeight;
        // The interface's box in the window.
        float left, top, width, height;
    };
    const Case cases[] = {{640, 480, 1024, 768, 0, 0, 1024, 768},
                          {640, 480, 1280, 720, 160, 0, 960, 720},
                          {640, 480, 800, 800, 0, 100, 800, 600},
                          {1024, 768, 1024, 768, 0, 0, 1024, 768}};
    const pc::DisplayState kept = pc::displayState();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.backWidth) + " in " + std::to_string(c.windowWidth) + "x" +
                     std::to_string(c.windowHeight));
        pc::DisplayState& display = pc::displayState();
        display.backBufferWidth = c.backWidth;
        display.backBufferHeight = c.backHeight;
        display.uiScaleX = float(c.backWidth) / 640;
        display.uiScaleY = float(c.backHeight) / 480;
        engine::GameObject root(true);
        QvUI ui(&root);
        NoPads pads;
        OneActivityMenu menu;
        ui.setInputSource(&pads);
        ui.setMenuSource(&menu);
        ASSERT_TRUE(ui.loadUI(1, "Main", "Main Menu", "FrontEnd"));
        ui.ready = true;
        const auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) {
                root.tick(1.0f / 30);
                ui.manager()->render3D();
            }
        };
        frames(40); // the rows slide in
        auto* page = dynamic_cast<QvPageMainMenu*>(ui.manager()->getTopPage(0));
        ASSERT_NE(page, nullptr);
        // A row's bar as drawn: x 70 to 350, 28 high around 100 + 30 per row.
        const auto at = [&](float x, float y, int button) {
            ui.pointer(c.left + x * c.width / 640, c.top + y * c.height / 480, button, c.windowWidth,
                       c.windowHeight);
            frames(1);
        };
        for (const int row :
             {QvPageMainMenu::RowVehicle, QvPageMainMenu::RowOpponents, QvPageMainMenu::RowTrack}) {
            at(300, 100.0f + 30.0f * float(row) + 10, -1);
            EXPECT_EQ(page->row(), row) << "pointed at";
        }
        // A click on the vehicle row steps the vehicle, and nothing else.
        const float vehicleY = 100.0f + 30.0f * float(QvPageMainMenu::RowVehicle) - 8;
        for (const int button : {-1, 1, 0})
            at(100, vehicleY, button);
        frames(2);
        EXPECT_EQ(page->row(), QvPageMainMenu::RowVehicle);
        EXPECT_EQ(page->choice().vehicle, 1);
        // A click quicker than a frame counts the same.
        ui.pointer(c.left + 300 * c.width / 640, c.top + vehicleY * c.height / 480, 1, c.windowWidth,
                   c.windowHeight);
        at(300, vehicleY, 0);
        frames(2);
        EXPECT_EQ(page->choice().vehicle, 2);
        EXPECT_EQ(page->choice().track, 0);
        EXPECT_EQ(menu.quits, 0);
        EXPECT_EQ(menu.starts, 0);
        // Beside the rows, on the bars around the picture: nothing is pointed at.
        at(500, 300, -1);
        EXPECT_EQ(page->row(), QvPageMainMenu::RowVehicle);
        ui.unloadUI();
    }
    pc::displayState() = kept;
}

// Each interface loaded binds the save engine's prompt fields to its "TRC" texts: the
// prompts that insert them read the engine's values.
TEST(QvUI, TheBuiltInFrontEndBindsTheSavePromptsFields) {
    engine::test::FileSystemFixture files;
    ASSERT_GE(files.paks->addArchive(std::string(KESTRUN_DATA) + "/FrontEnd.pak"), 0)
        << "build the content first: FrontEnd.pak";
    engine::GameObject root(true);
    XboxTRCEngine saves;
    {
        QvUI ui(&root);
        NoPads pads;
        ui.setInputSource(&pads);
        ui.setSaveEngine(&saves);
        ASSERT_TRUE(ui.loadUI(1, "Main", "ZUV Splash", "FrontEnd"));
        ASSERT_NE(ui.promptTexts(), nullptr);
        const TRCTextBinding message{"TRC", "STR_GAME_NOT_INSTALLED"};
        const std::string shown = ui.promptTexts()->text(&message);
        EXPECT_NE(shown.find(TRCEngine::ProductTitle), std::string::npos) << shown;
        EXPECT_EQ(TRCFlowElement::textTables(), ui.promptTexts());
        ui.unloadUI();
        EXPECT_EQ(ui.promptTexts(), nullptr);
        EXPECT_EQ(TRCFlowElement::textTables(), nullptr) << "unhooked with the interface";
    }
    QvUI without(&root);
    ASSERT_TRUE(without.loadUI(1, "Main", "ZUV Splash", "FrontEnd"));
    EXPECT_EQ(without.promptTexts(), nullptr) << "no save engine, nothing bound";
}

// The network's link events through the interface: a pulled cable with the network's first
// page on a user's stack tears the network game down and shows the failed sign-in, even
// during a load or before the interface is ready; otherwise the events wait for both.
TEST(QvUI, APulledCableTearsTheNetworkGameDownFromItsFirstPageOnly) {
    engine::test::FileSystemFixture files;
    const std::string placeholder = "Player one of the network game";
    const std::string failed = "Not signed in";
    {
        engine::BundleWriter loc;
        engine::LocalizationSetSource set;
        set.name = QvLinkEvents::NetworkTable;
        set.keys = {{QvLinkEvents::UserNameText, 0}, {QvLinkEvents::SignInFailedText, 1}};
        engine::LocalizedTextSource name, fail;
        name.text = placeholder;
        fail.text = failed;
        set.languages = {{0, {name, fail}}};
        std::vector<engine::LocalizationFile> tables;
        std::string error;
        ASSERT_TRUE(engine::writeLocalizationSet(set, tables, &error)) << error;
        for (engine::LocalizationFile& f : tables)
            loc.add(f.path, std::move(f.bytes));
        std::string list;
        ASSERT_TRUE(engine::writeTextTableList({QvLinkEvents::NetworkTable}, list));
        loc.add("Loc\\frontend.lst", std::vector<std::uint8_t>(list.begin(), list.end()));
        FrontEndFiles front = workingFrontEnd();
        front["UI\\FrontEnd.pag"].push_back(
            {QvLinkEvents::MultiplayerTypePage, {{"layer", "Splash, Splash"}}});
        addFrontEnd(files, front, {{"data\\Loc\\frontend.res", loc.build({})}});
    }
    {
        engine::GameObject root(true);
        QvUI ui(&root);
        bool frameDone = true, hosting = false, withUI = false;
        QvNetworkServices services(nullptr);
        services.ui = [&]() -> QvGameUI* { return withUI ? &ui : nullptr; };
        services.isFrameDone = [&] { return frameDone; };
        services.isHosting = [&] { return hosting; };
        QvNetManager& net = services.manager();
        QvLinkEvents& links = services.links();
        const auto shown = [&] { return ui.text(QvLinkEvents::NetworkTable, QvLinkEvents::UserNameText); };

        // Without an interface nothing is on a stack and no text is read or set.
        withUI = true;
        EXPECT_FALSE(ui.pageOnStack(QvLinkEvents::MultiplayerTypePage));
        EXPECT_EQ(shown(), "");
        ui.setText(QvLinkEvents::NetworkTable, QvLinkEvents::UserNameText, failed);
        ASSERT_TRUE(ui.loadUI(1, "Main", "ZUV Splash", "FrontEnd"));
        root.tick(0);
        EXPECT_EQ(shown(), placeholder);
        EXPECT_EQ(ui.text(QvLinkEvents::NetworkTable, "STR_NO_SUCH_TEXT"), "");
        EXPECT_EQ(ui.text("NO_SUCH_TABLE", QvLinkEvents::UserNameText), "");
        EXPECT_FALSE(ui.pageOnStack(QvLinkEvents::MultiplayerTypePage)) << "not pushed yet";
        EXPECT_TRUE(ui.pageOnStack("ZUV Splash"));

        // Not ready, or in a load: only the link-lost flag is raised.
        struct Case {
            bool ready, done;
        };
        net.signedIn = true;
        for (const Case c : {Case{false, true}, Case{true, false}, Case{false, false}}) {
            SCOPED_TRACE(testing::Message() << "ready " << c.ready << " frame done " << c.done);
            ui.ready = c.ready;
            frameDone = c.done;
            net.linkLost = false;
            links.linkUp = 1;
            links.onNetworkEvent(NetworkStackCallbacks::CableUnplugged, nullptr);
            links.onNetworkEvent(NetworkStackCallbacks::StackIdle, nullptr);
            EXPECT_TRUE(net.linkLost);
            EXPECT_EQ(links.linkUp, 1);
            EXPECT_FALSE(links.releaseRequested());
            EXPECT_TRUE(net.steps.empty());
            EXPECT_EQ(shown(), placeholder);
        }

        // Between frames and ready, signed in: the link drops and the failed sign-in shows.
        ui.ready = true;
        frameDone = true;
        links.onNetworkEvent(NetworkStackCallbacks::CableUnplugged, nullptr);
        EXPECT_EQ(links.linkUp, 0);
        EXPECT_EQ(shown(), failed);
        EXPECT_TRUE(net.steps.empty()) << "no teardown without the network's first page";
        ui.setText(QvLinkEvents::NetworkTable, QvLinkEvents::UserNameText, placeholder);
        EXPECT_EQ(shown(), placeholder);
        net.signedIn = false;
        links.linkUp = 1;
        links.onNetworkEvent(NetworkStackCallbacks::CableUnplugged, nullptr);
        EXPECT_EQ(links.linkUp, 0);
        EXPECT_EQ(shown(), placeholder) << "not signed in: the name stays";

        // The network's first page on the stack: torn down even during a load, unready.
        ASSERT_GE(ui.manager()->pushPage(QvLinkEvents::MultiplayerTypePage, 0), 0);
        root.tick(0);
        ASSERT_TRUE(ui.pageOnStack(QvLinkEvents::MultiplayerTypePage));
        ui.ready = false;
        frameDone = false;
        for (bool host : {true, false}) {
            SCOPED_TRACE(host ? "hosting" : "a client");
            hosting = host;
            net.steps.clear();
            links.linkUp = 1;
            ui.setText(QvLinkEvents::NetworkTable, QvLinkEvents::UserNameText, placeholder);
            links.onNetworkEvent(NetworkStackCallbacks::CableUnplugged, nullptr);
            EXPECT_EQ(links.linkUp, 0);
            EXPECT_EQ(shown(), failed);
            const std::vector<std::string> expected =
                host ? std::vector<std::string>{"stopHosting",    "destroyHost",   "statsLogout",
                                                "destroyFriends", "destroyServer", "closeAfterLinkLost"}
                     : std::vector<std::string>{"destroyClient", "statsLogout", "destroyFriends",
                                                "destroyServer", "closeAfterLinkLost"};
            EXPECT_EQ(net.steps, expected);
        }
        // Other codes tear nothing down, whatever the page.
        net.steps.clear();
        for (std::int32_t code : {NetworkStackCallbacks::LinkUp, NetworkStackCallbacks::StackIdle, 0, 12345})
            links.onNetworkEvent(code, nullptr);
        EXPECT_TRUE(net.steps.empty());
        EXPECT_EQ(links.linkUp, 0) << "a link coming up waits for a whole frame";

        // The interface let go: the page is no longer on a stack.
        ui.unloadUI();
        EXPECT_FALSE(ui.pageOnStack(QvLinkEvents::MultiplayerTypePage));
        links.onNetworkEvent(NetworkStackCallbacks::CableUnplugged, nullptr);
        EXPECT_TRUE(net.steps.empty());
        withUI = false;
        links.onNetworkEvent(NetworkStackCallbacks::CableUnplugged, nullptr);
        EXPECT_TRUE(net.steps.empty());
    }
}

TEST(QvUI, MapsItsLoadingKindsToTheLoadingManagersAndShowsOneAtATime) {
    struct Case {
        int ui, manager;
        float seconds;
    };
    for (const Case c : {Case{0, 4, 3.0f}, Case{1, 1, 7.0f}, Case{2, 2, 20.0f}, Case{3, 5, 0.0f},
                         Case{4, 6, 0.0f}, Case{9, 2, 20.0f}}) {
        SCOPED_TRACE(c.ui);
        EXPECT_EQ(QvUI::loadingKind(c.ui), c.manager);
        EXPECT_EQ(QvUI::loadingSeconds(c.ui), c.seconds);
    }
    QvUI ui;
    EXPECT_FALSE(ui.loadingScreenShown());
    ui.showLoadingScreen(QvGameUI::LoadingRace);
    EXPECT_EQ(ui.loadingScreen(), QvGameUI::LoadingRace);
    EXPECT_TRUE(ui.loadingScreenShown());
    EXPECT_EQ(ui.loadingManager().currentKind(), 2);
    EXPECT_EQ(ui.loadingManager().requestedSeconds(), 20.0f);
    ui.showLoadingScreen(QvGameUI::LoadingFrontEnd);
    EXPECT_EQ(ui.loadingManager().currentKind(), 2) << "a screen up stays";
    ui.hideLoadingScreen();
    EXPECT_EQ(ui.loadingScreen(), 0);
    EXPECT_EQ(ui.loadingManager().currentKind(), 0);
    EXPECT_EQ(ui.loadingScreensShown(), 1);
}

} // namespace
} // namespace game
