#include "engine/ui/ui_manager.h"

#include "engine/audio/aural_scape.h"
#include "engine/audio/sound_interface.h"
#include "engine/core/data/data_access.h"
#include "engine/core/data/data_file.h"
#include "engine/core/data/localization.h"
#include "engine/core/data/param_file.h"
#include "engine/core/data/string_helpers.h"
#include "engine/core/data/string_table.h"
#include "engine/pc/xbox_camera.h"
#include "engine/render/render_string_tables.h"
#include "engine/ui/flash/swf_font.h"
#include "engine/ui/screen_text_font.h"
#include "engine/ui/ui_3d_scene.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_flash_component.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_mouse.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_page.h"
#include "engine/ui/ui_param_reading.h"
#include "engine/ui/ui_style.h"
#include "engine/ui/ui_user.h"
#include "engine/ui/ui_widget_factory.h"
#include "engine/world/search_node.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

UIManager* gCurrent = nullptr;

constexpr const char* UIFolder = "UI\\";

void warn(const char* format, const std::string& a, const std::string& b = {}) {
    platform::trace(platform::TraceLevel::Warning, "UI", format, a.c_str(), b.c_str());
}

// Sections of a page list that are not pages.
bool isReservedPageListSection(std::string_view name) {
    static constexpr const char* reserved[] = {"General", "Layouts",    "Layers",
                                               "Fonts",   "Animations", "Eng 16x9 Layouts"};
    return std::any_of(std::begin(reserved), std::end(reserved),
                       [&](const char* r) { return sameUIName(name, r); });
}

// Each section of a file once, in file order.
template <class Visit> void forEachSection(ParamFile& cfg, Visit visit) {
    const int count = cfg.sectionCount();
    char name[1024];
    for (int i = 0; i < count; ++i) {
        if (!cfg.sectionName(i, name, sizeof name) || !cfg.selectSection(name)) continue;
        if (cfg.section().sectionIndex() != i) continue; // an earlier section of that name
        visit(std::string(name));
    }
}

} // namespace

UIManager::UIManager(ScreenTextFontList* fonts) : fontFolder_(FontBaseFolder) {
    if (!fonts) {
        ownFonts_ = std::make_unique<ScreenTextFontList>();
        fonts = ownFonts_.get();
    }
    fontList_ = fonts;
}

UIManager::~UIManager() {
    users_.clear();
    textTables_.clear();
    unloadAll();
    for (UIPageStack* stack : stacks_) {
        stack->detach();
        stack->release();
    }
    stacks_.clear();
    // After the components, whose models leave its search node as they go.
    scene3D_.reset();
    if (gCurrent == this) gCurrent = nullptr;
}

std::int32_t UIManager::release() {
    // Unlinked first, the children the destructor frees are not freed by the tree's
    // release of the children as well.
    if (!isReleased() && getRefCount() == 1) unlinkOwnedChildren();
    return GameObject::release();
}

void UIManager::unlinkOwnedChildren() {
    for (UIPageStack* stack : stacks_)
        stack->detach();
    if (!scene3D_) return;
    for (GameObject* node : {static_cast<GameObject*>(scene3D_->searchNode()),
                             static_cast<GameObject*>(scene3D_->camera()), scene3D_->sceneRoot()})
        if (node && node->parent() == this) node->detach();
}

void UIManager::createSearchLists() {
    if (!scene3D_) scene3D_ = std::make_unique<UI3DScene>(*this);
    scene3D_->createSearchLists();
}

void UIManager::createCamera() {
    if (!scene3D_) scene3D_ = std::make_unique<UI3DScene>(*this);
    scene3D_->createCamera();
}

int UIManager::loadScene(std::string_view name) {
    return scene3D_ ? scene3D_->loadScene(name) : 0;
}

void UIManager::attachSceneObjects() {
    if (scene3D_) scene3D_->attachSceneObjects();
}

