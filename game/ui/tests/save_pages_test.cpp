#include "game/ui/qv_save_pages.h"

#include "engine/core/data/data_access.h"
#include "engine/core/data/localization.h"
#include "engine/core/data/localization_writer.h"
#include "engine/core/data/pak_file_system.h"
#include "engine/core/data/pak_writer.h"
#include "engine/core/data/param_file.h"
#include "engine/core/flow_chart_engine.h"
#include "engine/ui/cel_file.h"
#include "engine/ui/ui_file_writer.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_list_container.h"
#include "engine/ui/ui_text_component.h"
#include "game/ui/core/qv_ui_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace game {
namespace {

class Stop : public engine::FlowElement {
public:
    engine::FlowElement* run() override { return nullptr; }
    engine::FlowElement* handleEvent(std::int32_t) override { return nullptr; }
};

class SavePages : public ::testing::Test {
protected:
    void SetUp() override {
        flow = engine::createFlowChartEngine();
        ui.init(1);
        engine::ParamFile cfg;
        cfg.loadText("[Main]\nlayer = x\n[PopupTRC]\nlayer = x\n[Load Profile]\nlayer = x\n[Pause Load "
                     "Ghost]\nlayer = x\n");
        ui.loadPages(cfg);
    }
    void TearDown() override { flow->release(); }

    engine::FlowChartEngine* flow = nullptr;
    QvUIManager ui;
    QvUISavePages pages{ui};
};

TEST_F(SavePages, ThePopupShowsAPromptAndSendsTheAnswer) {
    auto* popup = dynamic_cast<QvPagePopupTRC*>(pages.popup());
    ASSERT_NE(popup, nullptr);
    Stop first, second;
    TRCElementPrompt prompt(nullptr, 2, 1);
    prompt.page = popup;
    prompt.setMessage("TRC", "STR_NO_MEM_CARD");
    prompt.firstOption = &first;
    prompt.secondOption = &second;
    flow->setCurrent(&prompt);
    flow->tick(0.0f);
    ui.tick(0.0f);
    EXPECT_EQ(ui.getTopPage(0), popup);
    EXPECT_EQ(popup->kind(), 2);
    EXPECT_EQ(popup->messageText(), "STR_NO_MEM_CARD");
    EXPECT_EQ(popup->titleText(), "");
    popup->back();
    flow->tick(0.0f);
    EXPECT_EQ(flow->current(), &second);
    // A notice answers itself: the player's button does nothing.
    TRCElementPrompt notice(nullptr, 0, 0);
    notice.page = popup;
    notice.firstOption = &first;
    flow->setCurrent(&notice);
    flow->tick(0.0f);
    popup->accept();
    EXPECT_EQ(flow->nextElement(), nullptr);
}

// An interface without the list pages (the front end has no ghost list, the race no profile
// list): the list backs out at once, so the chart ends rather than waiting for ever.
TEST_F(SavePages, AListPageTheInterfaceLacksBacksOutAtOnce) {
    QvUIManager bare;
    bare.init(1);
    engine::ParamFile cfg;
    cfg.loadText("[Main]\nlayer = x\n[PopupTRC]\nlayer = x\n");
    bare.loadPages(cfg);
    QvUISavePages none(bare);
    EXPECT_FALSE(none.hasPage("Load Profile"));
    EXPECT_TRUE(pages.hasPage("Load Profile"));
    QvProfileHeaderList profiles;
    QvGhostHeaderList ghosts;
    std::int32_t chosen = 3;
    Stop cancelled;
    TRCDisplayProfileElement showProfiles(&none, &profiles, &chosen, ChartLoadProfile);
    TRCDisplayGhostElement showGhosts(&none, &ghosts, &chosen, ChartLoadGhost);
    for (engine::FlowElement* show :
         {static_cast<engine::FlowElement*>(&showProfiles), static_cast<engine::FlowElement*>(&showGhosts)}) {
        showProfiles.cancel = showGhosts.cancel = &cancelled;
        flow->setCurrent(show);
        flow->tick(0.0f);
        EXPECT_EQ(flow->current(), &cancelled);
        flow->clearCurrent();
    }
    EXPECT_EQ(bare.getTopPage(0), nullptr) << "nothing was pushed";
}

TEST_F(SavePages, TheListPagesShowTheListAndSendTheChoice) {
    QvProfileHeaderList list;
    for (const char* name : {"ann", "BROKEN"}) {
        list.push_back(std::make_unique<QvProfileListEntry>());
        list.back()->name = name;
    }
    std::int32_t chosen = -5;
    Stop picked, cancelled;
    TRCDisplayProfileElement show(&pages, &list, &chosen, ChartLoadProfile);
    show.chosen = &picked;
    show.cancel = &cancelled;
    ui.pushPage("Main", 0);
    ui.tick(0.0f);
    flow->setCurrent(&show);
    flow->tick(0.0f);
    ui.tick(0.0f);
    auto* page = dynamic_cast<QvPageLoadProfile*>(ui.getTopPage(0));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->name(), "Load Profile");
    EXPECT_EQ(page->heading(), "LOAD PROFILE");
    EXPECT_EQ(page->entries(), (std::vector<std::string>{"ann", "BROKEN"}));
    page->choose(2);
    page->choose(-3);
    flow->tick(0.0f);
    EXPECT_EQ(flow->current(), &show) << "no such entry";
    page->choose(1);
    flow->tick(0.0f);
    EXPECT_EQ(flow->current(), &picked);
    EXPECT_EQ(chosen, 1);

