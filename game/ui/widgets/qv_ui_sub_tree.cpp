#include "game/ui/widgets/qv_ui_sub_tree.h"

#include "engine/core/data/param_file.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_param_reading.h"
#include "game/shell/catalogues/qv_vehicle_stand.h"
#include "game/shell/race_setup.h"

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
    if (root_) removeChild(root_.get());
    root_ = std::move(root);
    if (!root_) return;
    rootObjectName = qvRootObjectName(root_->modelName);
    addChild(root_.get());
    if (layout3d_) root_->applyLayout(layout3d_);
}

void UISubTree::applyLayout(const engine::UIComponentLayout* layout) {
    engine::UIComponent::applyLayout(layout);
    if (auto* own = dynamic_cast<const engine::UI3DComponentLayout*>(layout)) {
        layout3d_ = own;
        if (root_) root_->applyLayout(own);
    }
}

void UISubTree::addSubObject(std::unique_ptr<UISubObject> part) {
    if (!part) return;
    part->setVisible(1);
    addChild(part.get());
    parts_.push_back(std::move(part));
}

UISubObject* UISubTree::findSubObject(std::string_view text) const {
    for (const auto& p : parts_)
        if (containsNoCase(p->name(), text)) return p.get();
    return nullptr;
}

void UISubTree::replaceMaterial(const std::string& from, const std::string& to) {
    replacements.emplace_back(from, to);
}

void UISubTree::setSlotMaterial(int slot, const std::string& material) {
    if (slot < 0 || slot >= int(currentMaterials.size())) return;
    std::string& current = currentMaterials[std::size_t(slot)];
    if (current == material) return;
    replaceMaterial(current, material);
    current = material;
}

void UISubTree::clear() {
    for (const auto& p : parts_)
        removeChild(p.get());
    parts_.clear();
    if (root_) removeChild(root_.get());
    root_.reset();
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
        if (UISubObject* p = findSubObject("HandGuards")) p->setVisible(handGuards ? 1 : 0);
        if (UISubObject* p = findSubObject("Fatbar")) p->setVisible(fatBar ? 1 : 0);
        if (UISubObject* p = findSubObject("Crossbar")) p->setVisible(fatBar ? 0 : 1);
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

void QvUIMotoSharedComponent::clearVehicle() {
    clear();
    vehicle_ = nullptr;
}

// Rider preview.

int QvUIRiderComponent::load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) {
    const int loaded = UISubTree::load(name, cfg, layer);
    if (!root_) {
        auto driver = std::make_unique<engine::UIStatic3DComponent>();
        if (!geometryDirectory.empty()) driver->setGeometryDirectory(geometryDirectory);
        if (!textureDirectory.empty()) driver->setTextureDirectory(textureDirectory);
        driver->init(std::string(name) + " - " + DriverModelName, DriverModelName, nullptr, nullptr, nullptr,
                     1, 1);
        setRoot(std::move(driver));
    }
    return loaded;
}

void QvUIRiderComponent::setRiderName(std::string_view text) {
    const std::string cut(text.substr(0, NameCapacity));
    if (cut == name_) return;
    name_ = cut;
    nameDirty_ = true;
    refresh();
}

void QvUIRiderComponent::setRiderNumber(std::string_view text) {
    const std::string cut(text.substr(0, NumberCapacity));
    if (cut == number_) return;
    number_ = cut;
    nameDirty_ = true;
    refresh();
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
