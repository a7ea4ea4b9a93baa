#include "game/ui/widgets/qv_ui_sub_tree.h"

#include "engine/core/data/param_file.h"
#include "engine/render/render_string_tables.h"
#include "engine/ui/screen_text_font.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_param_reading.h"
#include "engine/world/velmiran_object.h"
#include "game/shell/catalogues/qv_assets.h"
#include "game/shell/catalogues/qv_vehicle_models.h"
#include "game/shell/catalogues/qv_vehicle_stand.h"
#include "game/shell/qv_settings.h"
#include "game/shell/race_setup.h"
#include "game/shell/world/qv_name_textures.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/layers/qv_background_layers.h"

#include <algorithm>
#include <cstdio>

namespace game {
namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = engine::lowerNameChar(c);
    return out;
}

bool containsNoCase(std::string_view text, std::string_view part) {
    return lower(text).find(lower(part)) != std::string::npos;
}

} // namespace

std::string qvRootObjectName(std::string_view file) {
    const std::size_t slash = file.find_last_of("/\\");
    if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
    if (const std::size_t dot = file.find_last_of('.'); dot != std::string_view::npos)
        file = file.substr(0, dot);
    const std::string name = lower(file);
    if (name.starts_with("atv_") || name.starts_with("atvs_") ||
        name.find("250q_atv_chasis") != std::string::npos)
        return "250q_atv_chasis";
    return "Bike";
}

// Sub-tree.

UISubTree::~UISubTree() {
    clear();
}

int UISubTree::load(std::string_view name, engine::ParamFile& cfg, engine::UILayer*) {
    setName(name);
    cfg.selectSection(name);
    autoLoad = engine::readParamInt(cfg, "AutoLoad", 1);
    geometryDirectory = engine::readUIText(cfg, "GeometryContentDirectory", "", 259);
    textureDirectory = engine::readUIText(cfg, "TextureContentDirectory", "", 259);
    animationDirectory = engine::readUIText(cfg, "AnimationContentDirectory", "", 259);
    listenToAnalogStick = engine::readParamInt(cfg, "ListenToAnalogStick", 0);
    if (autoLoad) {
        const std::string sub = engine::readUIText(cfg, "SUB", "", 259);
        const std::string mcf = engine::readUIText(cfg, "MCF", "", 259);
        if (!sub.empty()) loadSubTree(sub, mcf);
        cfg.selectSection(name);
    }
    return 1;
}

int UISubTree::loadSubTree(const std::string& fileName, std::string mcf) {
    engine::ParamFile file;
    if (!file.load(fileName)) return 0;
    return readSubTree(file, std::move(mcf));
}

int UISubTree::readSubTree(engine::ParamFile& file, std::string mcf) {
    bool fromObjects = false;
    if (mcf.empty() && file.selectSection("Objects")) {
        mcf = engine::readUIText(file, "MCF", "", 259);
        fromObjects = true;
    }
    auto root = std::make_unique<engine::UIAnimated3DComponent>();
    if (!geometryDirectory.empty()) root->setGeometryDirectory(geometryDirectory);
    if (!textureDirectory.empty()) root->setTextureDirectory(textureDirectory);
    if (!animationDirectory.empty()) root->setAnimationDirectory(animationDirectory);
    char rootName[600];
    std::snprintf(rootName, sizeof rootName, "%s - %s", std::string(name()).c_str(), mcf.c_str());
    root->init(rootName, mcf, nullptr, nullptr, nullptr, 1, 1);
    setRoot(std::move(root));
    // A tree with its own motion controller keeps the name its model gave, unless the
    // file's last section names one.
    if (!fromObjects && file.sectionCount() > 0) {
        char last[128];
        if (file.sectionName(file.sectionCount() - 1, last, sizeof last)) file.selectSection(last);
    }
    if (engine::hasUIKey(file, "RootObjectName"))
        rootObjectName = engine::readUIText(file, "RootObjectName", "", 79);

    const int count = file.selectSection("Objects")
                          ? std::clamp(engine::readParamInt(file, "NumberOfSubObjects", 0), 0, 64)
                          : 0;
    for (int k = 1; k <= count; ++k) {
        char section[32];
        std::snprintf(section, sizeof section, "SubObject%d", k);
        if (!file.selectSection(section)) continue;
        const std::string slt = engine::readUIText(file, "SLT", "", 259);
        const std::string placement = engine::readUIText(file, "Placement", "Bike", 79);
        auto part = std::make_unique<UISubObject>();
        if (!geometryDirectory.empty()) part->setGeometryDirectory(geometryDirectory);
        if (!textureDirectory.empty()) part->setTextureDirectory(textureDirectory);
        char partName[600];
        std::snprintf(partName, sizeof partName, "%s - %s", std::string(name()).c_str(), slt.c_str());
        part->init(partName, slt, nullptr, nullptr, nullptr, 1, 1);
        part->setEnabled(1);
        part->setVisible(1);
        if (!engine::sameUIName(placement, "Bike")) part->placement = placement;
        addSubObject(std::move(part));
    }

    currentMaterials.clear();
    baseMaterials.clear();
    const std::vector<std::string> slots =
        engine::readRepeatedValues(file, "Base Materials", "Material", 259);
    for (const std::string& slot : slots) {
        const std::string base = textureDirectory + slot;
        baseMaterials.push_back(base);
        currentMaterials.push_back(base);
        if (!file.selectSection("Material Changes") || !engine::hasUIKey(file, slot)) continue;
        const std::string change = textureDirectory + engine::readUIText(file, slot, "", 259);
        if (change != base) {
            replaceMaterial(base, change);
            currentMaterials.back() = change;
        }
    }
    return 1;
}

