// A layer: a named tree of components drawn as one unit (a menu panel, a navigation bar,
// a HUD overlay). It owns every component made for it and applies a layout to them each
// time a page that shows it becomes active.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ParamFile;
class UIComponent;
class UILayout;
class UIPage;
class UIStyleSheet;

enum : int { UITypeLayer = 3 };

class UILayer {
public:
    UILayer();
    // Deletes every component, children before their containers.
    virtual ~UILayer();
    UILayer(const UILayer&) = delete;
    UILayer& operator=(const UILayer&) = delete;

    // The virtual operations, in their order.
    virtual int load(std::string_view name, ParamFile& cfg);
    virtual void setName(std::string_view name);
    virtual void update(float dt);
    virtual void render();
    virtual void onPageActivated();
    virtual void onPageDeactivated();
    virtual void activate();
    virtual void deactivate();
    virtual void enableEvents();
    virtual void disableEvents();
    virtual void setTopState(int state);
    virtual void setEnabled(int on);
    virtual int isEnabled() const;
    virtual void setVisible(int on);
    virtual int isVisible() const;
    virtual void applyLayout(UILayout* layout);
    virtual int onCursorClick(float x, float y);
    virtual void refresh();
    virtual int getType() const;

    // The first component of the list with that name, nested ones included.
    UIComponent* findComponent(std::string_view name) const;
    // Takes ownership; the factory lists each component once.
    void addComponent(std::unique_ptr<UIComponent> component);
    bool hasComponent(const UIComponent* component) const;
    int componentCount() const { return int(components_.size()); }
    UIComponent* componentAt(int index) const;

    const std::string& name() const { return name_; }
    UIComponent* root() const { return root_; }
    UIPage* page() const { return page_; }
    void setPage(UIPage* page) { page_ = page; }
    UIStyleSheet* styleSheet() const { return styleSheet_.get(); }
    std::int32_t viewport() const { return viewport_; }

protected:
    UIComponent* root_ = nullptr;
    std::string name_;
    UIPage* page_ = nullptr;
    std::vector<std::unique_ptr<UIComponent>> components_;
    std::unique_ptr<UIStyleSheet> styleSheet_;
    std::int32_t viewport_ = 16;
};

} // namespace engine