    QvGhostHeaderList ghosts;
    ghosts.push_back(std::make_unique<QvGhostHeader>());
    ghosts.back()->markDamaged();
    ghosts.back()->folderName = "GHOST ODD/..";
    TRCDisplayGhostElement showGhost(&pages, &ghosts, &chosen, ChartDeleteGhost);
    showGhost.cancel = &cancelled;
    flow->setCurrent(&showGhost);
    flow->tick(0.0f);
    ui.tick(0.0f);
    auto* ghostPage = dynamic_cast<QvPageLoadProfile*>(ui.getTopPage(0));
    ASSERT_NE(ghostPage, nullptr);
    EXPECT_EQ(ghostPage->name(), "Pause Load Ghost");
    EXPECT_EQ(ghostPage->heading(), "DELETE GHOST");
    // Named by its folder, not by an English word.
    EXPECT_EQ(ghostPage->entries(), std::vector<std::string>{"ODD/.."});
    EXPECT_EQ(damagedGhostLabel("GHOST "), "GHOST ");
    EXPECT_EQ(damagedGhostLabel("X"), "X");
    ghostPage->back();
    flow->tick(0.0f);
    EXPECT_EQ(flow->current(), &cancelled);
}

// The table "TRC" with the save engine's fields and a message that shows three of them.
const char* const TrcSource = R"(set TRC
languages ENG
entry STR_GAME_TITLE room 24
  * -
entry STR_PORT room 2
  * 0
entry STR_TOTAL_SPACE room 6
  * 0
entry STR_MORE_SPACE room 6
  * 0
entry STR_TITLE_SAVE
  * Save
entry STR_NEED_SPACE
  * {STR_GAME_TITLE} needs {STR_TOTAL_SPACE} blocks, {STR_MORE_SPACE} free.
)";

