// The one object of the data-driven interface: a node of the object tree that owns the
// loaded pages, one page stack per UI user, the users, the registries of layers, layouts,
// fonts, resource groups, text tables and animations that the definition files fill, and
// the global style sheet. The game layer derives it to create its own pages, layers,
// components and layouts and falls back to the framework's for the rest.
#pragma once

#include "engine/core/game_object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Surface;
}

namespace ui {
class SWFFontList;
}

namespace engine {

class Localization;
class ParamFile;
class ScreenTextFontList;
class StringPool;
class StringTable;
class UI3DScene;
class UIComponent;
class UIContainer;
class UIInputSource;
class UIMouse;
class UILayer;
class UILayout;
class UIPage;
class UIPageStack;
class UIStyleSheet;
class UIUser;
class UIVideoManager;

// A resource group of the ".lod" file: layers, fonts and a Flash font loaded together.
struct UIResourceGroup {
    std::vector<std::int32_t> layers;     // rows of the layer registry, -1 for an unknown name
    std::vector<std::int32_t> fonts;      // rows of the font registry
    std::string resourceFile;             // with ".res"; empty for none
    std::uint32_t cacheSize = 1572864;    // bytes
    std::string flashFont;                // empty for none
    std::vector<std::int32_t> animations; // rows of the animation registry
};

// Which typed characters a page that takes text lets through.
enum class UITextEntry : std::uint8_t {
    Off,
    LettersDigitsSpace,
    Printable,
    PrintableNoBangNoBackslash,
    Digits,
    // A host's address: digits, its dots, the colon before a port.
    Address,
};

class UIManager : public GameObject {
public:
    // fonts: the game's bitmap font list; without one the manager keeps its own.
    explicit UIManager(ScreenTextFontList* fonts = nullptr);
    // A subclass whose pages or layers reach its own members calls unloadAll in its own
    // destructor, so that they go while it still lives.
    ~UIManager() override;
    // The destructor takes down the page stacks and the scene's nodes itself, in its own
    // order, whether the manager is deleted or let go by its last release.
    std::int32_t release() override;

    // The manager that last ran init and still lives, or null.
    static UIManager* instance();

    int tick(float dt) override;
    int render3D() override;
    int keyUp(const InputEvent& event, const ControlState* control) override;
    int keyDown(const InputEvent& event, const ControlState* control) override;

    // The manager's own operations, in their order.
    virtual int init(int userCount);
    virtual UIPage* createPage(std::string_view name, ParamFile& cfg);
    virtual UILayer* createLayer(std::string_view layerName, std::string_view layerTypeName) = 0;
    // The framework's component factory: reads the section's "Type", makes and loads the
    // component and lists it in the layer. Null for a type it does not know.
    virtual UIComponent* createComponent(std::string_view name, ParamFile& cfg, UILayer* layer);
    virtual void createComponentLayout(std::string_view typeName, std::string_view sectionName,
                                       ParamFile& cfg, UILayout* layout, int fromLayoutFile);
    virtual int loadUI(std::string_view name);
    virtual int loadPages(ParamFile& cfg);
    virtual int loadResourceGroups(ParamFile& cfg);
    virtual int pushPage(std::string_view name, int user);
    virtual bool isInputFromUser(int controller) const;
    virtual UILayout* createLayout();
    // The interface's 3D scene: its search lists, then its camera, made by init.
    virtual void createCamera();
    virtual void createSearchLists();
    virtual int loadScene(std::string_view name);
    virtual void attachSceneObjects();
    int setUIScene(std::string_view name, int reloadMaterials, int reloadShaders);
    void unloadScene();
    UI3DScene* scene3D() const { return scene3D_.get(); }

    // Pages and stacks.
    UIPage* findPage(std::string_view name) const;
    UIPage* getPage(int index) const;
    int getPageIndex(std::string_view name) const;
    int getPageCount() const { return int(pages_.size()); }
    int getPageStackCount() const { return int(stacks_.size()); }
    UIPageStack* getPageStack(int user) const;
    int addPageStack();
    void removePageStack(int index);
    void setStackUpdate(int on, int user);
    void setStackRender(int on, int user);
    UIPage* getTopPage(int user) const;
    bool isPageOnStack(std::string_view pageName, int user) const;
    bool isPageOnStack(const UIPage* page, int user) const;
    void popPage(int user, int force, const char* name);
    void popAllPages(int user, int keepPending);
    void setPendingBlit(platform::Surface* surface) { pendingBlit_ = surface; }
    platform::Surface* pendingBlit() const { return pendingBlit_; }
    // The video manager that plays the pages' movies; not owned.
    void setVideoManager(UIVideoManager* videos) { videoManager_ = videos; }
    UIVideoManager* videoManager() const { return videoManager_; }
    void unloadAll();

