#include "engine/ui/ui_style.h"

#include "engine/core/data/localization.h"
#include "engine/core/data/localization_writer.h"
#include "engine/ui/screen_text_font.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using Sections = std::vector<UIFileSection>;

std::string sheetText(const Sections& sections) {
    std::string text;
    EXPECT_TRUE(writeUIFile(sections, text));
    return text;
}

struct ColorHeard : UIColorStyleChangedEventListener {
    int events = 0;
    std::uint32_t color = 0;
    void onColorStyleChanged(UIColorStyleChangedEvent* e) override {
        ++events;
        color = e->style->color;
    }
};

TEST(UIStyleSheet, ReadsEveryKindAndIgnoresTheRest) {
    UIStyleSheet sheet;
    ASSERT_EQ(sheet.loadText(sheetText({{"Warn", {{"Type", "color"}, {"Color", "255,0,0,128"}}},
                                        {"Short", {{"Type", "Color"}, {"Color", "1,2"}}},
                                        {"Body", {{"Type", "Font"}, {"Font", "Sans"}}},
                                        {"Head", {{"Type", "FONT"}, {"Font", "Sans"}, {"Material", "Bold"}}},
                                        {"Menu", {{"Type", "GameText"}, {"GameText", "FRONTEND"}}},
                                        {"Odd", {{"Type", "Gradient"}}},
                                        {"Bare", {}},
                                        {"warn", {{"Type", "Color"}, {"Color", "0,0,0,0"}}}})),
              1);
    // A second section of a name reads as the first: the first of a name wins either way.
    EXPECT_EQ(sheet.colorStyleCount(), 2);
    EXPECT_EQ(sheet.fontStyleCount(), 2);
    EXPECT_EQ(sheet.textStyleCount(), 1);
    EXPECT_EQ(sheet.findColorStyle("WARN")->color, 0x80FF0000u);
    EXPECT_EQ(sheet.findColorStyle("short")->color, 0xFF010200u);
    EXPECT_EQ(sheet.findFontStyle("body")->fontName, "Sans");
    EXPECT_EQ(sheet.findTextStyle("menu")->tableName, "FRONTEND");
    EXPECT_EQ(sheet.findColorStyle("Odd"), nullptr);
    EXPECT_EQ(sheet.findTextStyle("Body"), nullptr);
}

TEST(UIStyleSheet, ReadsEverySectionOfALongSheet) {
    // Far more section names than an 8000-byte list holds.
    Sections sections;
    for (int i = 0; i < 600; ++i)
        sections.push_back({"AColourStyleWithAVeryLongNameNumber_" + std::to_string(i),
                            {{"Type", "Color"}, {"Color", std::to_string(i % 256) + ",0,0,255"}}});
    UIStyleSheet sheet;
    ASSERT_EQ(sheet.loadText(sheetText(sections)), 1);
    EXPECT_EQ(sheet.colorStyleCount(), 600);
    EXPECT_EQ(sheet.findColorStyle("AColourStyleWithAVeryLongNameNumber_599")->color,
              packUIColor(599 % 256, 0, 0, 255));
}

TEST(UIStyle, ColoursResolveInTheLayerSheetThenTheGlobalOne) {
    UIStyleSheet global, layer;
    global.addColorStyle("Accent", 0xFF0000FFu);
    global.addColorStyle("Shared", 0xFF00FF00u);
    layer.addColorStyle("Shared", 0xFFFF0000u);
    struct Case {
        const char* text;
        const UIStyleSheet* layerSheet;
        int found;
        std::uint32_t color;
    };
    const Case cases[] = {
        {"style:Shared", &layer, 1, 0xFFFF0000u},
        {"STYLE:shared", nullptr, 1, 0xFF00FF00u},
        {"style:Accent", &layer, 1, 0xFF0000FFu},
        {"style:Nothing", &layer, 0, 0x12345678u},
        {"10,20,30,40", &layer, 1, 0x280A141Eu},
        {"300,-1,0,255", nullptr, 1, 0xFF2CFF00u},
        {"", nullptr, 1, 0xFF000000u},
    };
    for (const Case& c : cases) {
        std::uint32_t color = 0x12345678u;
        const UIColorStyle* style = nullptr;
        EXPECT_EQ(parseUIColor(c.text, &color, &global, c.layerSheet, &style), c.found) << c.text;
        EXPECT_EQ(color, c.color) << c.text;
    }
    UIFontStyle* font = nullptr;
    global.addFontStyle("Big", "Sans", "Sans");
    EXPECT_EQ(lookupUIStyle("plainname", &global, &layer, &font), 0);
    EXPECT_EQ(font, nullptr);
    EXPECT_EQ(lookupUIStyle("style:big", &global, &layer, &font), 1);
    EXPECT_EQ(font->fontName, "Sans");
}

