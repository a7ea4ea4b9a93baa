// The racers' names and numbers on their vehicles: each vehicle's blank plate material gives
// way to its racer's plate. A computer racer, or one with a fixed plate number, takes the
// printed plate of its number; everyone else a blank plate of its own, with its name and
// number printed onto it with its rider's three bitmap fonts.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform {
class Texture;
}

namespace engine {
class GameObject;
class RenderStringTables;
class ScreenTextFont;
} // namespace engine

namespace game {

inline constexpr const char* NameNumberFontBundle = "Rider\\NameNumberFonts.res";
inline constexpr const char* NameNumberMaterialBundle = "Rider\\NameNumberMat.res";
// The plates are below the riders' folder, in its texture folder.
inline constexpr const char* NameNumberFolder = "Rider\\Tex\\";
// The blank plate every vehicle model carries, which the racer's plate takes the place of.
inline constexpr const char* VehicleNumberMaterial = "Tex\\veh_number";
// The blank plates to print on, NameDefault0 and on.
inline constexpr int NameNumberSlots = 8;

// Where the printing puts each text, top left of its first glyph.
struct NameNumberLayout {
    static constexpr int NameX = 32, NameY = 17;
    static constexpr int NumberX = 32, NumberY = 41;
    static constexpr int PlateX = 31, PlateY[2] = {78, 107};
};

// The bitmap fonts a rider's name, number and plate are printed with.
struct NameNumberFontNames {
    std::string name = "RiderName", number = "RiderNumber", plate = "RiderPlate";
};

// The clean pixels of each texture printed on, taken the first time it is printed, so that a
// later print starts from the blank plate.
class NameNumberCopies {
public:
    // Puts the texture's pixels back as they were first seen, or keeps them now. False when
    // the texture cannot be read or written.
    bool restoreOrKeep(platform::Texture& texture);
    std::size_t size() const { return copies_.size(); }

private:
    std::map<const platform::Texture*, std::vector<std::uint8_t>> copies_;
};

// Prints the name with the name font at (32, 17), the number with the number font at (32, 41)
// and the number twice with the plate font at (31, 78) and (31, 107); with copies, from the
// texture's clean copy. False when a font is missing or the texture takes no print.
bool drawNameNumberTexture(platform::Texture& texture,
                           const std::array<const engine::ScreenTextFont*, 3>& fonts, const std::string& name,
                           int number, NameNumberCopies* copies);

// One racer as its plate sees it.
struct NameNumberRacer {
    std::string name;
    int number = 0;
    bool printedPlate = false; // a computer racer or a fixed plate number
    NameNumberFontNames fonts;
    // Their models carry the blank plate: the vehicle's, and the rider's figure (none: none).
    engine::GameObject* vehicle = nullptr;
    engine::GameObject* rider = nullptr;

    // What the step gave it: the plate's material ("Rider\Tex\NN07", "Rider\Tex\NameDefault0"),
    // empty when it keeps the blank plate, and whether its name and number were printed.
    std::string material;
    bool printed = false;
};

// The step: the fonts read inside their bundle, the plates inside theirs, each racer's plate
// put on its vehicle's models and, when drawing, loaded and printed on; then the fonts go.
// Without drawing only the bundles and the fonts are read. False, with a message naming the
// bundle or the font, when one is missing or damaged.
bool makeNameNumberTextures(std::vector<NameNumberRacer>& racers, bool draw, NameNumberCopies* copies,
                            std::string& error);

} // namespace game
