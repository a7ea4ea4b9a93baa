#include "engine/ui/ui_icon_component.h"

#include "engine/core/data/param_file.h"
#include "engine/render/icon.h"
#include "engine/render/render_target.h"
#include "engine/render/surface_geometry.h"
#include "engine/render/texture_map.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_param_reading.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

const UIStyleSheet* globalSheet() {
    UIManager* m = UIManager::instance();
    return m ? m->styleSheet() : nullptr;
}

const UIStyleSheet* sheetOf(const UILayer* layer) {
    return layer ? layer->styleSheet() : nullptr;
}

// Colours that come from the style sheets keep no const: the widget subscribes to them.
int readColor(ParamFile& cfg, const char* key, const UILayer* layer, std::uint32_t* color,
              UIColorStyle** style) {
    if (!hasUIKey(cfg, key)) return 0;
    const std::string text = readUIText(cfg, key, "255,255,255,255", 79);
    const UIColorStyle* found = nullptr;
    if (!parseUIColor(text, color, globalSheet(), sheetOf(layer), &found)) return 0;
    *style = const_cast<UIColorStyle*>(found);
    return 1;
}

float finiteOr(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

std::string iconMaterialName(const std::string& name) {
    return isUINone(name) ? std::string() : name;
}

} // namespace

// Blit.

UIBltComponent::UIBltComponent() = default;

UIBltComponent::~UIBltComponent() {
    if (texture_) texture_->release();
}

void UIBltComponent::getSize(float* w, float* h) const {
    if (w) *w = width_;
    if (h) *h = height_;
}

void UIBltComponent::setSize(float w, float h) {
    width_ = finiteOr(w, width_);
    height_ = finiteOr(h, height_);
}

UIRect justifiedBounds(float x, float y, float w, float h, int hj, int vj);

void UIBltComponent::getBounds(UIRect* out) const {
    if (out)
        *out = justifiedBounds(x_, y_, width_, height_, horizontalJustification_, verticalJustification_);
}

void UIBltComponent::getPosition(float* x, float* y) const {
    if (x) *x = x_;
    if (y) *y = y_;
}

void UIBltComponent::setPosition(float x, float y) {
    x_ = finiteOr(x, x_);
    y_ = finiteOr(y, y_);
}

void UIBltComponent::updateWorldTransform(const Matrix4* parentWorld) {
    // A picture stays upright and unscaled: only the parents' offset moves it.
    worldX_ = parentWorld ? finiteOr(parentWorld->m[3][0], 0.0f) : 0.0f;
    worldY_ = parentWorld ? finiteOr(parentWorld->m[3][1], 0.0f) : 0.0f;
}

void UIBltComponent::applyLayout(const UIComponentLayout* layout) {
    UIComponent::applyLayout(layout);
    const auto* l = dynamic_cast<const UIIconComponentLayout*>(layout);
    if (!l) return;
    setPosition(l->x, l->y);
    setSize(l->width, l->height);
    horizontalJustification_ = l->horizontalJustification;
    verticalJustification_ = l->verticalJustification;
    if (l->hasColor) color_ = l->color;
}

void UIBltComponent::render() {
    if (!texture_ || (color_ >> 24) == 0) return;
    RenderTarget* target = RenderTarget::current();
    if (!target) return;
    const UIRect r = justifiedBounds(x_ + worldX_, y_ + worldY_, width_, height_, horizontalJustification_,
                                     verticalJustification_);
    if (r.right <= r.left || r.bottom <= r.top) return;
    const ScreenRect destination{r.left, r.top, r.right, r.bottom};
    target->drawScreenRect(&destination, texture_, nullptr, 0, 1, 1, color_);
}

int UIBltComponent::load(std::string_view name, ParamFile& cfg, UILayer* layer) {
    float v = 0.0f;
    if (hasUIKey(cfg, "X") && cfg.readFloat("X", x_, &v)) x_ = finiteOr(v, x_);
    if (hasUIKey(cfg, "Y") && cfg.readFloat("Y", y_, &v)) y_ = finiteOr(v, y_);
    if (hasUIKey(cfg, "Width") && cfg.readFloat("Width", width_, &v)) width_ = finiteOr(v, width_);
    if (hasUIKey(cfg, "Height") && cfg.readFloat("Height", height_, &v)) height_ = finiteOr(v, height_);
    UIColorStyle* style = nullptr; // a picture takes the style's colour once, it follows no changes
    readColor(cfg, "Color", layer, &color_, &style);
    const std::string file = readUIText(cfg, "TextureMap", "", 79);
    if (file.empty()) {
        setName(name);
        return 1;
    }
    loadTexture(name, file);
    return 1; // a missing picture leaves an empty component, the page still loads
}

