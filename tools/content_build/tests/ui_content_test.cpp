// The front end as the game reads it: the interface, its group, text tables, fonts and
// movies built from content/ui and loaded through the game's UI manager from the archive;
// and the sources the build refuses.
#include "engine/core/data/localization.h"
#include "engine/core/data/tga_image.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/render/loading_icon.h"
#include "engine/ui/screen_text_font.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_flash_component.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_page.h"
#include "engine/ui/ui_text_component.h"
#include "game/ui/core/qv_page.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/hud/qv_page_activity.h"
#include "game/ui/layers/qv_background_layers.h"
#include "game/ui/layers/qv_navigation_layer.h"
#include "platform/os/trace.h"
#include "tools/content_build/content_build.h"
#include "tools/content_build/ui_content.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace content {
namespace {

namespace fs = std::filesystem;

struct Warnings {
    Warnings()
        : previous(platform::setTraceSink(
              [this](platform::TraceLevel level, std::string_view from, std::string_view text) {
                  if (level >= platform::TraceLevel::Warning)
                      lines.push_back(std::string(from) + ": " + std::string(text));
              })) {}
    ~Warnings() { platform::setTraceSink(previous); }
    platform::TraceSink previous;
    std::vector<std::string> lines;
};

// The front end's archive served by the game's file system, the interface loaded as the game
// object's front-end state does: the text tables, the interface, its group.
class FrontEndContent : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(buildUnit(KESTRUN_CONTENT, "FrontEnd", archive, &error)) << error;
        std::vector<std::uint8_t> image;
        ASSERT_TRUE(archiveImage(archive, image, &error)) << error;
        const std::string path = files.folder.file("FrontEnd.pak");
        ASSERT_TRUE(engine::writeHostFile(path, image));
        ASSERT_GE(files.paks->addArchive(path), 0);
    }

    void loadFrontEnd() {
        ASSERT_EQ(ui.init(1), 1);
        ASSERT_EQ(ui.loadTextTables("Loc\\frontend.lst", 0), 4);
        ASSERT_EQ(ui.loadUI("FrontEnd"), 1);
        // The groups in the game's order: the fonts, the pages' own, the network's.
        for (const char* group : {"Fonts", "Main", "Network"})
            ASSERT_EQ(ui.loadGroup(group), 1) << group;
    }

    engine::UIFlashComponent* movie(const char* layer, const char* name) {
        engine::UILayer* l = ui.findLayer(layer);
        return l ? dynamic_cast<engine::UIFlashComponent*>(l->findComponent(name)) : nullptr;
    }

    static double number(engine::UIFlashComponent& m, const char* name) {
        ui::SWFVariable v;
        if (!m.getVariable(name, &v)) return -1;
        switch (v.type) {
        case ui::SWFStackNode::Double:
            return v.number;
        case ui::SWFStackNode::Int:
            return v.integer;
        case ui::SWFStackNode::String:
            return std::atof(v.text.c_str());
        default:
            return -1;
        }
    }

    engine::test::FileSystemFixture files;
    ContentArchive archive;
    game::QvUIManager ui;
};

