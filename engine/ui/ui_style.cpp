#include "engine/ui/ui_style.h"

#include "engine/core/data/localization.h"
#include "engine/core/data/param_file.h"
#include "engine/render/render_string_tables.h"
#include "engine/ui/screen_text_font.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_param_reading.h"

#include <algorithm>
#include <cstdlib>

namespace engine {

namespace {

constexpr std::size_t MaxStyleText = 79;

std::string clipped(std::string_view text) {
    return std::string(text.substr(0, MaxStyleText));
}

// Four integers separated by ","; missing parts read as 0, alpha as 255.
std::uint32_t colorFromNumbers(std::string_view text) {
    int parts[4] = {0, 0, 0, 255};
    std::size_t start = 0;
    for (int i = 0; i < 4 && start <= text.size(); ++i) {
        std::size_t end = text.find(',', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string part(text.substr(start, end - start));
        if (!part.empty()) parts[i] = int(std::strtol(part.c_str(), nullptr, 10));
        start = end + 1;
    }
    return packUIColor(parts[0], parts[1], parts[2], parts[3]);
}

// "style:<name>": the name, else nothing.
bool styleReference(std::string_view text, std::string_view& name) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || !sameUIName(text.substr(0, colon), "style")) return false;
    name = text.substr(colon + 1);
    return true;
}

} // namespace

std::uint32_t packUIColor(int red, int green, int blue, int alpha) {
    return std::uint32_t(alpha) << 24 | std::uint32_t(red & 255) << 16 | std::uint32_t(green & 255) << 8 |
           std::uint32_t(blue & 255);
}

// Style.

UIStyle::UIStyle() = default;
UIStyle::~UIStyle() = default;

void UIStyle::init(std::string_view name) {
    name_.assign(name);
    records_.reserve(8);
}

int UIStyle::findRecord(const UIStyleChangedEventListener* listener) const {
    for (std::size_t i = 0; i < records_.size(); ++i)
        if (records_[i].listener == listener) return int(i);
    return -1;
}

int UIStyle::addListener(const ListenerRecord& record) {
    if (!record.listener || findRecord(record.listener) >= 0) return 0;
    records_.push_back(record);
    return 1;
}

void UIStyle::unsubscribe(UIStyleChangedEventListener* listener) {
    const int at = findRecord(listener);
    if (at < 0) return;
    records_[std::size_t(at)] = records_.back();
    records_.pop_back();
}

void UIStyle::setListenerEnabled(UIStyleChangedEventListener* listener, int on) {
    const int at = findRecord(listener);
    if (at < 0) return;
    records_[std::size_t(at)].enabled = on;
    notifyListener(listener);
}

void UIColorStyle::notifyListener(UIStyleChangedEventListener* listener) {
    if (auto* l = dynamic_cast<UIColorStyleChangedEventListener*>(listener)) {
        UIColorStyleChangedEvent event(this);
        l->onColorStyleChanged(&event);
    }
}

void UIColorStyle::subscribe(UIColorStyleChangedEventListener* listener) {
    if (addListener({listener, 1, -1})) notifyListener(listener);
}

void UIFontStyle::notifyListener(UIStyleChangedEventListener* listener) {
    if (auto* l = dynamic_cast<UIFontStyleChangedEventListener*>(listener)) {
        UIFontStyleChangedEvent event(this);
        l->onFontStyleChanged(&event);
    }
}

void UIFontStyle::subscribe(UIFontStyleChangedEventListener* listener) {
    if (addListener({listener, 1, -1})) notifyListener(listener);
}

int UITextStyle::addListener(const ListenerRecord& record) {
    if (!record.listener) return 0;
    for (const ListenerRecord& r : records_)
        if (r.listener == record.listener && r.id == record.id) return 0;
    records_.push_back(record);
    return 1;
}

void UITextStyle::notifyListener(UIStyleChangedEventListener* listener) {
    auto* l = dynamic_cast<UITextStyleChangedEventListener*>(listener);
    if (!l) return;
    // By index: a listener may unsubscribe while it hears.
    for (std::size_t i = 0; i < records_.size(); ++i)
        if (records_[i].listener == listener) {
            UITextStyleChangedEvent event(this, records_[i].id);
            l->onTextStyleChanged(&event);
        }
}

int UITextStyle::subscribe(UITextStyleChangedEventListener* listener, std::int32_t id) {
    if (!addListener({listener, 1, id})) return 0;
    UITextStyleChangedEvent event(this, id);
    return listener->onTextStyleChanged(&event);
}

void UITextStyle::unsubscribe(UITextStyleChangedEventListener* listener, std::int32_t id) {
    for (const ListenerRecord& r : records_)
        if (r.listener == listener && r.id == id) {
            UIStyle::unsubscribe(listener);
            return;
        }
}

void UITextStyle::notifyChanged(std::string_view table) {
    tableName = clipped(table);
    UIManager* manager = UIManager::instance();
    Localization* texts = manager ? manager->findTextTable(tableName) : nullptr;
    if (!texts) return;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        const ListenerRecord r = records_[i];
        const Localization::Entry* entry = texts->entry(r.id);
        if (!r.enabled || !entry || !(entry->flags & Localization::Changed)) continue;
        if (auto* l = dynamic_cast<UITextStyleChangedEventListener*>(r.listener)) {
            UITextStyleChangedEvent event(this, r.id);
            l->onTextStyleChanged(&event);
        }
    }
    for (const ListenerRecord& r : records_)
        if (Localization::Entry* entry = texts->entry(r.id))
            entry->flags &= std::uint8_t(~Localization::Changed);
}

