#include "engine/ui/ui_flash_component.h"

#include "engine/core/data/data_access.h"
#include "engine/core/data/localization.h"
#include "engine/core/data/param_file.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/shader_pass_params.h"
#include "engine/render/surface_geometry.h"
#include "engine/ui/screen_text_font.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_param_reading.h"
#include "engine/ui/ui_text_component.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <strings.h>

namespace engine {

namespace {

// A device field's line as a text line of the screen font: its buffer is made once, with
// the field's capacity, so that drawing a changed text allocates nothing.
class ScreenLineIcon : public ui::SWFTextLineIcon {
public:
    ScreenLineIcon(ScreenTextFont* font, std::string_view material, int capacity) : line_(capacity) {
        line_.font = font;
        line_.material.assign(material);
        line_.verticalJustification = 1;
        line_.prepareDraw();
    }
    void draw(std::string_view text, const Matrix4& at, std::int32_t alignment, std::uint32_t argb,
              float depth) override {
        line_.setText(text);
        if (alignment >= 0 && alignment <= 2) line_.horizontalJustification = alignment;
        line_.transform = at;
        line_.color = argb;
        line_.depth = depth;
        line_.draw();
    }
    const UITextLine& line() const { return line_; }

private:
    UITextLine line_;
};

// A screen font as a device field needs it: greedy wrap at spaces by the font's widths.
class ScreenFontLink : public ui::SWFScreenFontLink {
public:
    explicit ScreenFontLink(ScreenTextFont* font) : font_(font) {}
    std::unique_ptr<ui::SWFTextLineIcon> makeLineIcon(std::string_view material, int capacity) override {
        return std::make_unique<ScreenLineIcon>(font_, material, capacity);
    }
    float textWidth(std::string_view text) const override { return font_->getTextWidth(text); }
    void wordWrap(std::string_view text, float width, int capacity,
                  ui::SWFWordWrapListener& listener) override {
        if (capacity >= 0 && text.size() > static_cast<std::size_t>(capacity))
            text = text.substr(0, capacity);
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = start, lastBreak = std::string_view::npos;
            while (end < text.size() && text[end] != '\n') {
                if (text[end] == ' ') lastBreak = end;
                if (font_->getTextWidth(text.substr(start, end + 1 - start)) > width && end > start) break;
                ++end;
            }
            std::size_t cut = end;
            if (end < text.size() && text[end] != '\n' && lastBreak != std::string_view::npos)
                cut = lastBreak;
            if (!listener.addLine(text.substr(start, cut - start))) return;
            if (cut >= text.size()) return;
            start = cut + 1;
        }
    }

private:
    ScreenTextFont* font_;
};

class ManagerTextServices : public ui::SWFEditTextServices {
public:
    ui::SWFScreenFontLink* findScreenFont(std::string_view name) override {
        UIManager* manager = UIManager::instance();
        if (!manager) return nullptr;
        ScreenTextFont* font = manager->fontList().findFont(std::string(name).c_str());
        if (!font) return nullptr;
        for (auto& l : links_)
            if (l.first == font) return l.second.get();
        links_.emplace_back(font, std::make_unique<ScreenFontLink>(font));
        return links_.back().second.get();
    }
    int textCapacity(std::string_view table, std::string_view key) override {
        UIManager* manager = UIManager::instance();
        Localization* texts = manager ? manager->findTextTable(table) : nullptr;
        const int index = texts ? texts->indexOf(std::string(key).c_str()) : -1;
        Localization::Entry* entry = texts ? texts->entry(index) : nullptr;
        return entry ? static_cast<int>(entry->room) : -1;
    }

private:
    std::vector<std::pair<ScreenTextFont*, std::unique_ptr<ScreenFontLink>>> links_;
};

Localization* tableOf(const UITextStyle* style) {
    UIManager* manager = UIManager::instance();
    return style && manager ? manager->findTextTable(style->tableName) : nullptr;
}

// Key-condition values of the users' input codes 52 to 77.
constexpr std::uint16_t KeyBits[] = {0x0300, 0x0400, 0x1C00, 0x1E00, 0xF000, 0xDE00, 0xC200, 0xC400, 0xC600,
                                     0xC800, 0xCA00, 0xCC00, 0xCE00, 0xD000, 0xD200, 0xD400, 0xD600, 0xD800,
                                     0xDA00, 0xDC00, 0xE000, 0xE200, 0xE400, 0xE600, 0xE800, 0x0000};

} // namespace

