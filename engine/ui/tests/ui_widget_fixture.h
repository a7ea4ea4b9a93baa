// A layer of every widget kind, its text table "MENU", the font "Body" and a style sheet,
// written by our writers and loaded through the manager's factory; the page "Main" shows it,
// and the page "Over" (an empty layer) may be pushed over it.
#pragma once

#include "engine/core/data/localization.h"
#include "engine/core/data/localization_writer.h"
#include "engine/ui/cel_file.h"
#include "engine/ui/ui_widget_factory.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace engine {
namespace test {

using Keys = std::vector<std::pair<std::string, std::string>>;

constexpr float Inf = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Texts of the table "MENU" by string name.
const std::vector<std::pair<std::string, std::string>> MenuTexts = {
    {"ID_PLAY", "Play"},        {"ID_LONG", "A very long menu entry that goes on"},
    {"ID_TWO", "Two\n\nWords"}, {"ID_THREE", "One\r\nTwo\r\nThree"},
    {"ID_EMPTY", ""},           {"ID_SLOT", "Slot text to write over"},
};

// Every character of the font "Body" is slot 0: 6 pixels wide, 12 high, no spacing, so a
// text of n characters is 6n pixels wide.
struct Widgets : ::testing::Test {
    test::UIFiles files;
    test::FakeUIManager ui;

    void SetUp() override {
        LocalizationSetSource set;
        set.name = "MENU";
        std::vector<LocalizedTextSource> en;
        for (std::size_t i = 0; i < MenuTexts.size(); ++i) {
            set.keys.push_back({MenuTexts[i].first, std::int16_t(i)});
            LocalizedTextSource t;
            t.text = MenuTexts[i].second;
            en.push_back(t);
        }
        set.languages = {{0, en}};
        std::vector<LocalizationFile> out;
        std::string error;
        ASSERT_TRUE(writeLocalizationSet(set, out, &error)) << error;
        for (LocalizationFile& f : out)
            files.addBytes(f.path, std::move(f.bytes));
        std::string list;
        ASSERT_TRUE(writeTextTableList({"MENU"}, list));
        files.addBytes("Loc\\menu.lst", {list.begin(), list.end()});

        CelFile font;
        CelGlyph g;
        g.advance = 6;
        g.height = 12;
        font.glyphs.push_back(g);
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(writeCelFile(font, bytes));
        files.addBytes("Font\\Body.cel", bytes);

        files.add("UI\\W.pag", {{"General", {{"StyleSheet", "Looks"}}},
                                {"Layers", {{"layer", "Panel, Panel"}, {"layer", "Cover, Cover"}}},
                                {"Fonts", {{"font", "Body"}}},
                                {"Main", {{"layer", "Panel, Panel"}}},
                                {"Over", {{"layer", "Cover, Cover"}}}});
        files.add("UI\\W.lod", {{"All", {{"layer", "Panel"}, {"layer", "Cover"}, {"font", "Body"}}}});
        files.add("UI\\Cover.lyr", {{"Root", {{"Type", "UIContainer"}}}});
        files.add("UI\\Looks.sty", {{"Menu", {{"Type", "GameText"}, {"GameText", "MENU"}}},
                                    {"Red", {{"Type", "Color"}, {"Color", "255,0,0,255"}}},
                                    {"Hot", {{"Type", "Color"}, {"Color", "255,255,0,255"}}},
                                    {"BodyStyle", {{"Type", "Font"}, {"Font", "Body"}}}});
        Keys root = {{"Type", "UIContainer"}};
        for (const auto& [name, keys] : sections())
            root.push_back({"component", name});
        std::vector<UIFileSection> lyr = {{"Root", root}};
        for (const auto& [name, keys] : sections())
            lyr.push_back({name, keys});
        for (const auto& [name, keys] : extraSections())
            lyr.push_back({name, keys});
        files.add("UI\\Panel.lyr", lyr);
        files.mount();
        ASSERT_EQ(ui.init(1), 1);
        ASSERT_EQ(ui.loadTextTables("Loc\\menu.lst", 0), 1);
        ASSERT_EQ(ui.loadUI("W"), 1);
        ui.loadResourceGroup("All", 0, 0, 0);
        ui.pushPage("Main", 0);
        ui.tick(0);
    }