int UIManager::setUIScene(std::string_view name, int reloadMaterials, int reloadShaders) {
    if (!scene3D_) return 0;
    scene3D_->unloadScene();
    const int loaded = loadScene(name);
    if (loaded) scene3D_->adoptLoadedScene();
    if (reloadMaterials || reloadShaders) reloadGraphics(reloadMaterials, reloadShaders);
    return loaded;
}

void UIManager::unloadScene() {
    if (scene3D_) scene3D_->unloadScene();
}

UIManager* UIManager::instance() {
    return gCurrent;
}

int UIManager::init(int userCount) {
    gCurrent = this;
    pages_.reserve(64);
    stacks_.reserve(4);
    if (stacks_.empty()) addPageStack();
    users_.clear();
    for (int i = 0; i < std::clamp(userCount, 0, 16); ++i) {
        auto user = std::make_unique<UIUser>(input_);
        user->init();
        user->active = 0;
        users_.push_back(std::move(user));
    }
    createSearchLists();
    createCamera();
    textTables_.clear();
    // The menus' sounds play through the sound scape.
    if (SoundInterface* sound = SoundInterface::instance())
        if (AuralScape* scape = sound->auralScape()) scape->activate();
    return 1;
}

void UIManager::setInputSource(const UIInputSource* input) {
    input_ = input;
    for (auto& user : users_)
        user->setInputSource(input);
}

UIUser* UIManager::getUser(int index) const {
    return index >= 0 && index < userCount() ? users_[std::size_t(index)].get() : nullptr;
}

// The frame.

int UIManager::tick(float dt) {
    for (UIPageStack* stack : stacks_)
        if (UIPage* topped = stack->applyPending()) onPageTopped(topped);
    if (usersOn)
        for (auto& user : users_)
            user->update(dt);
    if (stacksUpdateOn == 1)
        for (UIPageStack* stack : stacks_)
            stack->updatePages(dt);
    return GameObject::tick(dt);
}

int UIManager::render3D() {
    rewindFlashRenderItems();
    refreshAllStyles();
    if (pendingBlit_) {
        blitFullScreen(pendingBlit_);
        pendingBlit_ = nullptr;
    }
    if (renderOn != 1) return 1;
    return GameObject::render3D();
}

int UIManager::keyDown(const InputEvent& event, const ControlState* control) {
    if (keysOn)
        for (auto& user : users_)
            user->onButtonDown(event, control);
    return GameObject::keyDown(event, control);
}

int UIManager::keyUp(const InputEvent& event, const ControlState* control) {
    if (keysOn)
        for (auto& user : users_)
            user->onButtonUp(event, control);
    return GameObject::keyUp(event, control);
}

void UIManager::onPageTopped(UIPage* page) {
    textEntry_ = UITextEntry::Off;
    if (!page) return;
    const std::string& name = page->name();
    if (mouse_) {
        mouse_->rightClickPending = 0;
        if (sameUIName(name, "champ continue")) mouse_->mouseEnabled = 1;
    }
    static constexpr const char* lettersPages[] = {"create profile", "save profile",     "cheat codes",
                                                   "record broken",  "in game keyboard", "customize rider"};
    if (std::any_of(std::begin(lettersPages), std::end(lettersPages),
                    [&](const char* p) { return sameUIName(name, p); }))
        textEntry_ = UITextEntry::LettersDigitsSpace;
    else if (sameUIName(name, "name or password keyboard")) {
        textEntry_ =
            fullCharacterSetRequest ? UITextEntry::Printable : UITextEntry::PrintableNoBangNoBackslash;
        fullCharacterSetRequest = false;
    } else if (sameUIName(name, "network chat"))
        textEntry_ = UITextEntry::Printable;
    else if (sameUIName(name, "network session name"))
        textEntry_ = networkConnectionMode() == 2 ? UITextEntry::Address : UITextEntry::Digits;
    else if (sameUIName(name, "network session password") ||
             sameUIName(name, "Network Session Password Join"))
        textEntry_ = UITextEntry::Digits;
}

