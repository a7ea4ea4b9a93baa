#include "game/ui/qv_ui.h"

#include "engine/audio/game/qv_audio_manager.h"
#include "engine/audio/pc/pc_music.h"
#include "engine/audio/sound_interface.h"
#include "engine/core/data/data_access.h"
#include "engine/core/data/localization.h"
#include "engine/core/data/string_table.h"
#include "engine/pc/display_mode.h"
#include "engine/pc/render_device.h"
#include "engine/pc/shader_tables.h"
#include "engine/pc/xbox_camera.h"
#include "engine/pc/xbox_control_interface.h"
#include "engine/pc/xbox_render_target.h"
#include "engine/pc/xbox_surface_material.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/render_target.h"
#include "engine/render/shader_pass_params.h"
#include "engine/ui/ui_3d_scene.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_page.h"
#include "engine/ui/ui_text_component.h"
#include "engine/ui/ui_user.h"
#include "engine/ui/ui_video.h"
#include "game/shell/activities/qv_activity_networked.h"
#include "game/shell/catalogues/qv_assets.h"
#include "game/shell/catalogues/qv_track_list.h"
#include "game/shell/catalogues/qv_vehicle_stand.h"
#include "game/shell/controls/qv_key_names.h"
#include "game/shell/profile/qv_championship.h"
#include "game/shell/profile/qv_game_records.h"
#include "game/shell/profile/qv_profile.h"
#include "game/shell/qv_game.h"
#include "game/shell/qv_settings.h"
#include "game/shell/race_setup.h"
#include "game/shell/saves/qv_race_saves.h"
#include "game/shell/world/qv_world.h"
#include "game/shell/world/step_bundle.h"
#include "game/ui/core/qv_page.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/hud/qv_hud_world.h"
#include "game/ui/hud/qv_page_activity.h"
#include "game/ui/layers/qv_background_layers.h"
#include "game/ui/layers/qv_navigation_layer.h"
#include "game/ui/pages/qv_pages_after_results.h"
#include "game/ui/pages/qv_pages_boot.h"
#include "game/ui/pages/qv_pages_challenges.h"
#include "game/ui/pages/qv_pages_championships.h"
#include "game/ui/pages/qv_pages_controller.h"
#include "game/ui/pages/qv_pages_network_port.h"
#include "game/ui/pages/qv_pages_points_store.h"
#include "game/ui/pages/qv_pages_profile.h"
#include "game/ui/pages/qv_pages_results_page.h"
#include "game/ui/pages/qv_pages_services.h"
#include "game/ui/pages/qv_pages_statistics.h"
#include "game/ui/pages/qv_pages_unlocks.h"
#include "game/ui/pause/qv_pause_ghost.h"
#include "game/ui/pause/qv_pause_pages.h"
#include "game/ui/pause/qv_pause_race.h"
#include "game/ui/qv_game_network.h"
#include "game/ui/qv_game_statistics.h"
#include "game/ui/qv_page_pointer.h"
#include "game/ui/qv_picture_sets.h"
#include "game/ui/qv_race_results_source.h"
#include "game/ui/qv_record_statistics.h"
#include "game/ui/qv_track_menu_source.h"
#include "game/vehicles/qv_vehicle.h"
#include "platform/gfx/device.h"
#include "platform/os/clock.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace game {

namespace {

constexpr const char* PersistentJukebox = "Persistent Jukebox";

bool containsNoCase(const std::string& text, const char* part) {
    std::string a = text, b = part;
    for (std::string* s : {&a, &b})
        for (char& c : *s)
            c = char(std::tolower(static_cast<unsigned char>(c)));
    return a.find(b) != std::string::npos;
}

// Read before the interface: its styles name the texts and its layers the materials.
constexpr const char* TextTableList = "Loc\\frontend.lst";
constexpr const char* RaceTextTableList = "Loc\\ingame.lst";
constexpr const char* RaceTextTableBundle = "Loc\\ingame.res";
constexpr const char* RaceInterface = "InGame";
constexpr const char* RaceGroups[] = {"Fonts", "InGame"};
constexpr const char* TextTableBundle = "Loc\\frontend.res";
constexpr const char* MaterialScript = "MST\\UI_FrontEnd.mst";
constexpr const char* MaterialBundle = "UI\\UI_FrontEnd_mst.res";
constexpr const char* ArrowMaterial = "Tex\\hud_arrow";
// The shaders every material draws with.
constexpr const char* ShaderBundles[] = {"startup.res", "WorldShaders.res"};

} // namespace

// In order: the loading manager, the UI manager with its one user, the network manager's slot.
// Each load reuses the one manager, whose audio and page history outlive its interfaces.
QvUI::QvUI(engine::GameObject* parent, std::unique_ptr<QvLoadingManager> loading)
    : parent_(parent), loading_(loading ? std::move(loading) : std::make_unique<QvLoadingManager>()) {
    manager_ = std::make_unique<QvUIManager>();
    manager_->init(1);
    // After the page stacks: a movie draws over the pages, whose top one it hides while it plays.
    videos_ = new engine::UIVideoManager(*manager_);
    manager_->addChild(videos_, engine::EventAll);
    manager_->onFrontEndMaterials = [this] { loadFrontEndMaterials(); };
    // The layers' picture sets come from the texture tables while the UI lives.
    if (!qvPictureSetLoader()) qvPictureSetLoader() = loadPictureSet;
}

QvUI::~QvUI() {
    qvPagesServices() = {};
    hideLoadingScreen();
    unloadUI();
    flows_.reset();
    using Loader = bool (*)(const std::string&, const std::vector<engine::UIComponent*>&);
    if (const Loader* ours = qvPictureSetLoader().target<Loader>(); ours && *ours == loadPictureSet)
        qvPictureSetLoader() = nullptr;
    // Released rather than deleted: a pass under way may still be walking it.
    manager_->onFrontEndMaterials = nullptr;
    manager_.release()->release();
}

// The UI's bank and, outside a race, its menu music, each once: they outlive the interfaces
// loaded after them. A bank or music the content lacks plays nothing and is named once.
void QvUI::loadUIAudio(bool race) {
    QvUIAudio& audio = manager_->audio();
    QvGame* game = QvGame::current();
    engine::QvAudioManager* sound = game ? game->audioManager() : nullptr;
    const auto missing = [this](const char* name) { manager_->reportMissing("sound", name); };
    std::unique_ptr<QvUISoundBank> bank = audio.loaded() ? nullptr : makeUISoundBank(sound, missing);
    std::unique_ptr<QvUIMusic> music = audio.hasMusic() || race ? nullptr : makeMenuMusic(sound, missing);
    audio.load(std::move(bank), std::move(music), race);
}

void QvUI::releaseAudio() {
    manager_->audio().unload();
}

void QvUI::releaseManager() {
    uiLoaded_ = false;
    manager_->onModelsLoaded = nullptr;
    if (flows_) flows_->detach();
    manager_->forgetPause();
    manager_->unloadAll();
    if (manager_->parent()) manager_->detach();
    manager_->setRace(nullptr);
    manager_->uiMode = QvUIModeNone;
}

// The front end's materials readied, the sounds the race left loaded, and, once the splash is
// past, its music resumed unless the settings keep the game's hands off the music.
void QvUI::loadFrontEndMaterials() {
    if (!uiLoaded_ || manager_->uiMode != QvUIModeFrontEnd) return;
    ++frontEndMaterialsLoads_;
    readyDrawing();
    if (engine::SoundInterface* sound = engine::SoundInterface::instance()) sound->loadPendingSounds();
    const QvSettings* settings = QvSettings::current();
    if (!settings || !settings->keepMusic) manager_->audio().resumeMusic();
}

