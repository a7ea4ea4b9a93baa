// The game's UI manager: it creates the game's layers by name from their layer files and
// loads an interface and its resource groups inside their bundles. The game's own pages,
// layers and widgets come here as they arrive; until then it falls back to the framework's.
#pragma once

#include "engine/ui/ui_manager.h"

#include <functional>
#include <string>
#include <string_view>

namespace game {

class QvMenuSource;

class QvUIManager : public engine::UIManager {
public:
    explicit QvUIManager(engine::ScreenTextFontList* fonts = nullptr);
    ~QvUIManager() override;

    // The save flows' pages ("PopupTRC", "Load Profile", "Pause Load Ghost") and the front
    // end's stand-ins ("ZUV Splash", "Main Menu") by name.
    engine::UIPage* createPage(std::string_view name, engine::ParamFile& cfg) override;
    engine::UILayer* createLayer(std::string_view layerName, std::string_view layerTypeName) override;
    engine::UIComponent* createComponent(std::string_view name, engine::ParamFile& cfg,
                                         engine::UILayer* layer) override;
    void createComponentLayout(std::string_view typeName, std::string_view sectionName,
                               engine::ParamFile& cfg, engine::UILayout* layout, int fromLayoutFile) override;
    // The interface read inside its bundle "UI\<name>.res" when there is one.
    int loadUI(std::string_view name) override;
    // A resource group inside its own bundle "UI\Group_<name>.res".
    int loadGroup(std::string_view name);

    // What the main menu offers and does; not owned, null for none.
    void setMenuSource(QvMenuSource* source) { menuSource_ = source; }
    QvMenuSource* menuSource() const { return menuSource_; }
    // Called when a page has loaded models: their materials, textures and shaders want readying.
    std::function<void()> onModelsLoaded;

    static std::string uiBundleName(std::string_view name);
    static std::string groupBundleName(std::string_view group);

private:
    QvMenuSource* menuSource_ = nullptr;
};

} // namespace game
