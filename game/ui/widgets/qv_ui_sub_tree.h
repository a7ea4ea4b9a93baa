// 3D previews built from several models: a root model and parts hung on named nodes of it,
// with material slots that can be swapped, as a sub-tree file lists them; the vehicle
// preview with its switchable handlebar parts, turning on the menus' stand, and the rider
// preview with its name and number on the jersey.
#pragma once

#include "engine/ui/ui_3d_component.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_layout.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace game {

struct QvVehicleKind;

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
    // The root takes the 3D layout (its place, facing and turning), also a root set later.
    void applyLayout(const engine::UIComponentLayout* layout) override;
    int getType() const override { return engine::UITypeComponent; }

    virtual void clear();
    virtual void unload();
    // The file's parts and materials; 0 when the file cannot be read.
    int loadSubTree(const std::string& file, std::string mcf);
    // The parameter file's sub-tree, as loadSubTree reads it once opened.
    int readSubTree(engine::ParamFile& file, std::string mcf);
    void setRoot(std::unique_ptr<engine::UI3DComponent> root);
    void addSubObject(std::unique_ptr<UISubObject> part);
    UISubObject* findSubObject(std::string_view text) const;
    void setSlotMaterial(int slot, const std::string& material);
    virtual void replaceMaterial(const std::string& from, const std::string& to);

    engine::UI3DComponent* root() const { return root_.get(); }
    int subObjectCount() const { return int(parts_.size()); }
    UISubObject* subObject(int i) const {
        return i >= 0 && i < subObjectCount() ? parts_[std::size_t(i)].get() : nullptr;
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
    std::unique_ptr<engine::UI3DComponent> root_;
    std::vector<std::unique_ptr<UISubObject>> parts_;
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
    void clearVehicle();
    const QvVehicleKind* vehicle() const { return vehicle_; }

    int handGuards = 0;
    int fatBar = 0;

private:
    const QvVehicleKind* vehicle_ = nullptr;
};

class QvUIRiderComponent : public UISubTree {
public:
    // A rider without a sub-tree of its own shows our driver's figure.
    int load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) override;
    static constexpr float NameWidthLimit = 60;
    static constexpr std::size_t NameCapacity = 31, NumberCapacity = 3;
    // The jersey's name and number (the component keeps its own name).
    void setRiderName(std::string_view text);
    void setRiderNumber(std::string_view text);
    const std::string& riderName() const { return name_; }
    const std::string& riderNumber() const { return number_; }
    bool nameDirty() const { return nameDirty_; }
    void jerseyDrawn() { nameDirty_ = false; }

    // The name font size (0 normal, 1 "_2", 2 "_3"): the first whose width of the name fits.
    static int nameFontSize(const float widths[3]);
    // The number font size by the number's digits: 3 "_3", 2 "_2", else normal.
    static int numberFontSize(std::string_view number);
    // The next or previous colour variant, around the count.
    static int stepVariant(int variant, int count, bool back);

private:
    std::string name_, number_;
    bool nameDirty_ = false;
};

} // namespace game