std::unique_ptr<QvGameUI> QvUI::make(QvGame& game) {
    auto ui = std::make_unique<QvUI>(game.root());
    if (pc::XboxControlInterface* pads = game.controls()) {
        ui->ownInput_ = std::make_unique<engine::ControlInterfaceInputSource>(*pads);
        ui->setInputSource(ui->ownInput_.get());
    }
    if (QvGameRecords* records = game.records()) ui->setSaveEngine(records->saves());
    // What the front-end pages reach of the game.
    QvPagesServices& pages = qvPagesServices();
    pages.controls = game.controls();
    // The bar of hints names the keys the menus have bound.
    QvBaseNavigationLayer::bindingName = [](int input) { return qvMenuInputName(input); };
    pages.registry = game.registrySettings;
    pages.profile = game.records() ? game.records()->profile() : nullptr;
    // The pages' charts run on the game's flow engine, on the popups of the interface loaded.
    ui->flows_ =
        std::make_unique<QvGameFlows>(*ui->manager_, game.records() ? game.records()->saves() : nullptr,
                                      game.records() ? game.records()->profileAccess() : nullptr);
    pages.flows = ui->flows_->services();
    pages.startChart = [flows = ui->flows_.get()](engine::FlowChart& chart) { flows->start(chart); };
    pages.closeWindow = [&game] { game.requestState(QvFrameStates::StateQuit); };
    // A setting a page keeps is saved with the profile, so that it holds at the next start.
    pages.saveProfile = [&game] {
        if (QvGameRecords* records = game.records()) records->requestProfileSave();
    };
    // The menus take the menu's input map.
    pages.enterMenu = [&game] {
        if (pc::XboxControlInterface* controls = game.controls()) controls->setInputMode(0);
    };
    // Offline play locks the catalogue as it normally is; a new profile starts from its defaults.
    pages.restoreOffline = [&game] {
        if (QvGameRecords* records = game.records(); records && records->assets())
            records->assets()->setDefaultEntryLocking(true);
    };
    pages.resetUnlocks = [&game] {
        if (QvGameRecords* records = game.records(); records && records->assets())
            records->assets()->resetUnlocks();
    };
    pages.stuntDefaults = [&game](int table) -> const std::array<std::uint8_t, 41>* {
        QvGameRecords* records = game.records();
        return records && table >= 0 && table < 3 ? &records->defaultStuntKeys(table) : nullptr;
    };
    pages.hallOfFame = [&game] {
        QvGameRecords* records = game.records();
        const QvProfile* profile = records ? records->profile() : nullptr;
        return profile && records->trackList() ? hallOfFameOf(*profile, *records->trackList())
                                               : std::vector<QvHallOfFameActivity>{};
    };
    // One player plays at this machine: split screen is not in this build.
    pages.localPlayers = [] { return 1; };
    if (engine::QvAudioManager* audio = game.audioManager()) {
        pages.applyMix = [audio](const QvAudioMix& mix) { applyAudioMix(mix, *audio); };
        // The jukebox and the credits play the game's songs.
        ui->manager_->musicPlayer = audio->music();
    }
    ui->displayModes_ = std::make_unique<QvXboxDisplayModes>(game);
    pages.displayModes = ui->displayModes_.get();
    if (game.registrySettings) {
        ui->displayKeys_ = std::make_unique<QvRegistryDisplayKeys>(*game.registrySettings);
        pages.displayRegistry = ui->displayKeys_.get();
    }
    // The network pages' port over the game's own network, brought up when a page asks; online
    // on the service the online settings name, whose sign-in the charts run.
    std::string onlineProblem;
    const online::OnlineSettings onlineSettings =
        online::loadOnlineSettings(online::onlineSettingsPath(), onlineProblem);
    if (!onlineProblem.empty())
        platform::trace(platform::TraceLevel::Warning, "Net", "the online settings are not read: %s",
                        onlineProblem.c_str());
    ui->network_ = std::make_unique<QvGameNetwork>(onlineSettings, &game);
    if (QvOnlineService* signIn = ui->network_->signIn()) {
        ui->flows_->setOnline(signIn);
        pages.flows = ui->flows_->services();
    }
    // The statistics page reads the profile loaded at the time.
    if (QvGameRecords* records = game.records()) {
        QvUI* self = ui.get();
        ui->statistics_ = std::make_unique<QvRecordStatistics>(
            [records] { return records->profile(); },
            [self](const char* id) { return self->text("FRONTEND", id); });
    }
    // The menus' bike-class offer reads the profile loaded at the time.
    ui->manager_->profileCompletion = [&game] {
        QvGameRecords* records = game.records();
        QvProfile* profile = records ? records->profile() : nullptr;
        return profile ? profile->completion() : 0.0f;
    };
    if (QvGameRecords* records = game.records(); records && records->trackList()) {
        std::vector<QvMenuVehicle> vehicles;
        for (const QvVehicleKind& kind : QvVehicleKinds)
            vehicles.push_back({kind.model, kind.name, kind.flies, kind.model});
        // The user tracks of "Data\UserTracks\" follow the stock ones.
        ui->userTracks_ = std::make_unique<QvTrackList>(false);
        if (!ui->userTracks_->scanUserTracks()) ui->userTracks_.reset();
        platform::trace(platform::TraceLevel::Info, "UI", "the menu offers %d user tracks",
                        ui->userTracks_ ? ui->userTracks_->trackCount() : 0);
        auto source = std::make_unique<QvTrackMenuSource>(*records->trackList(), ui->userTracks_.get(),
                                                          std::move(vehicles));
        QvTrackMenuSource* menu = source.get();
        // The menu opens on the choice the profile kept.
        if (const std::optional<QvLastChoice>& last = records->raceRecords().lastChoice()) {
            menu->setLastChoice(menuChoiceOfNames(*menu, *last));
            platform::trace(platform::TraceLevel::Info, "UI", "the menu opens on %s, %s, %s, %d opponents",
                            menu->trackName(menu->lastChoice().track).c_str(),
                            menu->activityName(menu->lastChoice().track, menu->lastChoice().activity).c_str(),
                            menu->vehicleName(menu->lastChoice().vehicle).c_str(),
                            menu->lastChoice().opponents);
        }
        QvUI* self = ui.get();
        // An event's laps and skill hold for its race alone: the next takes the game's own.
        menu->onStart = [&game, menu, self, laps = game.race.laps,
                         skill = game.race.computerSkill](const QvMenuChoice& choice) {
            game.race.laps = laps;
            game.race.computerSkill = skill;
            if (!applyMenuChoice(*menu, choice, game.race)) return;
            self->seasonRace_ = nullptr;
            platform::trace(platform::TraceLevel::Info, "UI", "race started from the menu");
            if (QvGameRecords* kept = game.records())
                if (const std::optional<QvLastChoice> names = menuChoiceNames(*menu, choice);
                    names && kept->raceRecords().lastChoice() != names &&
                    kept->raceRecords().setLastChoice(*names))
                    kept->requestProfileSave();
            // One race, whose results lead back to the menus.
            game.race.races = 1;
            game.race.envFolder = RaceSetup::StockFolder;
            game.setupUserTrack();
            game.requestState(QvFrameStates::StateFrontEndToRace);
        };
        menu->onQuit = [&game] { game.requestState(QvFrameStates::StateQuit); };
        // The online scoreboard ranks the stock tracks, by the names races are reported under.
        for (int t = 0; t < records->trackList()->trackCount(); ++t)
            if (const QvTrackInfo* info = menu->track(t))
                ui->network_->port().scoreboardTracks.push_back(info->name);
        // The event the pages set up is the menu's choice.
        pages.currentActivity = [menu] {
            const QvMenuChoice choice = menu->lastChoice();
            return menu->activity(choice.track, choice.activity);
        };
        pages.activityHasOpponents = [menu] { return menu->lastChoice().opponents > 0; };
        // The championship pages: the game's seasons, raced on the stock tracks the menu lists
        // first; a season's week race is the menu's race on the week's track with the season's
        // car (the car types from 2 in the order of the game's vehicle kinds), the season's
        // opponents up to what the activity takes. It leaves the menu's own choice alone.
        pages.seasons = [records] { return &records->seasons(); };
        const int stockTracks = records->trackList()->trackCount();
        pages.seasonTracks = [menu, stockTracks] {
            std::vector<std::string> names;
            for (int t = 0; t < stockTracks; ++t)
                names.push_back(menu->trackName(t));
            return names;
        };
        pages.seasonTrackFiles = [menu, stockTracks] {
            std::vector<std::string> files;
            for (int t = 0; t < stockTracks; ++t)
                files.push_back(menu->trackFileName(t));
            return files;
        };
        const auto seasonChoice = [menu,
                                   stockTracks](const QvChampionship& season) -> std::optional<QvMenuChoice> {
            const int kind = season.vehicleType - 2;
            if (kind < 0 || kind >= int(std::size(QvVehicleKinds)) || QvVehicleKinds[kind].flies)
                return std::nullopt;
            QvMenuChoice choice;
            for (choice.vehicle = 0; choice.vehicle < menu->vehicleCount(); ++choice.vehicle)
                if (const QvMenuVehicle* v = menu->vehicle(choice.vehicle);
                    v && v->key == QvVehicleKinds[kind].name)
                    break;
            if (choice.vehicle >= menu->vehicleCount()) return std::nullopt;
            std::vector<std::string> names;
            for (int t = 0; t < stockTracks; ++t)
                names.push_back(menu->trackName(t));
            choice.track =
                season.trackOfRound(std::clamp<int>(season.week, 1, QvChampionship::Weeks) - 1, names);
            if (choice.track < 0) return std::nullopt;
            for (choice.activity = 0; choice.activity < menu->activityCount(choice.track); ++choice.activity)
                if (menu->vehicleAllowed(choice) && menu->maxOpponents(choice) > 0) {
                    choice.opponents = std::min(season.riderCount() - 1, menu->maxOpponents(choice));
                    return choice;
                }
            return std::nullopt;
        };
        pages.canRaceSeason = [seasonChoice](const QvChampionship& season) {
            return seasonChoice(season).has_value();
        };
        pages.startSeasonRace = [&game, menu, seasonChoice, self, laps = game.race.laps,
                                 skill = game.race.computerSkill](QvChampionship& season) {
            const std::optional<QvMenuChoice> choice = seasonChoice(season);
            game.race.laps = laps;
            game.race.computerSkill = skill;
            if (!choice || !applyMenuChoice(*menu, *choice, game.race)) return;
            self->seasonRace_ = &season;
            const QvSeasonRaceSettings settings = seasonRaceSettings(season);
            game.race.laps = settings.laps;
            game.race.computerSkill = settings.computerSkill;
            platform::trace(platform::TraceLevel::Info, "UI",
                            "the week %d race of a season started on %s: %d laps, opponents' skill %d",
                            season.week, menu->trackName(choice->track).c_str(), settings.laps,
                            settings.computerSkill);
            game.race.races = 1;
            game.race.envFolder = RaceSetup::StockFolder;
            game.requestState(QvFrameStates::StateFrontEndToRace);
        };
        ui->ownSource_ = std::move(source);
        ui->setMenuSource(ui->ownSource_.get());
    }
    return ui;
}

