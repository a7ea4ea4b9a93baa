// The game's long-lived records, made at start-up in their order: the settings with the
// options of "Settings.res", the catalogues of "Assets.res", the main track list of
// "TrackList.res", the three stunt tables of "StuntInfo.res", the profile and the save
// engine. The profile is the first one the save sets hold, else its defaults. The profile
// (with the lap records and the menu's last choices) is saved again when it changes, and
// the ghosts of the tracks' best laps as they come, each on the save worker.
#pragma once

#include "game/shell/catalogues/qv_stunt_table.h"
#include "game/shell/profile/qv_championship.h"
#include "game/shell/profile/qv_profile_records.h"
#include "game/shell/saves/qv_save_engine.h"
#include "game/shell/saves/qv_save_flows.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Music;
}

namespace game {

class QvAssetLibrary;
class QvProfile;
class QvSettings;
class QvStuntTable;
class QvTrackList;
class ThreadedElement;

// The player's profile as the save flows meet it: its own part of "Save.dat", then the
// records' block right after it.
class QvGameProfileAccess : public QvProfileSaveAccess {
public:
    QvGameProfileAccess(QvProfile& profile, QvProfileRecords& records)
        : profile_(profile), records_(records) {}
    std::string profileName() const override;
    void headerBytes(std::span<std::uint8_t, ProfileHeaderSize> out) override;
    bool saveBytes(std::span<std::uint8_t, ProfileSaveSize> out) override;
    // A records' block that is damaged leaves the records as they were, with a warning;
    // the profile's part decides whether the save is taken.
    bool applySaveBytes(std::span<const std::uint8_t, ProfileSaveSize> bytes) override;
    std::string headerName(std::span<const std::uint8_t, ProfileHeaderSize> header) const override;
    // Why the last apply refused, or what it passed over.
    std::string lastWhy;

private:
    QvProfile& profile_;
    QvProfileRecords& records_;
};

class QvGameRecords {
public:
    // saves: the save engine (the PC one on the save device when null).
    explicit QvGameRecords(std::unique_ptr<TRCEngine> saves = nullptr);
    ~QvGameRecords();
    QvGameRecords(const QvGameRecords&) = delete;
    QvGameRecords& operator=(const QvGameRecords&) = delete;

    // Makes the records from the data; one whose file is missing or damaged keeps its
    // defaults, and why goes into warnings. With music, the settings' load gives it its
    // final playlist; applyMix hears the mix of each profile loaded.
    void create(std::vector<std::string>& warnings, engine::Music* music = nullptr,
                std::function<void(const QvAudioMix&)> applyMix = {});
    // The first profile of the save sets into the profile (a damaged one is passed over,
    // with a warning): the set's name, or empty when none was loaded and the defaults stay.
    std::string loadProfile(std::vector<std::string>& warnings);

    // The lap records and the menu's last choices the profile keeps.
    QvProfileRecords& raceRecords() { return raceRecords_; }
    // The profile is saved on the save worker once the save before it is done (a save
    // asked for meanwhile is made then, once).
    void requestProfileSave();
    // A track's ghost saved likewise (the element made by the caller: see qv_ghost_saves.h);
    // a later one of the same track and racer replaces one still waiting.
    void requestGhostSave(std::unique_ptr<ThreadedElement> save, std::string key);
    // The main thread's turn: a finished save is seen and the next one started. Never waits.
    void tickSaves();
    // Every save asked for is written before it returns (the game's end).
    void finishSaves();
    bool saving() const;
    // The saves written and failed so far.
    int savesWritten() const { return written_; }
    int savesFailed() const { return failed_; }

    QvSettings* settings() const { return settings_.get(); }
    QvAssetLibrary* assets() const { return assets_.get(); }
    QvTrackList* trackList() const { return trackList_.get(); }
    QvStuntTable* stuntTable(int kind) const { return stunts_[static_cast<std::size_t>(kind)].get(); }
    // The key bytes each stunt table's file gives its stunts: what "use default" restores.
    const std::array<std::uint8_t, QvStuntTable::KeyedStunts>& defaultStuntKeys(int kind) const {
        return defaultStuntKeys_[static_cast<std::size_t>(kind)];
    }
    QvProfile* profile() const { return profile_.get(); }
    TRCEngine* saves() const { return saves_.get(); }
    // The profile as the save flows meet it; null before create.
    QvProfileSaveAccess* profileAccess() const { return access_.get(); }
    QvSeasons& seasons() { return seasons_; }

private:
    std::unique_ptr<TRCEngine> saves_;
    std::unique_ptr<QvSettings> settings_;
    std::unique_ptr<QvAssetLibrary> assets_;
    std::unique_ptr<QvTrackList> trackList_;
    std::array<std::unique_ptr<QvStuntTable>, 3> stunts_;
    std::array<std::array<std::uint8_t, QvStuntTable::KeyedStunts>, 3> defaultStuntKeys_{};
    QvSeasons seasons_;
    std::unique_ptr<QvProfile> profile_;
    QvProfileRecords raceRecords_;
    std::unique_ptr<QvGameProfileAccess> access_;

    // The one save on the worker, and those waiting: the profile (when asked for) goes
    // first, then the ghosts in their order.
    void startNext();
    void seeDone();
    std::unique_ptr<ThreadedElement> running_;
    bool profileWanted_ = false;
    std::vector<std::pair<std::string, std::unique_ptr<ThreadedElement>>> ghosts_;
    int written_ = 0, failed_ = 0;
};

} // namespace game