void UISubTree::setRoot(std::unique_ptr<engine::UI3DComponent> root) {
    attachRoot(root.get());
    ownedRoot_ = std::move(root);
}

void UISubTree::setSharedRoot(engine::UI3DComponent* root) {
    attachRoot(root);
    ownedRoot_.reset();
}

void UISubTree::attachRoot(engine::UI3DComponent* root) {
    if (root_) removeChild(root_);
    root_ = root;
    if (!root_) return;
    rootObjectName = qvRootObjectName(root_->modelName);
    // The models draw at their finest level as every UI model does (the component forces
    // it); the renderer's process-wide detail scales stay as the race left them.
    addChild(root_);
    if (layout3d_) root_->applyLayout(layout3d_);
}

void UISubTree::applyLayout(const engine::UIComponentLayout* layout) {
    engine::UIComponent::applyLayout(layout);
    if (auto* own = dynamic_cast<const engine::UI3DComponentLayout*>(layout)) {
        layout3d_ = own;
        if (root_) root_->applyLayout(own);
        // The parts hang on the root object node, so that node takes the layout's place.
        if (!parts_.empty())
            if (engine::VelmiranObject* node = rootNode(rootObjectName))
                node->setLocalMatrix(engine::uiPoseMatrix(own->position, own->look, own->up));
    }
}

engine::VelmiranObject* UISubTree::rootNode(const std::string& name) const {
    engine::VelmiranObject* top = root_ ? root_->object() : nullptr;
    if (!top || name.empty()) return nullptr;
    // The top node's own siblings belong to the scene, not to the model.
    if (top->getName() && engine::sameUIName(top->getName(), name)) return top;
    engine::VelmiranObject* child = top->firstChildNode();
    return child ? child->findByName(name.c_str()) : nullptr;
}

void UISubTree::placeParts() {
    for (const Part& p : parts_) {
        engine::VelmiranObject* object = p.model->object();
        if (!object) continue;
        engine::VelmiranObject* node = rootNode(p.placement.empty() ? rootObjectName : p.placement);
        object->setLocalMatrix(node ? node->worldMatrix() : engine::IdentityMatrix4);
    }
}

void UISubTree::render() {
    placeParts();
    engine::UIContainer::render();
}

void UISubTree::addSubObject(std::unique_ptr<UISubObject> part) {
    if (!part) return;
    addSharedSubObject(part.get(), part->placement);
    ownedParts_.push_back(std::move(part));
}

void UISubTree::addSharedSubObject(engine::UI3DComponent* part, std::string placement) {
    if (!part) return;
    part->setVisible(1);
    addChild(part);
    parts_.push_back({part, std::move(placement)});
}

engine::UI3DComponent* UISubTree::findSubObject(std::string_view text) const {
    for (const Part& p : parts_)
        if (containsNoCase(p.model->name(), text)) return p.model;
    return nullptr;
}

