// The interface's name-texture set on a device: the texture each request gets by the text's
// width or the number's length, the glyphs printed into it when the set is finished, and the
// textures registered by name in the texture table.
#include "game/ui/qv_name_texture_set.h"

#include "engine/pc/render_device.h"
#include "engine/pc/xbox_texture_map.h"
#include "engine/render/texture_map.h"
#include "engine/render/texture_map_string_table.h"
#include "engine/ui/cel_file.h"
#include "engine/ui/screen_text_font.h"
#include "platform/gfx/tests/device_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace game {
namespace {

// Glyphs 'A' to 'Z' and '0' to '9', 10 pixels wide and 12 high, each in its cell (code % 16,
// code / 16) of a 256 x 256 image whose texels hold the code.
engine::CelFile letters() {
    engine::CelFile f;
    f.spacing = 1;
    auto add = [&f](std::uint32_t code) {
        engine::CelGlyph g;
        g.code = code;
        g.left = float(code % 16) / 16.0f;
        g.top = float(code / 16) / 16.0f;
        g.right = g.left + 1.0f / 16.0f;
        g.bottom = g.top + 1.0f / 16.0f;
        g.advance = 10;
        g.height = 12;
        f.glyphs.push_back(g);
    };
    add(0);
    for (std::uint32_t c = 'A'; c <= 'Z'; ++c)
        add(c);
    for (std::uint32_t c = '0'; c <= '9'; ++c)
        add(c);
    return f;
}

class NameTextureSet : public platform::test::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        pc::setRenderDevice(device_.get());
        pc::installRenderForms();
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(engine::writeCelFile(letters(), bytes));
        for (const char* name : {"name", "number"}) {
            engine::ScreenTextFont* font = fonts.loadFont(name, 0);
            ASSERT_NE(font, nullptr);
            ASSERT_EQ(font->loadImage(bytes), 1);
        }
        glyphs = texture(256, 256, platform::Format::A8R8G8B8,
                         [](std::uint8_t* row, std::uint32_t x, std::uint32_t y) {
                             std::uint8_t* p = row + x * 4;
                             p[0] = std::uint8_t((y / 16) * 16 + x / 16), p[1] = 0, p[2] = 0, p[3] = 0xFF;
                         });
    }
    void TearDown() override {
        // The textures go before their device.
        table.reset();
        glyphs = nullptr;
        pc::removeRenderForms();
        pc::setRenderDevice(nullptr);
        DeviceTest::TearDown();
    }
    QvUINameTextureSet::GlyphImage glyphImage() {
        return [this](const engine::ScreenTextFont&) { return glyphs.get(); };
    }
    // The glyph codes printed along the texture's middle row, in order, once each.
    std::string printedRow(engine::TextureMap* made) {
        auto* device = dynamic_cast<pc::XboxTextureMap*>(made);
        auto* t = device ? dynamic_cast<platform::Texture*>(device->deviceTexture()) : nullptr;
        if (!t) return "no texture";
        platform::LockedRect r;
        EXPECT_EQ(t->lockRect(0, &r, nullptr, platform::lock::ReadOnly), platform::Result::Ok);
        std::string codes;
        const auto* row = static_cast<const std::uint8_t*>(r.bits) + (made->height / 2) * r.pitch;
        for (int x = 0; x < made->width; ++x) {
            const std::uint8_t* p = row + x * 4;
            if (p[3] == 0) continue;
            if (codes.empty() || codes.back() != char(p[0])) codes.push_back(char(p[0]));
        }
        t->unlockRect(0);
        return codes;
    }

    engine::ScreenTextFontList fonts;
    std::unique_ptr<engine::TextureMapStringTable> table = std::make_unique<engine::TextureMapStringTable>();
    platform::RefPtr<platform::Texture> glyphs;
};

TEST_F(NameTextureSet, EachRequestGetsATextureSizedForItAndPrintedOnFinish) {
    QvUINameTextureSet set(fonts, table.get(), glyphImage());
    const std::string shortName = set.nameTexture("ROSA", "Font\\name", NameTextureWidth);
    const std::string longName = set.nameTexture(std::string(40, 'W'), "Font\\name", NameTextureWidth);
    const std::string mid = set.nameTexture("ANALUCIAV", "Font\\name", NameTextureWidth);
    const std::string number = set.numberTexture("44", "Font\\number", 2);
    const std::string three = set.numberTexture("100", "Font\\number", 3);
    const std::string plate = set.plateTexture("7", "Font\\noplate", 0);
    const std::set<std::string> names = {shortName, longName, mid, number, three, plate};
    EXPECT_EQ(names.size(), 6u) << "every request its own texture";
    EXPECT_EQ(set.texture(shortName), nullptr) << "made only when the set is finished";

    set.finish();
    struct Case {
        std::string name;
        int width;
        const char* printed;
    };
    // 4 letters are 43 pixels: the 64 fits; 9 letters 98: the 128; 31 letters (the cut) fit none.
    const Case cases[] = {{shortName, 64, "ROSA"}, {mid, 128, "ANALUCIAV"}, {longName, 256, "W"},
                          {number, 64, "44"},      {three, 64, "100"},      {plate, 32, ""}};
    for (const Case& c : cases) {
        engine::TextureMap* made = set.texture(c.name);
        ASSERT_NE(made, nullptr) << c.name;
        EXPECT_EQ(made->width, c.width) << c.name;
        EXPECT_EQ(made->height, 32) << c.name;
        const std::string row = printedRow(made);
        if (c.name == number || c.name == three)
            EXPECT_EQ(row, c.name == number ? "4" : "10") << "repeated glyphs merge along the row";
        else
            EXPECT_EQ(row, c.printed) << c.name;
        // The riders' materials find it by name.
        const int tableRow = table->find(c.name.c_str());
        ASSERT_GE(tableRow, 0) << c.name;
        EXPECT_EQ(table->texture(tableRow), made);
    }
    EXPECT_FALSE(set.requests().back().printed) << "a font that is not loaded prints nothing";

    // A second finish makes nothing twice; another set never reuses a name.
    set.finish();
    EXPECT_EQ(table->texture(table->find(shortName.c_str())), set.texture(shortName));
    QvUINameTextureSet other(fonts, table.get(), glyphImage());
    EXPECT_EQ(names.count(other.nameTexture("ROSA", "Font\\name", NameTextureWidth)), 0u);
}

TEST_F(NameTextureSet, TheTextureOutlivesTheSetInTheTable) {
    std::string name;
    engine::TextureMap* made = nullptr;
    {
        QvUINameTextureSet set(fonts, table.get(), glyphImage());
        name = set.nameTexture(std::string("AB\0CD", 5), "name", NameTextureWidth);
        set.finish();
        made = set.texture(name);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(printedRow(made), "AB") << "the text ends at its NUL";
    }
    EXPECT_EQ(table->texture(table->find(name.c_str())), made);
    EXPECT_EQ(made->width, 64);
}

} // namespace
} // namespace game