void QvUI::setMenuSource(QvMenuSource* source) {
    menuSource_ = source;
    manager_->setMenuSource(source);
}

void QvUI::setInputSource(const engine::UIInputSource* input) {
    input_ = input;
    prepareUsers();
}

// The first user answers every controller slot, the keyboard's pad among them.
void QvUI::prepareUsers() {
    if (!manager_) return;
    manager_->setInputSource(input_);
    for (int i = 0; i < manager_->userCount(); ++i)
        if (engine::UIUser* user = manager_->getUser(i)) {
            user->active = i == 0 ? 1 : 0;
            if (i == 0) user->addControllerMask((1u << engine::UIUser::Tables) - 1);
        }
}

// The front end must come up in a page with something to choose, or say which file keeps it
// from that: the first page, and the main menu the splash goes on to, each with its layers
// loaded from its group, the menu with its rows.
std::string QvUI::workingPagesProblem(const std::string& interfaceName, const std::string& group,
                                      const std::string& firstPage) const {
    const std::string pageList = "UI\\" + interfaceName + ".pag";
    const std::string groups = "UI\\" + interfaceName + ".lod";
    if (!group.empty() && !manager_->findResourceGroup(group))
        return groups + " has no resource group \"" + group + "\": it is damaged or missing";
    std::vector<std::string> pages;
    if (!firstPage.empty()) pages.push_back(firstPage);
    if (engine::sameUIName(firstPage, QvPageSplash::PageName)) pages.push_back(QvPageMainMenu::PageName);
    for (const std::string& name : pages) {
        engine::UIPage* page = manager_->findPage(name);
        if (!page) return pageList + " has no page \"" + name + "\" to open: it is damaged";
        if (page->layerCount() == 0) return pageList + ": the page \"" + name + "\" has no layers";
        for (int i = 0; i < page->layerCount(); ++i) {
            const int row = page->layerRow(i);
            if (row < 0) return pageList + ": the page \"" + name + "\" names a layer it does not declare";
            engine::UILayer* layer = page->getLayer(i);
            if (!layer) {
                // A layer the group asks for but whose file could not be read is not made at
                // all: the file is to blame, not the group.
                const engine::UIResourceGroup* loads = manager_->findResourceGroup(group);
                if (loads &&
                    std::find(loads->layers.begin(), loads->layers.end(), row) != loads->layers.end())
                    return QvUIManager::layerFileName(manager_->layerTypeAt(row)) +
                           ": the layer of the page \"" + name + "\" did not load: it is damaged or missing";
                return groups + ": no resource group of the front end loads the layers of the page \"" +
                       name + "\"";
            }
            if (!layer->root())
                return "UI\\" + manager_->layerTypeAt(row) + ".lyr: the layer of the page \"" + name +
                       "\" did not load: it is damaged or missing";
        }
        if (auto* menu = dynamic_cast<QvPageMainMenu*>(page); menu && !menu->hasRows()) {
            int at = 0;
            while (at + 1 < page->layerCount() && page->getLayer(at) != menu->menuLayer())
                ++at;
            return "UI\\" + manager_->layerTypeAt(page->layerRow(at)) + ".lyr: the page \"" + name +
                   "\" has no rows to choose from";
        }
    }
    return {};
}

// The save prompts show the engine's fields inside the texts just loaded.
void QvUI::bindSavePrompts() {
    if (!saves_) return;
    promptTexts_ = std::make_unique<QvSavePromptTexts>(*manager_);
    const int bound = promptTexts_->bind(*saves_);
    saves_->formatPromptFields();
    for (const char* name : {QvPagePopupTRC::PageName, QvPagePopupController::PageName})
        if (auto* popup = dynamic_cast<QvPagePopupTRC*>(manager_->findPage(name)))
            popup->setTexts(promptTexts_.get());
    platform::trace(platform::TraceLevel::Info, "UI", "save prompts: %d of %d fields bound", bound,
                    TRCEngine::PromptFieldCount);
}

bool QvUI::loadUI(int mode, const std::string& group, const std::string& firstPage,
                  const std::string& interfaceName) {
    unloadUI();
    loadError_.clear();
    if (mode != 1) return false;
    // The interface's tables are the current ones while it is up.
    pcTables_ = std::make_unique<pc::PcRenderTables>();
    tables_ = std::make_unique<engine::RenderStringTables>();
    passes_ = std::make_unique<pc::XboxSurfaceShaderList>();
    for (const char* bundle : ShaderBundles)
        engine::mountBundle(bundle);
    pc::loadShaderPassTemplates();
    if (engine::mountBundle(MaterialBundle) || engine::DataAccess::current())
        tables_->materials.load(MaterialScript);
    // The vehicles on the menus' stands draw with a track's materials; without them a menu
    // shows no vehicle but works all the same.
    if (std::string error; !loadStandMaterials(*tables_, StandMaterialTrack, error))
        platform::trace(platform::TraceLevel::Warning, "UI", "%s", error.c_str());
    manager_->uiMode = mode;
    manager_->setMenuSource(menuSource_);
    manager_->onModelsLoaded = [this] { readyDrawing(); };
    prepareUsers();
    engine::mountBundle(TextTableBundle);
    if (manager_->loadTextTables(TextTableList, 0) <= 0)
        platform::trace(platform::TraceLevel::Warning, "UI", "no text tables in %s", TextTableList);
    // The keys' names and the save prompts' fields follow the tables just loaded.
    if (QvGame* game = QvGame::current()) {
        pc::XboxControlInterface* pads = game->controls();
        registerKeyNames(*manager_, pads ? pads->inputManager() : nullptr,
                         game->records() ? game->records()->saves() : nullptr);
    }
    const auto refuse = [this](std::string why) {
        loadError_ = std::move(why);
        releaseManager();
        releaseDrawing();
        return false;
    };
    // An interface of which neither the bundle nor the page list is there: the content does
    // not have it.
    const std::string pageList = "UI\\" + interfaceName + ".pag";
    engine::DataAccess* files = engine::DataAccess::current();
    const bool there =
        files && (files->exists(QvUIManager::uiBundleName(interfaceName)) || files->exists(pageList));
    // The bank before the pages: they and their lists find their sounds by name as they load.
    loadUIAudio(false);
    if (!manager_->loadUI(interfaceName) || manager_->getPageCount() == 0) {
        platform::trace(platform::TraceLevel::Info, "UI", "no interface %s to load", interfaceName.c_str());
        return refuse(there ? pageList + " has no pages: it is damaged or missing" : std::string());
    }
    for (const std::string& name : {std::string("Fonts"), group, std::string("Network")})
        if (!name.empty() && !manager_->loadGroup(name))
            platform::trace(platform::TraceLevel::Warning, "UI", "the resource group %s did not load",
                            name.c_str());
    if (std::string why = workingPagesProblem(interfaceName, group, firstPage); !why.empty())
        return refuse(std::move(why));
    bindSavePrompts();
    // The pages' own hooks into the game: the statistics' figures, the profile the store
    // spends the points of.
    if (auto* stats = dynamic_cast<QvPageGameStats*>(manager_->findPage(QvPageGameStats::PageName)))
        stats->source = statistics_.get();
    if (auto* store = dynamic_cast<QvUIStore*>(manager_->findPage("Store")))
        store->profile = qvPagesServices().profile;
    if (flows_) qvPagesServices().flows = flows_->refresh();
    // The jukebox's panel lies under every page but the splash screens.
    if (!firstPage.empty() && !containsNoCase(firstPage, "Splash") && manager_->findPage(PersistentJukebox))
        manager_->pushPage(PersistentJukebox, 0);
    // Back from a season's week the menus open on its standings at the week raced, whose Back
    // leads to the page the menus would have opened on.
    std::string opening = firstPage;
    // A network race returns to its game's lobby; a game that ended meanwhile (its host gone,
    // or this machine dropped) leaves for the network's main page.
    if ((engine::sameUIName(firstPage, "Network Lobby Host") ||
         engine::sameUIName(firstPage, "Network Lobby Client")) &&
        (!network_ || !network_->port().inSession()))
        opening = network_ ? qvNetworkMainPage(network_->port()) : QvPageMainMenu::PageName;
    // A week whose pages were not left through (the race left another way) closes here.
    forgetChallenge();
    closeBookedWeek();
    seasonRace_ = nullptr;
    if (QvChampionship* season = std::exchange(seasonBooked_, nullptr);
        season && !std::exchange(seasonLeft_, false) &&
        engine::sameUIName(firstPage, QvPageMainMenu::PageName)) {
        const char* standings = season->type == QvChampionship::SuperCross
                                    ? QvChampStandingsSupercross::PageName
                                    : QvChampStandingsNationals::PageName;
        if (auto* page = dynamic_cast<QvChampStandings*>(manager_->findPage(standings))) {
            QvChampionship::setCurrentChampionship(season);
            page->openOnLatestWeek = true;
            page->previousPage = firstPage;
            opening = standings;
        }
    }
    if (!opening.empty()) manager_->pushPage(opening, 0);
    // The pages left for the race return where they came from.
    manager_->setPageHistory(std::move(pageHistory_));
    manager_->applyPageHistory();
    // The pages' time starts once the loading screen has gone: the splash is seen whole.
    if (loadingKind_) manager_->stacksUpdateOn = 0;
    uiLoaded_ = true;
    readyDrawing();
    // The safety splash asks for the materials and the music itself, once it is seen.
    if (!engine::sameUIName(firstPage, QvPageSplash::PageName)) loadFrontEndMaterials();
    if (parent_) parent_->addChild(manager_.get(), engine::EventAll);
    if (flows_) flows_->attach(parent_);
    return true;
}