// Sheet.

UIStyleSheet::UIStyleSheet() {
    colors_.reserve(20);
    fonts_.reserve(20);
    texts_.reserve(20);
}

UIStyleSheet::~UIStyleSheet() = default;

int UIStyleSheet::load(std::string_view name) {
    ParamFile file;
    if (!file.load("UI\\" + std::string(name) + ".sty")) return 0;
    return loadFile(file);
}

int UIStyleSheet::loadText(std::string_view text) {
    ParamFile file;
    if (!file.loadText(text)) return 0;
    return loadFile(file);
}

int UIStyleSheet::loadFile(ParamFile& file) {
    // Every section in file order, however many there are.
    const int sections = file.sectionCount();
    char name[1024];
    for (int i = 0; i < sections; ++i) {
        if (!file.sectionName(i, name, sizeof name) || !file.selectSection(name)) continue;
        // A name that selects an earlier section of the same name was read there.
        if (file.section().sectionIndex() != i) continue;
        const std::string type = readUIText(file, "Type", UINone, MaxStyleText);
        if (sameUIName(type, "Color")) {
            addColorStyle(name, colorFromNumbers(readUIText(file, "Color", "", 127)));
        } else if (sameUIName(type, "Font")) {
            const std::string font = readUIText(file, "Font", UINone, MaxStyleText);
            const std::string material = readUIText(file, "Material", font.c_str(), MaxStyleText);
            addFontStyle(name, font, material);
        } else if (sameUIName(type, "GameText")) {
            addTextStyle(name, readUIText(file, "GameText", UINone, MaxStyleText));
        }
    }
    return 1;
}

UIColorStyle* UIStyleSheet::findColorStyle(std::string_view name) const {
    for (const auto& s : colors_)
        if (sameUIName(s->name(), name)) return s.get();
    return nullptr;
}

UIFontStyle* UIStyleSheet::findFontStyle(std::string_view name) const {
    for (const auto& s : fonts_)
        if (sameUIName(s->name(), name)) return s.get();
    return nullptr;
}

UITextStyle* UIStyleSheet::findTextStyle(std::string_view name) const {
    for (const auto& s : texts_)
        if (sameUIName(s->name(), name)) return s.get();
    return nullptr;
}

UIColorStyle* UIStyleSheet::addColorStyle(std::string_view name, std::uint32_t color) {
    auto style = std::make_unique<UIColorStyle>();
    style->init(name);
    style->color = color;
    colors_.push_back(std::move(style));
    return colors_.back().get();
}

UIFontStyle* UIStyleSheet::addFontStyle(std::string_view name, std::string_view fontName,
                                        std::string_view materialName) {
    auto style = std::make_unique<UIFontStyle>();
    style->init(name);
    style->fontName = clipped(fontName);
    if (RenderStringTables* tables = RenderStringTables::current()) {
        const std::string material = std::string(FontBaseFolder) + std::string(materialName);
        style->material = tables->materials.findMaterial(material.c_str(), 1);
    }
    fonts_.push_back(std::move(style));
    return fonts_.back().get();
}

UITextStyle* UIStyleSheet::addTextStyle(std::string_view name, std::string_view tableName) {
    auto style = std::make_unique<UITextStyle>();
    style->init(name);
    style->tableName = clipped(tableName);
    texts_.push_back(std::move(style));
    return texts_.back().get();
}

void UIStyleSheet::notifyTextTableChanged(std::string_view tableName) {
    for (const auto& s : texts_)
        if (sameUIName(s->tableName, tableName)) s->notifyChanged(tableName);
}

// Reference lookups.

int parseUIColor(std::string_view text, std::uint32_t* color, const UIStyleSheet* globalSheet,
                 const UIStyleSheet* layerSheet, const UIColorStyle** style) {
    std::string_view name;
    if (styleReference(text, name)) {
        const UIColorStyle* found = layerSheet ? layerSheet->findColorStyle(name) : nullptr;
        if (!found && globalSheet) found = globalSheet->findColorStyle(name);
        if (!found) return 0;
        if (color) *color = found->color;
        if (style) *style = found;
        return 1;
    }
    if (color) *color = colorFromNumbers(text);
    return 1;
}

int lookupUIStyle(std::string_view text, const UIStyleSheet* globalSheet, const UIStyleSheet* layerSheet,
                  UIFontStyle** out) {
    std::string_view name;
    if (!styleReference(text, name)) return 0;
    UIFontStyle* found = layerSheet ? layerSheet->findFontStyle(name) : nullptr;
    if (!found && globalSheet) found = globalSheet->findFontStyle(name);
    if (!found) return 0;
    if (out) *out = found;
    return 1;
}

int lookupUITextStyle(std::string_view name, const UIStyleSheet* globalSheet, const UIStyleSheet* layerSheet,
                      UITextStyle** out) {
    UITextStyle* found = layerSheet ? layerSheet->findTextStyle(name) : nullptr;
    if (!found && globalSheet) found = globalSheet->findTextStyle(name);
    if (!found) return 0;
    if (out) *out = found;
    return 1;
}

} // namespace engine
