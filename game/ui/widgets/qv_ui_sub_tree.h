// 3D previews built from several models: a root model and parts hung on named nodes of it,
// with material slots that can be swapped, as a sub-tree file lists them; the vehicle
// preview with its switchable handlebar parts, turning on the menus' stand, and the rider
// preview with its name and number on the jersey.
#pragma once

#include "engine/ui/ui_3d_component.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_layout.h"
#include "game/shell/profile/qv_profile.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class ScreenTextFontList;
class VelmiranObject;
} // namespace engine

namespace game {

struct QvVehicleKind;
class QvMotoSharedAsset;
class QvAssetLibrary;
class QvRiderGearAsset;
class QvProRiderAsset;
class QvRiderAsset;
struct QvRiderCustomization;
class QvNameTextureSet;

// The node the layout places: "250q_atv_chasis" for the ATVs' models (a file name that begins
// with "atv_" or "atvs_" or holds "250q_atv_chasis"), else "Bike".
std::string qvRootObjectName(std::string_view modelFile);

class UISubObject : public engine::UIStatic3DComponent {
public:
    // The root model's node it hangs on; empty for the tree's root object.
    std::string placement;
};

class UISubTree : public engine::UIContainer {
public:
    ~UISubTree() override;
    int load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) override;
    void onInputPressed(engine::UIInputEvent* event) override;
    void setVisible(int on) override;
    // The parts follow their nodes of the (animated) root model, then the container draws.
    void render() override;
    // Every part's local matrix becomes its node's world matrix; a part whose node the root
    // model lacks stands at the origin, unturned.
    void placeParts();
    // The root model's node of that name (itself or below it), or null.
    engine::VelmiranObject* rootNode(const std::string& name) const;
    // The root takes the 3D layout (its place, facing and turning), also a root set later.
    void applyLayout(const engine::UIComponentLayout* layout) override;
    int getType() const override { return engine::UITypeComponent; }

    virtual void clear();
    virtual void unload();
    // The file's parts and materials; 0 when the file cannot be read.
    int loadSubTree(const std::string& file, std::string mcf);
    // The parameter file's sub-tree, as loadSubTree reads it once opened.
    int readSubTree(engine::ParamFile& file, std::string mcf);
    // An owned root, or one whose owner (a vehicle record) keeps it.
    void setRoot(std::unique_ptr<engine::UI3DComponent> root);
    void setSharedRoot(engine::UI3DComponent* root);
    void addSubObject(std::unique_ptr<UISubObject> part);
    void addSharedSubObject(engine::UI3DComponent* part, std::string placement = {});
    engine::UI3DComponent* findSubObject(std::string_view text) const;
    void setSlotMaterial(int slot, const std::string& material);
    // The root's and every part's uses of material from become uses of to; a name missing
    // from the material table gives its first loaded material.
    virtual void replaceMaterial(const std::string& from, const std::string& to);

    engine::UI3DComponent* root() const { return root_; }
    int subObjectCount() const { return int(parts_.size()); }
    engine::UI3DComponent* subObject(int i) const {
        return i >= 0 && i < subObjectCount() ? parts_[std::size_t(i)].model : nullptr;
    }
    // The node a part hangs on; empty for the root object.
    std::string placement(int i) const {
        return i >= 0 && i < subObjectCount() ? parts_[std::size_t(i)].placement : std::string();
    }

    std::vector<std::string> currentMaterials, baseMaterials;
    std::string rootObjectName;
    std::string geometryDirectory, textureDirectory, animationDirectory;
    int listenToAnalogStick = 0;
    int autoLoad = 1;
    // The uses of one material by another, as the models took them.
    std::vector<std::pair<std::string, std::string>> replacements;

protected:
    const engine::UI3DComponentLayout* layout3d_ = nullptr;
    struct Part {
        engine::UI3DComponent* model;
        std::string placement;
    };
    void attachRoot(engine::UI3DComponent* root);
    engine::UI3DComponent* root_ = nullptr;
    std::unique_ptr<engine::UI3DComponent> ownedRoot_;
    std::vector<Part> parts_;
    std::vector<std::unique_ptr<UISubObject>> ownedParts_;
};

class QvUIMotoSharedComponent : public UISubTree {
public:
    void refresh() override;
    void setHandGuards(int on);
    void setFatBar(int on);
    bool hasHandGuards() const { return findSubObject("HandGuards") != nullptr; }
    bool hasFatBar() const { return findSubObject("Fatbar") != nullptr; }
    // The vehicle's model as the root, fitted on the menus' stand; it turns as the layout
    // says (its auto rotation).
    void setVehicle(const QvVehicleKind& kind);
    // The record's display models (the record keeps them): its shown model as the root, its
    // parts, its material slots each showing the record's chosen material; activate first
    // activates the models.
    void setVehicle(QvMotoSharedAsset& record, bool activate);
    // Also lets the record release its display models.
    void clearVehicle();
    const QvVehicleKind* vehicle() const { return vehicle_; }
    QvMotoSharedAsset* vehicleRecord() const { return record_; }