void QvUI::raceLoaded(QvWorld* world) {
    // A race new or gone: nothing of it counted yet.
    countedRace_ = nullptr;
    unloadUI();
    auto* target = dynamic_cast<pc::XboxRenderTarget*>(engine::RenderTarget::current());
    // A race run without a picture has nothing to draw its HUD on.
    if (!world || !world->track() || !target || !pc::renderDevice()) return;
    // The interface's materials join the race's tables, which know nothing of them, before its
    // styles and texts ask for them.
    engine::RenderStringTables* tables = engine::RenderStringTables::current();
    // Their shaders live in the shader bundles, as the front end's do.
    for (const char* bundle : ShaderBundles)
        engine::mountBundle(bundle);
    if (tables) {
        // The racing map's pictures of the track, whole and split screen: in use from here, so
        // that they load with the rest before the map takes one; first, so that the markers and
        // texts, whose passes come after, draw over them.
        for (const bool split : {false, true}) {
            const std::string map = "UI\\Tex\\" + mapPictureName(world->setup().track, split);
            if (tables->materials.findMaterial(map.c_str(), 0) < 0)
                tables->materials.add(map.c_str(), nullptr);
            if (const int row = tables->materials.findMaterial(map.c_str(), 0); row >= 0)
                tables->materials.setUser(row, &engine::shaderPassTemplates().icon);
        }
        engine::StringTable script(1, false, 16, 16, 1024, 1024);
        script.load(MaterialScript);
        for (int row = 0; row < script.rowCount(); ++row)
            if (const char* name = script.name(row); name && tables->materials.findMaterial(name, 0) < 0)
                tables->materials.add(name, nullptr);
        // The direction arrow's model draws with a material of its own, which no track names.
        if (tables->materials.findMaterial(ArrowMaterial, 0) < 0)
            tables->materials.add(ArrowMaterial, nullptr);
    }
    // The menu music stays in the front end.
    manager_->audio().unload();
    manager_->uiMode = QvUIModeRace;
    prepareUsers();
    auto raceLink = std::make_unique<QvWorldPauseRace>(*world, QvGame::current());
    // The race again after its results: the overlays the results took away come back.
    raceLink->onRestart = [this, world] {
        // The race run again in the same world is a race of its own: its end or its leaving
        // counts again.
        if (countedRace_ == world) countedRace_ = nullptr;
        if (!activityPage_ || activityPage_->attached()) return;
        const QvSettings* units = nullptr;
        if (QvGame* game = QvGame::current(); game && game->records()) units = game->records()->settings();
        activityPage_->attachPlayer(hudLinkOfWorld(*world, units), 0);
    };
    // A failed week given up is the race's week again: the race run again is collected as it.
    raceLink->onWeekGivenUp = [this](QvChampionship& season) {
        seasonRace_ = &season;
        seasonBooked_ = nullptr;
        seasonLeft_ = false;
    };
    // A challenge taken up after a season's week: its race stands in the season, its results
    // are the challenge's.
    if (raceOfChallenge_ && seasonBooked_) {
        raceLink->season = seasonBooked_;
        raceLink->challenge = true;
        platform::trace(platform::TraceLevel::Info, "UI", "the race is the challenge of the season's week %d",
                        seasonBooked_->week - 1);
    }
    pauseRace_ = raceLink.get();
    raceLink_ = std::move(raceLink);
    manager_->setRace(raceLink_.get());
    // The results take the screen from the frame their page comes: the race's overlays go
    // until it starts again (the page's tick came before the frame is drawn; a pause step
    // would come only with the next frame).
    manager_->onResultsShown = [this] {
        if (activityPage_) activityPage_->detachPlayer();
    };
    engine::mountBundle(RaceTextTableBundle);
    if (manager_->loadTextTables(RaceTextTableList, 0) <= 0)
        platform::trace(platform::TraceLevel::Warning, "UI", "no text tables in %s", RaceTextTableList);
    loadUIAudio(true);
    if (!manager_->loadUI(RaceInterface) || manager_->getPageCount() == 0) {
        platform::trace(platform::TraceLevel::Info, "UI", "no interface %s to load", RaceInterface);
        releaseManager();
        return;
    }
    for (const char* group : RaceGroups)
        if (!manager_->loadGroup(group))
            platform::trace(platform::TraceLevel::Warning, "UI", "the resource group %s did not load", group);
    // The pause's ghost charts save and load the race's ghost, their prompts and lists on the
    // race's own pages.
    bindSavePrompts();
    // The season's week pages end in the menus, which race the next week: the week closes and
    // the race is left, for the standings at the week raced or, on a quit, the main menu.
    const auto leaveWeek = [this](bool quit) {
        forgetChallenge();
        closeBookedWeek();
        seasonLeft_ = quit;
        platform::trace(platform::TraceLevel::Info, "UI", "the season's week pages left for the menus%s",
                        quit ? ": the season left for now" : "");
        if (raceLink_) raceLink_->leaveRace();
    };
    // The season's last week tells what its end unlocked, and unlocks it.
    if (auto* week = dynamic_cast<QvPlayerResultsChamp*>(manager_->findPage(QvPlayerResultsChamp::PageName)))
        week->seasonUnlocks = [this]() -> std::string {
            QvGame* game = QvGame::current();
            QvGameRecords* records = game ? game->records() : nullptr;
            QvChampionship* ended = seasonBooked_;
            if (!records || !ended) return {};
            return seasonEndUnlocks(records->seasons(), *ended, records->assets(),
                                    tableLookup(*manager_, QvPageRaceResults::Table));
        };
    if (auto* confirm =
            dynamic_cast<QvChampNextWeekConfirm*>(manager_->findPage(QvChampNextWeekConfirm::PageName)))
        confirm->weekDone = leaveWeek;
    if (auto* last =
            dynamic_cast<QvPageChampFinalResults*>(manager_->findPage(QvPageChampFinalResults::PageName))) {
        last->closeWeek = [this] { closeBookedWeek(); };
        last->seasonDone = [leaveWeek] { leaveWeek(false); };
    }
    if (auto* week = dynamic_cast<QvPlayerResultsChamp*>(manager_->findPage(QvPlayerResultsChamp::PageName)))
        week->challengeOffered = [this] { return offerChallenge(); };
    if (auto* offer = dynamic_cast<QvChampChallenge*>(manager_->findPage(QvChampChallenge::PageName)))
        offer->take = [this, leaveWeek] {
            // A challenge whose race cannot be had leaves the week as the week's lines would.
            if (!takeChallenge()) leaveWeek(false);
        };
    bindChallengePages();
    raceGhost_ = std::make_unique<QvRaceGhostAccess>(*world);
    if (flows_) {
        flows_->setGhost(raceGhost_.get());
        qvPagesServices().flows = flows_->services();
    }
    // The overlays' fonts draw with the race's tables, which are current while it is up.
    if (tables) {
        // The map's pictures lie with the track's own materials.
        const StepBundle look(world->setup().envFolder + world->setup().track + "\\" + world->setup().track +
                              "_mat.res");
        tables->materials.loadReferencedMaterials();
        tables->textures.loadReferencedTextures();
        if (pc::PcRenderTables* pcTables = pc::PcRenderTables::current()) {
            pcTables->vertexShaders.loadReferencedShaders(pc::renderDevice());
            pcTables->pixelShaders.loadReferencedShaders();
        }
        tables->materials.rebuildShaderPasses();
    }
    uiLoaded_ = true;
    if (parent_) parent_->addChild(manager_.get(), engine::EventAll);
    if (flows_) flows_->attach(parent_);
    const QvSettings* settings = nullptr;
    if (QvGame* game = QvGame::current(); game && game->records()) settings = game->records()->settings();
    const QvHudRaceLink link = hudLinkOfWorld(*world, settings);
    const char* base = activityPageBase(link.activityType);
    activityPage_ = base ? dynamic_cast<QvPageActivity*>(manager_->findPage(base)) : nullptr;
    if (!activityPage_) {
        platform::trace(platform::TraceLevel::Warning, "UI", "no activity page for activity type %d",
                        link.activityType);
        return;
    }
    // A heat with new racers, or the race from the grid again, starts the overlays afresh.
    activityPage_->relink = [world, settings, seen = hudRaceIdentity(*world)](QvHudRaceLink& next) mutable {
        const std::uintptr_t now = hudRaceIdentity(*world);
        if (now == seen) return false;
        seen = now;
        next = hudLinkOfWorld(*world, settings);
        return true;
    };
    activityPage_->attachPlayer(link, 0);
    platform::trace(platform::TraceLevel::Info, "UI", "the race's page %s attached", base);
}

