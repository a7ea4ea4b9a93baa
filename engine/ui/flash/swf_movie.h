// A loaded Flash movie: the FSH container's stage, frame rate, graphics block, definition
// tags, root timeline, edit-text fields and material list.
#pragma once

#include "engine/ui/flash/swf_edit_text.h"
#include "engine/ui/flash/swf_shape.h"
#include "engine/ui/flash/swf_tag.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class SWFMovie {
public:
    static constexpr float Version = 1.44f;

    // The whole file; false with error set (the movie then empty) when it is not a movie
    // or is damaged. Tags come from the manager's pools.
    bool loadFromBytes(std::span<const std::uint8_t> bytes, SWFTagManager& manager, std::string* error);
    // A movie of the data folder ("UI\\<name>"), read through the file system.
    bool load(engine::DataAccess& files, std::string_view name, SWFTagManager& manager, std::string* error);
    bool loadHostFile(const std::string& path, SWFTagManager& manager, std::string* error);
    // Lets every material make its render data.
    void createMaterialGeometry();
    // Fonts and text layout: static texts find their fonts, edit-text fields prepare.
    void linkTags(const SWFFontList* fonts, SWFEditTextServices* services);
    // The first device field of that instance name (any case).
    SWFTagDefineEditTextDevice* findEditText(const char* name) const;
    void release();

    SWFBounds stage;
    float frameRate = 0;
    SWFGraphicsBlock graphics;
    std::vector<SWFTag*> tags;
    std::unique_ptr<SWFTagDefineSprite> root;
    std::vector<SWFTagDefineEditText*> editTexts;
    SWFMaterialList materials;
    SWFMatrix placement;
    std::uint8_t staticMovie = 0;

private:
    bool checkReferences(SWFReader& in) const;
};

} // namespace ui
