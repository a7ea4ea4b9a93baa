// The option rows: a text showing one option of a list, stepped with left and right (or up
// and down when vertical) past options switched off, with arrows beside it while selected.
#pragma once

#include "engine/ui/ui_text_component.h"
#include "game/ui/widgets/qv_ui_widget_support.h"

#include <string>
#include <string_view>
#include <vector>

namespace game {

// The text with arrows that the toggles and the spinner share.
class QvUIArrowText : public engine::UIMultiStateTextComponent, public QvUIInputEventListener {
public:
    static constexpr int Type = 10;
    int load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) override;
    int getType() const override { return Type; }
    engine::UIComponent* component() override { return this; }
    void setSelected(int on) override;
    // Shows or hides the arrows only (and only while selected); the text stays.
    void setVisible(int on) override;
    int onTextStyleChanged(engine::UITextStyleChangedEvent* event) override;

    // Places the "TextArrows" layer's arrows beside the text, shown while the widget and
    // its parents are visible; nothing without the layer or while neither selected nor
    // focused.
    void placeArrows();
    // The arrows' x for the text's justification (0 left, 1 centre, 2 right).
    static void arrowPositions(int justification, float x, float width, float* left, float* right);

    int leftRightSound = 0;
};

class QvUITextToggle : public QvUIArrowText {
public:
    int load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) override;
    void onInputPressed(engine::UIInputEvent* event) override;
    void refresh() override;

    virtual void selectRandom();
    virtual int getSelectedIndex() const { return selected_; }
    virtual const char* getSelectedText() const;
    virtual bool isSelectedText(std::string_view text) const;
    virtual void selectIndex(int index);
    virtual void selectByText(std::string_view text);
    // The localized text of the selected option's string id (a dynamic toggle's own text).
    virtual std::string getDisplayText() const;
    virtual void selectByDisplayText(std::string_view text);

    // +1 or -1, past disabled options, wrapping when allowed; one round at most.
    void step(int direction);
    void selectFirstEnabled();
    void selectIndexOrFirstEnabled(int index);
    void ensureSelectionEnabled();
    void setOptionEnabled(int index, int enabled);
    void setOptionEnabledByText(std::string_view text, int enabled);
    void setAllOptionsEnabled(int enabled);
    int countEnabledOptions() const;
    bool isOptionEnabled(int index) const;
    void clearOptions();
    void allocateOptions(int count);
    void setOptionText(int index, std::string_view text);
    // The caller's texts (kept by the caller), all enabled; the selection is not touched.
    void setOptions(const char* const* texts, int count);
    int optionCount() const { return count_; }
    const char* optionText(int index) const;

    int horizontal = 1;
    int allowWrap = 1;
    int defaultIndex = 0;

protected:
    // The text an option's id shows: its entry of the widget's text table.
    virtual std::string localize(const char* id) const;
    // The index of the first option whose text (or display text) matches; -1 for none.
    int findText(std::string_view text) const;

    int count_ = 0;
    std::vector<int> enabled_;
    std::vector<std::string> owned_;
    const char* const* borrowed_ = nullptr;
    int selected_ = 0;
};

// Options filled in at run time and shown as they are.
class QvUIDynamicTextToggle : public QvUITextToggle {
public:
    std::string getDisplayText() const override;
    void selectByDisplayText(std::string_view text) override { selectByText(text); }
};

} // namespace game
