#include "game/shell/catalogues/qv_track_list.h"

#include "engine/core/data/bit_stream.h"
#include "engine/core/data/data_access.h"
#include "engine/core/data/host_path.h"
#include "engine/core/data/pak_file_system.h"
#include "engine/core/data/param_file.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <sys/stat.h>

namespace game {

namespace {

QvTrackList* g_active = nullptr;
QvTrackList* g_stock = nullptr;
QvTrackList* g_secondary = nullptr;
bool g_userTrackMode = false;
QvActivityInfo* g_currentActivity = nullptr;

bool hasType(const int* types, int typeCount, int type) {
    if (!types || typeCount <= 0) return type >= 0 && type < ActivityTypeCount;
    for (int i = 0; i < typeCount; ++i)
        if (types[i] == type) return true;
    return false;
}

bool containsNoCase(std::string_view text, const char* filter) {
    return !filter || engine::lowerAscii(text).find(engine::lowerAscii(filter)) != std::string::npos;
}

bool allowsEvery(const QvActivityInfo& a, const std::int32_t* vehicleTypes) {
    for (int t = 0; t < VehicleTypeCount; ++t)
        if (vehicleTypes[t] && !a.allowsVehicleType(t)) return false;
    return true;
}

} // namespace

bool userTrackNameFromArchive(std::string_view fileName, std::string& out, std::string* reason) {
    auto refuse = [&](const char* why) {
        if (reason) *reason = why;
        return false;
    };
    if (fileName.size() < 5 || fileName.substr(fileName.size() - 4) != ".pak")
        return refuse("it is not a .pak archive");
    const std::string_view stem = fileName.substr(0, fileName.size() - 4);
    if (stem.size() > static_cast<std::size_t>(QvTrackList::MaxUserTrackName))
        return refuse("its name is longer than 63 characters");
    out.clear();
    for (char c : stem) {
        const bool ok = std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '(' ||
                        c == ')' || c == ' ';
        if (!ok)
            return refuse("its name holds a character a track's name cannot (only letters, digits, blanks, _ "
                          "- ( ) are kept)");
        out += c == ' ' ? '_' : c;
    }
    return true;
}

QvTrackList::QvTrackList(bool main, QvAssetLibrary* library) : QvAssetList(library), library_(library) {
    if (main) {
        g_active = g_stock = this;
    } else {
        g_secondary = this;
    }
}

QvTrackList::~QvTrackList() {
    if (g_active == this) g_active = g_stock != this ? g_stock : nullptr;
    if (g_stock == this) g_stock = nullptr;
    if (g_secondary == this) g_secondary = nullptr;
    if (g_active == nullptr) g_userTrackMode = false;
    // The library's entries and the participants must not point at tracks that are gone.
    for (auto& t : tracks_) {
        for (QvActivityInfo& a : t->activities) {
            if (g_currentActivity == &a) g_currentActivity = nullptr;
            a.settings.removeAllParticipants();
        }
        if (t->entry && t->entry->view == t.get()) t->entry->view = nullptr;
        for (QvActivityInfo& a : t->activities)
            if (a.entry && a.entry->view == &a) a.entry->view = nullptr;
    }
}

QvActivityInfo* QvTrackList::currentActivity() {
    return g_currentActivity;
}
void QvTrackList::setCurrentActivity(QvActivityInfo* activity) {
    g_currentActivity = activity;
}
QvTrackList* QvTrackList::active() {
    return g_active;
}
QvTrackList* QvTrackList::stock() {
    return g_stock;
}
QvTrackList* QvTrackList::secondary() {
    return g_secondary;
}
bool QvTrackList::userTrackMode() {
    return g_userTrackMode;
}

void QvTrackList::enterUserTrackMode(QvTrackList* list) {
    if (list) {
        g_secondary = g_active = list;
        g_userTrackMode = true;
    } else {
        g_active = g_stock;
        g_userTrackMode = false;
    }
}

bool QvTrackList::loadTracks() {
    engine::DataAccess* data = engine::DataAccess::current();
    engine::ParamFile file;
    if (!data || !data->exists("UI\\Tracks.dat") || !file.load("UI\\Tracks.dat")) return false;
    readTracks(file);
    return true;
}

void QvTrackList::readTracks(engine::ParamFile& file) {
    if (!file.selectSection("Tracks")) return;
    std::vector<std::string> names;
    const int n = file.countKey("track");
    file.section().setRestart(false);
    for (int i = 0; i < n; ++i)
        names.push_back(engine::readParamText(file, "track", "", 259));
    file.section().setRestart(true);
    for (const std::string& name : names) {
        if (name.empty() || findTrackByName(name)) continue;
        auto track = std::make_unique<QvTrackInfo>();
        track->name = name;
        track->trackId = static_cast<std::int32_t>(tracks_.size());
        std::string error;
        if (!readTrack(*track, "Env\\", &error))
            platform::trace(platform::TraceLevel::Warning, "Tracks", "%s", error.c_str());
        registerTrack(*track, &file);
        tracks_.push_back(std::move(track));
    }
}

bool QvTrackList::readTrack(QvTrackInfo& track, const std::string& envFolder, std::string* error) {
    const std::string listName = activityListName(track.name, envFolder);
    engine::ParamFile file;
    engine::DataAccess* data = engine::DataAccess::current();
    if (!data || !data->exists(listName) || !file.load(listName)) {
        if (error) *error = listName + " cannot be read";
        return false;
    }
    QvTrackInfo read;
    if (!readActivityList(file, track.name, envFolder, read, error)) return false;
    track.displayName = read.displayName;
    track.crc = read.crc;
    track.activities = std::move(read.activities);
    return true;
}

void QvTrackList::registerTrack(QvTrackInfo& track, engine::ParamFile* tracksFile) {
    QvAssetEntry* e = add(track.name, tracksFile, nullptr);
    if (e && !e->view && !e->asset) {
        e->view = &track;
        track.setEntry(e);
    }
    track.activityEntries.setLibrary(library_);
    for (QvActivityInfo& a : track.activities) {
        a.trackId = track.trackId;
        a.trackCrc = track.crc;
        a.transient = track.transient;
        QvAssetEntry* ae = track.activityEntries.add(a.name, nullptr, nullptr);
        if (!ae) continue;
        if (!a.lockedByList)
            ae->flags &= static_cast<std::uint8_t>(~(QvAssetEntry::Locked | QvAssetEntry::Lockable));
        if (!ae->view && !ae->asset) ae->view = &a;
        a.setEntry(ae);
    }
}

bool QvTrackList::scanUserTracks() {
    refused_.clear();
    const std::string host = engine::hostPath(UserTrackFolder);
    DIR* dir = ::opendir(host.c_str());
    if (!dir) return false;
    std::vector<std::string> files;
    while (dirent* d = ::readdir(dir)) {
        const std::string name = d->d_name;
        if (name == "." || name == ".." || name.find(".pak") == std::string::npos) continue;
        struct stat st;
        if (::stat((host + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        files.push_back(name);
    }
    ::closedir(dir);
    std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
        return engine::lowerAscii(a) < engine::lowerAscii(b);
    });
    engine::PakFileSystem* paks = engine::PakFileSystem::global();
    bool any = false;
    for (const std::string& file : files) {
        std::string name, reason;
        if (!userTrackNameFromArchive(file, name, &reason)) {
            refused_.push_back(file + ": " + reason);
            continue;
        }
        if (findTrackByName(name)) {
            refused_.push_back(file + ": a track of that name is listed already");
            continue;
        }
        if (!paks || paks->addArchive(std::string(UserTrackFolder) + "\\" + file) != 0) {
            refused_.push_back(file + ": it is damaged or not a track archive");
            continue;
        }
        auto track = std::make_unique<QvTrackInfo>();
        track->name = name;
        track->trackId = static_cast<std::int32_t>(tracks_.size());
        track->transient = 1;
        std::string error;
        if (!readTrack(*track, "UserTracks\\", &error)) {
            refused_.push_back(file + ": " + error);
            continue;
        }
        registerTrack(*track, nullptr);
        tracks_.push_back(std::move(track));
        any = true;
    }
    for (const std::string& r : refused_)
        platform::trace(platform::TraceLevel::Warning, "Tracks", "%s", r.c_str());
    return any;
}

bool QvTrackList::addUserTrack(std::string_view name) {
    std::string track, reason;
    if (!userTrackNameFromArchive(std::string(name) + ".pak", track, &reason) || track != name) {
        refused_.push_back(std::string(name) + ": " + (reason.empty() ? "its name holds a blank" : reason));
        return false;
    }
    engine::PakFileSystem* paks = engine::PakFileSystem::global();
    if (!paks || paks->addArchive(std::string(UserTrackFolder) + "\\" + track + ".pak") != 0) return false;
    auto info = std::make_unique<QvTrackInfo>();
    info->name = track;
    info->trackId = 0;
    info->transient = 1;
    std::string error;
    if (!readTrack(*info, "UserTracks\\", &error)) {
        refused_.push_back(track + ": " + error);
        return false;
    }
    registerTrack(*info, nullptr);
    tracks_.push_back(std::move(info));
    return true;
}

QvTrackInfo* QvTrackList::getTrack(int index) const {
    return index >= 0 && index < trackCount() ? tracks_[static_cast<std::size_t>(index)].get() : nullptr;
}

QvTrackInfo* QvTrackList::findTrackByName(std::string_view name) const {
    const int i = findTrackIndex(name);
    return i >= 0 ? getTrack(i) : nullptr;
}

int QvTrackList::findTrackIndex(std::string_view name) const {
    for (int i = 0; i < trackCount(); ++i)
        if (engine::equalsNoCase(tracks_[static_cast<std::size_t>(i)]->name, name)) return i;
    return -1;
}

QvTrackInfo* QvTrackList::findTrackByCrc(std::int32_t crc) const {
    for (const auto& t : tracks_)
        if (t->crc == crc) return t.get();
    return nullptr;
}

int QvTrackList::getTrackId(const char* nameFilter, int n) const {
    for (const auto& t : tracks_)
        if (containsNoCase(t->name, nameFilter) && n-- == 0) return t->trackId;
    return -1;
}

QvActivityInfo* QvTrackList::getActivity(int trackIndex, int activityIndex) const {
    QvTrackInfo* t = getTrack(trackIndex);
    return t ? t->getActivityInfo(activityIndex) : nullptr;
}

QvActivityInfo* QvTrackList::findActivity(int trackIndex, int type) const {
    QvTrackInfo* t = getTrack(trackIndex);
    return t ? t->findActivityByType(type) : nullptr;
}

int QvTrackList::countActivities(const int* types, int typeCount, bool onlyUnlocked,
                                 bool onlyCompleted) const {
    int n = 0;
    for (const auto& t : tracks_) {
        if (onlyUnlocked && t->isLocked()) continue;
        for (const QvActivityInfo& a : t->activities) {
            if (!hasType(types, typeCount, a.type)) continue;
            if (onlyUnlocked && a.isLocked()) continue;
            if (onlyCompleted && a.result != 1) continue;
            ++n;
        }
    }
    return n;
}

void QvTrackList::collectTracks(std::vector<QvTrackInfo*>& out, const int* types, int typeCount,
                                bool onlyUnlocked) const {
    out.clear();
    for (const auto& t : tracks_) {
        if (onlyUnlocked && t->isLocked()) continue;
        for (const QvActivityInfo& a : t->activities)
            if (hasType(types, typeCount, a.type) && (!onlyUnlocked || !a.isLocked())) {
                out.push_back(t.get());
                break;
            }
    }
}

void QvTrackList::collectAllTracks(std::vector<QvTrackInfo*>& out) const {
    out.clear();
    for (const auto& t : tracks_)
        out.push_back(t.get());
}

void QvTrackList::collectActivities(std::vector<QvActivityInfo*>& out, const int* types, int typeCount,
                                    const char* trackName) const {
    out.clear();
    for (const auto& t : tracks_) {
        if (trackName && !engine::equalsNoCase(t->name, trackName)) continue;
        for (QvActivityInfo& a : t->activities)
            if (hasType(types, typeCount, a.type)) out.push_back(&a);
    }
}

void QvTrackList::collectTracksOfEventName(std::vector<QvTrackInfo*>& out, std::string_view name) const {
    int types[2] = {};
    int count = 0;
    activityTypesOfEventName(name, types, &count);
    out.clear();
    if (count) collectTracks(out, types, count, false);
}

void QvTrackList::collectActivitiesOfEventName(std::vector<QvActivityInfo*>& out, const char* trackName,
                                               std::string_view name) const {
    int types[2] = {};
    int count = 0;
    activityTypesOfEventName(name, types, &count);
    out.clear();
    if (count) collectActivities(out, types, count, trackName);
}

bool QvTrackList::anyScoreActivityAllows(const std::int32_t* vehicleTypes) const {
    for (const auto& t : tracks_)
        for (const QvActivityInfo& a : t->activities)
            if (a.type >= ActivityGaps && a.type <= ActivityFollowTheLeader && allowsEvery(a, vehicleTypes))
                return true;
    return false;
}

bool QvTrackList::anyRaceActivityAllows(const std::int32_t* vehicleTypes) const {
    for (const auto& t : tracks_)
        for (const QvActivityInfo& a : t->activities)
            if (a.type >= 0 && a.type < ActivityGaps && allowsEvery(a, vehicleTypes)) return true;
    return false;
}

void QvTrackList::typesAllowing(std::int32_t* out, const std::int32_t* vehicleTypes) const {
    for (const auto& t : tracks_)
        for (const QvActivityInfo& a : t->activities)
            if (a.type >= 0 && a.type < ActivityTypeCount && allowsEvery(a, vehicleTypes)) out[a.type] = 1;
}

void QvTrackList::collectActivitiesAllowing(std::vector<QvActivityInfo*>& out, int type,
                                            const std::int32_t* vehicleTypes) const {
    out.clear();
    const bool withNext =
        type == ActivityOpenClass || type == ActivityHillClimb || type == ActivityMachineChallenge;
    for (const auto& t : tracks_)
        for (QvActivityInfo& a : t->activities)
            if ((a.type == type || (withNext && a.type == type + 1)) && allowsEvery(a, vehicleTypes))
                out.push_back(&a);
}

void QvTrackList::unlockTracks(const char* nameFilter) {
    for (const auto& t : tracks_) {
        if (!containsNoCase(t->name, nameFilter)) continue;
        t->setLocked(false);
        for (QvActivityInfo& a : t->activities)
            a.setLocked(false);
    }
}

void QvTrackList::unlockActivitiesOfType(int type) {
    for (const auto& t : tracks_)
        for (QvActivityInfo& a : t->activities)
            if (type == ActivityNone || a.type == type) a.setLocked(false);
}

void QvTrackList::clearResults() {
    for (const auto& t : tracks_)
        for (QvActivityInfo& a : t->activities)
            a.result = 0;
}

void QvTrackList::serialize(engine::BitStream& stream) {
    for (const auto& t : tracks_)
        for (QvActivityInfo& a : t->activities) {
            if (a.entry && (a.entry->flags & QvAssetEntry::Lockable))
                stream.writeBit(a.entry->isLocked() ? 1 : 0);
            stream.writeByte(a.result & 3);
        }
}

void QvTrackList::deserialize(engine::BitStream& stream) {
    for (const auto& t : tracks_)
        for (QvActivityInfo& a : t->activities) {
            if (a.entry && (a.entry->flags & QvAssetEntry::Lockable))
                a.entry->setLocked(stream.readBit() != 0);
            a.result = static_cast<std::uint8_t>(stream.readByte() & 3);
        }
}

int QvTrackList::countUnlockedLockable() const {
    int n = QvAssetList::countUnlockedLockable();
    for (const auto& t : tracks_)
        n += t->activityEntries.countUnlockedLockable();
    return n;
}

} // namespace game