int UIFlashEditTextComponent::onTextStyleChanged(UITextStyleChangedEvent* event) {
    Localization* texts = tableOf(event && event->style ? event->style : textStyle);
    if (!texts || !editText) return 0;
    const char* text = texts->text(stringId);
    if (!text) return 0;
    editText->setText(text);
    editText->prepare();
    return 1;
}

void UIFlashEditTextComponent::subscribe() {
    if (textStyle) textStyle->subscribe(this, stringId);
}

void UIFlashEditTextComponent::unsubscribe() {
    if (textStyle) textStyle->unsubscribe(this, stringId);
}

UIFlashComponent::UIFlashComponent() : services_(std::make_unique<ManagerTextServices>()) {
    tagManager.init(nullptr);
}

UIFlashComponent::~UIFlashComponent() {
    disableEvents();
    shapeGeometry_.clear();
    player.release();
    movie.release();
}

std::uint32_t UIFlashComponent::keyBitsOf(std::int32_t code) {
    return code >= 52 && code <= 77 ? KeyBits[code - 52] : 0;
}

void UIFlashComponent::onInputPressed(UIInputEvent* event) {
    pointerState = {};
    if (!event) return;
    for (int i = 0; i < event->count; ++i)
        pointerState.keyBits = keyBitsOf(event->codes[i]);
}

void UIFlashComponent::setPointer(float x, float y, bool pressed) {
    const auto pixel = [](float v) {
        return std::isfinite(v) ? static_cast<std::int32_t>(std::clamp(v, -1e6f, 1e6f)) : 0;
    };
    player.setPointerPosition(pixel(x), pixel(y));
    if (pressed) pressUnseen = true;
    pointerState.pointerButtonState =
        pressed || pressUnseen ? ui::SWFPointerState::ButtonDown : ui::SWFPointerState::ButtonOver;
}

void UIFlashComponent::getPosition(float* x, float* y) const {
    if (x) *x = movie.placement.tx / 20.0f;
    if (y) *y = movie.placement.ty / 20.0f;
}

void UIFlashComponent::setPosition(float x, float y) {
    const float w = static_cast<float>(movie.stage.xMax - static_cast<double>(movie.stage.xMin)) * 0.05f;
    const float h = static_cast<float>(movie.stage.yMax - static_cast<double>(movie.stage.yMin)) * 0.05f;
    const auto corner = [](float at, float size, std::int32_t justification) {
        switch (justification) {
        case 0:
            return at;
        case 1:
            return at - size / 2;
        case 2:
            return at - size;
        default:
            return 0.0f;
        }
    };
    Matrix4 m = movie.placement.toMatrix4();
    m.m[3][0] = corner(x, w, horizontalJustification);
    m.m[3][1] = corner(y, h, verticalJustification);
    m.m[3][2] = 0;
    local_ = m;
    movie.placement.fromMatrix4(m);
    if (player.root()) player.root()->setPlacementMatrix(movie.placement);
}

void UIFlashComponent::setTransform(const Matrix4* m) {
    if (!m) return;
    local_ = *m;
    movie.placement.fromMatrix4(local_);
    if (player.root()) player.root()->setPlacementMatrix(movie.placement);
}

void UIFlashComponent::updateWorldTransform(const Matrix4* parentWorld) {
    Matrix4 world = local_;
    if (parentWorld) multiplyMatrix(world, local_, *parentWorld);
    movie.placement.fromMatrix4(world);
    if (player.root()) player.root()->setPlacementMatrix(movie.placement);
}

void UIFlashComponent::applyLayout(const UIComponentLayout* layout) {
    UIComponent::applyLayout(layout);
    const auto* flash = dynamic_cast<const UIFlashComponentLayout*>(layout);
    if (!flash) return;
    verticalJustification = flash->verticalJustification;
    horizontalJustification = flash->horizontalJustification;
    setPosition(flash->x, flash->y);
}

void UIFlashComponent::enableEvents() {
    for (auto& e : editTexts)
        e->subscribe();
}

void UIFlashComponent::disableEvents() {
    for (auto& e : editTexts)
        e->unsubscribe();
}

void UIFlashComponent::update(float dt) {
    if (!frozen) player.update(dt);
}