int UIBltComponent::loadTexture(std::string_view name, std::string_view textureName) {
    setName(name);
    if (texture_) {
        texture_->release();
        texture_ = nullptr;
    }
    // The texture lookup adds the extensions itself, ".tga" among them.
    const std::string path = "UI\\Tex\\" + std::string(textureName);
    texture_ = loadTextureFile(path.c_str(), 0, 0);
    return texture_ ? 1 : 0;
}

void UIBltComponent::setTexture(BaseTextureMap* texture) {
    if (texture == texture_) return;
    if (texture) texture->addRef();
    if (texture_) texture_->release();
    texture_ = texture;
}

// Icon.

UIIconComponent::UIIconComponent() = default;

UIIconComponent::~UIIconComponent() {
    disableEvents();
}

void UIIconComponent::getSize(float* w, float* h) const {
    if (w) *w = icon_ ? icon_->placement().width : 0.0f;
    if (h) *h = icon_ ? icon_->placement().height : 0.0f;
}

void UIIconComponent::setSize(float w, float h) {
    if (!icon_) return;
    IconPlacement p = icon_->placement();
    p.width = finiteOr(w, p.width);
    p.height = finiteOr(h, p.height);
    icon_->setPlacement(p);
}

void UIIconComponent::getBounds(UIRect* out) const {
    if (!out) return;
    if (!icon_) {
        *out = UIRect{};
        return;
    }
    const IconPlacement& p = icon_->placement();
    *out = justifiedBounds(p.x, p.y, p.width, p.height, p.horizontalAlignment, p.verticalAlignment);
}

float UIIconComponent::getWidth() const {
    return icon_ ? icon_->placement().width : 0.0f;
}
float UIIconComponent::getHeight() const {
    return icon_ ? icon_->placement().height : 0.0f;
}

void UIIconComponent::getPosition(float* x, float* y) const {
    if (x) *x = icon_ ? icon_->placement().x : 0.0f;
    if (y) *y = icon_ ? icon_->placement().y : 0.0f;
}

void UIIconComponent::setPosition(float x, float y) {
    if (!icon_) return;
    IconPlacement p = icon_->placement();
    p.x = finiteOr(x, p.x);
    p.y = finiteOr(y, p.y);
    icon_->setPlacement(p);
}

void UIIconComponent::setTransform(const Matrix4* m) {
    if (!m) return;
    local_ = *m;
    if (icon_) icon_->setIconMatrix(*m);
}

void UIIconComponent::updateWorldTransform(const Matrix4* parentWorld) {
    if (!icon_) return;
    Matrix4 world = local_;
    if (parentWorld) multiplyMatrix4(world, local_, *parentWorld);
    icon_->setIconMatrix(world);
}

void UIIconComponent::applyLayout(const UIComponentLayout* layout) {
    UIComponent::applyLayout(layout);
    const auto* l = dynamic_cast<const UIIconComponentLayout*>(layout);
    if (!l || !icon_) return;
    IconPlacement p = icon_->placement();
    p.x = l->x;
    p.y = l->y;
    p.anchorX = l->pivotX;
    p.anchorY = l->pivotY;
    p.width = l->width;
    p.height = l->height;
    p.horizontalAlignment = l->horizontalJustification;
    p.verticalAlignment = l->verticalJustification;
    icon_->setPlacement(p);
    icon_->setRotation(l->angle);
    icon_->setScale(l->scale);
    icon_->setDepthValue(l->depth);
    if (!l->hasColor) return;
    auto* style = const_cast<UIColorStyle*>(l->colorStyle);
    if (style && style != colorStyle_) {
        if (colorStyle_) colorStyle_->unsubscribe(this);
        colorStyle_ = style;
        colorStyle_->subscribe(this);
        colorStyle_->setListenerEnabled(this, enabled);
    }
    icon_->setColour(l->color);
}

std::uint32_t UIIconComponent::getColor() const {
    return icon_ ? icon_->colour : 0xFFFFFFFFu;
}

void UIIconComponent::setColor(std::uint32_t argb) {
    if (icon_) icon_->setColour(argb);
}

