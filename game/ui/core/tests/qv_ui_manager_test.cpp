#include "game/ui/core/qv_ui_manager.h"

#include "engine/core/data/bundle_writer.h"
#include "engine/core/data/data_access.h"
#include "engine/core/data/pak_file_system.h"
#include "engine/core/data/pak_writer.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_file_writer.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_page.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace game {
namespace {

using engine::UIFileSection;

std::vector<std::uint8_t> fileBytes(const std::vector<UIFileSection>& sections) {
    std::string text;
    EXPECT_TRUE(engine::writeUIFile(sections, text));
    return {text.begin(), text.end()};
}

// The interface in its bundle and the group's layer file in the group's bundle.
TEST(QvUIManager, LoadsTheInterfaceAndItsGroupsInsideTheirBundles) {
    char pattern[] = "/tmp/kestrun-qvui-XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    {
        engine::BundleWriter front, group;
        front.add("UI\\Front.pag",
                  fileBytes({{"Layers", {{"layer", "Panel, Menu"}}}, {"Main", {{"layer", "Panel, Menu"}}}}));
        front.add("UI\\Front.lod", fileBytes({{"Menus", {{"layer", "Panel"}}}}));
        front.add("UI\\Menu.lyr", fileBytes({{"Root", {{"Type", "UIContainer"}, {"component", "List"}}},
                                             {"List", {{"Type", "UIContainer"}, {"X", "5"}}}}));
        group.add("UI\\Menu.lyr", fileBytes({{"Root", {{"Type", "UIContainer"}, {"component", "List"}}},
                                             {"List", {{"Type", "UIContainer"}, {"component", "Odd"}}},
                                             {"Odd", {{"Type", "QvUISomethingLater"}}}}));
        engine::PakWriter pak;
        pak.add("data\\UI\\Front.res", front.build({}));
        pak.add("data\\UI\\Group_Menus.res", group.build({}));
        ASSERT_TRUE(pak.write(folder + "/ui.pak"));
    }
    {
        engine::PakFileSystem paks;
        paks.addArchive(folder + "/ui.pak");
        engine::DataAccess data;
        QvUIManager ui;
        ui.init(1);
        ASSERT_EQ(ui.loadUI("Front"), 1);
        ASSERT_NE(ui.findPage("main"), nullptr);
        ASSERT_NE(ui.findLayout("Menu"), nullptr);  // read inside the interface's bundle
        EXPECT_EQ(data.exists("UI\\Front.pag"), 0); // and unmounted after
        ASSERT_EQ(ui.loadGroup("Menus"), 1);
        engine::UILayer* panel = ui.findLayer("Panel");
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(panel->root(), nullptr);
        // The group's own layer file; a type that is not here yet is left out.
        EXPECT_NE(panel->findComponent("List"), nullptr);
        EXPECT_EQ(panel->findComponent("Odd"), nullptr);
        ui.pushPage("Main", 0);
        ui.tick(0);
        float x = 0, y = 0;
        panel->findComponent("List")->getPosition(&x, &y);
        EXPECT_FLOAT_EQ(x, 5.0f); // the layout of the interface's layer file
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

} // namespace
} // namespace game