    static std::vector<std::pair<std::string, Keys>> sections() {
        return {
            {"Icon",
             {{"Type", "UIIconComponent"},
              {"Color", "style:Red"},
              {"TexCoords", "0, 64, 0, 32"},
              {"TexDimensions", "128, 64"}}},
            {"Plain", {{"Type", "uiiconcomponent"}}},
            {"Title",
             {{"Type", "UITextComponent"},
              {"Font", "Body"},
              {"GameText", "Menu"},
              {"TextID", "ID_SLOT"},
              {"MaxTextLength", "64"}}},
            {"Cut",
             {{"Type", "UITextComponent"},
              {"Font", "style:BodyStyle"},
              {"GameText", "Menu"},
              {"TextID", "ID_LONG"},
              {"Width", "60"}}},
            {"Unknown",
             {{"Type", "UITextComponent"}, {"Font", "Missing"}, {"GameText", "Menu"}, {"TextID", "NOPE"}}},
            {"Loose", {{"Type", "UITextComponent"}, {"Font", "Body"}, {"GameText", "NoSuchStyle"}}},
            {"Note", {{"Type", "UITextComponent"}, {"Font", "Body"}, {"GameText", "Menu"}}},
            {"Item",
             {{"Type", "UIMultiStateTextComponent"},
              {"Font", "Body"},
              {"GameText", "Menu"},
              {"TextID", "ID_PLAY"},
              {"Color", "10,10,10,255"},
              {"SelectedColor", "255,255,255,255"},
              {"FocusedColor", "style:Hot"},
              {"UnselectableColor", "90,90,90,128"}}},
            {"Badge",
             {{"Type", "UIMultiStateIconComponent"},
              {"Color", "style:Red"},
              {"FocusedColor", "style:Red"},
              {"SelectedColor", "0,0,255,255"}}},
            {"Same", {{"Type", "UIMultiStateIconComponent"}, {"Color", "1,2,3,4"}}},
            {"Lines",
             {{"Type", "UIMultiLineTextComponent"},
              {"Font", "Body"},
              {"GameText", "Menu"},
              {"TextID", "ID_TWO"},
              {"MaxNumberOfLines", "3"},
              {"MaxLineLength", "16"},
              {"LineSpacing", "20"}}},
            {"Wrapped",
             {{"Type", "UIMultiLineTextComponent"},
              {"Font", "Body"},
              {"GameText", "Menu"},
              {"TextID", "ID_LONG"},
              {"MaxNumberOfLines", "4"},
              {"WordWrap", "1"},
              {"MaxLineWidth", "100.9"}}},
            {"Counted",
             {{"Type", "UIMultiLineTextComponent"},
              {"Font", "Body"},
              {"GameText", "Menu"},
              {"TextID", "ID_THREE"}}},
            {"Free", {{"Type", "UIMultiLineTextComponent"}, {"Font", "Body"}, {"GameText", "Menu"}}},
            {"Notes",
             {{"Type", "UIMultiStateMultiLineTextComponent"},
              {"Font", "Body"},
              {"GameText", "Menu"},
              {"TextID", "ID_THREE"},
              {"Color", "1,1,1,255"},
              {"FocusedColor", "2,2,2,255"},
              {"SelectedColor", "style:Hot"},
              {"UnselectableColor", "3,3,3,255"}}},
            {"Menu",
             {{"Type", "UIListContainer"},
              {"component", "A"},
              {"component", "B"},
              {"component", "C"},
              {"SelectedComponentIndex", "1"}}},
            {"Row", {{"Type", "UIListContainer"}, {"NavigationType", "LeftRight"}, {"AllowWrap", "0"}}},
            {"Lower", {{"Type", "UIListContainer"}, {"NavigationType", "leftright"}}},
            {"Empty", {{"Type", "UIListContainer"}, {"SelectedComponentIndex", "5"}}},
            {"Picture", {{"Type", "UIBltComponent"}, {"TextureMap", "NoSuchPicture"}}},
            {"Ghost", {{"Type", "UINoSuchWidget"}}},
        };
    }
    static std::vector<std::pair<std::string, Keys>> extraSections() {
        Keys item = {{"Type", "UIMultiStateTextComponent"}, {"Font", "Body"}, {"GameText", "Menu"}};
        return {{"A", item}, {"B", item}, {"C", item}};
    }

    template <class T> T* get(const char* name) {
        UIComponent* c = ui.findLayer("Panel")->findComponent(name);
        return dynamic_cast<T*>(c);
    }
    Localization* menu() { return ui.findTextTable("MENU"); }
};

} // namespace test
} // namespace engine
