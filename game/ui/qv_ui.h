// The game's UI object: the loading manager, the UI manager and the network manager's slot,
// made once and kept for the UI's life; the interface loaded into the manager (the front end
// by its pages and resource group, or the race's), and the loading screens the game asks for.
#pragma once

#include "engine/pc/shader_tables.h"
#include "engine/pc/xbox_surface_material.h"
#include "engine/render/render_string_tables.h"
#include "engine/ui/ui_user.h"
#include "game/shell/catalogues/qv_track_list.h"
#include "game/shell/qv_game_ui.h"
#include "game/shell/qv_loading_manager.h"
#include "game/shell/race_setup.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/flows/qv_game_flows.h"
#include "game/ui/pages/qv_pages_race_results.h"
#include "game/ui/qv_front_end_pages.h"
#include "game/ui/qv_save_pages.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class UIVideoManager;
} // namespace engine

namespace game {

class QvDisplayModes;
class QvDisplayRegistry;
class QvGame;
class QvPageActivity;
class QvStatisticsSource;
class QvGameNetwork;
class QvUIManager;

class QvAssetChallenge;
class QvChampionship;
struct QvChampionshipTrigger;
class QvWorldPauseRace;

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

    // Mode 1 loads the front end's text tables and materials, the interface, its groups
    // "Fonts", group and "Network", and opens firstPage for the first user; false, with
    // nothing kept, when the interface is not there.
    bool loadUI(int mode, const std::string& group, const std::string& firstPage,
                const std::string& interfaceName) override;
    void unloadUI() override;
    void releaseAudio() override;
    // Why the last loadUI of the front end failed: the file that keeps it from a working page.
    std::string loadError() const override { return loadError_; }
    // The in-race interface "InGame" over the world, drawn with the race's tables, and the
    // activity page of the world's player attached to its race; null unloads it.
    void raceLoaded(QvWorld* world) override;
    // The race's pause menu over its interface.
    bool openPauseMenu() override;
    void pauseKey() override;
    bool pauseMenuShown() const override;
    void pausedKeyDown(const engine::InputEvent& event, const engine::ControlState* control) override;
    void pausedKeyUp(const engine::InputEvent& event, const engine::ControlState* control) override;
    void pausedStep(float dt) override;
    // The results page of the race's last results, when the race's kind and mode have one.
    void raceOver(QvWorld* world) override;
    void raceLeft(QvWorld* world) override;
    bool resultsShown() const override;
    bool resultsHoldRuns() const override;
    bool resultsPageUp() const override;
    bool resultsTouched() const override { return resultsTouched_; }
    // The race the manager and the pause pages read while a race interface is up.
    QvUIRace* raceLink() const { return raceLink_.get(); }
    // The player's activity page while a race interface is up; null otherwise.
    QvPageActivity* activityPage() const { return activityPage_; }
    // The game's loading kinds to the loading manager's: 0 the first start, 1 the front end,
    // 3 and 4 the gear icons, any other a race. A screen up already stays as it is.
    void showLoadingScreen(int kind) override;
    void hideLoadingScreen() override;
    bool loadingScreenShown() const override { return loadingKind_ != 0; }
    static int loadingKind(int uiKind);
    QvLoadingManager& loadingManager() const { return *loading_; }

    // The manager while an interface is loaded, null otherwise.
    QvUIManager* manager() const { return uiLoaded_ ? manager_.get() : nullptr; }
    // The one manager of the UI's life, loaded or not.
    QvUIManager& uiManager() const { return *manager_; }
    bool uiLoaded() const { return uiLoaded_; }
    // The network manager's slot: none yet.
    void* netManager() const { return nullptr; }
    // The seconds handed to the loading manager with each screen kind.
    static float loadingSeconds(int uiKind);
    // How often the front end's materials were readied and its music resumed: at the load
    // for any first page but the safety splash, which asks for them on its second update.
    int frontEndMaterialsLoads() const { return frontEndMaterialsLoads_; }
    // What the main menu offers and the users' input, handed to every manager loaded; not
    // owned, null for none.
    void setMenuSource(QvMenuSource* source);
    void setInputSource(const engine::UIInputSource* input);
    // The save engine whose prompts the interface shows: each interface loaded binds its
    // fields to the "TRC" table's entries. Not owned; it must outlive the UI.
    void setSaveEngine(TRCEngine* saves) { saves_ = saves; }
    // The prompts' texts of the loaded interface; null without an interface or a save engine.
    QvSavePromptTexts* promptTexts() const { return promptTexts_.get(); }
    // The loaded interface's picture: its pages over a cleared screen. False when nothing is
    // loaded or there is no device to draw on.
    bool drawFrame() override;
    // On any user's stack as it stands (pending pushes not yet applied are not on it).
    bool pageOnStack(const char* page) const override;
    std::string text(const char* table, const char* id) const override;
    // The styles that show the table read it again when the entry changed.
    void setText(const char* table, const char* id, const std::string& text) override;
    // The mouse over the window of windowWidth x windowHeight, in its pixels: moved (button
    // -1), its left button pressed (1) or let go (0); the wheel by notches (up is positive).
    // The top page hears them at the point of the interface drawn under the mouse.
    void pointer(float x, float y, int button, int windowWidth, int windowHeight);
    void wheel(float notches);
    // A hook for the program's tests: once the main menu's first frame is drawn, the pages
    // named take the stack one after another, each told on the log once drawn, and left for
    // the next when the file step is found (and removed); the main menu comes back after.
    void walkPages(std::vector<std::string> pages, std::string step);
    // The loading screen's kind (the game's) while one is up, else 0; and how many were shown.
    int loadingScreen() const { return loadingKind_; }
    int loadingScreensShown() const { return loadingShown_; }

private:
    void prepareUsers();
    void bindSavePrompts();
    // The manager emptied of its interface and out of the tree, kept for the next load.
    void releaseManager();
    void loadUIAudio(bool race);
    void loadFrontEndMaterials();
    // What keeps the loaded interface from coming up in a working page; empty when nothing.
    std::string workingPagesProblem(const std::string& interfaceName, const std::string& group,
                                    const std::string& firstPage) const;
    void releaseDrawing();
    void stepWalk();
    void tellShownTexts(const engine::UIPage& page, bool everyLine = false) const;
    // Loads the textures and shaders of the materials the interface's components ask for.
    void readyDrawing();