void UIIconComponent::getColorVector(Vec3* out) const {
    if (out) *out = colorVector_;
}

void UIIconComponent::setColorVector(const Vec3* rgba) {
    if (!rgba) return;
    colorVector_ = *rgba;
    if (icon_) icon_->setColourScales(rgba->x, rgba->y, rgba->z, rgba->w);
}

void UIIconComponent::setEnabled(int on) {
    if (on != enabled && colorStyle_) colorStyle_->setListenerEnabled(this, on);
    enabled = on;
}

void UIIconComponent::enableEvents() {
    if (colorStyle_) colorStyle_->subscribe(this);
}

void UIIconComponent::disableEvents() {
    if (colorStyle_) colorStyle_->unsubscribe(this);
}

void UIIconComponent::render() {
    if (icon_) icon_->render();
}

void UIIconComponent::onColorStyleChanged(UIColorStyleChangedEvent* event) {
    if (event && event->style) setColor(event->style->color);
}

void UIIconComponent::setMaterial(const std::string& name) {
    if (name == material_) return;
    material_ = name;
    if (icon_ && icon_->geometry() && !material_.empty())
        icon_->geometry()->setMaterialByName(material_.c_str(), nullptr, nullptr);
}

int UIIconComponent::load(std::string_view name, ParamFile& cfg, UILayer* layer) {
    setName(name);
    icon_ = std::make_unique<DynamicImageIcon>();
    layer_ = layer;
    material_ = iconMaterialName(readUIText(cfg, "Material", UINone, 79));
    std::uint32_t color = 0xFFFFFFFFu;
    const int hasColor = readColor(cfg, "Color", layer, &color, &colorStyle_);

    IconPlacement p;
    p.width = 64.0f;
    p.height = 64.0f;
    float tc[4] = {0.0f, 1.0f, 0.0f, 1.0f}; // left, right, top, bottom
    if (hasUIKey(cfg, "TexCoords")) {
        float v[4] = {0, 1, 0, 1};
        if (cfg.readFloats("TexCoords", v, 4))
            for (int i = 0; i < 4; ++i)
                tc[i] = finiteOr(v[i], tc[i]);
        float dim[2] = {0, 0};
        if (hasUIKey(cfg, "TexDimensions") && cfg.readFloats("TexDimensions", dim, 2) && dim[0] > 0.0f &&
            dim[1] > 0.0f && std::isfinite(dim[0]) && std::isfinite(dim[1])) {
            tc[0] /= dim[0];
            tc[1] /= dim[0];
            tc[2] /= dim[1];
            tc[3] /= dim[1];
        }
    }
    p.uLeft = tc[0];
    p.uRight = tc[1];
    p.vTop = tc[2];
    p.vBottom = tc[3];
    icon_->create(material_.empty() ? "" : material_.c_str(), p);
    if (hasColor) icon_->setColour(color);
    return 1;
}

// The bounds rule shared by icons and texts: justification 1 centres, 2 puts the position at
// the far edge; the edges truncated toward zero, non-finite values as 0.
UIRect justifiedBounds(float x, float y, float w, float h, int hj, int vj) {
    if (hj == 1) x -= w / 2;
    if (hj == 2) x -= w;
    if (vj == 1) y -= h / 2;
    if (vj == 2) y -= h;
    auto edge = [](float v) {
        if (!std::isfinite(v)) return 0;
        return std::int32_t(std::clamp(v, -2147483520.0f, 2147483520.0f));
    };
    return UIRect{edge(x), edge(y), edge(x + w), edge(y + h)};
}

// Analog controls and the cursor.

void UIAnalogControl::setRaw(float v) {
    if (!std::isfinite(v)) v = std::isnan(v) ? 0.0f : (v > 0 ? 1.0f : -1.0f);
    v = std::clamp(v, -1.0f, 1.0f);
    // Outside the dead zone the value still spans the whole range.
    if (std::fabs(v) <= DeadZone)
        value_ = 0.0f;
    else
        value_ = (v > 0 ? v - DeadZone : v + DeadZone) / (1.0f - DeadZone);
}

void UICursorComponent::onInputPressed(UIInputEvent* event) {
    if (!event) return;
    if (event->hasInput(InputToggle, UIInputPressed)) {
        const int on = enabled ? 0 : 1;
        setVisible(on);
        setEnabled(on);
        return;
    }
    if (enabled && event->hasInput(InputClick, UIInputPressed) && layer_) {
        float x = 0, y = 0;
        getPosition(&x, &y);
        layer_->onCursorClick(x, y);
    }
}

