#include "game/shell/qv_game_records.h"

#include "engine/core/data/data_access.h"
#include "game/shell/qv_assets.h"
#include "game/shell/qv_options.h"
#include "game/shell/qv_profile.h"
#include "game/shell/qv_settings.h"
#include "game/shell/qv_stunt_table.h"
#include "game/shell/qv_track_list.h"

#include <algorithm>
#include <string_view>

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

} // namespace

QvGameRecords::QvGameRecords(std::unique_ptr<TRCEngine> saves)
    : saves_(saves ? std::move(saves) : std::make_unique<XboxTRCEngine>()) {}

QvGameRecords::~QvGameRecords() = default;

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
            if (!stunts_[static_cast<std::size_t>(kind)]->load(StuntFiles[kind], kind))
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
        if (profile_->load(save.data(), save.size(), &why) == 0) {
            warnings.push_back(name + ": " + why);
            continue;
        }
        return name;
    }
    return {};
}

} // namespace game