void UISubTree::replaceMaterial(const std::string& from, const std::string& to) {
    replacements.emplace_back(from, to);
    engine::RenderStringTables* tables = engine::RenderStringTables::current();
    if (!tables || from == to) return;
    // No model can use a material the table lacks; a missing replacement falls back.
    const int oldRow = tables->materials.findMaterial(from.c_str(), 0);
    const int newRow = tables->materials.findMaterial(to.c_str(), 1);
    if (oldRow < 0 || newRow < 0 || oldRow == newRow) return;
    if (root_ && root_->renderable) root_->renderable->replaceTexture(oldRow, newRow);
    for (const Part& p : parts_)
        if (p.model->renderable) p.model->renderable->replaceTexture(oldRow, newRow);
}

void UISubTree::setSlotMaterial(int slot, const std::string& material) {
    if (slot < 0 || slot >= int(currentMaterials.size())) return;
    std::string& current = currentMaterials[std::size_t(slot)];
    if (current == material) return;
    replaceMaterial(current, material);
    current = material;
}

void UISubTree::clear() {
    for (const Part& p : parts_)
        removeChild(p.model);
    parts_.clear();
    ownedParts_.clear();
    if (root_) removeChild(root_);
    root_ = nullptr;
    ownedRoot_.reset();
    currentMaterials.clear();
    baseMaterials.clear();
}

void UISubTree::unload() {
    clear();
}

void UISubTree::onInputPressed(engine::UIInputEvent* event) {
    if (root_) root_->onInputPressed(event);
}

void UISubTree::setVisible(int on) {
    engine::UIContainer::setVisible(on);
    for (int i = 0; i < childCount(); ++i)
        getChild(i)->setVisible(on);
}

// Vehicle preview.

void QvUIMotoSharedComponent::refresh() {
    if (visible) {
        if (engine::UI3DComponent* p = findSubObject("HandGuards")) p->setVisible(handGuards ? 1 : 0);
        if (engine::UI3DComponent* p = findSubObject("Fatbar")) p->setVisible(fatBar ? 1 : 0);
        if (engine::UI3DComponent* p = findSubObject("Crossbar")) p->setVisible(fatBar ? 0 : 1);
    }
    UISubTree::refresh();
}

void QvUIMotoSharedComponent::setHandGuards(int on) {
    handGuards = on;
    refresh();
}

void QvUIMotoSharedComponent::setFatBar(int on) {
    fatBar = on;
    refresh();
}

void QvUIMotoSharedComponent::setVehicle(const QvVehicleKind& kind) {
    clearVehicle();
    auto model = std::make_unique<engine::UIStatic3DComponent>();
    model->init(std::string(name()) + " - " + kind.model, kind.model, nullptr, nullptr, nullptr, 1, 1);
    standVehicle(*model, kind);
    setRoot(std::move(model));
    vehicle_ = &kind;
    refresh();
}

void QvUIMotoSharedComponent::setVehicle(QvMotoSharedAsset& record, bool activate) {
    clearVehicle();
    record_ = &record;
    record.loadResources(true);
    if (const QvVehicleCatalogueModels* models = record.models.get()) {
        if (engine::UIAnimated3DComponent* shown = models->shownModel(record)) {
            if (activate) shown->onActivate();
            setSharedRoot(shown);
        }
        for (engine::UIStatic3DComponent* part : models->subObjects) {
            if (!part) continue;
            if (activate) part->onActivate();
            addSharedSubObject(part);
        }
        baseMaterials = currentMaterials = models->baseMaterials;
        const std::size_t chosen = std::min(models->changedMaterials.size(), currentMaterials.size());
        for (std::size_t i = 0; i < chosen; ++i)
            setSlotMaterial(int(i), models->changedMaterials[i]);
    }
    // The showroom's rider prints the vehicle's plate number in the vehicle's font.
    if (auto* layer = dynamic_cast<QvRiderVehicleLayer*>(qvUIGlobals().riderVehicleLayer))
        if (auto* rider = dynamic_cast<QvUIRiderComponent*>(layer->findRiderComponent()))
            rider->setSecondNumberFont(record.plateNumberFont);
    refresh();
}

void QvUIMotoSharedComponent::clearVehicle() {
    clear();
    vehicle_ = nullptr;
    if (record_) record_->loadResources(false);
    record_ = nullptr;
}

