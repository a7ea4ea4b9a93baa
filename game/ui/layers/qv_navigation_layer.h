// The bar of button hints at the foot of every page: up to NumButtons buttons, each the name
// of the key bound to an action and a short hint text, laid out from the right margin
// leftwards. Pages fill it in their navigation-bar step; a click on a button does what the
// key it shows does.
#pragma once

#include "game/ui/layers/qv_ui_layer_bases.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class UIComponent;
class UITextComponent;
} // namespace engine

namespace game {

class QvBaseNavigationLayer : public QvUILayer {
public:
    struct Button {
        int icon = 7;
        int text = -1;
        int code = -1;
        int enabled = 1;
    };
    // The control action whose binding an icon shows.
    static int iconAction(int icon);
    // The name of the key bound to an action for the first player; the game sets it.
    static inline std::function<std::string(int action)> bindingName;
    static constexpr std::uint32_t KeyColor = 0xFF8F4505u;

    QvBaseNavigationLayer();
    ~QvBaseNavigationLayer() override;

    int load(std::string_view name, engine::ParamFile& cfg) override;
    void onPageActivated() override;
    void onPageDeactivated() override;

    void setButtonCount(int n);
    void setButtonIcon(int i, int icon);
    void setButton(int index, int icon, const char* hint, int code);
    void insertButton(int index, int icon, const char* hint, int code);
    void removeButton(int i);
    const Button* getButton(int i) const;
    int buttonCount() const { return int(buttons_.size()); }
    int visibleCount() const { return visible_; }
    // The visible button whose key or hint text holds the point (interface pixels), or -1.
    int buttonAt(float x, float y) const;
    // The input code the key an icon shows gives (-1 for an icon without one).
    static int iconCode(int icon);
    // The input code a click on button i stands for (-1 for none): its icon's key's, else the
    // code the page stored.
    int clickCode(int i) const;
    // The texts a button shows now.
    std::string keyText(int i) const;
    std::string hintText(int i) const;
    float keyX(int i) const;
    float hintX(int i) const;

    float rightMargin = 615.0f, textHeight = 390.0f, iconHeight = 390.0f, iconTextSpacing = -10.0f,
          buttonSpacing = -10.0f, panelSpacing = 15.0f;
    // The right end of the band behind the hints.
    float panelRight = 640.0f;

private:
    struct Parts {
        engine::UIComponent* button = nullptr;
        engine::UITextComponent* key = nullptr;
        engine::UITextComponent* hint = nullptr;
    };
    void showHint(int i);
    void layOut();

    std::vector<Button> buttons_;
    std::vector<Parts> parts_;
    // The text id each button's hint shows, moved with its record.
    std::vector<std::string> hintNames_;
    engine::UIComponent* panel_ = nullptr;
    int visible_ = 0;
};

} // namespace game