TEST(UIStyle, SubscribersHearAtOnceAndOnlyOnce) {
    UIStyleSheet sheet;
    UIColorStyle* style = sheet.addColorStyle("Accent", 0xFF112233u);
    ColorHeard a;
    style->subscribe(&a);
    EXPECT_EQ(a.events, 1);
    EXPECT_EQ(a.color, 0xFF112233u);
    style->subscribe(&a);
    EXPECT_EQ(a.events, 1);
    EXPECT_EQ(style->listenerCount(), 1);
    style->setListenerEnabled(&a, 0); // tells the value again, also when switched off
    EXPECT_EQ(a.events, 2);
    style->unsubscribe(&a);
    style->unsubscribe(&a);
    style->setListenerEnabled(&a, 1);
    EXPECT_EQ(a.events, 2);
    EXPECT_EQ(style->listenerCount(), 0);
}

// Text tables "FRONTEND" and "INGAME" in English and German, and a font in both folders.
struct TextTables : ::testing::Test {
    test::UIFiles files;
    test::FakeUIManager ui;

    void addSet(const std::string& name, const std::vector<std::string>& english,
                const std::vector<std::string>& german) {
        LocalizationSetSource set;
        set.name = name;
        std::vector<LocalizedTextSource> en, de;
        for (std::size_t i = 0; i < english.size(); ++i) {
            set.keys.push_back({"ID_" + std::to_string(i), std::int16_t(i)});
            LocalizedTextSource text;
            text.text = english[i];
            en.push_back(text);
            text.text = german[i];
            de.push_back(text);
        }
        set.languages = {{0, en}, {2, de}};
        std::vector<LocalizationFile> out;
        std::string error;
        ASSERT_TRUE(writeLocalizationSet(set, out, &error)) << error;
        for (LocalizationFile& f : out)
            files.addBytes(f.path, std::move(f.bytes));
    }
    void addFont(const std::string& path, std::int16_t spacing) {
        CelFile f;
        f.spacing = spacing;
        f.glyphs.push_back(CelGlyph{});
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(writeCelFile(f, bytes));
        files.addBytes(path, bytes);
    }
    void SetUp() override {
        addSet("FRONTEND", {"Play", "Options", "Quit"}, {"Spielen", "Optionen", "Beenden"});
        addSet("INGAME", {"Lap"}, {"Runde"});
        addSet("NETWORK", {"Host"}, {"Gastgeber"});
        std::string list;
        ASSERT_TRUE(writeTextTableList({"FRONTEND", "INGAME"}, list));
        files.addBytes("Loc\\frontend.lst", {list.begin(), list.end()});
        ASSERT_TRUE(writeTextTableList({"NETWORK"}, list));
        files.addBytes("Loc\\ingame.lst", {list.begin(), list.end()});
        addFont("Font\\Body.cel", 1);
        addFont("Font\\GER\\Body.cel", 7);
        files.add("UI\\Styles.pag", {{"General", {{"StyleSheet", "Texts"}}},
                                     {"Layers", {{"layer", "Panel, Panel"}}},
                                     {"Fonts", {{"font", "Body"}}},
                                     {"Main", {{"layer", "Panel, Panel"}}}});
        files.add("UI\\Styles.lod", {{"All", {{"layer", "Panel"}, {"font", "Body"}}}});
        files.add("UI\\Texts.sty", {{"Menu", {{"Type", "GameText"}, {"GameText", "FRONTEND"}}},
                                    {"Race", {{"Type", "GameText"}, {"GameText", "ingame"}}}});
        files.add(
            "UI\\Panel.lyr",
            {{"Root",
              {{"Type", "UIContainer"}, {"component", "Play"}, {"component", "Quit"}, {"component", "Lap"}}},
             {"Play", {{"Type", "TestText"}, {"GameText", "Menu"}, {"TextIndex", "0"}}},
             {"Quit", {{"Type", "TestText"}, {"GameText", "menu"}, {"TextIndex", "2"}}},
             {"Lap", {{"Type", "TestText"}, {"GameText", "Race"}, {"TextIndex", "0"}}}});
        files.mount();
        ui.init(1);
    }
    test::TestTextWidget* widget(const char* name) {
        return static_cast<test::TestTextWidget*>(ui.findLayer("Panel")->findComponent(name));
    }
};

