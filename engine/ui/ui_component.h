// The base of every widget of a layer, with the state all of them share (name, parent,
// local transform, visible, enabled, focusable, focused, selectable, selected), and the
// container that holds child components and fans most operations out to them.
#pragma once

#include "engine/core/math/matrix4.h"
#include "engine/ui/ui_event.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class StringPool;

// A component's name: its characters in the manager's name pool when the manager has one
// (the pool frees them all at once, so a name never gives its characters back), else in a
// copy of the component's own. It reads as a string view.
class UIName {
public:
    UIName() = default;
    UIName(const UIName&) = delete;
    UIName& operator=(const UIName&) = delete;
    void assign(std::string_view text, StringPool* pool);
    const char* c_str() const { return text_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    bool pooled() const { return pooled_; }
    operator std::string_view() const { return {text_, size_}; }
    // A copy, for the places that keep one.
    operator std::string() const { return {text_, size_}; }
    friend bool operator==(const UIName& a, std::string_view b) { return std::string_view(a) == b; }
    friend std::ostream& operator<<(std::ostream& out, const UIName& name) {
        return out << std::string_view(name);
    }

private:
    const char* text_ = "";
    std::size_t size_ = 0;
    bool pooled_ = false;
    std::string own_;
};

class ParamFile;
class UIComponentLayout;
class UIContainer;
class UILayer;

struct UIRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Component type codes of getType.
enum UIComponentType : int { UITypeComponent = 0, UITypeContainer = 1 };

class UIComponent : public UIInputEventListener {
public:
    UIComponent();
    ~UIComponent() override;
    UIComponent(const UIComponent&) = delete;
    UIComponent& operator=(const UIComponent&) = delete;

    // The virtual operations, in their order.
    void onInputPressed(UIInputEvent* event) override;
    void onInputReleased(UIInputEvent* event) override;
    virtual void setName(std::string_view name);
    virtual void onActivate();
    virtual void onDeactivate();
    virtual int isContainer() const;
    virtual UIComponent* findComponent(std::string_view name);
    virtual void getSize(float* w, float* h) const;
    virtual void setSize(float w, float h);
    virtual void getBounds(UIRect* out) const;
    virtual float getWidth() const;
    virtual float getHeight() const;
    virtual void getPosition(float* x, float* y) const;
    virtual void setPosition(float x, float y);
    virtual void getScreenPosition(float* x, float* y) const;
    virtual void refresh();
    virtual const Matrix4& getTransform() const;
    virtual void getWorldTransform(Matrix4* out) const;
    virtual void setTransform(const Matrix4* m);
    virtual void updateWorldTransform(const Matrix4* parentWorld);
    virtual void applyLayout(const UIComponentLayout* layout);
    virtual std::uint32_t getColor() const;
    virtual int getAlpha() const;
    virtual void setAlpha(int alpha);
    virtual void scaleAlpha(float factor);
    virtual void setColor(std::uint32_t argb);
    virtual void getColorVector(Vec3* out) const;
    virtual void setColorVector(const Vec3* rgba);
    virtual void setEnabled(int on);
    virtual void setVisible(int on);
    virtual void setFocusable(int on);
    virtual int focus(UIComponent* previous);
    virtual void setFocused(int on);
    virtual void setSelectable(int on);
    virtual int select(UIComponent* previous);
    virtual void setSelected(int on);
    virtual void enableEvents();
    virtual void disableEvents();
    virtual int getType() const;
    virtual void update(float dt);
    virtual void render();

    // Loading from the component's section; 0 when the component cannot be made (the factory
    // then drops it). The base reads nothing.
    virtual int load(std::string_view name, ParamFile& cfg, UILayer* layer);

    void updateIfEnabled(float dt) {
        if (enabled) update(dt);
    }
    bool isVisibleInTree() const;

    const UIName& name() const { return name_; }
    UIContainer* parent() const { return parent_; }

    std::int32_t visible = 1;
    std::int32_t enabled = 1;
    std::int32_t focusable = 1;
    std::int32_t focused = 0;
    std::int32_t selectable = 1;
    std::int32_t selected = 0;

protected:
    friend class UIContainer;
    UIContainer* parent_ = nullptr;
    alignas(16) Matrix4 local_ = IdentityMatrix4;
    UIName name_;
};

class UIContainer : public UIComponent {
public:
    UIContainer();
    ~UIContainer() override;

    void onInputPressed(UIInputEvent* event) override;
    void onInputReleased(UIInputEvent* event) override;
    void setName(std::string_view name) override;
    void onActivate() override;
    void onDeactivate() override;
    int isContainer() const override { return 1; }
    UIComponent* findComponent(std::string_view name) override;
    void getBounds(UIRect* out) const override;
    void getPosition(float* x, float* y) const override;
    void setPosition(float x, float y) override;
    void refresh() override;
    void setTransform(const Matrix4* m) override;
    void updateWorldTransform(const Matrix4* parentWorld) override;
    void applyLayout(const UIComponentLayout* layout) override;
    void setAlpha(int alpha) override;
    void scaleAlpha(float factor) override;
    void enableEvents() override;
    void disableEvents() override;
    int getType() const override { return UITypeContainer; }
    void update(float dt) override;
    void render() override;

    // The container's own operations, in their order. load creates the children that the
    // section's "component" keys name, through the manager's factory.
    int load(std::string_view name, ParamFile& cfg, UILayer* layer) override;
    virtual void addChild(UIComponent* child);
    virtual void removeChild(UIComponent* child);
    virtual void setEnabledAll(int on);
    virtual void setVisibleAll(int on, int recurse);
    virtual void setFocusedAll(int on);
    virtual void setSelectedAll(int on);
    virtual void setSelectableAll(int on);

    int childCount() const { return int(children_.size()); }
    UIComponent* getChild(int index) const;
    int getChildIndex(std::string_view name) const;
    UIComponent* findSelectedChild() const;

    // How deep containers may nest in one layer file.
    static constexpr int MaxDepth = 32;

protected:
    std::vector<UIComponent*> children_; // not owned: the layer owns every component
};

} // namespace engine
