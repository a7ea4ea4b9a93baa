// The component factory makes Flash components from a layer file; the component loads its
// movie through the file system and has played frame 0 when the layer is made, or, without
// its movie, stays as an empty picture.
#include "engine/core/data/byte_writer.h"
#include "engine/ui/ui_flash_component.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_manager.h"

#include "ui_test_support.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using Sections = std::vector<UIFileSection>;

// A 640 x 480 movie of one frame whose actions set Mode to "idle".
std::vector<std::uint8_t> modeMovie() {
    ByteWriter w;
    w.f32(1.44f);
    w.raw("FSH", 4);
    for (int v : {0, 0, 12800, 9600})
        w.s32(v);
    w.u16(30);
    w.u32(0);
    w.u32(0);
    w.u32(1);
    w.u8(0);
    w.u32(1);
    const std::string code("\x96\x06\x00\x00Mode\x00\x96\x06\x00\x00idle\x00\x1d\x00", 20);
    w.u8(5);
    w.u32(static_cast<std::uint32_t>(code.size()));
    w.raw(code.data(), code.size());
    w.u32(0);
    w.u32(0);
    return w.bytes;
}

TEST(FlashComponentFactory, ALayerFileMakesFlashComponentsThatPlayFrameZero) {
    test::UIFiles files;
    test::FakeUIManager ui;
    ui.init(1);
    files.add(
        "UI\\Flash.lyr",
        Sections{
            {"Root", {{"Type", "UIContainer"}, {"component", "Movie"}, {"component", "Lost"}}},
            {"Movie",
             {{"Type", "uiflashcomponent"}, {"ProcessedFlashFile", "mode.fsh"}, {"X", "320"}, {"Y", "240"}}},
            {"Lost", {{"Type", "UIFlashComponent"}, {"ProcessedFlashFile", "missing.fsh"}}}});
    files.addBytes("UI\\mode.fsh", modeMovie());
    files.mount();
    std::unique_ptr<UILayer> layer(ui.createLayer("Flash", "Flash"));
    ASSERT_NE(layer, nullptr);
    auto* movie = dynamic_cast<UIFlashComponent*>(layer->findComponent("Movie"));
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->getType(), UITypeFlash);
    ASSERT_NE(movie->findVariable("Mode"), nullptr);
    EXPECT_EQ(movie->findVariable("Mode")->text, "idle");
    float x = 0, y = 0;
    movie->getPosition(&x, &y);
    EXPECT_EQ(x, 320.0f);
    EXPECT_EQ(y, 240.0f);
    auto* lost = dynamic_cast<UIFlashComponent*>(layer->findComponent("Lost"));
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->player.root(), nullptr);
    lost->update(1.0f);
    lost->render();
}

} // namespace
} // namespace engine