TEST_F(TextTables, ListsLoadByNameAndReplaceEachOther) {
    EXPECT_EQ(ui.loadTextTables("Loc\\frontend.lst", 0), 2);
    ASSERT_NE(ui.findTextTable("frontend"), nullptr);
    EXPECT_STREQ(ui.findTextTable("Frontend")->getText("ID_1"), "Options");
    EXPECT_EQ(ui.findTextTableIndex("INGAME"), 1);
    EXPECT_EQ(ui.findTextTable("network"), nullptr);
    EXPECT_EQ(ui.loadTextTables("Loc\\ingame.lst", 0), 1);
    EXPECT_EQ(ui.findTextTable("frontend"), nullptr);
    EXPECT_STREQ(ui.findTextTable("NETWORK")->getText("ID_0"), "Host");
    EXPECT_EQ(ui.loadTextTables("Loc\\missing.lst", 0), 0);
    EXPECT_EQ(ui.getTextTableAt(0), nullptr);
}

TEST_F(TextTables, ALanguageSwitchRereadsEveryTextAndFont) {
    ui.loadTextTables("Loc\\frontend.lst", 0);
    ui.loadUI("Styles");
    ui.loadResourceGroup("All", 0, 0, 0);
    ScreenTextFont* body = ui.fontList().findFont("Body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->spacing(), 1);
    ui.pushPage("Main", 0);
    ui.tick(0);
    ui.render3D();
    const int heardBefore = widget("Quit")->textEvents;

    ui.setLanguage(2, 0, 0);
    EXPECT_EQ(ui.fontFolder(), "Font\\GER\\");
    EXPECT_EQ(body->spacing(), 7);
    EXPECT_STREQ(ui.findTextTable("FRONTEND")->getText("ID_2"), "Beenden");
    EXPECT_STREQ(ui.findTextTable("INGAME")->getText("ID_0"), "Runde");
    // Each text widget heard its changed entry.
    EXPECT_EQ(widget("Quit")->textEvents, heardBefore + 1);
    EXPECT_EQ(widget("Quit")->lastId, 2);
    EXPECT_EQ(widget("Lap")->textEvents, heardBefore + 1);

    // With keepFonts only the index changes.
    ui.setLanguage(0, 0, 1);
    EXPECT_EQ(ui.language, 0);
    EXPECT_EQ(ui.fontFolder(), "Font\\GER\\");
    EXPECT_STREQ(ui.findTextTable("FRONTEND")->getText("ID_2"), "Beenden");
}

TEST_F(TextTables, AChangedTextReachesOnlyItsEnabledListenersOnce) {
    ui.loadTextTables("Loc\\frontend.lst", 0);
    ui.loadUI("Styles");
    ui.loadResourceGroup("All", 0, 0, 0);
    ui.pushPage("Main", 0);
    ui.tick(0);
    ui.render3D();
    auto* play = widget("Play");
    auto* quit = widget("Quit");
    auto* lap = widget("Lap");
    int p = play->textEvents;
    const int q = quit->textEvents, l = lap->textEvents;

    Localization* front = ui.findTextTable("FRONTEND");
    ASSERT_NE(front->setText(2, "Exit"), nullptr);
    ui.render3D();
    EXPECT_EQ(quit->textEvents, q + 1);
    EXPECT_EQ(play->textEvents, p);
    EXPECT_EQ(lap->textEvents, l);
    ui.render3D(); // nothing new: nothing heard
    EXPECT_EQ(quit->textEvents, q + 1);

    // A listener switched off hears the switch, then not the change.
    quit->style->setListenerEnabled(quit, 0);
    EXPECT_EQ(quit->textEvents, q + 2);
    front->setText(2, "Leave");
    ui.render3D();
    EXPECT_EQ(quit->textEvents, q + 2);
    // A group unloaded while its page is up takes its widgets out of the styles' listeners.
    ui.unloadResourceGroup("All");
    front->setText(2, "Quit");
    ui.render3D();
    ui.loadResourceGroup("All", 0, 0, 0);
    play = widget("Play");
    p = play->textEvents;
    ui.loadUI("Styles"); // a whole unload with widgets still listening
    ui.loadResourceGroup("All", 0, 0, 0);
    ui.pushPage("Main", 0);
    ui.tick(0);
    play = widget("Play");
    p = play->textEvents;
    EXPECT_EQ(p, 1); // heard at once when it subscribed
    // Popping the page unsubscribes the widgets.
    ui.popPage(0, 0, nullptr);
    ui.tick(0);
    front->setText(0, "Go");
    ui.render3D();
    EXPECT_EQ(play->textEvents, p);
}

} // namespace
} // namespace engine
