// The game's UI object: a front end that the content does not have is not loaded, and
// leaves nothing behind in the tree; the loading screens it is asked for.
#include "game/ui/qv_ui.h"

#include "engine/core/data/bundle_writer.h"
#include "engine/core/data/localization_writer.h"
#include "engine/core/data/pak_writer.h"
#include "engine/core/game_object.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/ui/ui_file_writer.h"
#include "engine/ui/ui_page.h"
#include "engine/ui/ui_user.h"
#include "game/shell/network/qv_network_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game {
namespace {

std::vector<std::uint8_t> uiFile(const std::vector<engine::UIFileSection>& sections) {
    std::string text;
    EXPECT_TRUE(engine::writeUIFile(sections, text));
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// A front end whose pages each sit on its one menu layer.
std::vector<std::uint8_t> frontEndBundle(const std::vector<std::string>& pages) {
    std::vector<engine::UIFileSection> sections = {{"Layers", {{"layer", "Panel, Menu"}}}};
    for (const std::string& page : pages)
        sections.push_back({page, {{"layer", "Panel, Menu"}}});
    engine::BundleWriter front;
    front.add("UI\\FrontEnd.pag", uiFile(sections));
    front.add("UI\\Menu.lyr", uiFile({{"Root", {{"Type", "UIContainer"}}}}));
    return front.build({});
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

// A front end the content has: its interface and group load, its first page opens for the
// first user, and the manager joins the tree until the interface is let go.
TEST(QvUI, AFrontEndTheContentHasOpensItsFirstPage) {
    engine::test::FileSystemFixture files;
    engine::PakWriter pak;
    pak.add("data\\UI\\FrontEnd.res", frontEndBundle({"ZUV Splash", "Main Menu"}));
    files.addPak(pak, "ui.pak");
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
        engine::PakWriter pak;
        pak.add("data\\UI\\FrontEnd.res", frontEndBundle({"ZUV Splash", QvLinkEvents::MultiplayerTypePage}));
        pak.add("data\\Loc\\frontend.res", loc.build({}));
        files.addPak(pak, "ui.pak");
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
    };
    for (const Case c : {Case{0, 4}, Case{1, 1}, Case{2, 2}, Case{3, 5}, Case{4, 6}, Case{9, 2}}) {
        SCOPED_TRACE(c.ui);
        EXPECT_EQ(QvUI::loadingKind(c.ui), c.manager);
    }
    QvUI ui;
    EXPECT_FALSE(ui.loadingScreenShown());
    ui.showLoadingScreen(QvGameUI::LoadingRace);
    EXPECT_EQ(ui.loadingScreen(), QvGameUI::LoadingRace);
    EXPECT_TRUE(ui.loadingScreenShown());
    EXPECT_EQ(ui.loadingManager().currentKind(), 2);
    ui.showLoadingScreen(QvGameUI::LoadingFrontEnd);
    EXPECT_EQ(ui.loadingManager().currentKind(), 2) << "a screen up stays";
    ui.hideLoadingScreen();
    EXPECT_EQ(ui.loadingScreen(), 0);
    EXPECT_EQ(ui.loadingManager().currentKind(), 0);
    EXPECT_EQ(ui.loadingScreensShown(), 1);
}

} // namespace
} // namespace game
