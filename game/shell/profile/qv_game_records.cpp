#include "game/shell/profile/qv_game_records.h"

#include "engine/core/data/data_access.h"
#include "game/shell/catalogues/qv_assets.h"
#include "game/shell/catalogues/qv_stunt_table.h"
#include "game/shell/catalogues/qv_track_list.h"
#include "game/shell/profile/qv_options.h"
#include "game/shell/profile/qv_profile.h"
#include "game/shell/qv_settings.h"
#include "game/shell/saves/qv_ghost_saves.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <thread>

namespace game {
namespace {

constexpr const char* StuntFiles[3] = {"QV_Rider_Stunts.ini", "QVF_Rider_Stunts.ini", "ATV_Rider_Stunts.ini"};
constexpr std::string_view ProfilePrefix = "PROFILE ";
constexpr std::uint32_t HeaderBytes = 108, SaveBytes = 64000;

// The data's bundle mounted for as long as the object lives.
class Mounted {
public:
    explicit Mounted(const char* name) : name_(name), data_(engine::DataAccess::current()) {
        if (data_) data_->mount(name_);
    }
    ~Mounted() {
        if (data_) data_->unmount(name_, false);
    }
    Mounted(const Mounted&) = delete;
    Mounted& operator=(const Mounted&) = delete;

private:
    const char* name_;
    engine::DataAccess* data_;
};

// What a profile save's worker came back with.
TRCFlowElement savedMark, failedMark;

} // namespace

std::string QvGameProfileAccess::profileName() const {
    return std::string(profile_.name, strnlen(profile_.name, sizeof profile_.name - 1));
}

void QvGameProfileAccess::headerBytes(std::span<std::uint8_t, ProfileHeaderSize> out) {
    std::uint8_t bytes[QvProfileHeader::FileSize];
    static_cast<const QvProfileHeader&>(profile_).writeFile(bytes);
    std::memcpy(out.data(), bytes, ProfileHeaderSize);
}

bool QvGameProfileAccess::saveBytes(std::span<std::uint8_t, ProfileSaveSize> out) {
    std::fill(out.begin(), out.end(), 0);
    const std::size_t used = profile_.save(out.data(), out.size());
    if (used == 0 || used > out.size()) return false;
    // Records that do not fit leave the profile's own part saved, without them.
    if (records_.write(out.subspan(used)) == 0)
        platform::trace(platform::TraceLevel::Warning, "Save",
                        "the lap records do not fit the profile's save");
    return true;
}

bool QvGameProfileAccess::applySaveBytes(std::span<const std::uint8_t, ProfileSaveSize> bytes) {
    lastWhy.clear();
    const std::size_t used = profile_.load(bytes.data(), bytes.size(), &lastWhy);
    if (used == 0 || used > bytes.size()) return false;
    std::string why;
    if (records_.read(bytes.subspan(used), &why) == QvProfileRecords::ReadResult::Damaged)
        lastWhy = "the lap records and last choices are passed over: " + why;
    return true;
}

std::string QvGameProfileAccess::headerName(std::span<const std::uint8_t, ProfileHeaderSize> header) const {
    const char* name = reinterpret_cast<const char*>(header.data());
    return std::string(name, strnlen(name, 7));
}

QvGameRecords::QvGameRecords(std::unique_ptr<TRCEngine> saves)
    : saves_(saves ? std::move(saves) : std::make_unique<XboxTRCEngine>()) {}

QvGameRecords::~QvGameRecords() {
    // The worker's write ends before what it reads goes.
    running_.reset();
}

void QvGameRecords::create(std::vector<std::string>& warnings, engine::Music* music,
                           std::function<void(const QvAudioMix&)> applyMix) {
    settings_ = std::make_unique<QvSettings>();
    assets_ = std::make_unique<QvAssetLibrary>(settings_.get());
    if (!assets_->load(false)) warnings.push_back("Assets.res: the catalogues did not load");
    {
        const Mounted bundle("TrackList.res");
        trackList_ = std::make_unique<QvTrackList>(true, assets_.get());
        if (!trackList_->loadTracks()) warnings.push_back("TrackList.res: UI\\Tracks.dat cannot be read");
    }
    {
        const Mounted bundle("StuntInfo.res");
        for (int kind = 0; kind < 3; ++kind) {
            stunts_[static_cast<std::size_t>(kind)] = std::make_unique<QvStuntTable>();
            if (!stunts_[static_cast<std::size_t>(kind)]->load(
                    StuntFiles[kind], kind, &defaultStuntKeys_[static_cast<std::size_t>(kind)]))
                warnings.push_back(std::string("StuntInfo.res: ") + StuntFiles[kind] + " cannot be read");
        }
    }
    for (int kind = 0; kind < 3; ++kind)
        settings_->stuntTables[static_cast<std::size_t>(kind)] =
            stunts_[static_cast<std::size_t>(kind)].get();
    std::string why;
    if (!loadSettings(*settings_, seasons_, nullptr, &why, music)) warnings.push_back("Settings.res: " + why);
    QvProfileLinks links;
    links.settings = settings_.get();
    links.library = assets_.get();
    links.tracks = trackList_.get();
    links.seasons = &seasons_;
    links.applyMix = std::move(applyMix);
    profile_ = std::make_unique<QvProfile>(false, std::move(links));
    access_ = std::make_unique<QvGameProfileAccess>(*profile_, raceRecords_);
    saves_->init(0);
}

std::string QvGameRecords::loadProfile(std::vector<std::string>& warnings) {
    if (!profile_ || saves_->getDeviceState() != 1) return {};
    std::vector<std::string> names;
    saves_->forEachSet([&](TRCSaveSet& set) {
        if (set.name.starts_with(ProfilePrefix)) names.push_back(set.name);
        return 0;
    });
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::vector<std::uint8_t> header(HeaderBytes), save(SaveBytes);
        TRCSaveSet set;
        set.setName(name);
        TRCSaveFile* h = set.addFile(0);
        h->setName("Header.dat");
        h->data = header.data();
        h->dataSize = HeaderBytes;
        TRCSaveFile* s = set.addFile(1);
        s->setName("Save.dat");
        s->data = save.data();
        s->dataSize = SaveBytes;
        std::string why;
        if (saves_->readSet(set) != 1 || h->fileSize != static_cast<std::int32_t>(HeaderBytes) ||
            s->fileSize != static_cast<std::int32_t>(SaveBytes)) {
            warnings.push_back(name + ": its files cannot be read whole");
            continue;
        }
        // A refused save changes nothing: the next set is tried.
        if (!access_->applySaveBytes(std::span<const std::uint8_t, SaveBytes>(save.data(), SaveBytes))) {
            warnings.push_back(name + ": " + access_->lastWhy);
            continue;
        }
        if (!access_->lastWhy.empty()) warnings.push_back(name + ": " + access_->lastWhy);
        return name;
    }
    return {};
}