TEST_F(FrontEndContent, EveryTextTheGameLooksUpIsInItsTable) {
    loadFrontEnd();
    struct Case {
        const char* list;
        const char* table;
        std::vector<const char*> ids;
    };
    const Case cases[] = {
        {"Loc\\frontend.lst",
         "FRONTEND",
         {"STR_MENU_TRACK", "STR_MENU_ACTIVITY", "STR_MENU_VEHICLE", "STR_MENU_OPPONENTS", "STR_MENU_START",
          "STR_MENU_QUIT", "STR_VALUE_TRACK", "STR_SPLASH_TITLE", "STR_LOADING", "STR_EVENT_SUPERCROSS",
          "STR_EVENT_FOLLOW_THE_LEADER"}},
        // The flows' message boxes.
        {"Loc\\frontend.lst",
         "NETWORK",
         {"STR_QV_TITLE_LOGIN", "STR_QV_LOGIN_FAILED", "STR_SERVER_TOO_BUSY"}},
        {"Loc\\frontend.lst", "TRC", {"STR_TITLE_ACCESS", "STR_ACCESSING_MEM_CARD", "STR_NO_MEM_CARD"}},
        {"Loc\\frontend.lst", "TQ", {"STR_YES", "STR_NO"}},
        {"Loc\\ingame.lst", "INGAME", {"STR_EVENT_WAYPOINT", "STR_ATV_AWARD", "STR_BIKE_AWARD", "STR_DNS"}},
        {"Loc\\ingame.lst", "TRC", {"STR_GAME_NOT_INSTALLED"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        ASSERT_GT(ui.loadTextTables(c.list, 0), 0);
        engine::Localization* table = ui.findTextTable(c.table);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->indexOf("STR_NONE"), 0) << "an unknown id shows entry 0, which stays blank";
        for (const char* id : c.ids) {
            const int index = table->indexOf(id);
            ASSERT_GT(index, 0) << id;
            EXPECT_NE(std::string(table->text(index)).find_first_not_of(' '), std::string::npos) << id;
        }
    }
    // A second list replaces the first's tables whole.
    EXPECT_EQ(ui.findTextTable("FRONTEND"), nullptr);
}

TEST_F(FrontEndContent, TheInterfaceLoadsWholeAndItsPagesShowTheirLayers) {
    Warnings warnings;
    loadFrontEnd();
    EXPECT_EQ(warnings.lines, std::vector<std::string>{});
    // The main menu stands over the slide show of the backgrounds, under the bar of hints.
    for (const auto& [page, layers] :
         {std::pair{"ZUV Splash", 1}, std::pair{"Main Menu", 3}, std::pair{"Loading", 1}}) {
        engine::UIPage* p = ui.findPage(page);
        ASSERT_NE(p, nullptr) << page;
        ASSERT_EQ(p->layerCount(), layers) << page;
        for (int i = 0; i < layers; ++i)
            ASSERT_NE(p->getLayer(i), nullptr) << page;
    }
    EXPECT_NE(dynamic_cast<game::QvBackgroundLayer*>(ui.findPage("Main Menu")->getLayer(0)), nullptr);
    // The music's page, pushed under the menu when the front end opens there, shows nothing.
    ASSERT_NE(ui.findPage("Persistent Jukebox"), nullptr);
    EXPECT_EQ(ui.findPage("Persistent Jukebox")->layerCount(), 0);
    // Every text has its font and its table's text once its page is up.
    for (const char* page : {"ZUV Splash", "Main Menu", "Loading"})
        ui.pushPage(page, 0);
    ui.tick(0);
    for (const char* layer : {"Splash", "MainMenu", "Loading"}) {
        engine::UILayer* l = ui.findLayer(layer);
        ASSERT_NE(l, nullptr) << layer;
        int texts = 0;
        for (int i = 0; i < l->componentCount(); ++i) {
            auto* text = dynamic_cast<engine::UITextComponent*>(l->componentAt(i));
            if (!text) continue;
            ++texts;
            char shown[256] = {};
            text->getText(shown);
            EXPECT_NE(std::string(shown).find_first_not_of(' '), std::string::npos)
                << l->componentAt(i)->name();
        }
        EXPECT_GT(texts, 0) << layer;
    }
    for (const char* font : {"Menu", "Title"}) {
        engine::ScreenTextFont* f = ui.fontList().findFont(font);
        ASSERT_NE(f, nullptr) << font;
        EXPECT_GT(f->getTextWidth("Opponents"), 40.0f) << font;
    }
    EXPECT_GT(ui.fontList().findFont("Title")->getTextWidth("W"),
              ui.fontList().findFont("Menu")->getTextWidth("W"));
    // The medal font's pictures are square cells of its size, side by side.
    engine::ScreenTextFont* medals = ui.fontList().findFont("Medal");
    ASSERT_NE(medals, nullptr);
    for (const char medal : std::string("123456"))
        EXPECT_EQ(medals->glyphFor(static_cast<unsigned char>(medal)).height, 28) << medal;
    EXPECT_GT(medals->getTextWidth("123"), 3 * 28.0f);
    // The slot the vehicle's 3D component takes.
    EXPECT_NE(ui.findLayer("MainMenu")->findComponent("VehicleStand"), nullptr);
}

// Every page the player acts on, in the front end and in the race, shows the one bar of hints
// over its own layers; only the pages without keys of their own (the splash, the start-up
// check, the attract movies, the music's empty page, the loading screen and the race's HUD)
// leave it out. A page added without it fails here.
TEST_F(FrontEndContent, EveryPageWithKeysShowsTheBarOfHintsOverItsLayers) {
    const std::vector<std::string> keyless = {
        "ZUV Splash",         "Boot Check", "Demo Attract Mode Movie", "Boot Demo Attract Mode Movie",
        "Persistent Jukebox", "Loading"};
    struct Case {
        const char* ui;
        game::QvUIMode mode;
        const char* texts;
        std::vector<const char*> groups;
        const char* bar;
        int least;
    };
    const Case cases[] = {
        {"FrontEnd",
         game::QvUIModeFrontEnd,
         "Loc\\frontend.lst",
         {"Fonts", "Main", "Network"},
         "QvFrontEndNavigation",
         60},
        {"InGame", game::QvUIModeRace, "Loc\\ingame.lst", {"Fonts", "InGame"}, "InGameNavigation", 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ui);
        game::QvUIManager m;
        m.uiMode = c.mode;
        ASSERT_EQ(m.init(1), 1);
        ASSERT_GT(m.loadTextTables(c.texts, 0), 0);
        ASSERT_EQ(m.loadUI(c.ui), 1);
        for (const char* group : c.groups)
            ASSERT_EQ(m.loadGroup(group), 1) << group;
        engine::UILayer* bar = m.findLayer(c.bar);
        ASSERT_NE(dynamic_cast<game::QvBaseNavigationLayer*>(bar), nullptr) << "the interface's bar";
        EXPECT_EQ(static_cast<game::QvBaseNavigationLayer*>(bar)->buttonCount(), 4);
        int withBar = 0;
        for (int i = 0; i < m.getPageCount(); ++i) {
            engine::UIPage* page = m.getPage(i);
            ASSERT_NE(page, nullptr);
            SCOPED_TRACE(page->name());
            int barAt = -1;
            for (int l = 0; l < page->layerCount(); ++l)
                if (page->getLayer(l) == bar) barAt = l;
            const bool keys = !dynamic_cast<game::QvPageActivity*>(page) &&
                              std::find(keyless.begin(), keyless.end(), page->name()) == keyless.end();
            if (!keys) {
                EXPECT_EQ(barAt, -1) << "a page without keys of its own shows no bar";
                continue;
            }
            ASSERT_GE(barAt, 0) << "no bar of hints";
            EXPECT_GT(barAt, 0) << "the bar is drawn under the page's own layer";
            ++withBar;
        }
        EXPECT_GE(withBar, c.least) << "the pages were walked";
    }
}

TEST_F(FrontEndContent, TheMenuMovieSlidesItsRowsInThenOutAndCountsTheClicksOnThem) {
    loadFrontEnd();
    engine::UIFlashComponent* menu = movie("MainMenu", "MenuMovie");
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(movie("Splash", "SplashMovie"), nullptr);
    ASSERT_NE(movie("Splash", "SplashMovie")->movie.root, nullptr);
    for (const char* name : {"track", "activity", "vehicle", "opponents", "go", "challenges", "store",
                             "multiplayer", "profile", "options", "extras", "quit", "gone"})
        EXPECT_EQ(number(*menu, name), 0) << name;
    ui::SWFDLDepthNodeSprite* root = menu->player.root();
    ASSERT_NE(root, nullptr);
    const int idle = root->findLabel("idle"), out = root->findLabel("out");
    ASSERT_GT(idle, 0);
    ASSERT_GT(out, idle);
    for (int i = 0; i < 60; ++i)
        menu->update(1.0f / 30);
    EXPECT_EQ(root->currentFrame, idle) << "the rows stop when they are in";
    EXPECT_EQ(number(*menu, "gone"), 0);
    // A click on a row counts on its variable; one on Start, a page's row or Quit sets its
    // own. The rows stand 30 pixels apart from y 100, 28 high, around x 210.
    const auto click = [&](float y) {
        for (bool down : {false, true, false}) {
            menu->setPointer(210, y, down);
            menu->update(1.0f / 30);
            menu->render();
        }
        menu->update(1.0f / 30);
    };
    click(100);
    click(100);
    click(100 + 3 * 30);
    click(100 + 4 * 30);
    click(100 + 9 * 30);
    EXPECT_EQ(number(*menu, "track"), 2);
    EXPECT_EQ(number(*menu, "activity"), 0);
    EXPECT_EQ(number(*menu, "opponents"), 1);
    EXPECT_EQ(number(*menu, "go"), 1);
    EXPECT_EQ(number(*menu, "options"), 1);
    EXPECT_EQ(number(*menu, "extras"), 0);
    EXPECT_EQ(number(*menu, "quit"), 0);
    click(20);
    EXPECT_EQ(number(*menu, "track"), 2) << "a click beside the rows counts on none";
    // Sent out, the rows leave and the movie says so.
    root->targetFrame = out;
    root->goTo(true);
    for (int i = 0; i < 20; ++i)
        menu->update(1.0f / 30);
    EXPECT_EQ(number(*menu, "gone"), 1);
}

// The game statistics' panel drives the scroll rail of its list: hidden while the panel
// slides in, shown once it is in, hidden again as it leaves.
TEST_F(FrontEndContent, TheStatisticsPanelShowsTheScrollRailOnlyWhileItIsIn) {
    // The front end's own pages, as the game makes them there.
    ui.uiMode = game::QvUIModeFrontEnd;
    loadFrontEnd();
    engine::UIFlashComponent* panel = movie("GameStats", "Panel Slide");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->player.root(), nullptr);
    for (const char* name :
         {"Mode", "AnimOnDone", "AnimOffDone", "LineOn", "LineOff", "ScrollerOnDone", "ScrollerOffDone"})
        EXPECT_NE(panel->findVariable(name), nullptr) << name;
    engine::UILayer* slider = ui.findLayer("WinSlider");
    ASSERT_NE(slider, nullptr);
    const engine::UIComponent* rail = slider->findComponent("Rail");
    const engine::UIComponent* bar = slider->findComponent("Slider");
    ASSERT_NE(rail, nullptr);
    ASSERT_NE(bar, nullptr);
    auto* page = dynamic_cast<game::QvMoviePage*>(ui.findPage("Game Statistics"));
    ASSERT_NE(page, nullptr);
    ui.pushPage("Game Statistics", 0);
    ui.tick(1.0f / 30);
    EXPECT_EQ(number(*panel, "ScrollerOffDone"), 1);
    EXPECT_FALSE(bar->visible) << "the rail waits for the panel";
    EXPECT_FALSE(rail->visible);
    int frames = 1;
    for (; number(*panel, "AnimOnDone") != 1 && frames < 60; ++frames)
        ui.tick(1.0f / 30);
    EXPECT_LT(frames, 60) << "the panel never came in";
    EXPECT_EQ(number(*panel, "ScrollerOnDone"), 1);
    EXPECT_EQ(number(*panel, "ScrollerOffDone"), 0);
    EXPECT_TRUE(bar->visible);
    EXPECT_TRUE(rail->visible);
    // Back: the rail goes as the panel starts to leave, before the page does.
    page->onBack(nullptr);
    ui.tick(1.0f / 30);
    ui.tick(1.0f / 30);
    EXPECT_EQ(number(*panel, "ScrollerOffDone"), 1);
    EXPECT_EQ(number(*panel, "AnimOffDone"), 0);
    EXPECT_FALSE(bar->visible);
    EXPECT_FALSE(rail->visible);
}

