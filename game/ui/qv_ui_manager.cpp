#include "game/ui/qv_ui_manager.h"

#include "game/ui/hud/qv_hud_family.h"
#include "game/ui/hud/qv_overlay.h"
#include "game/ui/qv_front_end_pages.h"
#include "game/ui/qv_save_pages.h"

#include "engine/core/data/data_access.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_names.h"

namespace game {

namespace {

// Mounts a bundle for one read when it exists; unmounts it when the read is done.
class MountedBundle {
public:
    explicit MountedBundle(std::string path) : path_(std::move(path)) {
        files_ = engine::DataAccess::current();
        mounted_ = files_ && files_->exists(path_) && files_->mount(path_);
    }
    ~MountedBundle() {
        if (mounted_) files_->unmount(path_, false);
    }
    MountedBundle(const MountedBundle&) = delete;
    MountedBundle& operator=(const MountedBundle&) = delete;

private:
    std::string path_;
    engine::DataAccess* files_ = nullptr;
    bool mounted_ = false;
};

} // namespace

QvUIManager::QvUIManager(engine::ScreenTextFontList* fonts) : UIManager(fonts) {}

QvUIManager::~QvUIManager() {
    unloadAll();
}

std::string QvUIManager::uiBundleName(std::string_view name) {
    return "UI\\" + std::string(name) + ".res";
}

std::string QvUIManager::groupBundleName(std::string_view group) {
    return "UI\\Group_" + std::string(group) + ".res";
}

engine::UIPage* QvUIManager::createPage(std::string_view name, engine::ParamFile& cfg) {
    if (engine::sameUIName(name, QvPagePopupTRC::PageName)) return new QvPagePopupTRC(*this);
    if (engine::sameUIName(name, "Load Profile") || engine::sameUIName(name, "Pause Load Ghost"))
        return new QvPageLoadProfile(*this);
    if (engine::sameUIName(name, QvPageSplash::PageName)) return new QvPageSplash(*this);
    if (engine::sameUIName(name, QvPageMainMenu::PageName)) return new QvPageMainMenu(*this);
    // The in-race pages.
    if (std::unique_ptr<engine::UIPage> page = makeActivityPage(name, *this)) return page.release();
    return UIManager::createPage(name, cfg);
}

engine::UILayer* QvUIManager::createLayer(std::string_view layerName, std::string_view layerTypeName) {
    // The HUD's overlays by their layer files; any other layer is the framework's.
    std::unique_ptr<engine::UILayer> made = makeOverlay(layerTypeName);
    engine::UILayer* layer = made ? made.release() : new engine::UILayer();
    loadLayerFile(*layer, layerName, layerTypeName);
    return layer;
}

engine::UIComponent* QvUIManager::createComponent(std::string_view name, engine::ParamFile& cfg,
                                                  engine::UILayer* layer) {
    return UIManager::createComponent(name, cfg, layer);
}

void QvUIManager::createComponentLayout(std::string_view typeName, std::string_view sectionName,
                                        engine::ParamFile& cfg, engine::UILayout* layout,
                                        int fromLayoutFile) {
    UIManager::createComponentLayout(typeName, sectionName, cfg, layout, fromLayoutFile);
}

int QvUIManager::loadUI(std::string_view name) {
    const MountedBundle bundle(uiBundleName(name));
    return UIManager::loadUI(name);
}

int QvUIManager::loadGroup(std::string_view name) {
    const MountedBundle bundle(groupBundleName(name));
    return loadResourceGroup(name, 0, 1, 0);
}

} // namespace game