bool QvUI::openPauseMenu() {
    return manager_ && manager_->race() && requestPause(*manager_) == QvPauseRequest::Opened;
}

void QvUI::pauseKey() {
    if (manager_) pauseKeyWhilePaused(*manager_);
}

bool QvUI::pauseMenuShown() const {
    return manager_ && manager_->race() && manager_->paused();
}

void QvUI::pausedKeyDown(const engine::InputEvent& event, const engine::ControlState* control) {
    if (resultsShown()) resultsTouched_ = true;
    if (manager_) manager_->keyDown(event, control);
}

void QvUI::pausedKeyUp(const engine::InputEvent& event, const engine::ControlState* control) {
    if (manager_) manager_->keyUp(event, control);
}

void QvUI::pausedStep(float dt) {
    if (manager_) manager_->tick(dt);
    if (flows_ && uiLoaded_) flows_->tickWhilePaused(dt);
    if (resultsDue_ && !resultsLogged_ && resultsPageOnStack()) {
        // The results take the screen: the race's overlays go until it starts again.
        if (activityPage_) activityPage_->detachPlayer();
        logResults();
    }
    // A season's week pages tell what each shows once it is up, its lines of many lines too.
    auto* top = manager_ && seasonBooked_ ? dynamic_cast<QvPage*>(manager_->getTopPage(0)) : nullptr;
    if (top && top != toldWeekPage_ && top->inputEnabled && resultsPageOnStack()) {
        tellShownTexts(*top, true);
        toldWeekPage_ = top;
    }
}

void QvUI::raceOver(QvWorld* world) {
    resultsDue_ = resultsSeen_ = resultsLogged_ = resultsTouched_ = false;
    if (!world) return;
    const QvSettings* settings = nullptr;
    if (QvGame* game = QvGame::current(); game && game->records()) settings = game->records()->settings();
    const QvHudRaceLink link = hudLinkOfWorld(*world, settings);
    results_ = resultsActivityOfRace(link);
    resultsRecord_ = resultsRecordOfRace(link);
    // Free ride and the ghost and practice modes end without results, as the manager has it;
    // a ghost session over counts as a race not finished.
    const bool ghost = resultsRecord_.raceMode == QvActivitySettings::RaceGhost;
    const bool counts =
        resultsRecord_.activityKind != ActivityKindFreeRide && (resultsRecord_.raceMode == 0 || ghost);
    if (counts) countedRace_ = world;
    // A race without the interface (no window, or the race alone) has no page to show, and
    // still counts into the profile's statistics.
    if (!uiLoaded_ || !raceLink_ || manager_->uiMode != QvUIModeRace) {
        if (counts) countRaceStatistics(*world);
        return;
    }
    if (ghost) {
        countRaceStatistics(*world);
        return;
    }
    // A season's week: the player's place collected into the season, whose week pages follow
    // (the season's results instead of the plain ones) when the race's content has them; the
    // week is closed and kept with the profile when they are left. Its race is not run again.
    if (QvChampionship* season = std::exchange(seasonRace_, nullptr))
        for (std::size_t i = 0; i < results_.racers.size(); ++i)
            if (results_.racers[i].localHuman) {
                std::vector<float> times;
                for (const QvResultsRacer& racer : results_.racers)
                    times.push_back(racer.finished && !racer.didNotFinish ? racer.totalTime : 0.0f);
                if (season->collectWeekRace(int(i), times)) {
                    // Each racer is the season's rider of its place in the week's moto raced.
                    const std::size_t round =
                        std::size_t(std::clamp(season->week, 1, QvChampionship::Weeks) - 1);
                    for (std::size_t place = 0; place < results_.racers.size(); ++place)
                        for (int k = 0; k < season->riderCount(); ++k)
                            if (const QvChampionshipRider& rider = season->rider(k);
                                rider.participantId >= 0 && rider.rounds[round].moto2Position == place)
                                results_.racers[place].rider = &rider;
                    seasonBooked_ = season;
                    bookedPlace_ = int(i) + 1;
                    QvChampionship::setCurrentChampionship(season);
                    const std::string first =
                        champResultsPage(season->type == QvChampionship::SuperCross, season->phase);
                    platform::trace(platform::TraceLevel::Info, "UI", "the season's week %d raced: place %d",
                                    season->week, bookedPlace_);
                    if (pauseRace_) pauseRace_->weekBooked = true;
                    if (pauseRace_ && manager_->findPage(first))
                        pauseRace_->season = season;
                    else
                        closeBookedWeek();
                }
                break;
            }
    if (!counts) return;
    countRaceStatistics(*world);
    reportRaceOnline();
    // A network game's page shows the host's table: its places, laps and times on every machine.
    if (const auto* networked = dynamic_cast<const QvNetworkedActivity*>(world->activity())) {
        std::vector<std::pair<int, int>> placeOf; // racer's index, host's place
        for (QvVehicle* v : world->vehicles())
            if (const engine::RacerRecord* r = v ? v->racer() : nullptr)
                if (const HostResult* host = networked->hostResultOf(v->player)) {
                    placeOf.emplace_back(r->index, host->place);
                    for (QvResultsRacer& racer : results_.racers)
                        if (racer.player == r->index) {
                            racer.totalTime = host->raceTime;
                            racer.bestLap = host->bestLapTime;
                            // A racer that follows its machine may end here a moment after the host's table.
                            racer.finished =
                                racer.finished || int(host->laps) >= world->activity()->race().lapCount;
                        }
                }
        auto place = [&placeOf](const QvResultsRacer& racer) {
            for (const auto& [index, p] : placeOf)
                if (index == racer.player) return p;
            return 255;
        };
        std::stable_sort(
            results_.racers.begin(), results_.racers.end(),
            [&place](const QvResultsRacer& a, const QvResultsRacer& b) { return place(a) < place(b); });
    }
    if (!manager_->findPage(QvPageRaceResults::PageName)) {
        manager_->reportMissing("page", QvPageRaceResults::PageName);
        return;
    }
    QvPageRaceResults::setResultsActivity(&results_);
    // The manager counts results from the race's start: a race run again after its results
    // starts it anew, then its end brings the page.
    QvUIRaceMessage message;
    message.kind = 1;
    message.activity = &resultsRecord_;
    message.type = 16;
    manager_->onRaceMessage(message);
    // The activity's end with the player's score, whose half the store adds to the profile.
    if (auto* page = dynamic_cast<QvPageRaceResults*>(manager_->findPage(QvPageRaceResults::PageName)))
        page->onStorePoints = [](int points) {
            platform::trace(platform::TraceLevel::Info, "UI",
                            "the race brought the profile to %d store points", points);
            if (QvGame* game = QvGame::current(); game && game->records())
                game->records()->requestProfileSave();
        };
    message.type = 4;
    for (const QvResultsRacer& racer : results_.racers)
        if (racer.localHuman) {
            message.raceScore = racer.raceScore;
            break;
        }
    manager_->onRaceMessage(message);
    message.type = 19;
    manager_->onRaceMessage(message);
    resultsDue_ = true;
}

