#include "engine/ui/ui_layout.h"

#include "engine/core/data/param_file.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_param_reading.h"
#include "engine/ui/ui_style.h"

namespace engine {

namespace {

constexpr float DegreesToRadians = 0.01745329f;

// Absent leaves the flag, present and non-zero sets it, present and zero clears it.
std::int32_t readFlag(ParamFile& cfg, std::string_view key) {
    int value = 0;
    if (!cfg.getBool(key, &value)) return UIFlagLeave;
    return value ? UIFlagSet : UIFlagClear;
}

float readFloat(ParamFile& cfg, std::string_view key, float defaultValue) {
    return readParamFloat(cfg, key, defaultValue);
}

} // namespace

int horizontalJustification(std::string_view text) {
    if (sameUIName(text, "Center")) return 1;
    if (sameUIName(text, "Right")) return 2;
    if (sameUIName(text, "Custom")) return 3;
    return 0;
}

int verticalJustification(std::string_view text) {
    if (sameUIName(text, "Center")) return 1;
    if (sameUIName(text, "Bottom")) return 2;
    if (sameUIName(text, "Custom")) return 3;
    return 0;
}

std::int32_t viewportBits(std::string_view text) {
    static constexpr struct {
        const char* name;
        std::int32_t bits;
    } names[] = {{"viewport_1", 1},    {"viewport_2", 2},     {"viewport_3", 4},    {"viewport_4", 8},
                 {"viewport_all", 15}, {"viewport_last", 16}, {"viewport_full", 16}};
    for (const auto& n : names)
        if (sameUIName(text, n.name)) return n.bits;
    return 0;
}

UIComponentLayout::UIComponentLayout(std::string_view name) : componentName(name) {}
UIComponentLayout::~UIComponentLayout() = default;

int UIComponentLayout::load(ParamFile& cfg) {
    visible = readFlag(cfg, "Visible");
    enabled = readFlag(cfg, "Enabled");
    focusable = readFlag(cfg, "Focusable");
    focused = readFlag(cfg, "Focused");
    selectable = readFlag(cfg, "Selectable");
    selected = readFlag(cfg, "Selected");
    const std::string apply = readUIText(cfg, "Apply", "always", 79);
    applyMode = sameUIName(apply, "never")  ? UIApplyNever
                : sameUIName(apply, "once") ? UIApplyOnce
                                            : UIApplyAlways;
    return 1;
}

const char* UIComponentLayout::getTypeName() const {
    return "UIComponentLayout";
}

int UIContainerLayout::load(ParamFile& cfg) {
    UIComponentLayout::load(cfg);
    x = readFloat(cfg, "X", 0.0f);
    y = readFloat(cfg, "Y", 0.0f);
    return 1;
}

const char* UIContainerLayout::getTypeName() const {
    return "UIContainerLayout";
}

int UIScrollingListContainerLayout::load(ParamFile& cfg) {
    UIComponentLayout::load(cfg);
    x = readFloat(cfg, "X", 0.0f);
    y = readFloat(cfg, "Y", 0.0f);
    return 1;
}

int UIIconComponentLayout::load(ParamFile& cfg) {
    UIComponentLayout::load(cfg);
    x = readFloat(cfg, "X", 0.0f);
    y = readFloat(cfg, "Y", 0.0f);
    pivotX = readFloat(cfg, "PivotX", 0.0f);
    pivotY = readFloat(cfg, "PivotY", 0.0f);
    width = readFloat(cfg, "Width", 64.0f);
    height = readFloat(cfg, "Height", 64.0f);
    angle = readFloat(cfg, "Angle", 0.0f) * DegreesToRadians;
    scale = readFloat(cfg, "Scale", 1.0f);
    depth = readFloat(cfg, "Depth", 0.0f);
    if (hasUIKey(cfg, "Color")) {
        hasColor = 1;
        std::string text = readUIText(cfg, "Color", "", 79);
        // Layouts resolve colour styles in the global sheet only.
        UIManager* manager = UIManager::instance();
        const UIStyleSheet* global = manager ? manager->styleSheet() : nullptr;
        const UIColorStyle* style = nullptr;
        parseUIColor(text, &color, global, nullptr, &style);
        colorStyle = style;
    }
    if (hasUIKey(cfg, "Horizontal_Justification"))
        horizontalJustification =
            engine::horizontalJustification(readUIText(cfg, "Horizontal_Justification", "", 29));
    if (hasUIKey(cfg, "Vertical_Justification"))
        verticalJustification =
            engine::verticalJustification(readUIText(cfg, "Vertical_Justification", "", 29));
    return 1;
}

int UITextComponentLayout::load(ParamFile& cfg) {
    UIComponentLayout::load(cfg);
    x = readFloat(cfg, "X", 0.0f);
    y = readFloat(cfg, "Y", 0.0f);
    angle = readFloat(cfg, "Angle", 0.0f) * DegreesToRadians;
    scale = readFloat(cfg, "Scale", 1.0f);
    depth = readFloat(cfg, "Depth", 0.0f);
    horizontalJustification =
        engine::horizontalJustification(readUIText(cfg, "Horizontal_Justification", "Left", 29));
    verticalJustification =
        engine::verticalJustification(readUIText(cfg, "Vertical_Justification", "Top", 29));
    stringName = readUIText(cfg, "TextID", "*none*", 79);
    maxWidth = readParamInt(cfg, "Width", 0);
    return 1;
}

int UIFlashComponentLayout::load(ParamFile& cfg) {
    UIComponentLayout::load(cfg);
    horizontalJustification =
        engine::horizontalJustification(readUIText(cfg, "Horizontal_Justification", "Left", 29));
    verticalJustification =
        engine::verticalJustification(readUIText(cfg, "Vertical_Justification", "Top", 29));
    x = readFloat(cfg, "X", 0.0f);
    y = readFloat(cfg, "Y", 0.0f);
    return 1;
}

int UI3DComponentLayout::load(ParamFile& cfg) {
    UIComponentLayout::load(cfg);
    listenToAnalogStick = readParamInt(cfg, "ListenToAnalogStick", 0);
    if (listenToAnalogStick) maxAngularVelocityDelta = readFloat(cfg, "MaxAngularVelocityDelta", 2.5f);
    const Vec3 zero{0, 0, 0, 0}, forward{0, 0, 1, 0}, upward{0, 1, 0, 0};
    cfg.readVector("Position", &zero, &position);
    cfg.readVector("Look", &forward, &look);
    cfg.readVector("Up", &upward, &up);
    rotationAngle = readFloat(cfg, "RotationAngle", 0.0f);
    rotationAxis = up;
    if (hasUIKey(cfg, "AutoRotate")) {
        autoRotate = readParamInt(cfg, "AutoRotate", 0);
        const Vec3 axis = up;
        cfg.readVector("RotationAxis", &axis, &rotationAxis);
        angularVelocity = readFloat(cfg, "AngularVelocity", 120.0f) * DegreesToRadians;
    }
    return 1;
}

int UIScreenSpace3DComponentLayout::load(ParamFile& cfg) {
    UIComponentLayout::load(cfg);
    horizontalPositionInScreen = readFloat(cfg, "HorizontalPositionInScreen", 0.0f);
    verticalPositionInScreen = readFloat(cfg, "VerticalPositionInScreen", 0.0f);
    desiredSizeInPixels = readFloat(cfg, "DesiredSizeInPixels", 100.0f);
    distanceFromCamera = readFloat(cfg, "DistanceFromCamera", 5.0f);
    return 1;
}

// Layout.

UILayout::UILayout() = default;
UILayout::~UILayout() = default;

void UILayout::init() {
    entries_.reserve(16);
}

UIComponentLayout* UILayout::getLayoutAt(int index) const {
    return index >= 0 && index < count() ? entries_[std::size_t(index)].get() : nullptr;
}

int UILayout::findLayoutIndex(std::string_view componentName) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (sameUIName(entries_[i]->componentName, componentName)) return int(i);
    return -1;
}

UIComponentLayout* UILayout::findLayout(std::string_view componentName) const {
    return getLayoutAt(findLayoutIndex(componentName));
}

UIComponentLayout* UILayout::addLayout(std::unique_ptr<UIComponentLayout> layout) {
    if (!layout) return nullptr;
    for (const auto& e : entries_)
        if (e.get() == layout.get()) return e.get();
    entries_.push_back(std::move(layout));
    return entries_.back().get();
}

std::unique_ptr<UIComponentLayout> UILayout::takeLayoutAt(int index) {
    if (index < 0 || index >= count()) return nullptr;
    std::unique_ptr<UIComponentLayout> out = std::move(entries_[std::size_t(index)]);
    entries_.erase(entries_.begin() + index);
    return out;
}

} // namespace engine
