// The credits "UI\Credits.txt": every section a heading, in file order, every "person" of it
// a line under the heading. The credits page scrolls the text they make; the reader refuses a
// damaged file with the reason and the writer writes what the reader reads.
#pragma once

#include <string>
#include <vector>

namespace engine {
class ParamFile;
}

namespace game {

struct QvCreditsSection {
    std::string heading;
    std::vector<std::string> people;
};

struct QvCreditsFile {
    static constexpr const char* FileName = "UI\\Credits.txt";
    // The mark that starts a heading's line of the text.
    static constexpr const char* HeadingMark = "@@@";
    static constexpr std::size_t LineCapacity = 79;
    static constexpr std::size_t MaxLines = 4096;
    std::vector<QvCreditsSection> sections;

    // One text: per section "@@@" and the heading, then one line per person; sections after
    // the first behind an empty line; every "~" a double quote.
    std::string text() const;
};

// False with the reason, and no sections, for a line over the capacity, a line with control
// characters, a person's line that would read as a heading, or more than MaxLines lines.
bool readCredits(engine::ParamFile& file, QvCreditsFile& out, std::string* error);
// False with the reason for what the reader would not give back (and for a double quote:
// the file writes it as "~").
bool writeCredits(const QvCreditsFile& credits, std::string& out, std::string* error);

} // namespace game