void QvUI::raceLeft(QvWorld* world) {
    const QvActivity* activity = world ? world->activity() : nullptr;
    // A race or a ghost run left before its end (the pause menu's Quit, the quit question, the
    // game closed) counts then as a race not finished: its laps, their time and its best lap;
    // once, and not after its end counted it. Practice counts nothing.
    if (!activity || countedRace_ == world) return;
    if (const int mode = activity->getRaceMode();
        mode != QvActivitySettings::RaceCompetition && mode != QvActivitySettings::RaceGhost)
        return;
    countedRace_ = world;
    const QvSettings* settings = nullptr;
    if (QvGame* game = QvGame::current(); game && game->records()) settings = game->records()->settings();
    const QvHudRaceLink link = hudLinkOfWorld(*world, settings);
    results_ = resultsActivityOfRace(link);
    resultsRecord_ = resultsRecordOfRace(link);
    if (resultsRecord_.activityKind == ActivityKindFreeRide) return;
    countRaceStatistics(*world);
}

void QvUI::closeBookedWeek() {
    QvChampionship* season = seasonBooked_;
    if (!season) return;
    const int week = season->week;
    if (!season->closeRacedWeek()) return;
    const QvChampionshipRider* me = season->player();
    platform::trace(
        platform::TraceLevel::Info, "UI", "the season's week %d booked: place %d, %d points, now week %d",
        week, bookedPlace_,
        me ? int(me->rounds[std::size_t(std::clamp(week, 1, QvChampionship::Weeks) - 1)].roundPoints) : 0,
        season->week);
    if (season->week > QvChampionship::Weeks) {
        QvChampionship::setCurrentChampionship(season);
        QvChampAwardsPage::seasonFinished(season);
    }
    if (QvGame* game = QvGame::current(); game && game->records()) game->records()->requestProfileSave();
}

bool QvUI::offerChallenge() {
    QvGame* game = QvGame::current();
    QvGameRecords* records = game ? game->records() : nullptr;
    QvAssetLibrary* assets = records ? records->assets() : nullptr;
    QvChampionship* season = seasonBooked_;
    challengeOffered_ = nullptr;
    challengeTrigger_ = nullptr;
    if (!assets || !season || raceOfChallenge_) return false;
    season->checkTriggers(assets);
    QvChampionshipTrigger* trigger = season->pendingTrigger();
    QvAssetChallenge* pick =
        trigger ? assets->pickChallenge(trigger->challengeTier, season->bikeClass, season->vehicleType)
                : nullptr;
    // Only a challenge the game can race is offered: a ground vehicle on a track of ours.
    RaceSetup probe;
    if (!pick || !pick->getEntry() || !pick->raceOf(probe)) return false;
    challengeOffered_ = pick;
    challengeTrigger_ = trigger;
    // The one offered is the one raced, whichever the challenge list left current.
    pick->makeCurrent();
    platform::trace(platform::TraceLevel::Info, "UI", "the season's week %d offers the challenge %s",
                    season->week, pick->getEntry()->name);
    return true;
}

bool QvUI::takeChallenge() {
    QvGame* game = QvGame::current();
    QvAssetChallenge* challenge = challengeOffered_;
    if (!game || !challenge || !seasonBooked_) return false;
    RaceSetup race = game->race;
    if (!challenge->raceOf(race)) return false;
    if (challengeTrigger_) challengeTrigger_->flags &= std::uint8_t(~QvChampionshipTrigger::Pending);
    // The week raced is the season's before its challenge runs, and kept with the profile.
    closeBookedWeek();
    raceBeforeChallenge_ = game->race;
    race.races = 1;
    game->race = race;
    raceOfChallenge_ = true;
    challenge->makeCurrent();
    // The race stands still under the week's pages: it runs again for the one loaded next, as
    // a switch of the pause's events has it.
    manager_->popAllPages(0, 0);
    resumePausedRace(*manager_);
    platform::trace(platform::TraceLevel::Info, "UI",
                    "the challenge %s taken up: %s on %s in the %s against %s, %d laps, skill %d",
                    challenge->getEntry() ? challenge->getEntry()->name : "", race.activity.c_str(),
                    race.track.c_str(), race.vehicle.c_str(),
                    race.opponentNames.empty() ? "" : race.opponentNames.front().c_str(), race.laps,
                    race.computerSkill);
    game->restartRace();
    return true;
}

void QvUI::forgetChallenge() {
    if (challengeTrigger_) challengeTrigger_->flags &= std::uint8_t(~QvChampionshipTrigger::Pending);
    challengeTrigger_ = nullptr;
    if (challengeOffered_) QvAssetChallenge::clearCurrentChallenge();
    challengeOffered_ = nullptr;
    raceOfChallenge_ = false;
    if (raceBeforeChallenge_) {
        if (QvGame* game = QvGame::current()) game->race = *raceBeforeChallenge_;
        raceBeforeChallenge_.reset();
    }
}

void QvUI::bindChallengePages() {
    const auto raced = [this]() -> QvAssetChallenge* {
        return raceOfChallenge_ ? challengeOffered_ : nullptr;
    };
    const auto keep = [] {
        if (QvGame* game = QvGame::current(); game && game->records()) game->records()->requestProfileSave();
    };
    const TextLookup lookup = tableLookup(*manager_, QvPageRaceResults::Table);
    if (auto* offer = dynamic_cast<QvChampChallenge*>(manager_->findPage(QvChampChallenge::PageName)))
        offer->offer = [this, lookup]() {
            QvChallengeOffer o;
            const QvAssetChallenge* c = challengeOffered_;
            if (!c) return o;
            o.name = QvChallengeList::textOf(c->title, lookup);
            o.description = QvChallengeList::textOf(c->description, lookup);
            o.reward = QvChallengeList::textOf(c->assetString, lookup);
            o.rewardLocked = c->prize && c->prize->isLocked();
            if (challengeTrigger_ && seasonBooked_) {
                char text[256] = {};
                seasonBooked_->triggerText(*challengeTrigger_, text, sizeof text, lookup,
                                           tableWriter(*manager_, QvPageRaceResults::Table));
                o.trigger = text;
            }
            return o;
        };
    if (auto* results = dynamic_cast<QvPageRaceResultsChallenge*>(
            manager_->findPage(QvPageRaceResultsChallenge::PageName))) {
        results->rewardPending = [raced] {
            const QvAssetChallenge* c = raced();
            return c && c->hasLockedReward();
        };
        // Won: completed, kept with the profile; the reward is the reward page's to unlock.
        results->markCompleted = [raced, keep] {
            if (QvAssetChallenge* c = raced(); c && !c->completed) {
                c->completed = 1;
                keep();
            }
        };
    }
    if (auto* reward =
            dynamic_cast<QvPageChallengeReward*>(manager_->findPage(QvPageChallengeReward::PageName))) {
        reward->challenge = [raced, lookup] {
            QvPageChallengeReward::Challenge out;
            const QvAssetChallenge* c = raced();
            if (!c) return out;
            out.name = QvChallengeList::textOf(c->title, lookup);
            out.rewardDescription = QvChallengeList::textOf(c->winDescription, lookup);
            out.rewardLocked = c->prize && c->prize->isLocked();
            const QvAssetLibrary* library = c->getEntry() ? c->getEntry()->library : nullptr;
            const QvAssetEntry* fifty = library ? library->builtIn(0) : nullptr;
            out.everyChallengeDone = fifty && fifty->isLocked() && library->getChallengeCompletion() >= 1.0f;
            return out;
        };
        reward->completeAndUnlock = [raced, keep] {
            QvAssetChallenge* c = raced();
            if (!c) return;
            c->completeWithRewards();
            platform::trace(platform::TraceLevel::Info, "UI", "the challenge %s won: %s unlocked",
                            c->getEntry() ? c->getEntry()->name : "", c->prize ? c->prize->name : "nothing");
            keep();
        };
        reward->clearChallenge = [] { QvAssetChallenge::clearCurrentChallenge(); };
    }
}

bool QvUI::resultsPageOnStack() const {
    for (const char* page :
         {QvPageRaceResults::PageName, QvPageRaceResultsNationalHeat::PageName,
          QvPageRaceResultsNationalsTotal::PageName, QvPageRaceResultsChamp::PageName,
          QvPageRaceResultsSXHeat::PageName, QvPlayerResultsChamp::PageName,
          QvPageChampFinalResults::PageName, QvChampFailed::PageName, QvChampNextWeek::PageName,
          QvChampNextWeekConfirm::PageName, QvChampChallenge::PageName, QvPageRaceResultsChallenge::PageName,
          QvPageChallengeReward::PageName})
        if (pageOnStack(page)) return true;
    return false;
}

