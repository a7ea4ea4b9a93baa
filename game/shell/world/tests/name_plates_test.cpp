// The racers' names and numbers on their vehicles, through the world's load on a device: each
// vehicle carries its racer's plate in place of the blank one, a computer racer the printed
// plate of its number, the player and its ghost their own blank plates with their names and
// numbers printed where the glyphs go; the fonts are gone after the step and the same race
// loaded again prints the same pixels. A print starts from the plate's clean copy; the plates
// run out in turn.
#include "engine/core/math/math_random.h"
#include "engine/core/math/trig_tables.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/core/virtual_network.h"
#include "engine/pc/display_mode.h"
#include "engine/pc/render_device.h"
#include "engine/pc/render_state_cache.h"
#include "engine/pc/tests/offscreen_drawing.h"
#include "engine/pc/xbox_render_target.h"
#include "engine/pc/xbox_texture_map.h"
#include "engine/render/material_string_table.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/renderable_object.h"
#include "engine/render/surface_material.h"
#include "engine/render/texture_map.h"
#include "engine/render/texture_map_string_table.h"
#include "engine/ui/screen_text_font.h"
#include "game/shell/race_setup.h"
#include "game/shell/world/qv_name_numbers.h"
#include "game/shell/world/qv_player.h"
#include "game/shell/world/qv_world.h"
#include "game/shell/world/step_bundle.h"
#include "game/vehicles/qv_vehicle.h"
#include "platform/gfx/tests/device_fixture.h"
#include "platform/os/random.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game {
namespace {

constexpr int Width = 160, Height = 120;

// A plate's pixels, bytes blue, green, red, alpha, rows top first.
struct Plate {
    std::vector<std::uint8_t> bgra;
    int side = 0;
    // Pixels of the box brighter than the plate's blue ground: the printed ink.
    int ink(int x0, int y0, int w, int h) const {
        int n = 0;
        for (int y = y0; y < y0 + h && y < side; ++y)
            for (int x = x0; x < x0 + w && x < side; ++x) {
                const std::uint8_t* p = &bgra[std::size_t(y * side + x) * 4];
                n += p[0] > 200 && p[1] > 200 && p[2] > 200 ? 1 : 0;
            }
        return n;
    }
    bool sameBox(const Plate& other, int x0, int y0, int w, int h) const {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                for (int c = 0; c < 4; ++c)
                    if (bgra[std::size_t(y * side + x) * 4 + std::size_t(c)] !=
                        other.bgra[std::size_t(y * side + x) * 4 + std::size_t(c)])
                        return false;
        return true;
    }
};

class NamePlates : public ::testing::Test {
protected:
    void SetUp() override {
        engine::buildMathTables();
        engine::randomInt(0, 0);
        platform::seedRandom(7);
        ASSERT_EQ(drawing.open("plates", Width, Height, pc::test::OffscreenDrawing::Display::Active), "");
        for (const char* archive : {"Common.pak", "Valley.pak", "Arena.pak"})
            ASSERT_GE(files.paks->addArchive(std::string(KESTRUN_DATA) + "/" + archive), 0)
                << "build the content first: " << archive;
    }
    void TearDown() override {
        drop();
        drawing.close();
    }
    void drop() {
        if (!world) return;
        world->detach();
        world->release();
        world = nullptr;
    }
    bool load(const RaceSetup& setup, std::string* error = nullptr) {
        drop();
        world = new QvWorld();
        std::string why;
        const bool ok = world->load(setup, &root, target.get(), device.get(), nullptr, why);
        if (error) *error = why;
        EXPECT_TRUE(ok || error) << why;
        return ok;
    }
    engine::RenderStringTables& tables() { return *engine::RenderStringTables::current(); }
    Plate plate(const std::string& texture) {
        Plate out;
        const int row = tables().textures.find(texture.c_str());
        auto* map = row >= 0 ? dynamic_cast<pc::XboxTextureMap*>(tables().textures.texture(row)) : nullptr;
        auto* t = map ? dynamic_cast<platform::Texture*>(map->deviceTexture()) : nullptr;
        if (!t) return out;
        platform::LockedRect locked;
        if (!platform::succeeded(t->lockRect(0, &locked, nullptr, platform::lock::ReadOnly))) return out;
        out.side = int(t->width());
        for (int y = 0; y < out.side; ++y) {
            const auto* r = static_cast<const std::uint8_t*>(locked.bits) + y * locked.pitch;
            out.bgra.insert(out.bgra.end(), r, r + out.side * 4);
        }
        t->unlockRect(0);
        return out;
    }
    // The material rows the vehicle's models draw with.
    std::vector<std::string> vehicleMaterials(QvVehicle* v) {
        std::vector<std::string> names;
        collect(v, names, 0);
        return names;
    }
    void collect(engine::GameObject* node, std::vector<std::string>& names, int depth) {
        if (!node || depth > 8) return;
        if (auto* model = dynamic_cast<engine::RenderableObject*>(node))
            for (std::int32_t row : model->materialIndices)
                if (const char* n = tables().materials.name(row)) names.emplace_back(n);
        for (engine::GameObject* c = node->firstChild(); c; c = c->nextSibling())
            collect(c, names, depth + 1);
    }
    static bool has(const std::vector<std::string>& names, std::string name) {
        for (char& c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        for (std::string n : names) {
            for (char& c : n)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            if (n == name) return true;
        }
        return false;
    }

    pc::test::OffscreenDrawing drawing;
    std::unique_ptr<platform::Device>& device = drawing.device;
    std::unique_ptr<pc::XboxRenderTarget>& target = drawing.target;
    engine::test::FileSystemFixture files;
    engine::VirtualNetwork bus{true};
    engine::GameObject root{true};
    QvWorld* world = nullptr;
};

// The boxes the name, the number and the two plate numbers are printed in, and one above the
// name that nothing is printed in.
struct Box {
    int x, y, w, h;
};
constexpr Box NameBox{32, 17, 90, 14}, NumberBox{32, 41, 40, 30},
    PlateBoxes[2] = {{31, 78, 40, 20}, {31, 107, 40, 20}}, EmptyBox{32, 5, 90, 10};

TEST_F(NamePlates, EveryVehicleCarriesItsRacersPlateAndThePlayersNameAndNumberArePrintedOnIt) {
    // The cars all take their models one way, the aircraft each its own (the content test sees
    // every model carry the plate).
    for (const char* vehicle : {"buggy", "biplane", "helicopter"}) {
        SCOPED_TRACE(vehicle);
        RaceSetup setup;
        setup.vehicle = vehicle;
        // The aircraft fly the free ride, alone.
        const bool flies = findVehicleKind(vehicle)->flies;
        setup.laps = flies ? 0 : 1;
        setup.opponents = flies ? 0 : 2;
        ASSERT_TRUE(load(setup));
        const std::vector<NameNumberRacer>& plates = world->namePlates();
        ASSERT_EQ(plates.size(), world->vehicles().size());
        for (std::size_t i = 0; i < plates.size(); ++i) {
            SCOPED_TRACE(plates[i].name);
            const std::vector<std::string> used = vehicleMaterials(world->vehicles()[i]);
            EXPECT_TRUE(has(used, plates[i].material)) << "the racer's plate is on its vehicle";
            EXPECT_FALSE(has(used, VehicleNumberMaterial)) << "the blank plate is gone";
            // The cars' drivers are found; their figure carries no plate of its own.
            EXPECT_EQ(plates[i].rider != nullptr, !flies);
        }
        EXPECT_EQ(plates[0].name, "YOU");
        EXPECT_EQ(plates[0].material, "Rider\\Tex\\NameDefault0");
        EXPECT_TRUE(plates[0].printed);
        ASSERT_EQ(plates.size(), flies ? 1u : 3u);
        if (!flies) {
            EXPECT_EQ(plates[1].material, "Rider\\Tex\\NN07");
            EXPECT_EQ(plates[2].material, "Rider\\Tex\\NN12");
        }
        for (const NameNumberRacer& r : plates) {
            const int row = tables().materials.find(r.material.c_str());
            const engine::SurfaceMaterial* m = row >= 0 ? tables().materials.material(row) : nullptr;
            ASSERT_NE(m, nullptr) << r.material << " is loaded";
            EXPECT_EQ(m->getTextureIndex(0, 0), tables().textures.find(r.material.c_str()))
                << r.material << " draws its plate";
        }
        const Plate mine = plate(plates[0].material);
        ASSERT_EQ(mine.side, 128);
        EXPECT_GT(mine.ink(NameBox.x, NameBox.y, NameBox.w, NameBox.h), 20) << "the name";
        EXPECT_GT(mine.ink(NumberBox.x, NumberBox.y, NumberBox.w, NumberBox.h), 20) << "the number";
        for (const Box& b : PlateBoxes)
            EXPECT_GT(mine.ink(b.x, b.y, b.w, b.h), 10) << "the plate number at " << b.y;
        EXPECT_EQ(mine.ink(EmptyBox.x, EmptyBox.y, EmptyBox.w, EmptyBox.h), 0) << "nothing above the name";
        // Around the print the plate keeps its ground, the source's deep blue.
        const std::uint8_t* ground = &mine.bgra[std::size_t(10 * 128 + 110) * 4];
        EXPECT_EQ(int(ground[0]), 92);
        EXPECT_EQ(int(ground[1]), 38);
        EXPECT_EQ(int(ground[2]), 24);
        EXPECT_EQ(mine.ink(96, NumberBox.y, 28, 80), 0) << "a one-digit number stays narrow";
        // The fonts went with the step.
        for (const char* font : {"Font\\RiderName", "Font\\RiderNumber", "Font\\RiderPlate"}) {
            const int row = tables().textures.find(font);
            EXPECT_TRUE(row < 0 || tables().textures.useCount(row) == 0) << font;
        }
    }
}

// The player and its ghost on plates of their own: the names differ where the name goes, the
// numbers are the same print; the race loaded again prints the same pixels.
TEST_F(NamePlates, ThePlayerAndItsGhostHavePlatesOfTheirOwnAndTheSameRacePrintsTheSame) {
    RaceSetup setup;
    setup.activity = "GhostRace";
    setup.laps = 2;
    ASSERT_TRUE(load(setup));
    const std::vector<NameNumberRacer> plates = world->namePlates();
    ASSERT_EQ(plates.size(), 2u);
    EXPECT_EQ(plates[1].name, "GHOST");
    EXPECT_EQ(plates[1].material, "Rider\\Tex\\NameDefault1");
    const Plate you = plate(plates[0].material), ghost = plate(plates[1].material);
    ASSERT_EQ(you.side, 128);
    ASSERT_EQ(ghost.side, 128);
    EXPECT_FALSE(you.sameBox(ghost, NameBox.x, NameBox.y, NameBox.w, NameBox.h));
    EXPECT_TRUE(you.sameBox(ghost, NumberBox.x, NumberBox.y, NumberBox.w, 128 - NumberBox.y - 4));
    ASSERT_TRUE(load(setup));
    const Plate again = plate(plates[0].material);
    EXPECT_EQ(again.bgra, you.bgra);
}

// A print starts from the plate's clean copy when one is kept: a short name printed over a
// long one leaves nothing of the long one; without the copy the first print shows through. A
// missing font prints nothing.
TEST_F(NamePlates, APrintStartsFromTheCleanPlateWhenItsCopyIsKept) {
    auto tables = std::make_unique<engine::RenderStringTables>();
    std::vector<std::unique_ptr<engine::ScreenTextFont>> fonts;
    {
        const StepBundle bundle(NameNumberFontBundle);
        ASSERT_TRUE(bundle.mounted());
        for (const std::string name : {"RiderName", "RiderNumber", "RiderPlate"}) {
            auto font = std::make_unique<engine::ScreenTextFont>(name);
            ASSERT_EQ(font->load((name + ".cel").c_str(), name.c_str(), 0), 1) << name;
            fonts.push_back(std::move(font));
        }
    }
    const std::array<const engine::ScreenTextFont*, 3> set = {fonts[0].get(), fonts[1].get(), fonts[2].get()};
    std::vector<std::uint8_t> blue(128 * 128 * 4);
    for (std::size_t i = 0; i < blue.size(); i += 4)
        blue[i] = 92, blue[i + 1] = 38, blue[i + 2] = 24, blue[i + 3] = 255;
    std::vector<engine::TextureMap*> made;
    const auto make = [&]() -> platform::Texture* {
        engine::TextureMap* t = engine::createTextureMap(false);
        made.push_back(t);
        if (!t || !t->createFromPixels(blue.data(), 128, 128, 128 * 4, engine::Source8888, 0)) return nullptr;
        auto* device = dynamic_cast<pc::XboxTextureMap*>(t);
        return device ? dynamic_cast<platform::Texture*>(device->deviceTexture()) : nullptr;
    };
    const auto pixels = [](platform::Texture* t) {
        std::vector<std::uint8_t> out;
        platform::LockedRect locked;
        if (!platform::succeeded(t->lockRect(0, &locked, nullptr, platform::lock::ReadOnly))) return out;
        for (std::uint32_t y = 0; y < t->height(); ++y) {
            const auto* r = static_cast<const std::uint8_t*>(locked.bits) + y * locked.pitch;
            out.insert(out.end(), r, r + t->width() * 4);
        }
        t->unlockRect(0);
        return out;
    };
    platform::Texture *kept = make(), *fresh = make(), *plain = make();
    ASSERT_TRUE(kept && fresh && plain);
    NameNumberCopies copies;
    ASSERT_TRUE(drawNameNumberTexture(*kept, set, "WWWWWWW", 88, &copies));
    ASSERT_TRUE(drawNameNumberTexture(*kept, set, "I", 1, &copies));
    EXPECT_EQ(copies.size(), 1u);
    ASSERT_TRUE(drawNameNumberTexture(*fresh, set, "I", 1, nullptr));
    EXPECT_EQ(pixels(kept), pixels(fresh));
    ASSERT_TRUE(drawNameNumberTexture(*plain, set, "WWWWWWW", 88, nullptr));
    ASSERT_TRUE(drawNameNumberTexture(*plain, set, "I", 1, nullptr));
    EXPECT_NE(pixels(plain), pixels(fresh)) << "without the copy the first print stays";
    const std::vector<std::uint8_t> before = pixels(fresh);
    EXPECT_FALSE(drawNameNumberTexture(*fresh, {set[0], nullptr, set[2]}, "X", 2, nullptr));
    EXPECT_EQ(pixels(fresh), before);
    for (engine::TextureMap* t : made)
        if (t) t->release();
    fonts.clear();
    tables.reset();
}

// A racer driven by the computer takes the printed plate of its number, the player too; a
// number no plate is printed for keeps the blank plate.
TEST_F(NamePlates, ComputerRacersTakeThePrintedPlateOfTheirNumber) {
    RaceSetup setup;
    setup.computerDrivesPlayer = true;
    setup.opponents = 1;
    ASSERT_TRUE(load(setup));
    const std::vector<NameNumberRacer>& plates = world->namePlates();
    ASSERT_EQ(plates.size(), 2u);
    EXPECT_EQ(plates[0].material, "Rider\\Tex\\NN01");
    EXPECT_FALSE(plates[0].printed);
    EXPECT_EQ(plates[1].material, "Rider\\Tex\\NN07");
    const int row = tables().textures.find("Rider\\Tex\\NN07");
    ASSERT_GE(row, 0);
    EXPECT_NE(tables().textures.texture(row), nullptr) << "the printed plate is loaded";
}

} // namespace
} // namespace game