    // Definition files.
    void loadLayouts();
    int loadResourceGroup(std::string_view name, int mountBundle, int reloadMaterials, int reloadShaders);
    int unloadResourceGroup(std::string_view name);
    // Loads a layer of the given type from "UI\<type>.lyr"; the game's createLayer uses it.
    int loadLayerFile(UILayer& layer, std::string_view layerName, std::string_view layerTypeName);

    // Registries.
    int findLayerRow(std::string_view name) const;
    int findLayoutRow(std::string_view name) const;
    int findFontRow(std::string_view name) const;
    int findAnimationRow(std::string_view name) const;
    int findLayerTypeRow(std::string_view name) const;
    UILayer* layerAt(int row) const;
    UILayer* findLayer(std::string_view name) const { return layerAt(findLayerRow(name)); }
    UILayout* layoutAt(int row) const;
    UILayout* findLayout(std::string_view name) const { return layoutAt(findLayoutRow(name)); }
    const std::string* layoutOverride(int row) const;
    const UIResourceGroup* findResourceGroup(std::string_view name) const;
    // The Flash font set of the last group loaded with one; null for none.
    const ui::SWFFontList* flashFonts() const { return flashFonts_.get(); }
    // The type of the layer registry's row (its layer file is "UI\<type>.lyr"); empty for none.
    std::string layerTypeAt(int row) const;
    int layerRowCount() const { return int(layers_.size()); }
    int layoutRowCount() const { return int(layouts_.size()); }
    int fontRowCount() const { return int(fonts_.size()); }
    int animationRowCount() const { return int(animations_.size()); }
    int resourceGroupCount() const { return int(groups_.size()); }
    const std::string& fontName(int row) const;

    // Text tables.
    int loadTextTables(std::string_view listFile, int flag);
    Localization* findTextTable(std::string_view name) const;
    Localization* getTextTableAt(int index) const;
    int findTextTableIndex(std::string_view name) const;
    int textTableCount() const { return int(textTables_.size()); }
    const std::string& textTableName(int index) const;
    void setLanguage(int index, int reloadTextures, int keepFonts);
    // The global sheet and every layer's sheet re-read the texts of that table.
    void refreshStyles(std::string_view tableName);
    void refreshAllStyles();
    // "Font\" until a language is set, then "Font\<code>\".
    const std::string& fontFolder() const;

    // Component creation with the guard against a section that lists itself, directly or
    // through others, and against nesting without end.
    UIComponent* createChildComponent(UIContainer& parent, std::string_view childName, ParamFile& cfg,
                                      UILayer* layer);

    UIStyleSheet* styleSheet() const { return styleSheet_.get(); }
    ScreenTextFontList& fontList() const { return *fontList_; }
    int userCount() const { return int(users_.size()); }
    UIUser* getUser(int index) const;
    void setInputSource(const UIInputSource* input);
    // The text entry that the page last given the top state asks for.
    UITextEntry textEntry() const { return textEntry_; }
    bool acceptsTypedCharacter(int character) const;
    // The stack the race world draws over stack 0 with, or -1.
    int overlayStack() const { return overlayStack_; }
    void setOverlayStack(int index) { overlayStack_ = index; }
    // The mouse pointer in the 640 x 480 interface space, as the mouse last saw it; the
    // Flash movies' buttons test it when they draw. Inactive while the mouse is off.
    struct Pointer {
        float x = 0, y = 0;
        bool down = false;
        bool active = false;
    };
    void setPointer(float x, float y, bool down) { pointer_ = {x, y, down, true}; }
    void clearPointer() { pointer_ = {}; }
    const Pointer& pointer() const { return pointer_; }
    // The mouse whose state a topped page resets; null for none.
    void setMouse(UIMouse* mouse) { mouse_ = mouse; }
    UIMouse* mouse() const { return mouse_; }
    static const char* languageLayoutCode(int language);
    static const char* displayModeName(int mode);
    static const char* aspectName(int aspect);

