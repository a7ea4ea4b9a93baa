// Pages and page stacks: a page is a named set of layers shown together; each UI user has a
// stack of pages, the top one having the focus. Stack requests never act at once: each
// stack applies them at the start of the manager's next tick, pops first, then a removal
// by name, then the pushes in request order.
#pragma once

#include "engine/core/game_object.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ParamFile;
class UILayer;
class UILayout;
class UIManager;

enum : int { UITypePage = 14 };

// Bits of a page's top and not-top flags.
enum UIPageFlag : std::uint8_t { UIPageEnabled = 0x1, UIPageVisible = 0x2, UIPageEvents = 0x4 };

class UIPage {
public:
    explicit UIPage(UIManager& manager);
    virtual ~UIPage();
    UIPage(const UIPage&) = delete;
    UIPage& operator=(const UIPage&) = delete;

    // The virtual operations, in their order.
    virtual int load(std::string_view name, ParamFile& cfg);
    virtual void setName(std::string_view name);
    virtual void onLoaded();
    virtual void render();
    virtual void update(float dt);
    virtual void activate();
    virtual void deactivate();
    virtual void enableEvents();
    virtual void disableEvents();
    virtual void setTopState(int state);
    virtual void refresh();
    virtual void onNotify(int, int);
    virtual int getType() const;
    virtual bool isType(int type) const;
    virtual void onActivated();
    virtual void onDeactivated();

    // The layer of the i-th entry; null when its row names no loaded layer.
    UILayer* getLayer(int index) const;
    UILayout* getLayout(int index) const;
    int layerCount() const { return int(layerIndex_.size()); }
    int layerRow(int index) const;
    int layoutRow(int index) const;

    const std::string& name() const { return name_; }

    std::int32_t enabled = 0;
    std::int32_t visible = 0;
    std::int32_t eventsOn = 0;
    std::int32_t topState = 0;
    std::uint8_t notTopFlags = UIPageEnabled | UIPageVisible;
    std::uint8_t topFlags = UIPageEnabled | UIPageVisible;

protected:
    UIManager& manager_;
    std::string name_;
    std::vector<std::int32_t> layerIndex_;
    std::vector<std::int32_t> layoutIndex_;
};

class UIPageStack : public GameObject {
public:
    UIPageStack(UIManager& manager, int user);
    ~UIPageStack() override;

    int render3D() override;

    // Requests, applied by applyPending.
    void requestPush(UIPage* page);
    // With a name: marks that page of the effective stack for removal (null clears the
    // mark). Without: a pop, or the withdrawal of the latest unapplied push.
    void requestPop(int force, const char* name);
    void requestPopAll(int keepPending);

    // The effective stack: the pages the pending pops leave, then the pending pushes.
    UIPage* findEffective(std::string_view name) const;
    bool isOnEffective(const UIPage* page) const;
    int depth(int effective) const;
    // The page that got the top state in this call, or null.
    UIPage* applyPending();
    void updatePages(float dt);
    void clear();

    UIPage* top() const { return pages_.empty() ? nullptr : pages_.back(); }
    int count() const { return int(pages_.size()); }
    // From the top down.
    UIPage* pageAt(int fromTop) const;
    int pendingPops() const { return pendingPops_; }
    int pendingPushes() const { return int(pendingPushes_.size()); }
    int user() const { return user_; }

    std::int32_t updateOn = 1;
    std::int32_t renderOn = 1;

private:
    UIManager& manager_;
    UIPage* markedPage_ = nullptr;
    int user_;
    // The stack's pages, the top last.
    std::vector<UIPage*> pages_;
    std::vector<UIPage*> pendingPushes_;
    int pendingPops_ = 0;
};

} // namespace engine