namespace game {
namespace {

// Unseen, the step reads its two bundles and chooses the plates: the printed plate of a number
// 00 to 99, none for another number (the blank plate stays), and the blank plates in turn
// until they run out, after which a racer takes the printed plate of its number.
TEST(NamePlateChoice, EachRacerTakesAPlateThereIsAndTheBlankOnesRunOutInTurn) {
    engine::test::FileSystemFixture files;
    ASSERT_GE(files.paks->addArchive(std::string(KESTRUN_DATA) + "/Common.pak"), 0);
    std::vector<NameNumberRacer> racers(NameNumberSlots + 4);
    for (std::size_t i = 0; i < racers.size(); ++i) {
        racers[i].name = "R" + std::to_string(i);
        racers[i].number = int(i) + 3;
    }
    racers[0].printedPlate = true;
    racers[0].number = 0;
    racers[1].printedPlate = true;
    racers[1].number = 100;
    racers[2].printedPlate = true;
    racers[2].number = -1;
    std::string error;
    ASSERT_TRUE(makeNameNumberTextures(racers, false, nullptr, error)) << error;
    EXPECT_EQ(racers[0].material, "Rider\\Tex\\NN00");
    EXPECT_EQ(racers[1].material, "") << "no plate of 100";
    EXPECT_EQ(racers[2].material, "");
    for (int slot = 0; slot < NameNumberSlots; ++slot)
        EXPECT_EQ(racers[std::size_t(slot) + 3].material, "Rider\\Tex\\NameDefault" + std::to_string(slot));
    EXPECT_EQ(racers.back().material, "Rider\\Tex\\NN" + std::to_string(racers.back().number))
        << "past the blank plates, the printed one";
    for (const NameNumberRacer& r : racers)
        EXPECT_FALSE(r.printed) << "unseen, nothing is printed";
}

} // namespace
} // namespace game