bool UIManager::acceptsTypedCharacter(int c) const {
    const bool digit = c >= '0' && c <= '9';
    const bool printable = c >= 32 && c <= 126;
    switch (textEntry_) {
    case UITextEntry::Off:
        return false;
    case UITextEntry::LettersDigitsSpace:
        return digit || c == ' ' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    case UITextEntry::Printable:
        return printable;
    case UITextEntry::PrintableNoBangNoBackslash:
        return printable && c != '!' && c != '\\';
    case UITextEntry::Digits:
        return digit;
    case UITextEntry::Address:
        return digit || c == '.' || c == ':';
    }
    return false;
}

// Pages and stacks.

UIPage* UIManager::createPage(std::string_view, ParamFile&) {
    return new UIPage(*this);
}

UIPage* UIManager::findPage(std::string_view name) const {
    return getPage(getPageIndex(name));
}

UIPage* UIManager::getPage(int index) const {
    return index >= 0 && index < getPageCount() ? pages_[std::size_t(index)].get() : nullptr;
}

int UIManager::getPageIndex(std::string_view name) const {
    for (std::size_t i = 0; i < pages_.size(); ++i)
        if (sameUIName(pages_[i]->name(), name)) return int(i);
    return -1;
}

UIPageStack* UIManager::getPageStack(int user) const {
    return user >= 0 && user < getPageStackCount() ? stacks_[std::size_t(user)] : nullptr;
}

int UIManager::addPageStack() {
    auto* stack = new UIPageStack(*this, getPageStackCount());
    stacks_.push_back(stack);
    addChild(stack, EventAll);
    return getPageStackCount() - 1;
}

void UIManager::removePageStack(int index) {
    if (index == -1) index = getPageStackCount() - 1;
    UIPageStack* stack = getPageStack(index);
    if (!stack) return;
    stack->clear();
    stacks_.erase(stacks_.begin() + index);
    stack->detach();
    stack->release();
}

void UIManager::setStackUpdate(int on, int user) {
    if (UIPageStack* s = getPageStack(user)) s->updateOn = on;
}

void UIManager::setStackRender(int on, int user) {
    if (UIPageStack* s = getPageStack(user)) s->renderOn = on;
}

UIPage* UIManager::getTopPage(int user) const {
    UIPageStack* s = getPageStack(user);
    return s ? s->top() : nullptr;
}

bool UIManager::isPageOnStack(std::string_view pageName, int user) const {
    const UIPage* page = findPage(pageName);
    return page && isPageOnStack(page, user);
}

bool UIManager::isPageOnStack(const UIPage* page, int user) const {
    UIPageStack* s = getPageStack(user);
    return s && s->isOnEffective(page);
}

int UIManager::pushPage(std::string_view name, int user) {
    UIPage* page = findPage(name);
    UIPageStack* stack = getPageStack(user);
    if (!page || !stack) {
        // No page to put on the stack: the request is dropped.
        warn("no page %s to push%s", std::string(name));
        return 0;
    }
    stack->requestPush(page);
    return 1;
}

void UIManager::popPage(int user, int force, const char* name) {
    if (UIPageStack* s = getPageStack(user)) s->requestPop(force, name);
}

void UIManager::popAllPages(int user, int keepPending) {
    if (UIPageStack* s = getPageStack(user)) s->requestPopAll(keepPending);
}

bool UIManager::isInputFromUser(int controller) const {
    if (controller < 0 || controller >= 32) return false;
    return std::any_of(users_.begin(), users_.end(),
                       [&](const auto& u) { return u->active && (u->controllerMask() >> controller & 1u); });
}

void UIManager::unloadAll() {
    for (UIPageStack* stack : stacks_)
        stack->clear();
    pendingBlit_ = nullptr;
    releaseDefinitions();
}

void UIManager::releaseDefinitions() {
    pages_.clear();
    // The layers before the global sheet: their widgets may still listen to its styles.
    layers_.clear();
    styleSheet_.reset();
    layerTypes_.clear();
    layouts_.clear();
    for (const std::string& font : fonts_)
        fontList_->unloadFont(font.c_str());
    fonts_.clear();
    if (!currentFlashFont_.empty()) releaseFlashFontSet();
    currentFlashFont_.clear();
    releaseFlashTagManager();
    groups_.clear();
    animations_.clear();
}