void UIFlashComponent::render() {
    // The mouse's pointer reaches the buttons at the draw that tests them.
    if (const UIManager* manager = UIManager::instance(); manager && manager->pointer().active)
        setPointer(manager->pointer().x, manager->pointer().y, manager->pointer().down);
    // The last frame's render items were drawn with it: this frame takes them again rather
    // than making new ones each frame.
    tagManager.resetFrameItems();
    player.draw();
    // The ranges draw with the material's pass, in the order of the passes: under the texts
    // and pictures, whose materials come after the shapes', over the backgrounds.
    for (const ui::SWFMaterial* m : player.queuedMaterials())
        for (const ShapeGeometry& g : shapeGeometry_)
            if (g.material == m) g.geometry->queueForRender(nullptr, this, -1, 1.0f);
    pointerState = {};
    pressUnseen = false;
}

void UIFlashComponent::setupMaterials(ParamFile& cfg, ui::SWFMaterialList& materials) {
    const int n = materials.count();
    RenderStringTables* tables = RenderStringTables::current();
    std::string name;
    // Every material gets a name: one without a key takes the last name read, and before
    // any name was read the empty one.
    const auto apply = [&](int number, const char* key) {
        ui::SWFMaterial* m = materials.getByNumber(number);
        if (!m) return;
        if (hasUIKey(cfg, key)) name = readUIText(cfg, key, "", 259);
        m->textureName = name;
        if (tables && !name.empty()) {
            const std::string full = "UI\\Tex\\" + name;
            m->engineMaterial = tables->materials.findMaterial(full.c_str(), 1);
        }
    };
    if (n > 0) apply(0, "DefaultShapeMaterial");
    if (n > 1) {
        if (hasUIKey(cfg, "DefaultFontMaterial"))
            apply(1, "DefaultFontMaterial");
        else
            materials.merge(0, 1);
    }
    char key[32];
    for (int i = 2; i < n; ++i) {
        std::snprintf(key, sizeof key, "Material%d", i - 2);
        apply(i, key);
    }
}

int UIFlashComponent::load(std::string_view name, ParamFile& cfg, UILayer* layer) {
    setName(name);
    layer_ = layer;
    const std::string file = readUIText(cfg, "ProcessedFlashFile", "", 259);
    bool loaded = false;
    std::string error;
    if (DataAccess* files = DataAccess::current(); files && !file.empty())
        loaded = movie.load(*files, "UI\\" + file, tagManager, &error);
    if (!loaded)
        platform::trace(platform::TraceLevel::Warning, "UI", "flash component %s: %s", name_.c_str(),
                        error.empty() ? "no movie" : error.c_str());
    finishLoad(&cfg, loaded);
    return 1;
}

int UIFlashComponent::loadMovieBytes(std::span<const std::uint8_t> bytes, ParamFile* cfg) {
    std::string error;
    const bool loaded = movie.loadFromBytes(bytes, tagManager, &error);
    if (!loaded) platform::trace(platform::TraceLevel::Warning, "UI", "flash component: %s", error.c_str());
    finishLoad(cfg, loaded);
    return loaded ? 1 : 0;
}

void UIFlashComponent::finishLoad(ParamFile* cfg, bool loaded) {
    pointerState = {};
    if (loaded && cfg) setupMaterials(*cfg, movie.materials);
    movie.createMaterialGeometry();
    makeShapeGeometry();
    player.init(loaded ? &movie : nullptr, &tagManager, &pointerState);
    if (cfg) {
        int changeOnly = 1, staticMovie = 0;
        if (!cfg->readInts("VariableChangeOnly", &changeOnly, 1)) changeOnly = 1;
        if (!cfg->readInts("StaticMovie", &staticMovie, 1)) staticMovie = 0;
        player.variableChangeOnly = changeOnly;
        movie.staticMovie = static_cast<std::uint8_t>(staticMovie != 0);
        const std::string style = readUIText(*cfg, "GameText", "", 79);
        UIManager* manager = UIManager::instance();
        if (!style.empty())
            lookupUITextStyle(style, manager ? manager->styleSheet() : nullptr,
                              layer_ ? layer_->styleSheet() : nullptr, &textStyle);
    }
    if (!loaded) return;
    bindEditTexts();
    // Named fonts draw from the glyph fonts of the group the movie's layer loads with.
    const UIManager* manager = UIManager::instance();
    movie.linkTags(fonts ? fonts : manager ? manager->flashFonts() : nullptr, services_.get());
    player.attachPlayer();
    player.listener = this;
    player.start();
    float x = 0, y = 0;
    if (cfg) {
        cfg->readFloat("X", 0.0f, &x);
        cfg->readFloat("Y", 0.0f, &y);
    }
    setPosition(x, y);
}

