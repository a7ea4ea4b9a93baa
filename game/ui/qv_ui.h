// The game's UI object: the game's UI manager while an interface is loaded (the front end
// by its two pages and resource group), and the loading screens the game object asks for.
#pragma once

#include "game/shell/qv_game_ui.h"
#include "game/shell/qv_loading_manager.h"
#include "game/ui/qv_ui_manager.h"

#include <memory>
#include <string>

namespace engine {
class GameObject;
}

namespace game {

class QvGame;
class QvUIManager;

class QvUI : public QvGameUI {
public:
    // The manager joins parent's children while an interface is loaded; parent may be null.
    // loading: the loading manager (the UI's own when null).
    explicit QvUI(engine::GameObject* parent = nullptr, std::unique_ptr<QvLoadingManager> loading = nullptr);
    ~QvUI() override;
    QvUI(const QvUI&) = delete;
    QvUI& operator=(const QvUI&) = delete;

    // The game's maker (QvGame::uiMaker).
    static std::unique_ptr<QvGameUI> make(QvGame& game);

    // Mode 1 loads the interface named by the first page, the resource group, and opens the
    // second page for the first user; false, with nothing kept, when the interface is not
    // there.
    bool loadUI(int mode, const std::string& firstPage, const std::string& secondPage,
                const std::string& group) override;
    void unloadUI() override;
    // The game's loading kinds to the loading manager's: 0 the first start, 1 the front end,
    // 3 and 4 the gear icons, any other a race. A screen up already stays as it is.
    void showLoadingScreen(int kind) override;
    void hideLoadingScreen() override;
    bool loadingScreenShown() const override { return loadingKind_ != 0; }
    static int loadingKind(int uiKind);
    QvLoadingManager& loadingManager() const { return *loading_; }

    QvUIManager* manager() const { return manager_.get(); }
    // The loading screen's kind (the game's) while one is up, else 0; and how many were shown.
    int loadingScreen() const { return loadingKind_; }
    int loadingScreensShown() const { return loadingShown_; }

private:
    engine::GameObject* parent_;
    // In the parent's children while loaded, but ours.
    std::unique_ptr<QvUIManager> manager_;
    std::unique_ptr<QvLoadingManager> loading_;
    int loadingKind_ = 0;
    int loadingShown_ = 0;
};

} // namespace game
