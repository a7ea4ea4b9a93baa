// The tracks the game knows and the activities each offers: the stock list from "Tracks.dat"
// and each track's activity list, and the lists built from the user tracks, the archives
// the editor exports into "Data\UserTracks\".
#pragma once

#include "game/shell/activities/qv_activity_info.h"
#include "game/shell/catalogues/qv_assets.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class QvTrackList : public QvAssetList {
public:
    static constexpr int MaxUserTrackName = 63;
    static constexpr const char* UserTrackFolder = "Data\\UserTracks";

    // A main list becomes the active and the stock list; another the secondary one.
    explicit QvTrackList(bool main, QvAssetLibrary* library = QvAssetLibrary::current());
    ~QvTrackList() override;
    QvTrackList(const QvTrackList&) = delete;
    QvTrackList& operator=(const QvTrackList&) = delete;

    static QvTrackList* active();
    static QvTrackList* stock();
    static QvTrackList* secondary();
    static bool userTrackMode();
    // Makes the list the active and secondary one in user-track mode; null puts the stock
    // list back and leaves the mode.
    static void enterUserTrackMode(QvTrackList* list);
    // The activity definition the race setup flows and challenges chose.
    static QvActivityInfo* currentActivity();
    static void setCurrentActivity(QvActivityInfo* activity);

    // "UI\Tracks.dat" and each track's activity list; false when Tracks.dat cannot be read.
    bool loadTracks();
    // The same from a loaded Tracks.dat.
    void readTracks(engine::ParamFile& file);
    // Every archive of "Data\UserTracks\" that holds a track; false when none does.
    bool scanUserTracks();
    // The one named archive ("Data\UserTracks\<name>.pak"), as track 0.
    bool addUserTrack(std::string_view name);
    // Why archives of the last scan were left out, one line each.
    const std::vector<std::string>& refused() const { return refused_; }

    int trackCount() const { return static_cast<int>(tracks_.size()); }
    QvTrackInfo* getTrack(int index) const;
    QvTrackInfo* findTrackByName(std::string_view name) const;
    int findTrackIndex(std::string_view name) const;
    QvTrackInfo* findTrackByCrc(std::int32_t crc) const;
    int getTrackId(const char* nameFilter, int n) const;
    QvActivityInfo* getActivity(int trackIndex, int activityIndex) const;
    QvActivityInfo* findActivity(int trackIndex, int type) const;
    int countActivities(const int* types, int typeCount, bool onlyUnlocked, bool onlyCompleted) const;
    void collectTracks(std::vector<QvTrackInfo*>& out, const int* types, int typeCount,
                       bool onlyUnlocked) const;
    void collectAllTracks(std::vector<QvTrackInfo*>& out) const;
    void collectActivities(std::vector<QvActivityInfo*>& out, const int* types, int typeCount,
                           const char* trackName) const;
    void collectTracksOfEventName(std::vector<QvTrackInfo*>& out, std::string_view name) const;
    void collectActivitiesOfEventName(std::vector<QvActivityInfo*>& out, const char* trackName,
                                      std::string_view name) const;
    bool anyScoreActivityAllows(const std::int32_t* vehicleTypes) const;
    bool anyRaceActivityAllows(const std::int32_t* vehicleTypes) const;
    void typesAllowing(std::int32_t* out, const std::int32_t* vehicleTypes) const;
    void collectActivitiesAllowing(std::vector<QvActivityInfo*>& out, int type,
                                   const std::int32_t* vehicleTypes) const;
    void unlockTracks(const char* nameFilter);
    void unlockActivitiesOfType(int type);
    void clearResults();

    // Lock bits and results of every track's activities, in order.
    void serialize(engine::BitStream& stream) override;
    void deserialize(engine::BitStream& stream) override;
    int countUnlockedLockable() const override;

private:
    // Reads a track's activity list with the env folder and registers its entries.
    bool readTrack(QvTrackInfo& track, const std::string& envFolder, std::string* error);
    void registerTrack(QvTrackInfo& track, engine::ParamFile* tracksFile);

    QvAssetLibrary* library_ = nullptr;
    std::vector<std::unique_ptr<QvTrackInfo>> tracks_;
    std::vector<std::string> refused_;
};

// Whether an archive's name can be a user track's: 1 to 63 characters of letters, digits,
// blanks, "_", "-", "(" and ")", with ".pak" after them. The track's name (blanks as "_")
// into out.
bool userTrackNameFromArchive(std::string_view fileName, std::string& out, std::string* reason);

} // namespace game
