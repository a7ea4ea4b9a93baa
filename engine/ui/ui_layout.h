// Component layouts: per component of a layer, the state flags and the placement values of
// its class that a page applies when it becomes active, and the layout that collects the
// records of one layout file.
#pragma once

#include "engine/core/math/vec3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ParamFile;
class UIColorStyle;
class UIStyleSheet;

// How often a layer applies a record.
enum UILayoutApply : std::int32_t { UIApplyNever = 0, UIApplyOnce = 1, UIApplyAlways = 2 };
// The value of a state field: leave, set or clear the flag.
enum UILayoutFlag : std::int32_t { UIFlagLeave = 0, UIFlagSet = 1, UIFlagClear = 2 };

// "Left" 0, "Center" 1, "Right" 2, "Custom" 3 (and "Top", "Center", "Bottom", "Custom");
// any other text 0.
int horizontalJustification(std::string_view text);
int verticalJustification(std::string_view text);

class UIComponentLayout {
public:
    explicit UIComponentLayout(std::string_view componentName);
    virtual ~UIComponentLayout();
    // Reads the keys of the selected section.
    virtual int load(ParamFile& cfg);
    virtual const char* getTypeName() const;

    std::string componentName;
    std::int32_t visible = UIFlagLeave;
    std::int32_t enabled = UIFlagLeave;
    std::int32_t focusable = UIFlagLeave;
    std::int32_t focused = UIFlagLeave;
    std::int32_t selectable = UIFlagLeave;
    std::int32_t selected = UIFlagLeave;
    std::int32_t applyMode = UIApplyAlways;
};

class UIContainerLayout : public UIComponentLayout {
public:
    using UIComponentLayout::UIComponentLayout;
    int load(ParamFile& cfg) override;
    const char* getTypeName() const override;
    float x = 0.0f, y = 0.0f;
};

// Reads as the container record; keeps the base's type name.
class UIScrollingListContainerLayout : public UIComponentLayout {
public:
    using UIComponentLayout::UIComponentLayout;
    int load(ParamFile& cfg) override;
    float x = 0.0f, y = 0.0f;
};

class UIIconComponentLayout : public UIComponentLayout {
public:
    using UIComponentLayout::UIComponentLayout;
    int load(ParamFile& cfg) override;
    float x = 0.0f, y = 0.0f, pivotX = 0.0f, pivotY = 0.0f;
    float width = 64.0f, height = 64.0f;
    std::int32_t horizontalJustification = 0, verticalJustification = 0;
    float angle = 0.0f; // radians
    float scale = 1.0f;
    float depth = 0.0f;
    std::int32_t hasColor = 0;
    const UIColorStyle* colorStyle = nullptr; // of the global sheet, not owned
    std::uint32_t color = 0xFFFFFFFFu;
};

class UITextComponentLayout : public UIComponentLayout {
public:
    using UIComponentLayout::UIComponentLayout;
    int load(ParamFile& cfg) override;
    float x = 0.0f, y = 0.0f;
    std::int32_t horizontalJustification = 0, verticalJustification = 0;
    float angle = 0.0f;
    float scale = 1.0f;
    float depth = 0.0f;
    std::string stringName = "*none*"; // at most 79 characters
    std::int32_t maxWidth = 0;
};

class UIFlashComponentLayout : public UIComponentLayout {
public:
    using UIComponentLayout::UIComponentLayout;
    int load(ParamFile& cfg) override;
    std::int32_t verticalJustification = 0, horizontalJustification = 0;
    float x = 0.0f, y = 0.0f;
};

class UI3DComponentLayout : public UIComponentLayout {
public:
    using UIComponentLayout::UIComponentLayout;
    int load(ParamFile& cfg) override;
    Vec3 position{0, 0, 0, 0};
    Vec3 look{0, 0, 1, 0};
    Vec3 up{0, 1, 0, 0};
    std::int32_t autoRotate = 0;
    std::int32_t listenToAnalogStick = 0;
    float angularVelocity = 120.0f * 0.01745329f; // radians per second
    float maxAngularVelocityDelta = 2.5f;
    Vec3 rotationAxis{0, 1, 0, 0};
    float rotationAngle = 0.0f;
};

class UIScreenSpace3DComponentLayout : public UIComponentLayout {
public:
    using UIComponentLayout::UIComponentLayout;
    int load(ParamFile& cfg) override;
    float horizontalPositionInScreen = 0.0f, verticalPositionInScreen = 0.0f;
    float desiredSizeInPixels = 100.0f;
    float distanceFromCamera = 5.0f;
};

// The records of one layout file and the viewport bits it names.
class UILayout {
public:
    UILayout();
    virtual ~UILayout();
    virtual void init();

    UIComponentLayout* getLayoutAt(int index) const;
    UIComponentLayout* findLayout(std::string_view componentName) const;
    int findLayoutIndex(std::string_view componentName) const;
    // Appends a record unless the same record is there; takes ownership either way.
    UIComponentLayout* addLayout(std::unique_ptr<UIComponentLayout> layout);
    // Takes the record out without deleting it.
    std::unique_ptr<UIComponentLayout> takeLayoutAt(int index);
    int count() const { return int(entries_.size()); }

    std::int32_t viewport = 16;

private:
    std::vector<std::unique_ptr<UIComponentLayout>> entries_;
};

// "viewport_1" 1, "_2" 2, "_3" 4, "_4" 8, "_all" 15, "_last" and "_full" 16; others 0.
std::int32_t viewportBits(std::string_view text);

} // namespace engine
