// Before a race from the event, championship and quick-race pages: every participant's
// rider gets the textures that carry its printed name, jersey number and number plate. The
// textures come from a name-texture set of the interface layer, which prints text with a font
// into prepared textures; this pass chooses the fonts and keeps the names it is given.
#pragma once

#include <string>
#include <string_view>

namespace game {

class QvAssetLibrary;
class QvProfile;
class QvSettings;

class QvNameTextureSet {
public:
    virtual ~QvNameTextureSet() = default;
    // The texture that holds the whole text in the font within the width.
    virtual std::string nameTexture(std::string_view text, std::string_view font, int width) = 0;
    // The texture that carries the number, chosen by its length: 3, 2, or any other (passed
    // as 0).
    virtual std::string numberTexture(std::string_view number, std::string_view font, int length) = 0;
    virtual std::string plateTexture(std::string_view number, std::string_view font, int length) = 0;
    // Builds the textures asked for.
    virtual void finish() {}
};

inline constexpr const char* DefaultNameFont = "Font\\name";
inline constexpr const char* DefaultNumberFont = "Font\\number";
inline constexpr const char* DefaultPlateTexture = "qvplate";
inline constexpr int NameTextureWidth = 60;

// For each occupied participant slot. A local player riding a pro rider takes that rider's
// jersey style and keeps its textures; a local player's own rider prints with its jersey's
// fonts; everyone else with the defaults. The one profile serves both local players. With a
// race world the set is finished at the end.
void generateRiderNameTextures(QvSettings& settings, QvProfile& profile, QvAssetLibrary& library,
                               QvNameTextureSet& set, bool raceWorld);

} // namespace game
