#include "engine/ui/ui_3d_component.h"

#include "engine/anim/character.h"
#include "engine/anim/motion.h"
#include "engine/anim/motion_library.h"
#include "engine/core/data/param_file.h"
#include "engine/core/data/string_helpers.h"
#include "engine/core/game.h"
#include "engine/core/math/trig_tables.h"
#include "engine/pc/control_interface.h"
#include "engine/pc/input_control.h"
#include "engine/pc/joystick_device.h"
#include "engine/pc/xbox_game.h"
#include "engine/render/renderable_object.h"
#include "engine/render/surface_geometry.h"
#include "engine/ui/ui_3d_scene.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_param_reading.h"
#include "engine/world/search_node.h"
#include "engine/world/velmiran_object.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

namespace engine {

namespace {

bool finite3(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

Vec3 normalised(const Vec3& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(length > 1e-6f) || !std::isfinite(length)) return Vec3{0, 0, 0, 0};
    return Vec3{v.x / length, v.y / length, v.z / length, 0};
}

Vec3 cross(const Vec3& a, const Vec3& b) {
    return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}

// The rows of a model's frame: right, up and look, then its position. A look or up that is
// degenerate or not finite keeps the model upright and facing +z.
Matrix4 poseMatrix(const Vec3& position, const Vec3& look, const Vec3& up) {
    Vec3 z = finite3(look) ? normalised(look) : Vec3{0, 0, 0, 0};
    if (z.x == 0 && z.y == 0 && z.z == 0) z = Vec3{0, 0, 1, 0};
    Vec3 x = finite3(up) ? normalised(cross(up, z)) : Vec3{0, 0, 0, 0};
    if (x.x == 0 && x.y == 0 && x.z == 0) {
        x = normalised(cross(Vec3{0, 1, 0, 0}, z));
        if (x.x == 0 && x.y == 0 && x.z == 0) x = normalised(cross(Vec3{0, 0, -1, 0}, z));
    }
    const Vec3 y = cross(z, x);
    const Vec3 p = finite3(position) ? position : Vec3{0, 0, 0, 1};
    return Matrix4{{{x.x, x.y, x.z, 0}, {y.x, y.y, y.z, 0}, {z.x, z.y, z.z, 0}, {p.x, p.y, p.z, 1}}};
}

std::string cut(std::string_view text, std::size_t capacity) {
    return std::string(text.substr(0, std::min(text.size(), capacity)));
}

bool sameModelName(const std::string& a, const char* b) {
    return b && strcasecmp(a.c_str(), b) == 0;
}

RenderableObject* asRenderable(VelmiranObject* object) {
    return dynamic_cast<RenderableObject*>(object);
}

UI3DScene* uiScene() {
    UIManager* manager = UIManager::instance();
    return manager ? manager->scene3D() : nullptr;
}

} // namespace

Matrix4 uiPoseMatrix(const Vec3& position, const Vec3& look, const Vec3& up) {
    return poseMatrix(position, look, up);
}

// The holder.

UIRenderableObject::~UIRenderableObject() {
    unregister();
}

void UIRenderableObject::unregister() {
    if (object_) object_->removeFromSearch();
}

void UIRenderableObject::setObject(VelmiranObject* object) {
    unregister();
    object_ = object;
    if (!object_) return;
    if (searchNode_) object_->insertIntoSearchTree(searchNode_, SearchMethodBits(searchFlag & 3), false);
    applyPose();
}

void UIRenderableObject::setSearchNode(SearchNode* node) {
    unregister();
    searchNode_ = node;
    if (object_ && node) object_->insertIntoSearchTree(node, SearchMethodBits(searchFlag & 3), false);
}

void UIRenderableObject::setPosition(const Vec3& p) {
    position = p;
    position.w = 1;
    applyPose();
}

void UIRenderableObject::setOrientation(const Vec3& lookIn, const Vec3& upIn) {
    look = lookIn;
    up = upIn;
    applyPose();
}

void UIRenderableObject::applyPose() {
    if (!object_) return;
    object_->setLocalMatrix(poseMatrix(position, look, up));
    if (callback) callback->onRenderableMoved(*this);
    object_->updateSearchPosition();
}

int UIRenderableObject::replaceTexture(int oldIndex, int newIndex) {
    RenderableObject* model = asRenderable(object_);
    return model ? model->replaceMaterial(oldIndex, newIndex) : 0;
}

// Folders.

void UI3DObject::setGeometryDirectory(std::string_view folder) {
    geometryDirectory = cut(folder, FolderCapacity);
    hasGeometryDirectory = 1;
}

void UI3DObject::setTextureDirectory(std::string_view folder) {
    textureDirectory = cut(folder, FolderCapacity);
    hasTextureDirectory = 1;
}

void UI3DObject::setAnimationDirectory(std::string_view folder) {
    animationDirectory = cut(folder, FolderCapacity);
    hasAnimationDirectory = 1;
}

UI3DComponent::FolderScope::FolderScope(const UI3DObject& object, bool withAnimation)
    : geometry_(geometryFolderPrefix()), textures_(textureFolderPrefix()),
      animation_(animationFolderPrefix()) {
    if (object.hasGeometryDirectory) geometryFolderPrefix() = object.geometryDirectory;
    if (object.hasTextureDirectory) textureFolderPrefix() = object.textureDirectory;
    if (withAnimation && object.hasAnimationDirectory) animationFolderPrefix() = object.animationDirectory;
}

UI3DComponent::FolderScope::~FolderScope() {
    geometryFolderPrefix() = geometry_;
    textureFolderPrefix() = textures_;
    animationFolderPrefix() = animation_;
}

// The shared component.

UI3DComponent::UI3DComponent() = default;
UI3DComponent::~UI3DComponent() = default;

void UI3DComponent::ensureRenderable() {
    if (!renderable) renderable = std::make_unique<UIRenderableObject>();
}

void UI3DComponent::setName(std::string_view name) {
    UIComponent::setName(name);
    angle = 0.0f;
}

void UI3DComponent::onActivate() {
    UIComponent::onActivate();
    if (!addToHierarchy) return;
    ensureRenderable();
    UI3DScene* scene = uiScene();
    renderable->setSearchNode(scene ? scene->modelSearchNode() : nullptr);
}

void UI3DComponent::onDeactivate() {
    if (renderable) renderable->setSearchNode(nullptr);
    UIComponent::onDeactivate();
}

void UI3DComponent::applyLayout(const UIComponentLayout* layout) {
    UIComponent::applyLayout(layout);
    const auto* record = dynamic_cast<const UI3DComponentLayout*>(layout);
    if (!record) return;
    position = record->position;
    position.w = 1;
    look = record->look;
    up = record->up;
    autoRotate = record->autoRotate;
    listenToAnalogStick = record->listenToAnalogStick;
    angularVelocity = std::isfinite(record->angularVelocity) ? record->angularVelocity : 0.0f;
    angle = std::isfinite(record->rotationAngle) ? record->rotationAngle : 0.0f;
    ensureRenderable();
    renderable->position = position;
    renderable->look = look;
    renderable->up = up;
    renderable->applyPose();
    rotationAxis = record->rotationAxis;
    if (autoRotate && object()) {
        Vec3 world;
        object()->localDirectionToWorld(world, record->rotationAxis);
        rotationAxis = world;
    }
    if (listenToAnalogStick) {
        maxAngularVelocityDelta =
            std::isfinite(record->maxAngularVelocityDelta) ? record->maxAngularVelocityDelta : 2.5f;
        const auto* game = dynamic_cast<const pc::XboxGame*>(Game::instance());
        const pc::ControlInterface* controls = game ? game->controls() : nullptr;
        for (int slot = 0; slot < ControllerSlots; ++slot) {
            std::unique_ptr<pc::InputControl>& control = analogControls[std::size_t(slot)];
            if (control) continue;
            control = std::make_unique<pc::InputControl>();
            control->init(-1.0f, 1.0f, 0.0f, pc::InputControl::allocateId(), 2, AnalogDeadZone);
            if (pc::JoystickDevice* pad = controls ? controls->pad(slot) : nullptr)
                pad->addControl(control.get(), AnalogResponse, AnalogResponse);
        }
    }
    updateObjectTransform(angle);
}

pc::InputControl* UI3DComponent::analogControl(int slot) const {
    return slot >= 0 && slot < ControllerSlots ? analogControls[std::size_t(slot)].get() : nullptr;
}

void UI3DComponent::setAnalogValue(int slot, float value) {
    pc::InputControl* control = analogControl(slot);
    if (!control) return;
    if (!std::isfinite(value)) value = 0.0f;
    control->setRawValue((std::clamp(value, -1.0f, 1.0f) + 1.0f) * 0.5f, 1.0f);
}

void UI3DComponent::setAlpha(int alpha) {
    if (RenderableObject* model = asRenderable(object()))
        model->setOpacity(float(std::clamp(alpha, 0, 255)) / 255.0f);
}

int UI3DComponent::getAlpha() const {
    RenderableObject* model = asRenderable(object());
    return model ? int(std::lround(std::clamp(model->opacity, 0.0f, 1.0f) * 255.0f)) : 255;
}

void UI3DComponent::getColorVector(Vec3* out) const {
    if (!out) return;
    RenderableObject* model = asRenderable(object());
    *out =
        model ? Vec3{model->colour[0], model->colour[1], model->colour[2], model->opacity} : Vec3{1, 1, 1, 1};
}

void UI3DComponent::setColorVector(const Vec3* c) {
    RenderableObject* model = asRenderable(object());
    if (!model || !c) return;
    model->setColour(c->x, c->y, c->z);
    model->setOpacity(c->w);
}

void UI3DComponent::setEnabled(int on) {
    UIComponent::setEnabled(on);
    if (VelmiranObject* o = object()) {
        if (on)
            o->activate();
        else
            o->deactivate();
    }
}

void UI3DComponent::setVisible(int on) {
    UIComponent::setVisible(on);
    if (VelmiranObject* o = object()) {
        if (on)
            o->searchFlags &= std::uint8_t(~SearchFlagHidden);
        else
            o->searchFlags |= SearchFlagHidden;
    }
}

void UI3DComponent::update(float dt) {
    rotate(dt);
}

void UI3DComponent::rotate(float dt) {
    float speed = autoRotate ? angularVelocity : 0.0f;
    if (listenToAnalogStick) {
        UIManager* manager = UIManager::instance();
        float s = 0.0f;
        for (int slot = 0; slot < ControllerSlots; ++slot)
            if (const pc::InputControl* control = analogControl(slot))
                if (!manager || manager->isInputFromUser(slot))
                    s += std::isfinite(control->value) ? control->value : 0.0f;
        const float m = maxAngularVelocityDelta;
        if (s < -1.0f)
            speed = -m - speed;
        else if (s > 1.0f)
            speed = m + speed;
        else if (s > 0.0f)
            speed = s * m + speed;
        else
            speed = s * m - speed;
    }
    if (!std::isfinite(dt) || !std::isfinite(speed)) return;
    if (object() && speed != 0.0f) updateObjectTransform(angle + speed * dt);
}

void UI3DComponent::updateObjectTransform(float a) {
    VelmiranObject* o = object();
    if (!o) return;
    if (!std::isfinite(a)) a = 0.0f;
    // Kept to one turn, so that the table's angle stays exact however long a menu shows.
    a = std::fmod(a, TwoPi);
    renderable->applyPose();
    angle = a;
    Vec3 axis = finite3(rotationAxis) ? normalised(rotationAxis) : Vec3{0, 0, 0, 0};
    if (axis.x == 0 && axis.y == 0 && axis.z == 0) axis = Vec3{0, 1, 0, 0};
    float s = 0, c = 1;
    coarseSinCos(a, s, c);
    Matrix4 rotation, local, turned;
    matrixFromAxisAngle(rotation, axis.x, axis.y, axis.z, s, c);
    o->getLocalMatrix(local);
    multiplyMatrix(turned, rotation, local);
    o->setLocalMatrix(turned);
    o->updateSearchPosition();
}

void UI3DComponent::readPlacement(ParamFile& cfg) {
    const Vec3 ones{1, 1, 1, 1}, forward{0, 0, 1, 0}, upward{0, 1, 0, 0};
    cfg.readVector("Position", &ones, &position);
    cfg.readVector("Look", &forward, &look);
    cfg.readVector("Up", &upward, &up);
    position.w = 1;
    ensureRenderable();
    renderable->position = position;
    renderable->look = look;
    renderable->up = up;
    renderable->applyPose();
}

int UI3DComponent::load(std::string_view name, ParamFile& cfg, UILayer* layer) {
    if (!UIComponent::load(name, cfg, layer)) return 0;
    addToHierarchy = readParamInt(cfg, "AddToHeirarchy", 1);
    setName(name);
    ensureRenderable();
    return 1;
}

// The static model.

UIStatic3DComponent::~UIStatic3DComponent() {
    unloadModel();
}

void UI3DComponent::init(std::string_view name, std::string_view model, const Vec3* p, const Vec3* l,
                         const Vec3* u, int allocateIn, int dynamicLoadIn) {
    setName(name);
    allocate = allocateIn;
    dynamicLoad = dynamicLoadIn;
    ensureRenderable();
    if (p) {
        position = *p;
        position.w = 1;
        renderable->position = position;
    }
    if (l) look = renderable->look = *l;
    if (u) up = renderable->up = *u;
    renderable->applyPose();
    modelName = cut(model, FolderCapacity);
    if (allocate && !dynamicLoad) loadModel();
}

void UI3DComponent::setModel(const char* name) {
    if (!allocate) return;
    if (loaded && (!name || sameModelName(modelName, name))) return;
    if (name) modelName = cut(name, FolderCapacity);
    loadModel();
}

int UIStatic3DComponent::load(std::string_view name, ParamFile& cfg, UILayer* layer) {
    if (!UI3DComponent::load(name, cfg, layer)) return 0;
    allocate = readParamInt(cfg, "AllocateRenderableObject", 1);
    if (allocate) {
        dynamicLoad = readParamInt(cfg, "DynamicLoad", 0);
        modelName = readUIText(cfg, "SLT", "", FolderCapacity);
        if (hasUIKey(cfg, "GeometryContentDirectory"))
            setGeometryDirectory(readUIText(cfg, "GeometryContentDirectory", "none", FolderCapacity));
        if (hasUIKey(cfg, "TextureContentDirectory"))
            setTextureDirectory(readUIText(cfg, "TextureContentDirectory", "none", FolderCapacity));
    }
    readPlacement(cfg);
    // A model that is missing leaves the component empty; the page loads all the same.
    if (allocate && !dynamicLoad) loadModel();
    return 1;
}

void UIStatic3DComponent::loadModel() {
    unloadModel();
    if (!allocate || modelName.empty()) return;
    ensureRenderable();
    RenderableObject* model = nullptr;
    {
        FolderScope folders(*this, false);
        model = createRenderableObject(true);
        // A failed load releases the model itself.
        if (model && !model->load(modelName.c_str(), 0, 1)) model = nullptr;
    }
    if (!model) {
        platform::trace(platform::TraceLevel::Warning, "UI", "component %s: no model %s", name().c_str(),
                        modelName.c_str());
        return;
    }
    // A model on a page is there to be looked at: its finest level, however small the page.
    model->forcedLod = 0;
    renderable->setObject(model);
    loaded = 1;
    if (!visible) model->searchFlags |= SearchFlagHidden;
    updateObjectTransform(angle);
}

void UIStatic3DComponent::unloadModel() {
    angle = 0.0f;
    if (!allocate || !loaded || !renderable) return;
    VelmiranObject* model = renderable->object();
    renderable->setObject(nullptr);
    if (model) {
        model->removeFromSearch();
        model->release();
    }
    loaded = 0;
}

// The animated model.

UIAnimated3DComponent::~UIAnimated3DComponent() {
    unloadModel();
}

int UIAnimated3DComponent::load(std::string_view name, ParamFile& cfg, UILayer* layer) {
    // The animated model does not read "AddToHeirarchy": it always registers.
    if (!UIComponent::load(name, cfg, layer)) return 0;
    setName(name);
    ensureRenderable();
    allocate = readParamInt(cfg, "AllocateRenderableObject", 1);
    if (allocate) {
        dynamicLoad = readParamInt(cfg, "DynamicLoad", 0);
        if (!dynamicLoad) modelName = readUIText(cfg, "MCF", "", FolderCapacity);
    }
    if (hasUIKey(cfg, "AnimationContentDirectory"))
        setAnimationDirectory(readUIText(cfg, "AnimationContentDirectory", "none", FolderCapacity));
    if (hasUIKey(cfg, "GeometryContentDirectory"))
        setGeometryDirectory(readUIText(cfg, "GeometryContentDirectory", "none", FolderCapacity));
    if (hasUIKey(cfg, "TextureContentDirectory"))
        setTextureDirectory(readUIText(cfg, "TextureContentDirectory", "none", FolderCapacity));
    readPlacement(cfg);
    float ratio = 4.0f;
    cfg.readFloat("BlendSpeedToMotionSpeedRatio", 4.0f, &ratio);
    blendSpeedRatio = std::isfinite(ratio) ? ratio : 4.0f;
    if (allocate && !dynamicLoad) loadModel();
    return 1;
}

void UIAnimated3DComponent::loadModel() {
    unloadModel();
    if (!allocate || modelName.empty()) return;
    auto* character = new Character(true);
    int ok = 0;
    {
        FolderScope folders(*this, true);
        ok = character->load(modelName.c_str(), 1, nullptr);
    }
    if (!ok || !character->modelRoot()) {
        platform::trace(platform::TraceLevel::Warning, "UI", "component %s: no model %s", name().c_str(),
                        modelName.c_str());
        character->release();
        return;
    }
    adoptCharacter(character);
    loaded = 1;
    restartAnimation();
}

void UIAnimated3DComponent::adoptCharacter(Character* character) {
    releaseCharacter();
    character_ = character;
    ensureRenderable();
    if (!character_) return;
    renderable->setObject(character_->modelRoot());
    if (VelmiranObject* root = character_->modelRoot())
        if (!visible) root->searchFlags |= SearchFlagHidden;
    updateObjectTransform(angle);
}

void UIAnimated3DComponent::releaseCharacter() {
    motion = nullptr;
    if (renderable) renderable->setObject(nullptr);
    if (!character_) return;
    if (VelmiranObject* root = character_->modelRoot()) root->removeFromSearch();
    character_->release();
    character_ = nullptr;
}

void UIAnimated3DComponent::unloadModel() {
    angle = 0.0f;
    if (!character_) return;
    releaseCharacter();
    loaded = 0;
}

void UIAnimated3DComponent::onDeactivate() {
    UI3DComponent::onDeactivate();
    restartAnimation();
}

void UIAnimated3DComponent::setAnimation(MotionInstance* m, int forwardIn) {
    motion = m;
    forward = forwardIn ? 1 : 0;
    time = forward ? 0.0f : 1.0f;
    delay = 0.0f;
    blendWeight = 0.0f;
}

void UIAnimated3DComponent::playAnimation(MotionInstance* m, int forwardIn) {
    if (character_) character_->writeRestPose();
    setAnimation(m, forwardIn);
    blendWeight = 1.0f;
}

int UIAnimated3DComponent::setAnimationByName(const char* name, int forwardIn) {
    if (!character_ || !name) return 0;
    const Motion* found = motionLibrary().findMotion(name);
    MotionInstance* instance = found ? character_->findMotionInstance(found) : nullptr;
    if (!instance) return 0;
    setAnimation(instance, forwardIn);
    return 1;
}

int UIAnimated3DComponent::playAnimationByName(const char* name, int forwardIn) {
    if (!character_ || !name) return 0;
    const Motion* found = motionLibrary().findMotion(name);
    MotionInstance* instance = found ? character_->findMotionInstance(found) : nullptr;
    if (!instance) return 0;
    playAnimation(instance, forwardIn);
    return 1;
}

void UIAnimated3DComponent::setAnimationState(MotionInstance* m, float t, float blend, int forwardIn) {
    motion = m;
    time = std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 0.0f;
    blendWeight = std::isfinite(blend) ? std::clamp(blend, 0.0f, 1.0f) : 0.0f;
    forward = forwardIn ? 1 : 0;
    delay = 0.0f;
}

void UIAnimated3DComponent::restartAnimation() {
    delay = 0.0f;
    blendWeight = 0.0f;
    time = forward ? 1.0f : 0.0f;
    if (character_) character_->stopMotion(0);
}

void UIAnimated3DComponent::reverseAnimation(int forwardIn) {
    restartAnimation();
    forward = forwardIn ? 1 : 0;
    time = forward ? 0.0f : 1.0f;
    blendWeight = 0.0f;
}

int UIAnimated3DComponent::isAnimationFinished() const {
    if (!motion) return 1;
    if (forward) return time >= 1.0f && blendWeight <= 0.0f;
    return time <= 0.0f;
}

void UIAnimated3DComponent::update(float dt) {
    rotate(dt);
    advanceMotion(dt);
}

void UIAnimated3DComponent::advanceMotion(float dt) {
    if (isAnimationFinished() || !std::isfinite(dt)) return;
    if (delay > 0.0f) {
        delay = std::max(0.0f, delay - dt);
        return;
    }
    if (delay == HoldDelay) return;
    const float duration = motion->motion ? motion->motion->duration : 0.0f;
    // A motion without length is over at once.
    const float e = duration > 0.0f && std::isfinite(duration) ? dt / duration : 1.0f;
    const float blendBefore = blendWeight;
    time = std::clamp(forward ? time + e : time - e, 0.0f, 1.0f);
    blendWeight = std::clamp(blendWeight - e * blendSpeedRatio, 0.0f, 1.0f);
    poseMotion(dt, blendBefore);
    if (isAnimationFinished()) restartAnimation();
}

void UIAnimated3DComponent::poseMotion(float dt, float blendBefore) {
    if (!character_ || !motion || !motion->motion) return;
    const float duration = motion->motion->duration;
    if (character_->currentMotion() != motion || character_->isStopped()) {
        // The blend weight is the share of the pose the motion starts from: the character
        // blends out of it for as long as the weight takes to reach 0.
        const float seconds = blendSpeedRatio > 0.0f && std::isfinite(duration)
                                  ? blendBefore * duration / blendSpeedRatio
                                  : 0.0f;
        if (seconds > 0.0f)
            character_->playMotionWithTransition(motion, seconds);
        else
            character_->playMotion(motion);
    }
    // The character's own step runs the blend; the component sets the time, whichever way
    // the motion plays.
    const float target = time * duration;
    motion->time = target - dt;
    character_->advance(dt);
    motion->time = target;
    if (VelmiranObject* root = character_->modelRoot()) root->updateSearchPosition();
}

} // namespace engine