    int handGuards = 0;
    int fatBar = 0;

private:
    const QvVehicleKind* vehicle_ = nullptr;
    QvMotoSharedAsset* record_ = nullptr;
};

class QvUIRiderComponent : public UISubTree {
public:
    // A rider without a sub-tree of its own shows our driver's figure.
    int load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) override;
    static constexpr float NameWidthLimit = 60;
    static constexpr std::size_t NameCapacity = 31, NumberCapacity = 3;
    // The player's jersey name and number (the component keeps its own name): the player's
    // copy and, for a custom rider, the shown one.
    void setRiderName(std::string_view text);
    void setRiderNumber(std::string_view text);
    // What the jersey shows: the player's texts for a custom rider, the pro rider's own.
    const std::string& riderName() const { return name_; }
    const std::string& riderNumber() const { return number_; }
    const std::string& playerName() const { return playerName_; }
    const std::string& playerNumber() const { return playerNumber_; }
    bool nameDirty() const { return nameDirty_; }
    void jerseyDrawn() { nameDirty_ = false; }

    // The gear and outfit: the profile, the library (the library's current one when none is
    // given) and the race setup's rider record (the current one when none is given) the rider
    // reads and writes; nothing without a profile.
    QvProfile* profile = nullptr;
    QvAssetLibrary* library = nullptr;
    QvRiderCustomization* setup = nullptr;
    MaterialSnapShot look;
    static constexpr int GearSlots = 4;
    // The slot's item (helmet, jersey, boots, goggles): a custom rider's choice, the profile's
    // standing in for an unset one; a pro rider's in its colour variant. Null for a bad slot
    // or an item not there.
    QvRiderGearAsset* getGearItem(int slot) const;
    // The pro rider the look chose for its kind (the profile's selection when unset), or null;
    // its colour variants when it has them (a QvProRiderAsset).
    QvRiderAsset* proRider() const;
    void setGearItem(int slot, int index);
    void setCustom(int on);
    // A custom rider: the next (previous) unlocked gear set, each slot taking the set's item
    // where it has one. A pro rider: the next (previous) colour variant, around.
    void stepOutfit(bool back);
    // The next (previous) unlocked pro rider of the look's kind, in its first colour.
    void stepProRider(bool back);
    // The look, name and number from the profile, the pro-rider kind from the race setup's
    // vehicle, and the custom flag too when asked (the profile's for that vehicle).
    void loadFromProfile(bool useProfileCustom);
    // The look back to the profile, and the gear, name and number shown to the race setup.
    void saveToProfile() const;
    // Each slot shows its gear item's material; a new jersey or new texts print the jersey
    // when there is a set to print into.
    void refresh() override;
    // The printed name material gives its place back to the blank one.
    void unload() override;

    // Prints the name and number with the jersey's font sets (their normal, "_2" and "_3"
    // fonts of the registry) into the set's textures: the name in the first size that fits
    // the width, the number in the size of its digits, and the plate's number in the second
    // number font. Nothing is printed again while the fonts and the texts stay as they were;
    // true when printed.
    bool redrawJersey(engine::ScreenTextFontList& fonts, QvNameTextureSet& set);
    // The vehicle's plate font for the second number (empty: the default vehicle's); a new
    // one prints the jersey again.
    void setSecondNumberFont(std::string_view font);
    // Where refresh prints: the set a page gives, with the UI manager's fonts unless given.
    QvNameTextureSet* nameTextures = nullptr;
    engine::ScreenTextFontList* fonts = nullptr;
    std::string secondNumberFont;
    std::string jerseyNameFont, jerseyNumberFont, jerseySecondFont;
    std::string jerseyNameTexture, jerseyNumberTexture, jerseyPlateTexture;
    // Whether the models' default name material gave way to the printed one.
    bool nameDefaultReplaced = false;

    // The name font size (0 normal, 1 "_2", 2 "_3"): the first whose width of the name fits.
    static int nameFontSize(const float widths[3]);
    // The number font size by the number's digits: 3 "_3", 2 "_2", else normal.
    static int numberFontSize(std::string_view number);
    // The next or previous colour variant, around the count.
    static int stepVariant(int variant, int count, bool back);

private:
    // The shown texts follow the look: the player's or the pro rider's.
    void showTexts();
    void show(std::string_view name, std::string_view number);
    void printJersey();
    QvRiderCustomization* riderSetup() const;
    std::string name_, number_, playerName_, playerNumber_;
    bool nameDirty_ = false;
    bool jerseyPending_ = false;
};

} // namespace game