// Registries.

int UIManager::findRow(const std::vector<std::string>& names, std::string_view name) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (sameUIName(names[i], name)) return int(i);
    return -1;
}

template <class Row> int UIManager::findNamedRow(const std::vector<Row>& rows, std::string_view name) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (sameUIName(rows[i].name, name)) return int(i);
    return -1;
}

int UIManager::addName(std::vector<std::string>& names, std::string_view name) {
    const int row = findRow(names, name);
    if (row >= 0) return row;
    names.emplace_back(name);
    return int(names.size()) - 1;
}

int UIManager::findLayerRow(std::string_view name) const {
    return findNamedRow(layers_, name);
}
int UIManager::findLayoutRow(std::string_view name) const {
    return findNamedRow(layouts_, name);
}
int UIManager::findFontRow(std::string_view name) const {
    return findRow(fonts_, name);
}
int UIManager::findAnimationRow(std::string_view name) const {
    return findRow(animations_, name);
}
int UIManager::findLayerTypeRow(std::string_view name) const {
    return findRow(layerTypes_, name);
}

UILayer* UIManager::layerAt(int row) const {
    return row >= 0 && row < layerRowCount() ? layers_[std::size_t(row)].layer.get() : nullptr;
}

UILayout* UIManager::layoutAt(int row) const {
    return row >= 0 && row < layoutRowCount() ? layouts_[std::size_t(row)].layout.get() : nullptr;
}

const std::string* UIManager::layoutOverride(int row) const {
    return row >= 0 && row < layoutRowCount() ? &layouts_[std::size_t(row)].overrideName : nullptr;
}

const UIResourceGroup* UIManager::findResourceGroup(std::string_view name) const {
    const int row = findNamedRow(groups_, name);
    return row >= 0 ? &groups_[std::size_t(row)].group : nullptr;
}

const std::string& UIManager::fontName(int row) const {
    static const std::string none;
    return row >= 0 && row < fontRowCount() ? fonts_[std::size_t(row)] : none;
}

const char* UIManager::languageLayoutCode(int language) {
    static constexpr const char* codes[] = {"Eng", "Fre", "Ger", "Ita", "Spa", "Bri"};
    return language >= 0 && language < 6 ? codes[language] : codes[0];
}

const char* UIManager::displayModeName(int mode) {
    static constexpr const char* names[] = {"480i",     "480p",      "480p_Widescreen", "720p",    "1080i",
                                            "PAL",      "PAL60",     "640X480",         "800X600", "1024X768",
                                            "1152X864", "1280X1024", "1600X1200"};
    return mode >= 0 && mode < 13 ? names[mode] : names[7];
}

const char* UIManager::aspectName(int aspectIndex) {
    static constexpr const char* names[] = {"1x1", "4x3", "16x9"};
    return aspectIndex >= 0 && aspectIndex < 3 ? names[aspectIndex] : names[1];
}

// Definition files.

int UIManager::loadUI(std::string_view name) {
    unloadAll();
    createFlashTagManager();
    const std::string base = std::string(UIFolder) + std::string(name);
    {
        ParamFile pages;
        if (pages.load(base + ".pag")) loadPages(pages);
    }
    {
        ParamFile groups;
        if (groups.load(base + ".lod")) loadResourceGroups(groups);
    }
    loadLayouts();
    return 1;
}