// Rider preview.

int QvUIRiderComponent::load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) {
    const int loaded = UISubTree::load(name, cfg, layer);
    if (!root_) {
        auto driver = std::make_unique<engine::UIStatic3DComponent>();
        if (!geometryDirectory.empty()) driver->setGeometryDirectory(geometryDirectory);
        if (!textureDirectory.empty()) driver->setTextureDirectory(textureDirectory);
        // The figure stands where its section places it (in front of the camera without).
        cfg.selectSection(name);
        const engine::Vec3 ahead{0, 0, 10, 1}, forward{0, 0, 1, 0};
        engine::Vec3 at = ahead, look = forward;
        cfg.readVector("Position", &ahead, &at);
        cfg.readVector("Look", &forward, &look);
        at.w = 1;
        driver->init(std::string(name) + " - " + DriverModelName, DriverModelName, &at, &look, nullptr, 1, 1);
        setRoot(std::move(driver));
    }
    return loaded;
}

void QvUIRiderComponent::setRiderName(std::string_view text) {
    const std::string cut(text.substr(0, NameCapacity));
    if (cut == name_ && cut == playerName_) return;
    playerName_ = cut;
    show(cut, number_);
    nameDirty_ = true;
    refresh();
}

void QvUIRiderComponent::setRiderNumber(std::string_view text) {
    const std::string cut(text.substr(0, NumberCapacity));
    if (cut == number_ && cut == playerNumber_) return;
    playerNumber_ = cut;
    show(name_, cut);
    nameDirty_ = true;
    refresh();
}

void QvUIRiderComponent::show(std::string_view name, std::string_view number) {
    const std::string n(name.substr(0, NameCapacity)), d(number.substr(0, NumberCapacity));
    if (n == name_ && d == number_) return;
    name_ = n;
    number_ = d;
    nameDirty_ = true;
}

void QvUIRiderComponent::showTexts() {
    if (look.customRider) {
        show(playerName_, playerNumber_);
    } else if (const QvRiderAsset* pro = proRider()) {
        show(pro->lastName.empty() ? pro->firstName : pro->firstName + " " + pro->lastName,
             std::to_string(pro->number));
    }
}

namespace {

QvAssetLibrary* riderLibrary(QvAssetLibrary* given) {
    return given ? given : QvAssetLibrary::current();
}

int indexIn(QvAssetList* list, const QvAsset* asset) {
    for (int i = 0; list && asset && i < list->count(); ++i)
        if (list->getAsset(i) == asset) return i;
    return -1;
}

bool proKind(int kind) {
    return kind >= 0 && kind <= 2;
}

} // namespace

QvRiderCustomization* QvUIRiderComponent::riderSetup() const {
    return setup ? setup : QvSettings::currentCustomization();
}

QvRiderAsset* QvUIRiderComponent::proRider() const {
    QvAssetLibrary* lib = riderLibrary(library);
    const int kind = look.proRiderKind;
    if (!lib || !proKind(kind)) return nullptr;
    int choice = look.proRider[std::size_t(kind)];
    if (choice < 0 && profile) choice = profile->getProRiderSelection(kind);
    return dynamic_cast<QvRiderAsset*>(lib->getProRider(choice, kind));
}

QvRiderGearAsset* QvUIRiderComponent::getGearItem(int slot) const {
    QvAssetLibrary* lib = riderLibrary(library);
    if (!lib || slot < 0 || slot >= GearSlots) return nullptr;
    if (!look.customRider) {
        const auto* pro = dynamic_cast<const QvProRiderAsset*>(proRider());
        return pro ? pro->gearItem(look.proRiderExtra[std::size_t(look.proRiderKind)], slot) : nullptr;
    }
    int choice = look.gear[std::size_t(slot)];
    if (choice < 0 && profile) choice = profile->gear[std::size_t(slot)];
    return dynamic_cast<QvRiderGearAsset*>(lib->getEntryAsset(lib->getList(slot), choice));
}

void QvUIRiderComponent::setGearItem(int slot, int index) {
    if (slot < 0 || slot >= GearSlots) return;
    look.gear[std::size_t(slot)] = index;
    refresh();
}

void QvUIRiderComponent::setCustom(int on) {
    look.customRider = on ? 1 : 0;
    showTexts();
    refresh();
}