// Every text id the front end's layers name, and every one the main menu and the pages it
// leads to look up in their code, is an entry of the built text tables: none is shown raw.
TEST_F(FrontEndContent, EveryTextIdTheMenusAndTheirPagesNameIsInTheTextTables) {
    loadFrontEnd();
    std::vector<engine::Localization*> tables;
    for (const char* name : {"FRONTEND", "NETWORK", "TRC", "TQ"}) {
        engine::Localization* table = ui.findTextTable(name);
        ASSERT_NE(table, nullptr) << name;
        tables.push_back(table);
    }
    const fs::path source = fs::path(KESTRUN_CONTENT).parent_path();
    std::vector<fs::path> files;
    for (const fs::directory_entry& e : fs::directory_iterator(source / "content" / "ui" / "definitions"))
        if (e.path().extension() == ".lyr") files.push_back(e.path());
    for (const char* code :
         {"qv_front_end_pages.cpp", "qv_record_statistics.cpp", "pages/qv_pages_network_entry.cpp",
          "pages/qv_pages_statistics.cpp", "pages/qv_pages_challenges.cpp", "pages/qv_pages_points_store.cpp",
          "pages/qv_pages_cheats.cpp", "pages/qv_pages_network_attributes.cpp",
          "pages/qv_pages_network_chat.cpp", "pages/qv_pages_controller.cpp",
          "pages/qv_pages_stunt_mapping.cpp", "pages/qv_pages_media.cpp", "pages/qv_pages_championships.cpp",
          // The pages whose bar of hints names its texts.
          "pages/qv_pages_network_lobby.cpp", "pages/qv_pages_network_game_list.cpp",
          "pages/qv_pages_network_account.cpp", "pages/qv_pages_boot.cpp", "qv_quick_race_page.cpp",
          "qv_event_setup_pages.cpp", "pages/qv_pages_rider.cpp", "pages/qv_pages_player_options.cpp",
          "core/qv_page.cpp"})
        files.push_back(source / "game" / "ui" / code);
    const std::regex id("STR_[A-Z0-9_]*[A-Z0-9]");
    int seen = 0;
    for (const fs::path& file : files) {
        std::ifstream in(file);
        ASSERT_TRUE(in) << file;
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        for (std::sregex_iterator it(text.begin(), text.end(), id), end; it != end; ++it) {
            const std::string name = it->str();
            // A prefix the code numbers ("STR_VEHICLE_GROUP_" + n) is no id of its own.
            const auto after = std::size_t(it->position() + it->length());
            if (after < text.size() && text[after] == '_') continue;
            ++seen;
            EXPECT_TRUE(std::any_of(tables.begin(), tables.end(),
                                    [&](engine::Localization* t) { return t->indexOf(name.c_str()) >= 0; }))
                << name << " in " << file.filename();
        }
    }
    EXPECT_GT(seen, 200) << "the files were read";
}