int UIManager::loadPages(ParamFile& cfg) {
    if (cfg.selectSection("General")) {
        const std::string sheet = readUIText(cfg, "StyleSheet", UINone, 79);
        if (!isUINone(sheet)) {
            styleSheet_ = std::make_unique<UIStyleSheet>();
            styleSheet_->load(sheet);
        }
    }
    for (const std::string& v : readRepeatedValues(cfg, "Layouts", "layout", 79))
        if (findLayoutRow(v) < 0) layouts_.push_back(LayoutRow{v, nullptr, {}, false});
    for (const std::string& v : readRepeatedValues(cfg, "Fonts", "font", 79))
        addName(fonts_, v);
    for (const std::string& v : readRepeatedValues(cfg, "Animations", "animation", 79))
        addName(animations_, v);
    for (const std::string& v : readRepeatedValues(cfg, "Layers", "layer", 319)) {
        const auto [layer, type] = splitUIPair(v);
        if (layer.empty() || findLayerRow(layer) >= 0) continue;
        layers_.push_back(LayerRow{layer, addName(layerTypes_, type), nullptr});
    }
    // A layer type is also the name of the layout read from its layer file.
    for (const std::string& type : layerTypes_)
        if (!type.empty() && findLayoutRow(type) < 0) layouts_.push_back(LayoutRow{type, nullptr, {}, true});

    const std::string lang = languageLayoutCode(language);
    const std::string mode = displayModeName(displayMode);
    const std::string shape = aspectName(aspect);
    for (const std::string& section :
         {lang + " " + mode + " " + shape + " Layouts", lang + " " + mode + " Layouts",
          lang + " " + shape + " Layouts", lang + " Layouts"}) {
        if (!cfg.selectSection(section)) continue;
        for (const std::string& v : readRepeatedValues(cfg, section, "layout", 319)) {
            const auto [layout, overrideName] = splitUIPair(v);
            const int row = findLayoutRow(layout);
            if (row >= 0) layouts_[std::size_t(row)].overrideName = overrideName.substr(0, 79);
        }
        break;
    }

    forEachSection(cfg, [&](const std::string& section) {
        if (isReservedPageListSection(section)) return;
        std::unique_ptr<UIPage> page(createPage(section, cfg));
        if (!page) return;
        page->load(section, cfg);
        pages_.push_back(std::move(page));
    });
    return 1;
}

int UIManager::loadResourceGroups(ParamFile& cfg) {
    forEachSection(cfg, [&](const std::string& section) {
        GroupRow row;
        row.name = section;
        UIResourceGroup& g = row.group;
        if (hasUIKey(cfg, "ResourceFile")) {
            std::string file = readUIText(cfg, "ResourceFile", "", 259);
            if (!isUINone(file)) {
                setFileExtension(file, ".res");
                g.resourceFile = file;
            }
        }
        const float megabytes = readParamFloat(cfg, "ResourceCacheSize", 1.5f);
        // Only sizes a cache can have; anything else keeps the default.
        if (megabytes > 0.0f && megabytes < 4096.0f) g.cacheSize = std::uint32_t(megabytes * 1048576.0f);
        if (hasUIKey(cfg, "flashfont")) {
            const std::string flash = readUIText(cfg, "flashfont", "", 259);
            if (!isUINone(flash)) g.flashFont = flash;
        }
        for (const std::string& v : readRepeatedValues(cfg, section, "layer", 79))
            g.layers.push_back(findLayerRow(v));
        for (const std::string& v : readRepeatedValues(cfg, section, "font", 79))
            g.fonts.push_back(findFontRow(v));
        for (const std::string& v : readRepeatedValues(cfg, section, "animation", 79))
            g.animations.push_back(findAnimationRow(v));
        if (findNamedRow(groups_, section) < 0) groups_.push_back(std::move(row));
    });
    return 1;
}

std::unique_ptr<UILayout> UIManager::readLayoutFile(const std::string& file, int fromLayoutFile) {
    ParamFile cfg;
    if (!cfg.load(file)) return nullptr;
    std::unique_ptr<UILayout> layout(createLayout());
    if (!layout) return nullptr;
    forEachSection(cfg, [&](const std::string& section) {
        if (sameUIName(section, "General")) {
            layout->viewport = viewportBits(readUIText(cfg, "Viewport", "viewport_full", 79));
            return;
        }
        if (!hasUIKey(cfg, "Type")) return;
        const std::string type = readUIText(cfg, "Type", UINone, 79);
        createComponentLayout(type, section, cfg, layout.get(), fromLayoutFile);
    });
    return layout;
}

