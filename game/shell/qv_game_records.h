// The game's long-lived records, made at start-up in their order: the settings with the
// options of "Settings.res", the catalogues of "Assets.res", the main track list of
// "TrackList.res", the three stunt tables of "StuntInfo.res", the profile and the save
// engine. The profile is the first one the save sets hold, else its defaults.
#pragma once

#include "game/shell/qv_championship.h"
#include "game/shell/qv_save_engine.h"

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

    QvSettings* settings() const { return settings_.get(); }
    QvAssetLibrary* assets() const { return assets_.get(); }
    QvTrackList* trackList() const { return trackList_.get(); }
    QvStuntTable* stuntTable(int kind) const { return stunts_[static_cast<std::size_t>(kind)].get(); }
    QvProfile* profile() const { return profile_.get(); }
    TRCEngine* saves() const { return saves_.get(); }
    QvSeasons& seasons() { return seasons_; }

private:
    std::unique_ptr<TRCEngine> saves_;
    std::unique_ptr<QvSettings> settings_;
    std::unique_ptr<QvAssetLibrary> assets_;
    std::unique_ptr<QvTrackList> trackList_;
    std::array<std::unique_ptr<QvStuntTable>, 3> stunts_;
    QvSeasons seasons_;
    std::unique_ptr<QvProfile> profile_;
};

} // namespace game