class PromptTexts : public SavePages {
protected:
    void SetUp() override {
        SavePages::SetUp();
        engine::LocalizationSetSource set;
        std::string error;
        ASSERT_TRUE(engine::parseLocalizationSource(TrcSource, set, &error)) << error;
        std::vector<engine::LocalizationFile> out;
        ASSERT_TRUE(engine::writeLocalizationSet(set, out, &error)) << error;
        engine::PakWriter pak;
        for (engine::LocalizationFile& file : out)
            ASSERT_TRUE(pak.add("data\\" + file.path, std::move(file.bytes)));
        std::string list;
        ASSERT_TRUE(engine::writeTextTableList({"TRC"}, list));
        ASSERT_TRUE(pak.add("data\\Loc\\trc.lst", {list.begin(), list.end()}));
        folder = std::filesystem::temp_directory_path() /
                 ("kestrun-prompt-texts-" + std::to_string(::getpid()) + "-" +
                  std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(pak.write((folder / "trc.pak").string()));
        paks = std::make_unique<engine::PakFileSystem>();
        data = std::make_unique<engine::DataAccess>();
        paks->addArchive((folder / "trc.pak").string());
        ASSERT_EQ(ui.loadTextTables("Loc\\trc.lst", 0), 1);
    }
    void TearDown() override {
        data.reset();
        paks.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        SavePages::TearDown();
    }
    std::filesystem::path folder;
    std::unique_ptr<engine::PakFileSystem> paks;
    std::unique_ptr<engine::DataAccess> data;
    XboxTRCEngine saves;
};

TEST_F(PromptTexts, ThePopupShowsTheMessageWithTheEnginesFields) {
    auto texts = std::make_unique<QvSavePromptTexts>(ui);
    EXPECT_EQ(texts->bind(saves), 4) << "the table has no STR_SLOT";
    auto* popup = dynamic_cast<QvPagePopupTRC*>(pages.popup());
    ASSERT_NE(popup, nullptr);
    popup->setTexts(texts.get());

    // Rows are looked up once the texts are bound, and both texts resolve through them.
    TRCElementPrompt prompt(&saves, 2, 1);
    prompt.page = popup;
    prompt.setTitle("TRC", "STR_TITLE_SAVE");
    prompt.setMessage("TRC", "STR_NEED_SPACE");
    ASSERT_NE(prompt.message(), nullptr);
    EXPECT_EQ(prompt.message()->row, 5);

    // Two files of 108 and 64000 bytes: 96 KB, six blocks; the free blocks past 50000.
    saves.neededKB = 96;
    saves.freeKB = 16 * 60000;
    saves.freeKnown = 1;
    flow->setCurrent(&prompt);
    flow->tick(0.0f);
    EXPECT_EQ(popup->titleText(), "Save");
    EXPECT_EQ(popup->messageText(), "Kestrun Farrowind needs 6 blocks, 50000+ free.");

    // A free size not known leaves the field as it was; a smaller need is written.
    saves.neededKB = 16 * 1200;
    saves.freeKnown = 0;
    flow->setCurrent(&prompt);
    flow->tick(0.0f);
    EXPECT_EQ(popup->messageText(), "Kestrun Farrowind needs 1200 blocks, 50000+ free.");

    // An identifier no table holds is shown as it stands, and so is any text unbound.
    prompt.setMessage("TRC", "STR_NOT_THERE");
    prompt.setTitle("NETWORK", "STR_QV_TITLE_LOGIN");
    EXPECT_EQ(prompt.message()->row, -1);
    flow->setCurrent(&prompt);
    flow->tick(0.0f);
    EXPECT_EQ(popup->messageText(), "STR_NOT_THERE");
    EXPECT_EQ(popup->titleText(), "STR_QV_TITLE_LOGIN");

    // Gone, the texts leave neither the engine nor the prompts pointing at them.
    texts.reset();
    popup->setTexts(nullptr);
    EXPECT_EQ(TRCFlowElement::textTables(), nullptr);
    saves.formatPromptFields();
    prompt.setMessage("TRC", "STR_NEED_SPACE");
    EXPECT_EQ(prompt.message()->row, -1);
}

// The popup pages of an interface over the table "TRC": "PopupTRC" with a message bound to an
// entry of the table, "PopupController" with a wrapped message above its two buttons.
class PopupOnItsLayer : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder);
        engine::PakWriter pak;
        engine::LocalizationSetSource set;
        std::string error;
        ASSERT_TRUE(engine::parseLocalizationSource(TrcSource, set, &error)) << error;
        std::vector<engine::LocalizationFile> out;
        ASSERT_TRUE(engine::writeLocalizationSet(set, out, &error)) << error;
        for (engine::LocalizationFile& file : out)
            ASSERT_TRUE(pak.add("data\\" + file.path, std::move(file.bytes)));
        std::string list;
        ASSERT_TRUE(engine::writeTextTableList({"TRC"}, list));
        ASSERT_TRUE(pak.add("data\\Loc\\trc.lst", {list.begin(), list.end()}));
        // Every printable character 6 units wide.
        engine::CelFile font;
        for (std::uint32_t code = 32; code < 127; ++code) {
            engine::CelGlyph glyph;
            glyph.code = code;
            glyph.advance = 6;
            glyph.height = 12;
            font.glyphs.push_back(glyph);
        }
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(engine::writeCelFile(font, bytes));
        ASSERT_TRUE(pak.add("data\\Font\\Body.cel", bytes));
        auto ui = [&pak](const char* name, const std::vector<engine::UIFileSection>& sections) {
            std::string text;
            ASSERT_TRUE(engine::writeUIFile(sections, text));
            ASSERT_TRUE(pak.add(std::string("data\\UI\\") + name, {text.begin(), text.end()}));
        };
        ui("Popup.pag", {{"General", {{"StyleSheet", "Looks"}}},
                         {"Layers", {{"layer", "Prompt, Prompt"}, {"layer", "Wrapped, Wrapped"}}},
                         {"Fonts", {{"font", "Body"}}},
                         {"PopupTRC", {{"layer", "Prompt, Prompt"}}},
                         {"PopupController", {{"layer", "Wrapped, Wrapped"}, {"MainLayer", "Wrapped"}}}});
        ui("Popup.lod", {{"All", {{"layer", "Prompt"}, {"layer", "Wrapped"}, {"font", "Body"}}}});
        ui("Looks.sty", {{"Trc", {{"Type", "GameText"}, {"GameText", "TRC"}}}});
        ui("Prompt.lyr",
           {{"Root", {{"Type", "UIContainer"}, {"component", "Title"}, {"component", "Message"}}},
            {"Title", {{"Type", "UITextComponent"}, {"Font", "Body"}, {"MaxTextLength", "64"}}},
            // Bound to an entry of the table: the prompt must not be written into it.
            {"Message",
             {{"Type", "UITextComponent"},
              {"Font", "Body"},
              {"GameText", "Trc"},
              {"TextID", "STR_TITLE_SAVE"},
              {"MaxTextLength", "64"}}}});
        const auto line = [](const char* y) -> std::vector<std::pair<std::string, std::string>> {
            return {{"Type", "UIMultiStateTextComponent"}, {"Font", "Body"}, {"X", "100"}, {"Y", y}};
        };
        ui("Wrapped.lyr",
           {{"Root", {{"Type", "UIContainer"}, {"component", "Message"}, {"component", "Menu"}}},
            // Ten characters a line, 20 units apart.
            {"Message",
             {{"Type", "UIMultiLineTextComponent"},
              {"Font", "Body"},
              {"X", "100"},
              {"Y", "50"},
              {"WordWrap", "1"},
              {"MaxLineWidth", "60"},
              {"LineSpacing", "20"},
              {"MaxNumberOfLines", "8"}}},
            {"Menu", {{"Type", "UIListContainer"}, {"component", "Yes"}, {"component", "No"}}},
            {"Yes", line("300")},
            {"No", line("340")}});
        ASSERT_TRUE(pak.write((folder / "popup.pak").string()));
        paks.addArchive((folder / "popup.pak").string());
        flow = engine::createFlowChartEngine();
        ASSERT_EQ(manager.init(1), 1);
        ASSERT_EQ(manager.loadTextTables("Loc\\trc.lst", 0), 1);
        ASSERT_EQ(manager.loadUI("Popup"), 1);
        manager.loadResourceGroup("All", 0, 0, 0);
        texts.bind(saves);
    }
    void TearDown() override {
        flow->clearCurrent();
        flow->release();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    // Shows a prompt of the kind on the page and lets the manager take it.
    void show(QvPagePopupTRC& page, std::int32_t kind, const char* title, const char* message) {
        prompt = std::make_unique<TRCElementPrompt>(&saves, kind, 1);
        prompt->page = &page;
        if (title) prompt->setTitle("TRC", title);
        prompt->setMessage("TRC", message);
        flow->setCurrent(prompt.get());
        flow->tick(0.0f);
        manager.tick(0.0f);
    }

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kestrun-popup-layer-" + std::to_string(::getpid()) + "-" +
                                                  std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    engine::PakFileSystem paks;
    engine::DataAccess data;
    engine::FlowChartEngine* flow = nullptr;
    QvUIManager manager;
    XboxTRCEngine saves;
    QvSavePromptTexts texts{manager};
    std::unique_ptr<TRCElementPrompt> prompt;
};