void UIManager::loadLayouts() {
    for (LayoutRow& row : layouts_) {
        const int fromLayoutFile = row.fromLayer ? 0 : 1;
        const std::string file = std::string(UIFolder) + row.name + (row.fromLayer ? ".lyr" : ".lyt");
        std::unique_ptr<UILayout> base = readLayoutFile(file, fromLayoutFile);
        if (!base) continue;
        if (!row.overrideName.empty() && !isUINone(row.overrideName))
            if (std::unique_ptr<UILayout> over = readLayoutFile(UIFolder + row.overrideName + ".lyt", 1))
                while (over->count() > 0) {
                    std::unique_ptr<UIComponentLayout> entry = over->takeLayoutAt(0);
                    const int at = base->findLayoutIndex(entry->componentName);
                    if (at < 0) continue;
                    base->takeLayoutAt(at);
                    base->addLayout(std::move(entry));
                }
        row.layout = std::move(base);
    }
}

int UIManager::loadLayerFile(UILayer& layer, std::string_view layerName, std::string_view layerTypeName) {
    ParamFile cfg;
    const std::string file = std::string(UIFolder) + std::string(layerTypeName) + ".lyr";
    if (!cfg.load(file)) {
        warn("layer %s: %s cannot be read", std::string(layerName), file);
        layer.setName(layerName);
        return 0;
    }
    return layer.load(layerName, cfg);
}

int UIManager::loadResourceGroup(std::string_view name, int mountBundle, int reloadMaterials,
                                 int reloadShaders) {
    const int row = findNamedRow(groups_, name);
    if (row < 0) return 0;
    const UIResourceGroup group = groups_[std::size_t(row)].group;
    DataAccess* files = DataAccess::current();
    const std::string bundle = std::string(UIFolder) + group.resourceFile;
    const bool mounted = mountBundle && files && !group.resourceFile.empty() && files->mount(bundle);
    for (const std::int32_t font : group.fonts)
        if (font >= 0) fontList_->loadFont(fontName(font).c_str(), 0);
    if (!group.flashFont.empty()) {
        if (!currentFlashFont_.empty()) releaseFlashFontSet();
        std::string file = group.flashFont;
        removeFileExtension(file.data());
        file.resize(std::strlen(file.c_str()));
        currentFlashFont_ = fontFolder_ + file + ".fff";
        loadFlashFontSet(currentFlashFont_);
    }
    for (const std::int32_t layerRow : group.layers) {
        if (layerRow < 0 || layerRow >= layerRowCount() || layers_[std::size_t(layerRow)].layer) continue;
        LayerRow& l = layers_[std::size_t(layerRow)];
        const std::string type =
            l.type >= 0 && l.type < int(layerTypes_.size()) ? layerTypes_[std::size_t(l.type)] : "";
        l.layer.reset(createLayer(l.name, type));
    }
    if (reloadMaterials || reloadShaders) reloadGraphics(reloadMaterials, reloadShaders);
    if (mounted) files->unmount(bundle, false);
    return 1;
}

int UIManager::loadFlashFontSet(const std::string& file) {
    releaseFlashFontSet();
    flashFonts_ = std::make_unique<ui::SWFFontList>();
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!readDataFile(file, bytes)) {
        warn("the Flash font set %s cannot be read", file);
        return 0;
    }
    if (!flashFonts_->read(bytes, &error)) {
        warn("the Flash font set %s: %s", file, error);
        return 0;
    }
    return 1;
}

void UIManager::releaseFlashFontSet() {
    flashFonts_.reset();
}

std::string UIManager::layerTypeAt(int row) const {
    if (row < 0 || row >= layerRowCount()) return {};
    const std::int32_t type = layers_[std::size_t(row)].type;
    return type >= 0 && type < std::int32_t(layerTypes_.size()) ? layerTypes_[std::size_t(type)]
                                                                : std::string();
}

