#include "game/ui/qv_picture_sets.h"

#include "engine/core/data/data_access.h"
#include "engine/ui/ui_icon_component.h"
#include "game/ui/layers/qv_background_layers.h"

#include <cstddef>

namespace game {

namespace {

constexpr const char* PreviewSuffix = "_preview_0";

bool endsWith(const std::string& text, const char* suffix) {
    const std::string s(suffix);
    return text.size() >= s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0;
}

} // namespace

std::string pictureSetTexture(const std::string& set, int tile) {
    if (endsWith(set, PreviewSuffix)) return set + std::to_string(tile + 1);
    return set + char('a' + tile);
}

bool loadPictureSet(const std::string& set, const std::vector<engine::UIComponent*>& tiles) {
    // Only a set's own bundle, mounted for the lookups and let go after them.
    engine::DataAccess* files = engine::DataAccess::current();
    const std::string bundle = pictureSetBundle(set);
    const bool mounted = files && files->exists(bundle) && files->mount(bundle);
    bool whole = true;
    for (std::size_t i = 0; i < tiles.size() && whole; ++i) {
        auto* tile = dynamic_cast<engine::UIBltComponent*>(tiles[i]);
        if (!tile) continue;
        const std::string name(tile->name());
        whole = tile->loadTexture(name, pictureSetTexture(set, int(i))) != 0;
    }
    if (mounted) files->unmount(bundle, false);
    return whole;
}

} // namespace game