void UICursorComponent::update(float dt) {
    if (!std::isfinite(dt) || dt <= 0.0f) return;
    float x = 0, y = 0;
    getPosition(&x, &y);
    auto move = [dt, this](float at, float value, float limit) {
        float next = at + dt * value * speed;
        if (!std::isfinite(next) || next < 0.0f) next = 0.0f;
        return std::min(next, std::max(0.0f, limit));
    };
    setPosition(move(x, horizontal.value(), screenWidth - getWidth()),
                move(y, vertical.value(), screenHeight - getHeight()));
}

int UICursorComponent::load(std::string_view name, ParamFile& cfg, UILayer* layer) {
    UIIconComponent::load(name, cfg, layer);
    horizontal.kind = 0;
    vertical.kind = 1;
    float s = 400.0f;
    cfg.readFloat("Speed", 400.0f, &s);
    speed = std::isfinite(s) ? s : 400.0f;
    return 1;
}

// Multi-state icon.

int uiShownLook(int selected, int focused, int selectable) {
    if (selected) return UILookSelected;
    if (focused) return UILookFocused;
    return selectable ? UILookNormal : UILookUnselectable;
}

UIMultiStateIconComponent::~UIMultiStateIconComponent() {
    UIMultiStateIconComponent::disableEvents();
}

int UIMultiStateIconComponent::shownLook() const {
    return uiShownLook(selected, focused, selectable);
}

void UIMultiStateIconComponent::applyLook(int look) {
    if (look < 0 || look > 3) return;
    setMaterial(materials[look]);
    setColor(colors[look]);
}

void UIMultiStateIconComponent::setFocused(int on) {
    if (on != focused && !selected) applyLook(on ? UILookFocused : UILookNormal);
    if (focusable) focused = on;
}

void UIMultiStateIconComponent::setSelectable(int on) {
    if (on != selectable && !selected && !focused) applyLook(on ? UILookNormal : UILookUnselectable);
    selectable = on;
}

void UIMultiStateIconComponent::setSelected(int on) {
    if (selectable) {
        if (on != selected) applyLook(on ? UILookSelected : UILookNormal);
        selected = on;
        refresh();
    } else if (!on) {
        selected = 0;
        refresh();
    }
}

void UIMultiStateIconComponent::enableEvents() {
    for (UIColorStyle* s : colorStyles)
        if (s) s->subscribe(this);
    if (colorStyle_) colorStyle_->subscribe(this);
}

void UIMultiStateIconComponent::disableEvents() {
    for (UIColorStyle* s : colorStyles)
        if (s) s->unsubscribe(this);
    if (colorStyle_) colorStyle_->unsubscribe(this);
}

void UIMultiStateIconComponent::onColorStyleChanged(UIColorStyleChangedEvent* event) {
    if (!event || !event->style) return;
    for (int i = 0; i < 4; ++i) {
        if (colorStyles[i] != event->style) continue;
        colors[i] = event->style->color;
        if (shownLook() == i) setColor(colors[i]);
        return;
    }
}

int UIMultiStateIconComponent::load(std::string_view name, ParamFile& cfg, UILayer* layer) {
    UIIconComponent::load(name, cfg, layer);
    materials[UILookNormal] = material_;
    colors[UILookNormal] = getColor();
    colorStyles[UILookNormal] = colorStyle_;
    const char* const materialKeys[4] = {"SelectedMaterial", "FocusedMaterial", nullptr,
                                         "UnselectableMaterial"};
    const char* const colorKeys[4] = {"SelectedColor", "FocusedColor", nullptr, "UnselectableColor"};
    for (int i = 0; i < 4; ++i) {
        if (i == UILookNormal) continue;
        const std::string m = readUIText(cfg, materialKeys[i], UINone, 79);
        materials[i] = isUINone(m) ? materials[UILookNormal] : "UI\\Tex\\" + m;
        colors[i] = colors[UILookNormal];
        colorStyles[i] = colorStyles[UILookNormal];
        std::uint32_t c = 0xFFFFFFFFu;
        UIColorStyle* s = nullptr;
        if (readColor(cfg, colorKeys[i], layer, &c, &s)) {
            colors[i] = c;
            colorStyles[i] = s;
        }
    }
    return 1;
}

} // namespace engine