int UIManager::unloadResourceGroup(std::string_view name) {
    const int row = findNamedRow(groups_, name);
    if (row < 0) return 0;
    const UIResourceGroup& group = groups_[std::size_t(row)].group;
    for (const std::int32_t layerRow : group.layers)
        if (layerRow >= 0 && layerRow < layerRowCount()) layers_[std::size_t(layerRow)].layer.reset();
    for (const std::int32_t font : group.fonts)
        if (font >= 0) fontList_->unloadFont(fontName(font).c_str());
    if (!group.flashFont.empty() && !currentFlashFont_.empty()) {
        releaseFlashFontSet();
        currentFlashFont_.clear();
    }
    return 1;
}

// Factories.

std::string UIManager::componentType(std::string_view name, ParamFile& cfg) {
    if (!cfg.selectSection(name)) return UINone;
    return readUIText(cfg, "Type", UINone, 79);
}

std::unique_ptr<UIComponent> UIManager::makeComponent(std::string_view typeName) {
    if (sameUIName(typeName, "UIContainer")) return std::make_unique<UIContainer>();
    if (sameUIName(typeName, "UIFlashComponent")) return std::make_unique<UIFlashComponent>();
    return makeWidget(typeName);
}

UIComponent* UIManager::createComponent(std::string_view name, ParamFile& cfg, UILayer* layer) {
    const std::string type = componentType(name, cfg);
    std::unique_ptr<UIComponent> component = makeComponent(type);
    if (!component) {
        warn("component %s: no component of type %s", std::string(name), type);
        return nullptr;
    }
    return adoptComponent(std::move(component), name, cfg, layer);
}

UIComponent* UIManager::adoptComponent(std::unique_ptr<UIComponent> component, std::string_view name,
                                       ParamFile& cfg, UILayer* layer) {
    if (!component) return nullptr;
    if (!layer) {
        warn("component %s: no layer to belong to%s", std::string(name));
        return nullptr;
    }
    creating_.emplace_back(name);
    cfg.selectSection(name);
    const int loaded = component->load(name, cfg, layer);
    creating_.pop_back();
    if (!loaded) {
        warn("component %s of layer %s does not load", std::string(name), layer->name());
        // Children it made before it failed stay with the layer, without their container.
        if (auto* container = dynamic_cast<UIContainer*>(component.get()))
            while (container->childCount() > 0)
                container->removeChild(container->getChild(0));
        return nullptr;
    }
    UIComponent* out = component.get();
    if (!layer->hasComponent(out)) layer->addComponent(std::move(component));
    return out;
}

UIComponent* UIManager::createChildComponent(UIContainer& parent, std::string_view childName, ParamFile& cfg,
                                             UILayer* layer) {
    if (std::any_of(creating_.begin(), creating_.end(),
                    [&](const std::string& n) { return sameUIName(n, childName); })) {
        warn("component %s lists %s, which contains it: the cycle is cut", parent.name(),
             std::string(childName));
        return nullptr;
    }
    if (int(creating_.size()) >= MaxComponentDepth) {
        warn("component %s: containers nest deeper than the limit at %s", parent.name(),
             std::string(childName));
        return nullptr;
    }
    return createComponent(childName, cfg, layer);
}

