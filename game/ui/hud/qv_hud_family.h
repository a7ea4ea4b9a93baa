// The HUD's makers by name: the overlay class of a layer file's name and the in-race page of
// a page name, for the game UI manager's layer and page factories.
#pragma once

#include <memory>
#include <string_view>

namespace engine {
class UILayer;
class UIManager;
class UIPage;
} // namespace engine

namespace game {

class QvOverlay;

// The overlay of a layer file's name ("OverlayLapTime", "OverlayFlags1", ...); null for a
// name that is no overlay.
std::unique_ptr<QvOverlay> makeOverlay(std::string_view layerFile);
// The activity page of a page name ("Activity Race", "Activity Race Horizontal2", ...) with
// the slot its name gives; null for a name that is no activity page.
std::unique_ptr<engine::UIPage> makeActivityPage(std::string_view pageName, engine::UIManager& manager);
// The slot of an activity page's name: 0, or 1 and 2 from its split suffix; -1 when the name
// is no activity page.
int activityPageSlot(std::string_view pageName);

} // namespace game