void QvUIRiderComponent::stepOutfit(bool back) {
    QvAssetLibrary* lib = riderLibrary(library);
    if (!lib) return;
    if (!look.customRider) {
        const auto* pro = dynamic_cast<const QvProRiderAsset*>(proRider());
        if (!pro || pro->variantCount() < 2) return;
        int& variant = look.proRiderExtra[std::size_t(look.proRiderKind)];
        variant = stepVariant(variant, pro->variantCount(), back);
        refresh();
        return;
    }
    QvAssetList* sets = lib->getList(QvAssetLibrary::GearSets);
    const int next = sets ? sets->stepUnlocked(look.gearSetIndex, !back) : -1;
    if (next < 0) return;
    look.gearSetIndex = next;
    if (auto* set = dynamic_cast<QvRiderGearSetAsset*>(sets->getAsset(next)))
        for (int slot = 0; slot < GearSlots; ++slot)
            if (const int item = indexIn(lib->getList(slot), set->gear[std::size_t(slot)]); item >= 0)
                look.gear[std::size_t(slot)] = item;
    refresh();
}

void QvUIRiderComponent::stepProRider(bool back) {
    QvAssetLibrary* lib = riderLibrary(library);
    const int kind = look.proRiderKind;
    if (!lib || !proKind(kind)) return;
    QvAssetList* list = lib->getProRiderList(kind);
    const int next = list ? list->stepUnlocked(look.proRider[std::size_t(kind)], !back) : -1;
    if (next < 0) return;
    look.proRider[std::size_t(kind)] = next;
    look.proRiderExtra[std::size_t(kind)] = 0;
    showTexts();
    refresh();
}

void QvUIRiderComponent::loadFromProfile(bool useProfileCustom) {
    if (!profile) return;
    QvAssetLibrary* lib = riderLibrary(library);
    playerName_ = std::string(profile->customDisplayName()).substr(0, NameCapacity);
    playerNumber_ = std::string(profile->customNumber).substr(0, NumberCapacity);
    const QvRiderCustomization* rec = riderSetup();
    const int type = rec ? rec->vehicle.vehicleType : 9, cls = rec ? rec->vehicle.bikeClass : 4;
    const int kind = lib ? lib->getProRiderKind(type, cls) : 3;
    int custom = look.customRider;
    if (useProfileCustom) custom = profile->usesCustomRider(type, cls) ? 1 : 0;
    // The profile's choice of pro rider made valid: the first unlocked one when unset.
    if (proKind(kind)) profile->getProRiderSelection(kind);
    look.copyFrom(*profile);
    look.customRider = custom;
    look.proRiderKind = kind;
    showTexts();
    refresh();
}

void QvUIRiderComponent::saveToProfile() const {
    if (!profile) return;
    if (QvRiderCustomization* rec = riderSetup()) {
        for (int slot = 0; slot < GearSlots; ++slot)
            if (const QvRiderGearAsset* item = getGearItem(slot))
                rec->look.setGearItem(slot, item->getName());
        std::snprintf(rec->look.riderName, sizeof rec->look.riderName, "%s", name_.c_str());
        std::snprintf(rec->look.riderNumber, sizeof rec->look.riderNumber, "%s", number_.c_str());
    }
    const int custom = profile->customRider;
    profile->MaterialSnapShot::copyFrom(look);
    const int kind = look.proRiderKind;
    // Without pro riders for the vehicle the profile keeps its own choice.
    if (!proKind(kind))
        profile->customRider = custom;
    else if (!look.customRider)
        profile->setProRiderSelection(kind, look.proRider[std::size_t(kind)]);
    profile->setRiderName(name_);
    profile->setCustomRiderName(playerName_);
    std::snprintf(profile->customNumber, sizeof profile->customNumber, "%s", playerNumber_.c_str());
}

void QvUIRiderComponent::refresh() {
    bool jersey = false;
    for (int slot = 0; slot < GearSlots && slot < int(currentMaterials.size()); ++slot)
        if (const QvRiderGearAsset* item = getGearItem(slot)) {
            const std::string material = textureDirectory + item->getName();
            if (currentMaterials[std::size_t(slot)] == material) continue;
            setSlotMaterial(slot, material);
            jersey = jersey || slot == 1;
        }
    if (jersey || nameDirty_ || jerseyPending_) printJersey();
    UISubTree::refresh();
}