void UIFlashComponent::makeShapeGeometry() {
    shapeGeometry_.clear();
    for (std::int32_t i = 0; i < movie.materials.slotCount(); ++i) {
        ui::SWFMaterial* m = movie.materials.getAt(i);
        // A material no key named (a folded one, or a movie loaded without its section) has
        // nothing to draw with.
        if (!m || !m->entry || m->textureName.empty()) continue;
        ShapeGeometry g{m, std::unique_ptr<SurfaceGeometry>(createSurfaceGeometry())};
        if (!g.geometry) continue;
        g.geometry->setMaterialByName(m->textureName.c_str(), &shaderPassTemplates().icon, nullptr);
        g.geometry->setSurfaceData(m->entry.get(), false);
        shapeGeometry_.push_back(std::move(g));
    }
}

void UIFlashComponent::bindEditTexts() {
    editTexts.clear();
    Localization* texts = tableOf(textStyle);
    for (ui::SWFTagDefineEditText* field : movie.editTexts) {
        auto e = std::make_unique<UIFlashEditTextComponent>();
        e->editText = field;
        e->textStyle = textStyle;
        if (texts) {
            const std::string key(field->textKey());
            const int index = key.empty() ? -1 : texts->indexOf(key.c_str());
            e->stringId = index < 0 ? 0 : index;
            if (const char* text = texts->text(e->stringId)) field->setText(text);
        }
        editTexts.push_back(std::move(e));
    }
}

void UIFlashComponent::resume() {
    frozen = 0;
    if (player.root()) player.root()->playing = 1;
}

int UIFlashComponent::getVariable(const char* name, ui::SWFVariable* out) const {
    const ui::SWFVariable* v = findVariable(name);
    if (!v) return 0;
    if (out) *out = *v;
    return 1;
}

ui::SWFVariable* UIFlashComponent::findVariable(const char* name) const {
    return player.findVariable(name);
}

int UIFlashComponent::setVariable(const char* name, const ui::SWFVariable& value) {
    if (ui::SWFVariable* v = findVariable(name)) v->copyFrom(value);
    return 0;
}

int UIFlashComponent::restart() {
    if (!player.root()) return 0;
    frozen = 0;
    return player.restart() ? 1 : 0;
}

int UIFlashComponent::play() {
    return player.root() && player.play() ? 1 : 0;
}

int UIFlashComponent::getFrameRate(float* out) const {
    if (!player.root()) {
        if (out) *out = -1.0f;
        return 0;
    }
    if (out) *out = movie.frameRate;
    return 1;
}

int UIFlashComponent::setFrameRate(const float* rate) {
    if (!player.root() || !rate || !std::isfinite(*rate) || *rate < 0) return 0;
    movie.frameRate = *rate;
    return 1;
}

UIFlashComponent::ListenerRow* UIFlashComponent::findRow(const char* name) {
    for (auto& r : listeners_)
        if (name && strcasecmp(r.name.c_str(), name) == 0) return &r;
    return nullptr;
}

void UIFlashComponent::addVariableListener(const char* name, UIFlashComponentVariableListener* listener) {
    if (!name || !listener) return;
    if (ListenerRow* row = findRow(name)) {
        for (auto* l : row->listeners)
            if (l == listener) return;
        row->listeners.push_back(listener);
        return;
    }
    if (!player.watchVariable(name)) return;
    listeners_.push_back({name, {listener}});
}

void UIFlashComponent::removeVariableListener(const char* name, UIFlashComponentVariableListener* listener) {
    ListenerRow* row = findRow(name);
    if (!row) return;
    auto& ls = row->listeners;
    for (std::size_t i = 0; i < ls.size(); ++i)
        if (ls[i] == listener) {
            ls[i] = ls.back();
            ls.pop_back();
            break;
        }
    if (ls.empty()) listeners_.erase(listeners_.begin() + (row - listeners_.data()));
}

ui::SWFTagDefineEditTextDevice* UIFlashComponent::findEditText(const char* name) const {
    return player.findEditText(name);
}

void UIFlashComponent::setMaterialEntryValue(int number, int value) {
    if (ui::SWFMaterial* m = movie.materials.getByNumber(number)) m->engineMaterial = value;
}

void UIFlashComponent::onVariableChanged(const char* name, const ui::SWFVariable& variable) {
    ListenerRow* row = findRow(name);
    if (!row) return;
    // A copy: a listener may remove itself, or its name, while it hears.
    const std::vector<UIFlashComponentVariableListener*> listeners = row->listeners;
    for (auto* l : listeners)
        l->onFlashVariableChanged(name, this, variable);
}

} // namespace engine