// The player's race into the profile's statistics and hall of fame, kept with the profile.
void QvUI::countRaceStatistics(const QvWorld& world) {
    QvGame* game = QvGame::current();
    QvGameRecords* records = game ? game->records() : nullptr;
    QvProfile* profile = records ? records->profile() : nullptr;
    if (!profile) return;
    QvRaceTally tally = tallyOfWorld(world);
    tally.activityKind = resultsRecord_.activityKind;
    tally.playerName = profile->displayName();
    tally.initials = profile->getInitials();
    const std::vector<std::string> ids = statisticsTrackIds(records->trackList());
    online::GameStats stats = readStatistics(*profile, ids);
    if (!countRace(stats, results_, tally)) return;
    writeStatistics(stats, *profile, ids);
    platform::trace(platform::TraceLevel::Info, "UI",
                    "the race counted into the statistics: %d races completed, %d laps",
                    int(stats.career().racesCompleted), int(stats.career().totalLaps));
    records->requestProfileSave();
}

// The player's finished race goes to the online service's records when signed in there.
void QvUI::reportRaceOnline() {
    QvGame* game = QvGame::current();
    if (!network_ || !game || results_.userTrackChecksum != 0) return;
    for (std::size_t place = 0; place < results_.racers.size(); ++place) {
        const QvResultsRacer& racer = results_.racers[place];
        if (!racer.localHuman) continue;
        if (racer.finished && !racer.didNotFinish && std::isfinite(racer.totalTime) && racer.totalTime > 0)
            network_->reportRace(game->race.track,
                                 std::int64_t(std::llround(double(racer.totalTime) * 1000.0)), int(place) + 1,
                                 false);
        return;
    }
}

bool QvUI::resultsHoldRuns() const {
    if (!resultsShown()) return false;
    return resultsPageOnStack() || !manager_->resultsPending() || manager_->resultsDelay() < 0.0f;
}

bool QvUI::resultsShown() const {
    if (!resultsDue_ || !uiLoaded_ || !raceLink_) return false;
    if (resultsPageOnStack()) {
        resultsSeen_ = true;
        return true;
    }
    // Coming until it has been up; gone once it went.
    return !resultsSeen_ && manager_->resultsPending();
}

bool QvUI::resultsPageUp() const {
    return resultsDue_ && uiLoaded_ && raceLink_ && resultsPageOnStack();
}

// The rows as the page wrote them, told on the log: the tests read what the player sees.
void QvUI::logResults() {
    resultsLogged_ = true;
    const std::string title = text(QvPageRaceResults::Table, "STR_DYN_PAGE_TITLE");
    platform::trace(platform::TraceLevel::Info, "UI", "the results page shown: %s, %d racers", title.c_str(),
                    int(results_.racers.size()));
    for (int line = 1; line <= QvResultsTable::Rows; ++line) {
        const auto entry = [this, line](const char* field) {
            const std::string id = "STR_DYN_STANDINGS_LINE_" + std::to_string(line) + "_" + field;
            return text(QvPageRaceResults::Table, id.c_str());
        };
        const std::string name = entry("NAME");
        if (name.empty()) break;
        platform::trace(platform::TraceLevel::Info, "UI", "results line %d: %s | %s | %s | %s | %s", line,
                        entry("POS").c_str(), name.c_str(), entry("STAT_1").c_str(), entry("STAT_2").c_str(),
                        entry("STAT_3").c_str());
    }
    // The keys as the bar of hints tells them, rightmost first: "<key>: <hint>" each.
    std::string keys;
    if (const QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar)
        for (int i = 0; i < bar->visibleCount(); ++i)
            keys += (i ? " | " : "") + bar->keyText(i) + ": " + bar->hintText(i);
    platform::trace(platform::TraceLevel::Info, "UI", "results store points: %s; keys: %s",
                    text(QvPageRaceResults::Table, "STR_DYN_STORE_POINTS").c_str(), keys.c_str());
}

void QvUI::unloadUI() {
    if (resultsDue_ || QvPageRaceResults::resultsActivity() == &results_)
        QvPageRaceResults::setResultsActivity(nullptr);
    resultsDue_ = false;
    if (manager_) manager_->setRace(nullptr);
    pauseRace_ = nullptr;
    toldWeekPage_ = nullptr;
    raceLink_.reset();
    activityPage_ = nullptr;
    if (flows_) flows_->setGhost(nullptr);
    raceGhost_.reset();
    promptTexts_.reset();
    toldPage_ = nullptr;
    if (uiLoaded_) {
        // The history outlives the interface: the front end loaded next replays it.
        if (manager_->uiMode != QvUIModeRace) pageHistory_ = manager_->pageHistory();
        releaseManager();
    }
    releaseDrawing();
}

void QvUI::readyDrawing() {
    if (!tables_ || !pcTables_) return;
    {
        // The stand's vehicle reads its materials and textures from the vehicles' bundles.
        const StandMaterialBundles bundles;
        tables_->materials.loadReferencedMaterials();
        tables_->textures.loadReferencedTextures();
    }
    pcTables_->vertexShaders.loadReferencedShaders(pc::renderDevice());
    pcTables_->pixelShaders.loadReferencedShaders();
    tables_->materials.rebuildShaderPasses();
}

void QvUI::releaseDrawing() {
    passes_.reset();
    tables_.reset();
    pcTables_.reset();
}

void QvUI::pointer(float x, float y, int button, int windowWidth, int windowHeight) {
    if (!uiLoaded_ || !ready) return;
    float ix = 0, iy = 0;
    pc::windowToInterface(pc::displayState(), x, y, windowWidth, windowHeight, ix, iy);
    if (button >= 0) buttonHeld_ = button == 1;
    manager_->setPointer(ix, iy, buttonHeld_);
    // A press on the navigation bar hands its button's own input code to the page on top.
    if (button == 1 && manager_->clickNavigationBar(ix, iy)) return;
    engine::UIPage* top = manager_->getTopPage(0);
    if (auto* splash = dynamic_cast<QvPageSplash*>(top))
        splash->onPointer(ix, iy, button == 1);
    else if (auto* title = dynamic_cast<QvStartScreen*>(top); title && button == 1 && title->topState)
        title->onAccept(nullptr);
    else if (auto* menu = dynamic_cast<QvPageMainMenu*>(top))
        menu->onPointer(ix, iy, buttonHeld_);
    else if (auto* keyboard = dynamic_cast<QvPagePauseSaveGhost*>(top))
        keyboard->onPointer(ix, iy, button);
    else if (auto* name = dynamic_cast<QvProfileNameEntry*>(top))
        name->onPointer(ix, iy, button);
    else if (auto* page = dynamic_cast<QvPage*>(top))
        qvPagePointer(*page, ix, iy, button);
}

void QvUI::wheel(float notches) {
    if (!uiLoaded_ || !ready) return;
    engine::UIPage* top = manager_->getTopPage(0);
    if (auto* menu = dynamic_cast<QvPageMainMenu*>(top)) {
        menu->onWheel(notches);
    } else if (auto* page = dynamic_cast<QvPage*>(top); page && std::isfinite(notches) && notches != 0) {
        // The wheel steps through the page's rows as Up and Down do.
        engine::UIInputEvent event;
        event.addCode(notches > 0 ? QvCodeUp : QvCodeDown, engine::UIInputPressed);
        event.user = manager_->getUser(0);
        page->onInputPressed(&event);
    }
}

