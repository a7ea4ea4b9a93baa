// The picture widgets: a picture drawn straight from its texture into a rectangle, a textured
// and coloured quad, the quad an analog stick moves, and the quad with one look per state
// (selected, focused, normal, unselectable) that menus use.
#pragma once

#include "engine/ui/ui_component.h"
#include "engine/ui/ui_style.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class BaseTextureMap;
class DynamicImageIcon;

// Component type codes of the widgets.
enum UIWidgetType : int {
    UITypeBlt = 0,
    UITypeIcon = 1,
    UITypeText = 2,
    UITypeList = 7,
    UITypeMultiStateText = 8,
    UITypeMultiStateMultiLineText = 13,
};

// The look indices of the multi-state widgets, also their precedence.
enum UILook : int { UILookSelected = 0, UILookFocused = 1, UILookNormal = 2, UILookUnselectable = 3 };

// A picture in a rectangle of the 640 x 480 interface: the whole of it unless its section or
// a layout places it, moved with its parents, modulated by its colour (alpha included, so
// pictures cross-fade). It draws at once while its page renders: blits stack in page order,
// beneath the quads and texts that the frame draws from its queue afterwards.
class UIBltComponent : public UIComponent {
public:
    UIBltComponent();
    ~UIBltComponent() override;
    void getSize(float* w, float* h) const override;
    void setSize(float w, float h) override;
    void getBounds(UIRect* out) const override;
    float getWidth() const override { return width_; }
    float getHeight() const override { return height_; }
    void getPosition(float* x, float* y) const override;
    void setPosition(float x, float y) override;
    void updateWorldTransform(const Matrix4* parentWorld) override;
    void applyLayout(const UIComponentLayout* layout) override;
    std::uint32_t getColor() const override { return color_; }
    void setColor(std::uint32_t argb) override { color_ = argb; }
    int getType() const override { return UITypeBlt; }
    void render() override;
    // Reads "TextureMap", and "X", "Y", "Width", "Height" and "Color" when present.
    int load(std::string_view name, ParamFile& cfg, UILayer* layer) override;

    // Names the component and reads "UI\Tex\<textureName>.tga"; 0 when it does not load.
    int loadTexture(std::string_view name, std::string_view textureName);
    BaseTextureMap* texture() const { return texture_; }
    // Shows a texture loaded elsewhere (holding a use of it), or nothing for null.
    void setTexture(BaseTextureMap* texture);

private:
    BaseTextureMap* texture_ = nullptr; // one use held
    float x_ = 0.0f, y_ = 0.0f, width_ = 640.0f, height_ = 480.0f;
    std::int32_t horizontalJustification_ = 0, verticalJustification_ = 0;
    float worldX_ = 0.0f, worldY_ = 0.0f; // the parents' offset
    std::uint32_t color_ = 0xFFFFFFFFu;
};

class UIIconComponent : public UIComponent, public UIColorStyleChangedEventListener {
public:
    UIIconComponent();
    ~UIIconComponent() override;

    void getSize(float* w, float* h) const override;
    void setSize(float w, float h) override;
    void getBounds(UIRect* out) const override;
    float getWidth() const override;
    float getHeight() const override;
    void getPosition(float* x, float* y) const override;
    void setPosition(float x, float y) override;
    void setTransform(const Matrix4* m) override;
    void updateWorldTransform(const Matrix4* parentWorld) override;
    void applyLayout(const UIComponentLayout* layout) override;
    std::uint32_t getColor() const override;
    void setColor(std::uint32_t argb) override;
    void getColorVector(Vec3* out) const override;
    void setColorVector(const Vec3* rgba) override;
    void setEnabled(int on) override;
    void enableEvents() override;
    void disableEvents() override;
    int getType() const override { return UITypeIcon; }
    void render() override;
    int load(std::string_view name, ParamFile& cfg, UILayer* layer) override;

    void onColorStyleChanged(UIColorStyleChangedEvent* event) override;

    DynamicImageIcon* icon() const { return icon_.get(); }
    const std::string& materialName() const { return material_; }
    const UIColorStyle* colorStyle() const { return colorStyle_; }

protected:
    // Switches the quad to another material.
    void setMaterial(const std::string& name);

    std::unique_ptr<DynamicImageIcon> icon_;
    UILayer* layer_ = nullptr;
    UIColorStyle* colorStyle_ = nullptr;
    std::string material_;
    Vec3 colorVector_{1, 1, 1, 1};
};

// Analog controls as the cursor reads them: a value in -1..1 with the dead zone applied.
class UIAnalogControl {
public:
    static constexpr float DeadZone = 0.2f;
    // Raw deflection; values out of range are clamped, NaN is the centre.
    void setRaw(float v);
    float value() const { return value_; }
    std::int32_t kind = 0;
    std::int32_t id = 0;

private:
    float value_ = 0.0f;
};

class UICursorComponent : public UIIconComponent {
public:
    enum : std::int32_t { InputToggle = 66, InputClick = 56 };
    void onInputPressed(UIInputEvent* event) override;
    void update(float dt) override;
    int load(std::string_view name, ParamFile& cfg, UILayer* layer) override;

    UIAnalogControl horizontal, vertical;
    float speed = 400.0f;
    // The display's resolution; the game sets it from the current mode.
    float screenWidth = 640.0f, screenHeight = 480.0f;
};

class UIMultiStateIconComponent : public UIIconComponent {
public:
    ~UIMultiStateIconComponent() override;
    void setFocused(int on) override;
    void setSelectable(int on) override;
    void setSelected(int on) override;
    void enableEvents() override;
    void disableEvents() override;
    int load(std::string_view name, ParamFile& cfg, UILayer* layer) override;
    void onColorStyleChanged(UIColorStyleChangedEvent* event) override;

    // The look shown now by the precedence selected, focused, normal, unselectable.
    int shownLook() const;
    void applyLook(int look);

    std::string materials[4];
    std::uint32_t colors[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    UIColorStyle* colorStyles[4] = {};
};

// The look shown for these flags (shared by the multi-state widgets).
int uiShownLook(int selected, int focused, int selectable);

} // namespace engine