void QvUIRiderComponent::printJersey() {
    engine::ScreenTextFontList* list = fonts;
    if (!list && nameTextures)
        if (engine::UIManager* ui = engine::UIManager::instance()) list = &ui->fontList();
    // Without a set to print into, the print waits for one.
    jerseyPending_ = !nameTextures || !list;
    if (!jerseyPending_) redrawJersey(*list, *nameTextures);
}

void QvUIRiderComponent::setSecondNumberFont(std::string_view font) {
    if (font == secondNumberFont) return;
    secondNumberFont = std::string(font);
    jerseyPending_ = true;
    refresh();
}

namespace {

// A font set's name without its folder, with the size's suffix.
std::string sizedFont(std::string_view set, int size) {
    if (const std::size_t slash = set.find_last_of("/\\"); slash != std::string_view::npos)
        set.remove_prefix(slash + 1);
    static constexpr const char* Suffixes[3] = {"", "_2", "_3"};
    return std::string(set) + Suffixes[std::clamp(size, 0, 2)];
}

} // namespace

bool QvUIRiderComponent::redrawJersey(engine::ScreenTextFontList& fontList, QvNameTextureSet& set) {
    const auto* jersey = dynamic_cast<const QvJerseyAsset*>(getGearItem(1));
    const std::string nameSet = jersey ? jersey->nameFont : DefaultNameFont;
    const std::string numberSet = jersey ? jersey->numberFont : DefaultNumberFont;
    // The default vehicle's plate font until a vehicle gives its own.
    const std::string secondSet = secondNumberFont.empty() ? DefaultPlateTexture : secondNumberFont;
    float widths[3];
    for (int size = 0; size < 3; ++size) {
        const engine::ScreenTextFont* font = fontList.findFont(sizedFont(nameSet, size).c_str());
        // A size the registry lacks cannot hold the name.
        widths[size] = font ? font->getTextWidth(std::string_view(name_)) : NameWidthLimit + 1;
    }
    const int numberSize = numberFontSize(number_);
    const std::string nameFont = sizedFont(nameSet, nameFontSize(widths));
    const std::string numberFont = sizedFont(numberSet, numberSize);
    const std::string secondFont = sizedFont(secondSet, numberSize);
    jerseyPending_ = false;
    if (!nameDirty_ && nameFont == jerseyNameFont && numberFont == jerseyNumberFont &&
        secondFont == jerseySecondFont)
        return false;
    jerseyNameFont = nameFont;
    jerseyNumberFont = numberFont;
    jerseySecondFont = secondFont;
    // The models carry a blank name material until the first print takes its place.
    if (!nameDefaultReplaced) {
        replaceMaterial(textureDirectory + "NameDefault", textureDirectory + "NameDefault0");
        nameDefaultReplaced = true;
    }
    const int digits = number_.size() == 3 || number_.size() == 2 ? int(number_.size()) : 0;
    jerseyNameTexture = set.nameTexture(name_, nameFont, int(NameWidthLimit));
    jerseyNumberTexture = set.numberTexture(number_, numberFont, digits);
    jerseyPlateTexture = set.plateTexture(number_, secondFont, digits);
    set.finish();
    jerseyDrawn();
    return true;
}

void QvUIRiderComponent::unload() {
    if (nameDefaultReplaced) {
        replaceMaterial(textureDirectory + "NameDefault0", textureDirectory + "NameDefault");
        nameDefaultReplaced = false;
    }
    for (std::string* s : {&jerseyNameFont, &jerseyNumberFont, &jerseySecondFont, &jerseyNameTexture,
                           &jerseyNumberTexture, &jerseyPlateTexture})
        s->clear();
    UISubTree::unload();
}

int QvUIRiderComponent::nameFontSize(const float widths[3]) {
    for (int i = 0; i < 3; ++i)
        if (widths[i] <= NameWidthLimit) return i;
    return 2;
}

int QvUIRiderComponent::numberFontSize(std::string_view number) {
    return number.size() == 3 ? 2 : number.size() == 2 ? 1 : 0;
}

int QvUIRiderComponent::stepVariant(int variant, int count, bool back) {
    if (count < 1) return 0;
    variant = ((variant % count) + count) % count;
    return back ? (variant + count - 1) % count : (variant + 1) % count;
}

} // namespace game
