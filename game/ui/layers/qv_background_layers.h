// The front end's pictures: the background slide show that cross-fades between picture sets
// of three categories, the customize and pro-rider backgrounds, the track preview, the
// training movies and the championship jersey frame. Picture sets are bundles
// "UI\Res\<set>.res" whose six textures "UI\Tex\<set>a" to "f" go to six tiles.
#pragma once

#include "engine/ui/ui_icon_component.h"
#include "game/ui/layers/qv_ui_layer_bases.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class UIComponent;
class UIStatic3DComponent;
class UIContainer;
class UITextComponent;
class UIVideoComponent;
} // namespace engine

namespace game {

struct QvVehicleChoice;

// Gives a picture set's six textures to the tiles (null tiles are passed over); false when
// the set or one of its textures is missing. The game binds it to its texture tables; until
// then no set loads and the tiles keep what they show.
using QvPictureSetLoader =
    std::function<bool(const std::string& set, const std::vector<engine::UIComponent*>& tiles)>;
QvPictureSetLoader& qvPictureSetLoader();
// "UI\Res\<set>.res".
std::string pictureSetBundle(const std::string& set);

class QvBackgroundLayer : public QvFadingLayer, public QvUIResourceBuilder {
public:
    enum Category : int { Atv, Motocross, Other, Categories };
    static constexpr int Tiles = 6;

    QvBackgroundLayer();
    // The pages' record of the background goes with the layer.
    ~QvBackgroundLayer() override;

    int load(std::string_view name, engine::ParamFile& cfg) override;
    void update(float dt) override;
    void onPageActivated() override;
    void applyAlpha(float b) override;
    void buildResources() override;
    // The next picture starts, when the last cross-fade is done and the layer shows.
    void refresh() override;
    // The next picture: the set after it read through the manager's file loader, given to
    // the hidden picture once the read is done (at once without a loader, or while the loader
    // waits on another's read).
    void advance();

    // The set name of a category and image number (from 1).
    static std::string setName(int category, int number);
    int currentCategory() const { return current_; }
    int nextCategory() const { return next_; }
    int currentPicture() const { return picture_; }
    bool crossFadeDone() const { return done_; }
    float timer() const { return timer_; }
    float blend() const { return blend_; }
    const std::vector<std::string>& setsLoaded() const { return loaded_; }
    // Sets whose read is asked for and not yet done, oldest first.
    int setsWaiting() const { return int(waiting_.size()); }
    const std::vector<int>& order(int category) const { return orders_[std::size_t(category)]; }

    float freezeLength = 1.0f, crossFadeLength = 1.0f;
    int totals[Categories] = {2, 2, 2};

private:
    struct WaitingSet {
        std::string set;
        int picture;
    };
    void loadSet(const std::string& set, int picture);
    void giveSet(const std::string& set, int picture);
    void requestSet(const std::string& set, int picture);
    void readNext();
    static void onSetRead(void* buffer, std::uint32_t bytes, void* user);
    int drawOther(int than) const;