bool QvUI::drawFrame() {
    auto* target = dynamic_cast<pc::XboxRenderTarget*>(engine::RenderTarget::current());
    if (!uiLoaded_ || !target || !pc::renderDevice()) return false;
    // The menus stand on black, whatever sky the race before cleared to.
    target->clearColour = 0xFF000000;
    // A movie's frame due is decoded into its texture before the scene that draws it.
    if (videos_) videos_->renderPre3D();
    if (!target->beginScene()) return false;
    // The main menu's first picture after it opens is told on the log, and the front end's
    // rate every 150 frames (the menu figures read them).
    engine::UIPage* top = manager_->getTopPage(0);
    if (top != toldPage_ && dynamic_cast<QvPageMainMenu*>(top)) {
        platform::trace(platform::TraceLevel::Info, "UI", "the main menu's first frame drawn");
        menuDrawn_ = true;
    }
    // A popup's message is its lines. A page whose panel slides its rows in is told again once
    // it takes its keys, when its rows are all shown.
    const auto* movingPage = dynamic_cast<const QvPage*>(top);
    const bool keysTaken = movingPage && movingPage->inputEnabled;
    if (top != toldPage_ && top)
        tellShownTexts(*top, dynamic_cast<QvPagePopup*>(top) != nullptr);
    else if (top && keysTaken && !toldKeysTaken_)
        tellShownTexts(*top, false);
    toldPage_ = top;
    toldKeysTaken_ = keysTaken;
    stepWalk();
    const std::uint32_t now = platform::tickCount();
    // The network pages' session turns with the front end's frames, on the game's clock as the
    // pages' own waits do: a time lapse's front end runs its steps faster than the wall's
    // clock, and a popup waiting on a search timed out before the search could end.
    if (network_) {
        const QvGame* game = QvGame::current();
        const std::uint32_t at = game ? game->gameMilliseconds() : now;
        if (networkTurned_) network_->turn(float(at - networkTurnedAt_) / 1000.0f);
        networkTurned_ = true;
        networkTurnedAt_ = at;
    }
    if (framesDrawn_++ == 0) {
        rateSince_ = now;
    } else if (framesDrawn_ % RateFrames == 0) {
        platform::trace(platform::TraceLevel::Debug, "UI", "%d frames in %u ms", RateFrames,
                        now - rateSince_);
        rateSince_ = now;
    }
    manager_->render3D();
    // The models of the pages' 3D components (the vehicle's stand), in the interface's scene.
    engine::UI3DScene* scene = manager_->scene3D();
    if (scene) scene->queueVisible();
    target->renderQueue();
    if (scene) scene->endFrame();
    return true;
}

namespace {

// With everyLine, the lines of the texts of many lines as well, each its own.
void shownTexts(const engine::UIComponent* component, std::string& out, bool everyLine = false) {
    if (!component || !component->visible) return;
    const auto add = [&out](const std::string& text) {
        if (text.empty()) return;
        if (!out.empty()) out += " | ";
        out += text;
    };
    if (const auto* text = dynamic_cast<const engine::UITextComponent*>(component)) add(text->line().text());
    if (const auto* lines = dynamic_cast<const engine::UIMultiLineTextComponent*>(component);
        lines && everyLine)
        for (int i = 0; i < lines->linesUsed(); ++i)
            add(lines->lineAt(i).text());
    if (const auto* container = dynamic_cast<const engine::UIContainer*>(component))
        for (int i = 0; i < container->childCount(); ++i)
            shownTexts(container->getChild(i), out, everyLine);
}

} // namespace

// Told on the log once a page comes on top, for the scripts that check what the player reads:
// the texts of its layers' visible text components, in the layers' order.
void QvUI::tellShownTexts(const engine::UIPage& page, bool everyLine) const {
    std::string texts;
    for (int i = 0; i < page.layerCount(); ++i)
        if (const engine::UILayer* layer = page.getLayer(i)) shownTexts(layer->root(), texts, everyLine);
    platform::trace(platform::TraceLevel::Info, "UI", "the page %s shows: %s", page.name().c_str(),
                    texts.c_str());
}

void QvUI::walkPages(std::vector<std::string> pages, std::string step) {
    walk_ = std::move(pages);
    walkStep_ = std::move(step);
    walkAt_ = -1;
}

void QvUI::stepWalk() {
    if (walk_.empty() || !menuDrawn_ || walkAt_ >= int(walk_.size())) return;
    const bool shown = walkAt_ >= 0;
    if (shown) {
        engine::UIPage* top = manager_->getTopPage(0);
        // A popup's entry names its page first, then the prompt's kind ("PopupTRC 6").
        const std::string entry =
            walk_[std::size_t(walkAt_)].substr(0, walk_[std::size_t(walkAt_)].find('@'));
        const std::string page = manager_->findPage(entry) ? entry : entry.substr(0, entry.rfind(' '));
        // Told once the page has been on top for two frames: the first may still be the one
        // before it on the screen.
        // A page held is told two frames after its clock stopped.
        const bool counting = walkHold_ == 0 || manager_->clockHeld;
        if (top && engine::sameUIName(top->name(), page) && counting && ++walkFrames_ == 2) {
            platform::trace(platform::TraceLevel::Info, "UI", "the page %s shown",
                            walk_[std::size_t(walkAt_)].c_str());
            // A popup tells what it shows: its title, message and buttons.
            if (auto* popup = dynamic_cast<QvPagePopup*>(top))
                platform::trace(platform::TraceLevel::Info, "UI", "the popup shows \"%s\" \"%s\" [%s] [%s]",
                                popup->titleText().c_str(), popup->messageText().c_str(),
                                popup->buttonText(0).c_str(), popup->buttonText(1).c_str());
        }
        std::error_code ec;
        if (walkStep_.empty() || !std::filesystem::remove(walkStep_, ec)) return;
    }
    walkFrames_ = 0;
    manager_->clockHeld = false;
    manager_->ticksBeforeHold = 0;
    // Each page alone on the stack, as the player meets it: not drawn over the one before.
    manager_->popAllPages(0, 0);
    if (++walkAt_ == int(walk_.size())) {
        manager_->pushPage(QvPageMainMenu::PageName, 0);
        platform::trace(platform::TraceLevel::Info, "UI", "every page walked");
        return;
    }
    // A popup over the profile page, shown as the flows show it.
    if (flows_ && engine::sameUIName(walk_[walkAt_].substr(0, 5), "Popup") &&
        manager_->findPage(QvPagePopup::PageName)) {
        manager_->pushPage("Profile", 0);
        if (flows_->showPopupForTest(walk_[walkAt_])) return;
    }
    const std::string& entry = walk_[walkAt_];
    const std::size_t at = entry.find('@');
    const std::string page = entry.substr(0, at);
    walkHold_ = at == std::string::npos ? 0 : std::max(1, std::atoi(entry.c_str() + at + 1));
    manager_->ticksBeforeHold = walkHold_;
    if (!manager_->findPage(page) || manager_->pushPage(page, 0) == 0)
        platform::trace(platform::TraceLevel::Warning, "UI", "the page %s cannot be shown", entry.c_str());
}

int QvUI::loadingKind(int uiKind) {
    switch (uiKind) {
    case 0:
        return 4;
    case 1:
        return 1;
    case 3:
        return 5;
    case 4:
        return 6;
    default:
        return 2;
    }
}

float QvUI::loadingSeconds(int uiKind) {
    switch (uiKind) {
    case 0:
        return 3.0f;
    case 1:
        return 7.0f;
    case 3:
    case 4:
        return 0.0f;
    default:
        return 20.0f;
    }
}

void QvUI::showLoadingScreen(int kind) {
    if (loadingKind_ || kind < 0) return;
    loadingKind_ = kind;
    toldPage_ = nullptr;
    ++loadingShown_;
    {
        // The racing event's screen is asked for through the interface's camera; the target
        // gets its own camera back after, and the interface's is left as active as it was.
        engine::UI3DScene* scene = loadingKind(kind) == 2 ? manager_->scene3D() : nullptr;
        pc::XboxCamera* camera = scene ? scene->camera() : nullptr;
        engine::RenderTarget* target = engine::RenderTarget::current();
        engine::Camera* previous = target ? target->camera : nullptr;
        const bool wasActive = camera && camera->isActive();
        if (camera) camera->activate();
        loading_->showScreen(loadingKind(kind), loadingSeconds(kind));
        if (camera && !wasActive) camera->deactivate();
        if (camera && target) target->setCamera(previous);
    }
    // The icon's thread takes the context from this one, which may not touch the device
    // again before the screen ends.
    if (platform::Device* device = pc::renderDevice()) device->releaseContext();
}

void QvUI::hideLoadingScreen() {
    if (!loadingKind_) return;
    loadingKind_ = 0;
    // The icon's thread may wait for the context this thread took meanwhile: it ends only
    // once it has drawn.
    if (platform::Device* device = pc::renderDevice()) device->releaseContext();
    loading_->deactivate();
    manager_->stacksUpdateOn = 1;
}

bool QvUI::pageOnStack(const char* page) const {
    if (!uiLoaded_ || !page) return false;
    for (int user = 0; user < manager_->getPageStackCount(); ++user) {
        const engine::UIPageStack* stack = manager_->getPageStack(user);
        for (int i = 0; stack && i < stack->count(); ++i)
            if (stack->pageAt(i)->name() == page) return true;
    }
    return false;
}

std::string QvUI::text(const char* table, const char* id) const {
    engine::Localization* texts = uiLoaded_ && table && id ? manager_->findTextTable(table) : nullptr;
    const int row = texts ? texts->indexOf(id) : -1;
    return row >= 0 ? std::string(texts->text(row)) : std::string();
}

void QvUI::setText(const char* table, const char* id, const std::string& value) {
    engine::Localization* texts = uiLoaded_ && table && id ? manager_->findTextTable(table) : nullptr;
    const int row = texts ? texts->indexOf(id) : -1;
    if (row >= 0 && texts->setText(row, value.c_str())) manager_->refreshStyles(table);
}

} // namespace game
