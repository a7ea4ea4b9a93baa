// The riders' name and number plates: the fonts the race prints a rider's name and number
// with, the plates of the numbers 00 to 99 printed here with them, and the blank plates the
// race prints onto, from content/common/riders/name_numbers.txt.
#pragma once

#include "tools/content_build/content_files.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tools {
struct BitmapFont;
}

namespace content {

struct NameNumberSource {
    // Name, number and plate fonts: the font's name, its TrueType file and its pixel size.
    struct Font {
        std::string name, file;
        int pixels = 16;
    };
    std::array<Font, 3> fonts;
    int plateSize = 128;
    std::array<std::uint8_t, 3> plateColour{24, 38, 92}, borderColour{232, 232, 226};
    int borderWidth = 4;
    int slots = 8;
};

// False, with "line <n>: <what>", for a source that does not describe the plates.
bool parseNameNumberSource(const std::string& text, NameNumberSource& out, std::string* error);

// The blank plate, bytes blue, green, red, alpha, rows top first.
std::vector<std::uint8_t> blankPlate(const NameNumberSource& source);

// The text's glyphs copied onto the plate at (x, y) as the race's printing places them.
void printOnPlate(const tools::BitmapFont& font, const std::string& text, int x, int y, int plateSize,
                  std::vector<std::uint8_t>& bgra);

// The plates' materials as the race names them ("Rider\Tex\NN07", "Rider\Tex\NameDefault0"),
// added to out.
bool plateMaterials(const std::filesystem::path& common, std::vector<std::string>& out, std::string* error);

// The bundles "Rider\NameNumberFonts.res" and "Rider\NameNumberMat.res" into the archive.
bool buildNameNumbers(const std::filesystem::path& common, ContentArchive& out, std::string* error);

} // namespace content
