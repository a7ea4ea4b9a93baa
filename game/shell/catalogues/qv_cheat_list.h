// The cheat list "UI\CheatCodes.txt": which code the player types on the cheats page, what it
// unlocks (the cheat's section name names its effect) and the text shown afterwards. The
// reader refuses a damaged list with the reason; the writer writes what the reader reads.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class ParamFile;
}

namespace game {

class QvAssetLibrary;
class QvProfile;
class QvSettings;
class QvTrackList;

struct QvCheat {
    std::string effect;  // the section's name, also the effect's name
    std::string key;     // upper case
    std::string display; // shown in the result popup
};

struct QvCheatList {
    static constexpr const char* FileName = "UI\\CheatCodes.txt";
    static constexpr std::size_t MaxCheats = 256;
    static constexpr std::size_t EffectCapacity = 79;
    static constexpr std::size_t TextCapacity = 259;
    // The code no list can make correct.
    static constexpr const char* RefusedCode = "grubsly";
    std::vector<QvCheat> cheats;

    // The first cheat whose key is the typed text without regard to case; null for none
    // and for the refused code.
    const QvCheat* match(std::string_view typed) const;
};

// Reads the list: a list without "Cheats" is empty; a cheat naming no section of its own,
// an empty or over-long name, a text with control characters or more than MaxCheats cheats
// make it damaged: false with the reason, and an empty list.
bool readCheatList(engine::ParamFile& file, QvCheatList& out, std::string* error);
// The list as text; false with the reason for a name or text the reader would not give back
// (empty or over-long, quotes, control characters, ";" or brackets in a name).
bool writeCheatList(const QvCheatList& list, std::string& out, std::string* error);

// What a cheat's effect changes; any part may be null.
struct QvCheatTargets {
    QvSettings* settings = nullptr;
    QvAssetLibrary* library = nullptr;
    QvTrackList* tracks = nullptr;
    QvProfile* profile = nullptr;
};
// Applies the named effect; false for a name no effect has (nothing changes).
bool applyCheatEffect(std::string_view effect, const QvCheatTargets& targets);

} // namespace game