TEST_F(PopupOnItsLayer, ThePromptsTextsGoIntoThePagesComponents) {
    QvUISavePages pages(manager);
    auto* popup = dynamic_cast<QvPagePopupTRC*>(pages.popup());
    ASSERT_NE(popup, nullptr);
    engine::UILayer* layer = manager.findLayer("Prompt");
    ASSERT_NE(layer, nullptr);
    auto* title = dynamic_cast<engine::UITextComponent*>(layer->findComponent("Title"));
    auto* message = dynamic_cast<engine::UITextComponent*>(layer->findComponent("Message"));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(message, nullptr);

    popup->setTexts(&texts);
    saves.neededKB = 32;
    show(*popup, 2, "STR_TITLE_SAVE", "STR_NEED_SPACE");
    char shown[128] = {};
    title->getText(shown);
    EXPECT_STREQ(shown, "Save");
    message->getText(shown);
    // The free blocks are not known yet: that field keeps the table's own text.
    EXPECT_STREQ(shown, "Kestrun Farrowind needs 2 blocks, 0      free.");
    EXPECT_STREQ(manager.findTextTable("TRC")->getText("STR_TITLE_SAVE"), "Save") << "the entry is untouched";
    EXPECT_EQ(manager.getTopPage(0), popup);
}

// The buttons stand one line under the message's last line, however many lines it wraps to,
// and the line selected stays selected as they move.
TEST_F(PopupOnItsLayer, TheButtonsFollowTheWrappedMessage) {
    auto* popup = dynamic_cast<QvPagePopupController*>(manager.findPage(QvPagePopupController::PageName));
    ASSERT_NE(popup, nullptr);
    popup->setTexts(&texts);
    engine::UILayer* layer = manager.findLayer("Wrapped");
    ASSERT_NE(layer, nullptr);
    auto* message = dynamic_cast<engine::UIMultiLineTextComponent*>(layer->findComponent("Message"));
    auto* menu = dynamic_cast<engine::UIListContainer*>(layer->findComponent("Menu"));
    ASSERT_NE(message, nullptr);
    ASSERT_NE(menu, nullptr);
    // The first button's place: the list's offset over its own place in the layer (300).
    const auto firstButtonY = [menu] {
        float y = 0;
        menu->getPosition(nullptr, &y);
        return y + 300.0f;
    };
    struct Case {
        const char* message;
        int lines;
    };
    // "Save" on one line; the long message on five of ten characters.
    for (const Case& c : {Case{"STR_TITLE_SAVE", 1}, Case{"STR_NEED_SPACE", 5}, Case{"STR_TITLE_SAVE", 1}}) {
        show(*popup, 6, nullptr, c.message);
        ASSERT_EQ(message->linesUsed(), c.lines) << c.message;
        EXPECT_FLOAT_EQ(firstButtonY(), 50.0f + 20.0f * float(c.lines) + 20.0f) << c.message;
        EXPECT_EQ(popup->selectedLine(), 1) << "kind 6 starts on its second button";
        popup->select(0);
        popup->update(0.0f);
        EXPECT_EQ(popup->selectedLine(), 0) << c.message;
    }
}

} // namespace
} // namespace game