    std::int32_t renderOn = 1;
    // Each layer drawn whole before the next (the queue flushed after it), so that a page over
    // another hides it where it draws, texts and all; off, every layer's texts draw after
    // every panel, by their passes.
    bool drawByLayer = false;
    std::int32_t stacksUpdateOn = 1;
    // When set (by the game layer, which owns it), component names take their characters
    // from it.
    StringPool* namePool = nullptr;
    std::int32_t language = 0;
    std::int32_t usersOn = 1;
    std::int32_t keysOn = 1;
    // The video settings' display mode (0-12) and aspect (0-2) pick the layout overrides.
    std::int32_t displayMode = 7;
    std::int32_t aspect = 1;
    // One-shot request of the game layer: the next name-or-password keyboard takes every
    // printable character.
    bool fullCharacterSetRequest = false;

    static constexpr int MaxComponentDepth = 32;

protected:
    // Lists a made component in its layer after loading it; null (and the component gone)
    // when it does not load or has no layer to belong to.
    UIComponent* adoptComponent(std::unique_ptr<UIComponent> component, std::string_view name, ParamFile& cfg,
                                UILayer* layer);
    // The "Type" of a component section, "*none*" when missing.
    static std::string componentType(std::string_view name, ParamFile& cfg);
    // The framework's types by name; null for others.
    virtual std::unique_ptr<UIComponent> makeComponent(std::string_view typeName);
    virtual void onPageTopped(UIPage* page);
    // First of every draw: the Flash player's per-frame render items start over.
    virtual void rewindFlashRenderItems() {}
    // The race-setup record's network connection mode, which the session-name page reads.
    virtual int networkConnectionMode() const { return 0; }
    // The Flash font set of a group, read from the font folder; the Flash player's. A file
    // that cannot be read or is damaged leaves the set empty, with a warning.
    virtual int loadFlashFontSet(const std::string& file);
    virtual void releaseFlashFontSet();
    // The Flash player's tag manager, made by loadUI when there is none and released with
    // the interface.
    virtual void createFlashTagManager() {}
    virtual void releaseFlashTagManager() {}
    virtual void reloadGraphics(int /*materials*/, int /*shaders*/) {}
    virtual void blitFullScreen(platform::Surface*) {}

private:
    struct LayerRow {
        std::string name;
        std::int32_t type = -1;
        std::unique_ptr<UILayer> layer;
    };
    struct LayoutRow {
        std::string name;
        std::unique_ptr<UILayout> layout;
        std::string overrideName;
        bool fromLayer = false;
    };
    struct GroupRow {
        std::string name;
        UIResourceGroup group;
    };
    struct TextTableRow {
        std::string name;
        std::unique_ptr<Localization> texts;
    };

    static int findRow(const std::vector<std::string>& names, std::string_view name);
    template <class Row> static int findNamedRow(const std::vector<Row>& rows, std::string_view name);
    static int addName(std::vector<std::string>& names, std::string_view name);
    std::unique_ptr<UILayout> readLayoutFile(const std::string& file, int fromLayoutFile);
    void releaseDefinitions();
    void unlinkOwnedChildren();

    Pointer pointer_;
    UIMouse* mouse_ = nullptr;
    std::unique_ptr<UI3DScene> scene3D_;
    std::unique_ptr<ScreenTextFontList> ownFonts_;
    ScreenTextFontList* fontList_;
    std::unique_ptr<UIStyleSheet> styleSheet_;
    std::vector<std::unique_ptr<UIPage>> pages_;
    std::vector<UIPageStack*> stacks_; // children of the manager
    std::vector<std::unique_ptr<UIUser>> users_;
    const UIInputSource* input_ = nullptr;
    platform::Surface* pendingBlit_ = nullptr;
    UIVideoManager* videoManager_ = nullptr;

    std::vector<LayerRow> layers_;
    std::vector<std::string> layerTypes_;
    std::vector<LayoutRow> layouts_;
    std::vector<std::string> fonts_;
    std::vector<GroupRow> groups_;
    std::vector<TextTableRow> textTables_;
    std::vector<std::string> animations_;
    std::string fontFolder_;
    std::string currentFlashFont_;
    // The glyph fonts the movies' named fonts draw with, while their group is loaded.
    std::unique_ptr<ui::SWFFontList> flashFonts_;

    // The sections whose components are being made, outermost first.
    std::vector<std::string> creating_;
    UITextEntry textEntry_ = UITextEntry::Off;
    int overlayStack_ = -1;
};

} // namespace engine