struct Icon : engine::LoadingIcon {
    void drawSprite(const engine::LoadingIconAnimation&, const engine::LoadingIconFrame&, float, float, float,
                    float, std::uint32_t) override {}
};

TEST_F(FrontEndContent, EveryLoadingScreenHasItsPictureAndItsIcon) {
    for (const char* name : {"ld_logo", "ld_free", "ld_boot", "ld_gear", "ld_gear_02"}) {
        SCOPED_TRACE(name);
        Icon icon;
        Warnings warnings;
        ASSERT_EQ(icon.load(name), 1);
        EXPECT_EQ(warnings.lines, std::vector<std::string>{});
        EXPECT_EQ(icon.frameCount, 8);
        ASSERT_EQ(icon.animationCount, 1);
        ASSERT_EQ(icon.animations.size(), 1u);
    }
    // The pictures, loose for the icon's background and in the bundles the screens mount.
    for (const auto& [bundle, picture] :
         {std::pair{"", "UI\\Tex\\titlescreen.tga"}, std::pair{"titlescreen.res", "UI\\Tex\\titlescreen.tga"},
          std::pair{"UI\\Res\\titlescreen.res", "UI\\Tex\\titlescreen.tga"},
          std::pair{"UI\\Res\\ld_logo.res", "UI\\Tex\\ld_logo.tga"}, std::pair{"", "UI\\Tex\\ld_logo.tga"}}) {
        SCOPED_TRACE(picture);
        const bool mounted = *bundle && files.data->mount(bundle);
        EXPECT_EQ(mounted, *bundle != 0) << bundle;
        const int item = files.data->open(picture, "rb");
        ASSERT_GE(item, 0);
        engine::TgaImage image;
        ASSERT_EQ(engine::tgaLoad(item, image), 1);
        files.data->close(item);
        EXPECT_EQ(image.header.width, 640);
        EXPECT_EQ(image.header.height, 480);
        // The title's white letters stand out of the dark picture.
        int bright = 0;
        for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4)
            bright += image.pixels[i] > 200 && image.pixels[i + 1] > 200 && image.pixels[i + 2] > 200;
        EXPECT_GT(bright, 500);
        if (mounted) files.data->unmount(bundle, true);
    }
}