    engine::GameObject* parent_;
    QvMenuSource* menuSource_ = nullptr;
    TRCEngine* saves_ = nullptr;
    const engine::UIInputSource* input_ = nullptr;
    // The materials, textures, shaders and passes the interface draws with, while loaded.
    std::unique_ptr<pc::PcRenderTables> pcTables_;
    std::unique_ptr<engine::RenderStringTables> tables_;
    std::unique_ptr<pc::XboxSurfaceShaderList> passes_;
    // Owned by QvUI::make's game: its menu and the users' input.
    std::unique_ptr<QvTrackList> userTracks_;
    std::unique_ptr<QvMenuSource> ownSource_;
    std::unique_ptr<engine::UIInputSource> ownInput_;
    // Made before anything is loaded and kept until the UI goes; in the parent's children
    // while an interface is loaded.
    std::unique_ptr<QvLoadingManager> loading_;
    std::unique_ptr<QvUIManager> manager_;
    // The movies the pages play (attract, training): one of the manager's children, which
    // goes with it.
    engine::UIVideoManager* videos_ = nullptr;
    bool uiLoaded_ = false;
    std::vector<std::string> walk_;
    std::string walkStep_;
    int walkAt_ = -1;
    int walkFrames_ = 0;
    // An entry "Page@n" holds the interface's clock after the page's n-th tick until the
    // next step: a picture of a page caught in its animation.
    int walkHold_ = 0;
    bool menuDrawn_ = false;
    int frontEndMaterialsLoads_ = 0;
    // Bound to saves_ while an interface is loaded; it goes before the manager.
    std::unique_ptr<QvSavePromptTexts> promptTexts_;
    // The game's flows (QvUI::make's); they go before the manager.
    std::unique_ptr<QvGameFlows> flows_;
    std::string loadError_;
    bool buttonHeld_ = false;
    static constexpr int RateFrames = 150;
    const engine::UIPage* toldPage_ = nullptr;
    bool toldKeysTaken_ = false;
    int framesDrawn_ = 0;
    std::uint32_t rateSince_ = 0;
    int loadingKind_ = 0;
    int loadingShown_ = 0;
    // The front end's page history kept while no interface is loaded.
    std::vector<int> pageHistory_;
    QvPageActivity* activityPage_ = nullptr; // the manager's
    std::unique_ptr<QvUIRace> raceLink_;
    // The race's ghost for the pause's ghost charts; it goes before the race.
    std::unique_ptr<QvGhostSaveAccess> raceGhost_;
    // The finished race the results page shows, and the manager's record of it.
    QvResultsActivity results_;
    // The season whose week the race running races (set by the championship pages' start,
    // cleared by the menu's own start): its end books the player's place into the season.
    QvChampionship* seasonRace_ = nullptr;
    // A season whose week was just booked: the front end opens its standings on that week.
    // The week's pages show it raced; it is closed (the season at its next week) when they
    // are left, or when the front end comes back without them.
    QvChampionship* seasonBooked_ = nullptr;
    int bookedPlace_ = 0;
    // The booked week's pages were left by a quit: the front end opens on its own page.
    bool seasonLeft_ = false;
    // The challenge the booked week's season offers, with the trigger that brought it. Taken
    // up, its race runs in place of the week's (raceOfChallenge_), its results the season's
    // pages; the race the game had before it comes back with the menus.
    QvAssetChallenge* challengeOffered_ = nullptr;
    QvChampionshipTrigger* challengeTrigger_ = nullptr;
    bool raceOfChallenge_ = false;
    std::optional<RaceSetup> raceBeforeChallenge_;
    bool offerChallenge();
    bool takeChallenge();
    // The offer done with: its trigger no longer pending, no challenge current, the game's race
    // as it was.
    void forgetChallenge();
    void bindChallengePages();
    QvWorldPauseRace* pauseRace_ = nullptr; // raceLink_'s
    const engine::UIPage* toldWeekPage_ = nullptr;
    void closeBookedWeek();
    // The plain results page or one of the season's week pages.
    bool resultsPageOnStack() const;
    QvUIActivityRecord resultsRecord_;
    bool resultsDue_ = false;
    mutable bool resultsSeen_ = false;
    bool resultsLogged_ = false;
    bool resultsTouched_ = false;
    void logResults();
    // The world whose race was counted at its end (a ghost session left then counts nothing
    // more).
    const QvWorld* countedRace_ = nullptr;
    void countRaceStatistics(const QvWorld& world);
    void reportRaceOnline();
    // The video options' display and its keys, for the front-end pages.
    std::unique_ptr<QvDisplayModes> displayModes_;
    std::unique_ptr<QvDisplayRegistry> displayKeys_;
    // The statistics page's figures, from the game's records; null without them.
    std::unique_ptr<QvStatisticsSource> statistics_;
    // The network pages' port and what it runs on; null without the game.
    std::unique_ptr<QvGameNetwork> network_;
    bool networkTurned_ = false;
    std::uint32_t networkTurnedAt_ = 0;
};

} // namespace game