    std::array<std::vector<engine::UIComponent*>, 2> pictures_;
    int picture_ = 0;
    bool done_ = false, started_ = false;
    int current_ = 0, next_ = 1;
    std::array<std::vector<int>, Categories> orders_;
    std::array<int, Categories> positions_{};
    float timer_ = 0.0f;
    float blend_ = 1.0f;
    std::vector<std::string> loaded_;
    std::deque<WaitingSet> waiting_;
};

class QvLayerProRider : public QvFadingLayer, public QvUIResourceBuilder {
public:
    int load(std::string_view name, engine::ParamFile& cfg) override;
    void update(float dt) override;
    void onPageActivated() override;
    void applyAlpha(float alpha) override;
    void buildResources() override;
    // The set name followed by the number in two digits (none for a negative number).
    void loadBackground(const char* set, int number);
    void loadBikeRiderBackground(int n) { loadBackground("bkg_bikerider_", n); }
    void loadCustomizeBackground() { loadBackground("customize_bkg_", -1); }
    const std::string& lastSet() const { return last_; }

private:
    std::vector<engine::UIComponent*> tiles_;
    std::string last_;
};

class QvJerseyFrame : public QvFadingLayer {
public:
    int load(std::string_view name, engine::ParamFile& cfg) override;
    void update(float dt) override;
    void applyAlpha(float) override {}
    void setTitle(const char* text);
    void close();
    int direction() const { return direction_; }
    float progress() const { return t_; }

private:
    engine::UIComponent* stretch_ = nullptr;
    engine::UIComponent* end_ = nullptr;
    engine::UITextComponent* title_ = nullptr;
    float stretchWidth_ = 0.0f;
    float t_ = 0.0f;
    int direction_ = 0;
    float targetWidth_ = 0.0f;
};

// The preview of the track chosen: its pictures swap under the customize background, which
// covers the preview while they change; while its page is up the track's pictures follow one
// another, each PictureSeconds of the game's clock, from the first again on each showing.
class QvTrackPreviewLayer : public engine::UILayer {
public:
    static constexpr float SwapDelay = 0.5f;
    static constexpr int PictureCount = 5;
    static constexpr float PictureSeconds = 2.0f;
    // The interface camera's field of view (degrees) while the preview's page is up.
    static constexpr float PreviewFieldOfView = 90.0f;
    int load(std::string_view name, engine::ParamFile& cfg) override;
    void onPageActivated() override;
    void onPageDeactivated() override;
    void update(float dt) override;
    // A track name that a user track's archive could not carry (a path's characters among
    // them) is refused: nothing is loaded, the preview stays.
    bool loadPreview(const char* trackName);
    // No track chosen: no pictures, none of the track before left on the page.
    void clearPreview();
    // The bundle of the set asked for, and its pictures' name: "custom" for user tracks.
    const std::string& path() const { return path_; }
    const std::string& picture() const { return picture_; }
    bool waiting() const { return waiting_; }
    int swaps() const { return swaps_; }
    // The track's pictures that loaded (those before the first missing), and which is shown
    // (from 0).
    int pictures() const { return count_; }
    int shownPicture() const { return shown_; }
    bool userTrackMode = false;

private:
    void show(int picture);
    engine::UIComponent* preview_ = nullptr;
    // The pictures' textures, held by components of their own outside the layer's tree.
    std::array<std::unique_ptr<engine::UIBltComponent>, PictureCount> held_;
    int count_ = 0, shown_ = 0;
    float cycle_ = 0.0f;
    std::optional<float> savedFieldOfView_;
    std::string path_;
    std::string picture_;
    bool waiting_ = false;
    float timer_ = 0.0f;
    int swaps_ = 0;
};

// The interface's track preview ("QvTrackPreview") takes the track its files name: a user
// track's pictures go by "custom"; an empty name clears it. False without the layer, for a
// name it refuses or for none.
bool qvPreviewTrack(engine::UIManager& ui, const std::string& trackFile, bool userTrack);

// The showroom: the chosen vehicle and the rider in 3D. The bike, the ATV and the rider are
// the layer file's; the other kinds' vehicles are made at load, one a vehicle of the asset
// library's lists, as the children of "Vehicles" named after the kind and a number from 1
// ("Buggy 2"), each showing its kind's model ("Buggy", "Buggy2" for the second).
class QvRiderVehicleLayer : public engine::UILayer {
public:
    enum Type : int {
        Bike,
        Atv,
        BiPlane,
        Helicopter,
        Buggy,
        MonsterTruck,
        BajaTruck,
        Golfcart,
        SandRail,
        None
    };
    // The components' names of the kinds 2 to 8.
    static const char* kindName(int type);
    // The model of a kind's vehicle (index from 0); empty for a type without machines.
    static std::string modelName(int type, int index);

    QvRiderVehicleLayer();
    ~QvRiderVehicleLayer() override;
    int load(std::string_view name, engine::ParamFile& cfg) override;
    void onPageActivated() override;
    // Type 9 shows nothing; an index the layer has no vehicle for shows nothing either. The
    // shown vehicle takes the first layout its page defines among its library entry's name
    // ("Buggy Skin 1"), its component's name and the kind's first ("Buggy 1"), and keeps
    // the turn of the one before when keepRotation is set.
    void showVehicle(int type, int index, int variant, bool restart);
    // The selection's vehicle (the current profile's when null), found by its name in the
    // asset library's list of its type.
    void showVehicleFor(const QvVehicleChoice* selection, bool restart);
    void setAlpha(float a);
    engine::UIComponent* findRiderComponent() const { return rider_; }
    // The component of a type and index (from 0), null for none.
    engine::UIComponent* vehicleComponent(int type, int index) const;
    engine::UIComponent* shown() const { return shown_; }
    // The name of the layout the shown vehicle took; empty for none.
    const std::string& layoutApplied() const { return layoutApplied_; }
    int machineCount() const { return int(owned_.size()); }
    int type() const { return type_; }
    int index() const { return index_; }
    int variant() const { return variant_; }
    bool keepRotation = true;
    // The rider shown on a bike or an ATV (the rider's page sets it, the main menus clear it);
    // the other kinds are shown without.
    bool withRider = false;

private:
    void makeMachines();
    void applyShownLayout(const std::string& vehicleName);

    engine::UIComponent* bike_ = nullptr;
    engine::UIComponent* atv_ = nullptr;
    engine::UIComponent* rider_ = nullptr;
    engine::UIComponent* vehicles_ = nullptr;
    engine::UIComponent* shown_ = nullptr;
    std::vector<std::unique_ptr<engine::UIStatic3DComponent>> owned_;
    std::string layoutApplied_;
    int type_ = None, index_ = 0, variant_ = 2;
};

class QvLayerTrainingMovie : public engine::UILayer {
public:
    int load(std::string_view name, engine::ParamFile& cfg) override;
    // Stops the movie and starts movie i; nothing for an index outside the list.
    bool playMovie(int i);
    const std::vector<std::string>& movies() const { return movies_; }

private:
    std::vector<std::string> movies_;
    engine::UIComponent* movie_ = nullptr;
};

} // namespace game