// Content that would break the game's front end is refused with the file and the reason.
TEST(FrontEndSources, DamagedSourcesAreRefusedNamingTheFile) {
    struct Case {
        const char* file;
        const char* text; // replaces the file; null removes it
        const char* error;
    } cases[] = {
        {"text/frontend.lst", "FRONTEND\nMISSING\n",
         "text/frontend.lst: it names MISSING, which text/ lacks"},
        {"text/frontend.lst", "; nothing\n", "text/frontend.lst: the list names no table"},
        {"text/TQ.txt", "set TQ\nlanguages ENG\nentry A\nentry A\n", "text/TQ.txt: line 4: A is there twice"},
        {"text/TQ.txt", "set OTHER\nlanguages ENG\nentry A\n* a\n", "not after its file"},
        {"fonts.txt", "font Menu NoSuchFont.ttf 20\n", "fonts.txt line 1: NoSuchFont.ttf is not among"},
        {"fonts.txt", "font Menu DejaVuSans.ttf 2\n", "fonts.txt line 1: the size is 6 to 256 pixels"},
        {"fonts.txt", "font Menu DejaVuSans.ttf\n", "fonts.txt line 1: a line is"},
        {"fonts.txt", "font Menu DejaVuSans.ttf 20\nfont menu DejaVuSans.ttf 30\n", "menu is there twice"},
        {"fonts.txt", "# none\n", "fonts.txt: it makes no font"},
        {"fonts.txt", "font Menu DejaVuSans.ttf 20\nmedals Medal 7\n",
         "fonts.txt line 2: the size is 8 to 256"},
        {"fonts.txt", "font Menu DejaVuSans.ttf 20\nmedals Medal\n", "fonts.txt line 2: a line is"},
        {"fonts.txt", "font Menu DejaVuSans.ttf 20\nmedals Medal 28 big\n", "fonts.txt line 2: a line is"},
        {"fonts.txt", "font Menu DejaVuSans.ttf 20\nmedals menu 28\n", "menu is there twice"},
        {"movies/Menu.movie", "movie 10 10 30\nshape s\n  bogus\nend\n", "movies/Menu.movie:"},
        {"movies/Menu.movie", "movie 10 10 30\nfont F \"DejaVuSerif.ttf\"\n", "its fonts differ"},
        {"definitions/FrontEnd.pag", nullptr, "there is no FrontEnd.pag"},
        {"loading.txt", "picture p Menu \"x\" 1,2,3 4,5,6\n", "it makes no picture or no icon"},
        {"loading.txt", "picture p Nope \"x\" 1,2,3 4,5,6\n", "line 1: fonts.txt makes no font Nope"},
        {"loading.txt",
         "picture p Title \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\" 1,2,3 4,5,6\n",
         "wider than the picture"},
        {"loading.txt", "picture p Title \"x\" 1,2,300 4,5,6\n", "a colour is r,g,b"},
        {"loading.txt", "icon i 100 1 1 32 1\n", "1 to 99 frames"},
        {"loading.txt", "icon i 8 1 1 4 1\n", "8 to 256 pixels"},
        {"loading.txt", "icon i 8 1 1 32 0\n", "the seconds above 0"},
        {"loading.txt", "icon i 8 nan 1 32 1\n", "icon i"},
        {"loading.txt", "spinner i\n", "a line is a picture or an icon"},
        {"definitions/Extra.txt", "[A]\nB = 1\n", "definitions/Extra.txt: not a page list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        engine::test::ScratchFolder scratch;
        const fs::path ui = fs::path(scratch.path()) / "ui";
        fs::copy(fs::path(KESTRUN_CONTENT) / "ui", ui, fs::copy_options::recursive);
        if (c.text)
            std::ofstream(ui / c.file, std::ios::binary) << c.text;
        else
            fs::remove(ui / c.file);
        ContentArchive out;
        std::string error;
        EXPECT_FALSE(buildFrontEnd(ui, out, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(FrontEndSources, HostFontsAreFoundByFileNameOnly) {
    EXPECT_FALSE(findHostFont("DejaVuSans.ttf").empty());
    EXPECT_TRUE(findHostFont("").empty());
    EXPECT_TRUE(findHostFont("../dejavu/DejaVuSans.ttf").empty());
    EXPECT_TRUE(findHostFont("NoSuchFont.ttf").empty());
}

} // namespace
} // namespace content