void QvGameRecords::requestProfileSave() {
    if (!profile_) return;
    profileWanted_ = true;
    if (!running_) startNext();
}

void QvGameRecords::requestGhostSave(std::unique_ptr<ThreadedElement> save, std::string key) {
    if (!save) return;
    for (auto& waiting : ghosts_)
        if (waiting.first == key) {
            waiting.second = std::move(save);
            return;
        }
    ghosts_.emplace_back(std::move(key), std::move(save));
    if (!running_) startNext();
}

bool QvGameRecords::saving() const {
    return running_ || profileWanted_ || !ghosts_.empty();
}

void QvGameRecords::startNext() {
    if (running_) return;
    if (profileWanted_ && access_) {
        profileWanted_ = false;
        auto save = std::make_unique<QvSaveProfileElement>(saves_.get(), access_.get());
        save->setSuccess(&savedMark);
        save->setFailure(&failedMark);
        running_ = std::move(save);
    } else if (!ghosts_.empty()) {
        running_ = std::move(ghosts_.front().second);
        ghosts_.erase(ghosts_.begin());
    } else {
        return;
    }
    // The save device is made ready on its first use (a start without a save never asked).
    if (saves_->getDeviceState() != 1) {
        ++failed_;
        platform::trace(platform::TraceLevel::Warning, "Save", "no save folder: nothing is saved");
        running_.reset();
        return;
    }
    // The bytes are taken here, on the main thread; the write runs on the worker.
    running_->run();
}

void QvGameRecords::seeDone() {
    bool ok = false;
    std::string what;
    if (auto* ghost = dynamic_cast<QvSaveTrackGhostElement*>(running_.get())) {
        ok = ghost->written();
        what = ghost->setName().empty() ? std::string("a ghost") : ghost->setName();
        if (!ok) what += " (" + ghost->why() + ")";
    } else {
        ok = running_->next == &savedMark;
        what = "the profile";
    }
    ++(ok ? written_ : failed_);
    platform::trace(ok ? platform::TraceLevel::Info : platform::TraceLevel::Warning, "Save", "%s %s",
                    what.c_str(), ok ? "saved" : "not saved; the old save is kept");
    running_.reset();
}

void QvGameRecords::tickSaves() {
    if (running_) {
        if (!running_->done.load(std::memory_order_acquire)) return;
        running_->update(0.0f);
        seeDone();
    }
    startNext();
}

void QvGameRecords::finishSaves() {
    while (saving()) {
        if (running_) {
            // The worker's own end: joined by update once done is seen.
            while (!running_->done.load(std::memory_order_acquire))
                std::this_thread::yield();
        }
        tickSaves();
    }
}

} // namespace game