void UIManager::createComponentLayout(std::string_view typeName, std::string_view sectionName, ParamFile& cfg,
                                      UILayout* layout, int) {
    if (!layout) return;
    auto is = [&](std::initializer_list<const char*> names) {
        return std::any_of(names.begin(), names.end(),
                           [&](const char* n) { return sameUIName(typeName, n); });
    };
    std::unique_ptr<UIComponentLayout> entry;
    if (is({"UIIconComponent", "UIMultiStateIconComponent", "UIAnimatedIconComponent"}))
        entry = std::make_unique<UIIconComponentLayout>(sectionName);
    else if (is({"UITextComponent", "UIMultiStateTextComponent", "UIMultiLineTextComponent",
                 "UIMultiStateMultiLineTextComponent"}))
        entry = std::make_unique<UITextComponentLayout>(sectionName);
    else if (is({"UIScrollingListContainer"}))
        entry = std::make_unique<UIScrollingListContainerLayout>(sectionName);
    else if (is({"UIFlashComponent"}))
        entry = std::make_unique<UIFlashComponentLayout>(sectionName);
    else if (is({"UI3DComponent", "UIAnimated3DComponent", "UIStatic3DComponent",
                 "UIStaticSceneModelComponent", "UIAnimatedToyComponent"}))
        entry = std::make_unique<UI3DComponentLayout>(sectionName);
    else if (is({"UIScreenSpaceStatic3DComponent", "UIScreenSpaceAnimated3DComponent"}))
        entry = std::make_unique<UIScreenSpace3DComponentLayout>(sectionName);
    else if (is({"UIContainer", "UIListContainer", "UIMultiColumnListContainer"}))
        entry = std::make_unique<UIContainerLayout>(sectionName);
    else if (is({"UICursorComponent"}))
        entry = std::make_unique<UIIconComponentLayout>(sectionName);
    else
        entry = std::make_unique<UIComponentLayout>(sectionName);
    cfg.selectSection(sectionName);
    entry->load(cfg);
    layout->addLayout(std::move(entry));
}

UILayout* UIManager::createLayout() {
    auto* layout = new UILayout();
    layout->init();
    return layout;
}

// Text tables.

int UIManager::loadTextTables(std::string_view listFile, int flag) {
    DataAccess* files = DataAccess::current();
    std::string bundle(listFile);
    setFileExtension(bundle, ".res");
    const bool mounted = files && files->mount(bundle);
    textTables_.clear();
    StringTable names(0, false, 16, 16, 1024, 1024);
    const std::string list(listFile);
    names.load(list.c_str());
    for (int row = 0; row < names.rowCount(); ++row) {
        TextTableRow t;
        t.name = names.name(row);
        t.texts = std::make_unique<Localization>();
        t.texts->loadKeys(t.name.c_str());
        t.texts->loadTexts(language, flag);
        textTables_.push_back(std::move(t));
    }
    if (mounted) files->unmount(bundle, false);
    return textTableCount();
}

Localization* UIManager::findTextTable(std::string_view name) const {
    return getTextTableAt(findTextTableIndex(name));
}

Localization* UIManager::getTextTableAt(int index) const {
    return index >= 0 && index < textTableCount() ? textTables_[std::size_t(index)].texts.get() : nullptr;
}

int UIManager::findTextTableIndex(std::string_view name) const {
    return findNamedRow(textTables_, name);
}

const std::string& UIManager::textTableName(int index) const {
    static const std::string none;
    return index >= 0 && index < textTableCount() ? textTables_[std::size_t(index)].name : none;
}

const std::string& UIManager::fontFolder() const {
    return fontFolder_;
}

void UIManager::setLanguage(int index, int reloadTextures, int keepFonts) {
    language = std::clamp(index, 0, 5);
    if (keepFonts) return;
    fontFolder_ = std::string(FontBaseFolder) + Localization::languageCode(language) + "\\";
    fontList_->setFontFolder(fontFolder_);
    fontList_->reloadAll();
    if (reloadTextures == 1)
        if (RenderStringTables* tables = RenderStringTables::current()) tables->textures.reloadTextures();
    for (TextTableRow& t : textTables_) {
        t.texts->loadTexts(language, 1);
        // Every text may differ in the new language: each widget reads its own again.
        for (int i = 0; i < t.texts->entryCount(); ++i)
            t.texts->entry(i)->flags |= Localization::Changed;
        refreshStyles(t.name);
    }
}

void UIManager::refreshStyles(std::string_view tableName) {
    if (styleSheet_) styleSheet_->notifyTextTableChanged(tableName);
    for (const LayerRow& row : layers_)
        if (row.layer && row.layer->styleSheet()) row.layer->styleSheet()->notifyTextTableChanged(tableName);
}

void UIManager::refreshAllStyles() {
    for (const TextTableRow& t : textTables_)
        refreshStyles(t.name);
}

} // namespace engine
