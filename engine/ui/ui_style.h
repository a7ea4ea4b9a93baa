// Style sheets: named colour, font and text styles that interface content refers to by name,
// so that one edit of a ".sty" file reaches every widget using a style. Styles are
// observable: a widget subscribes a listener and hears the value at once and on changes.
#pragma once

#include "engine/ui/ui_event.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ParamFile;
class UIColorStyle;
class UIFontStyle;
class UITextStyle;

class UIColorStyleChangedEvent : public UIEvent {
public:
    explicit UIColorStyleChangedEvent(const UIColorStyle* s) : style(s) {}
    const UIColorStyle* style;
};

class UIFontStyleChangedEvent : public UIEvent {
public:
    explicit UIFontStyleChangedEvent(const UIFontStyle* s) : style(s) {}
    const UIFontStyle* style;
};

class UITextStyleChangedEvent : public UIEvent {
public:
    UITextStyleChangedEvent(const UITextStyle* s, std::int32_t i) : style(s), id(i) {}
    const UITextStyle* style;
    std::int32_t id;
};

class UIStyleChangedEventListener : public UIEventListener {};

class UIColorStyleChangedEventListener : public UIStyleChangedEventListener {
public:
    virtual void onColorStyleChanged(UIColorStyleChangedEvent* event) = 0;
};

class UIFontStyleChangedEventListener : public UIStyleChangedEventListener {
public:
    virtual void onFontStyleChanged(UIFontStyleChangedEvent* event) = 0;
};

class UITextStyleChangedEventListener : public UIStyleChangedEventListener {
public:
    // The listener's answer is what UITextStyle::subscribe returns.
    virtual int onTextStyleChanged(UITextStyleChangedEvent* event) = 0;
};

class UIStyle {
public:
    struct ListenerRecord {
        UIStyleChangedEventListener* listener = nullptr;
        std::int32_t enabled = 1;
        std::int32_t id = -1;
    };

    UIStyle();
    virtual ~UIStyle();
    UIStyle(const UIStyle&) = delete;
    UIStyle& operator=(const UIStyle&) = delete;

    virtual void init(std::string_view name);
    // 1 when added, 0 when the listener (with the id, for text styles) is there already.
    virtual int addListener(const ListenerRecord& record);
    virtual void notifyListener(UIStyleChangedEventListener* listener) = 0;

    void unsubscribe(UIStyleChangedEventListener* listener);
    void setListenerEnabled(UIStyleChangedEventListener* listener, int on);

    const std::string& name() const { return name_; }
    int listenerCount() const { return int(records_.size()); }

protected:
    int findRecord(const UIStyleChangedEventListener* listener) const;

    std::string name_;
    std::vector<ListenerRecord> records_;
};

class UIColorStyle : public UIStyle {
public:
    void notifyListener(UIStyleChangedEventListener* listener) override;
    void subscribe(UIColorStyleChangedEventListener* listener);

    std::uint32_t color = 0xFFFFFFFFu;
};

class UIFontStyle : public UIStyle {
public:
    void notifyListener(UIStyleChangedEventListener* listener) override;
    void subscribe(UIFontStyleChangedEventListener* listener);

    std::string fontName; // at most 79 characters
    std::int32_t material = -1;
};

class UITextStyle : public UIStyle {
public:
    int addListener(const ListenerRecord& record) override;
    void notifyListener(UIStyleChangedEventListener* listener) override;
    int subscribe(UITextStyleChangedEventListener* listener, std::int32_t id);
    void unsubscribe(UITextStyleChangedEventListener* listener, std::int32_t id);
    // Tells every enabled listener whose entry of the table changed, then clears the marks
    // of every entry listened to.
    void notifyChanged(std::string_view tableName);

    std::string tableName; // at most 79 characters
};

class UIStyleSheet {
public:
    UIStyleSheet();
    virtual ~UIStyleSheet();
    UIStyleSheet(const UIStyleSheet&) = delete;
    UIStyleSheet& operator=(const UIStyleSheet&) = delete;

    // Reads "UI\<name>.sty"; a file that cannot be read leaves the sheet empty (0).
    int load(std::string_view name);
    // The same from a text in memory.
    int loadText(std::string_view text);

    UIColorStyle* findColorStyle(std::string_view name) const;
    UIFontStyle* findFontStyle(std::string_view name) const;
    UITextStyle* findTextStyle(std::string_view name) const;
    UIColorStyle* addColorStyle(std::string_view name, std::uint32_t color);
    UIFontStyle* addFontStyle(std::string_view name, std::string_view fontName,
                              std::string_view materialName);
    UITextStyle* addTextStyle(std::string_view name, std::string_view tableName);
    void notifyTextTableChanged(std::string_view tableName);

    int colorStyleCount() const { return int(colors_.size()); }
    int fontStyleCount() const { return int(fonts_.size()); }
    int textStyleCount() const { return int(texts_.size()); }

private:
    int loadFile(ParamFile& file);

    std::vector<std::unique_ptr<UIColorStyle>> colors_;
    std::vector<std::unique_ptr<UIFontStyle>> fonts_;
    std::vector<std::unique_ptr<UITextStyle>> texts_;
};

// Packs red, green, blue and alpha as 0xAARRGGBB.
std::uint32_t packUIColor(int red, int green, int blue, int alpha);

// A colour value: "style:<name>" names a colour style, looked up in the layer sheet (when
// given) and then the global sheet, else four integers "r,g,b,a". 1 when a colour was found;
// style receives the style of a reference.
int parseUIColor(std::string_view text, std::uint32_t* color, const UIStyleSheet* globalSheet,
                 const UIStyleSheet* layerSheet, const UIColorStyle** style);
// The font style of a "style:<name>" reference (layer sheet first); any other text leaves
// out unchanged. 1 when found.
int lookupUIStyle(std::string_view text, const UIStyleSheet* globalSheet, const UIStyleSheet* layerSheet,
                  UIFontStyle** out);
// The text style of a plain name (layer sheet first). 1 when found.
int lookupUITextStyle(std::string_view name, const UIStyleSheet* globalSheet, const UIStyleSheet* layerSheet,
                      UITextStyle** out);

} // namespace engine
