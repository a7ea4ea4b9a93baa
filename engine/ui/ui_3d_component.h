// The components that show a 3D model on a page, in the interface's own 3D scene: a static
// model, or an animated character model that plays its motions forward or backward with a
// blend-in. Both place the model by position, look and up vectors, let it turn by itself or
// by the controllers' analog sticks, and register it in the scene's search node while
// the component is active.
#pragma once

#include "engine/core/math/matrix4.h"
#include "engine/core/math/vec3.h"
#include "engine/ui/ui_component.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace pc {
struct InputControl;
}

namespace engine {

class Character;
class MotionInstance;
class SearchNode;
class UIRenderableObject;
class VelmiranObject;

// Told after every change of a holder's position or orientation.
// A model's frame at position, facing look with up as its up; degenerate or non-finite
// vectors keep it upright and facing +z.
Matrix4 uiPoseMatrix(const Vec3& position, const Vec3& look, const Vec3& up);

class UIRenderableObjectCallback {
public:
    virtual ~UIRenderableObjectCallback() = default;
    virtual void onRenderableMoved(UIRenderableObject& holder) = 0;
};

// Connects a component to the world object it shows (not owned here: the component loads
// and releases it).
class UIRenderableObject {
public:
    UIRenderableObject() = default;
    virtual ~UIRenderableObject();
    UIRenderableObject(const UIRenderableObject&) = delete;
    UIRenderableObject& operator=(const UIRenderableObject&) = delete;

    // The previous object leaves the search node; the new one enters it and takes the pose.
    void setObject(VelmiranObject* object);
    VelmiranObject* object() const { return object_; }
    // Registers the object there (null: unregisters it).
    void setSearchNode(SearchNode* node);
    SearchNode* searchNode() const { return searchNode_; }
    void setPosition(const Vec3& position);
    void setOrientation(const Vec3& look, const Vec3& up);
    // Applies position and orientation to the object again.
    void applyPose();
    // Every slot drawn with one material row is drawn with the other; 0 without a model.
    int replaceTexture(int oldIndex, int newIndex);

    UIRenderableObjectCallback* callback = nullptr;
    std::int32_t searchFlag = 1;
    Vec3 position{0, 0, 0, 1};
    Vec3 look{0, 0, 1, 0};
    Vec3 up{0, 1, 0, 0};

private:
    void unregister();
    VelmiranObject* object_ = nullptr;
    SearchNode* searchNode_ = nullptr;
};

// Model ownership and the folders a model is read from.
class UI3DObject {
public:
    static constexpr std::size_t FolderCapacity = 259;

    void setGeometryDirectory(std::string_view folder);
    void setTextureDirectory(std::string_view folder);
    void setAnimationDirectory(std::string_view folder);

    std::unique_ptr<UIRenderableObject> renderable;
    std::int32_t allocate = 1;
    std::string geometryDirectory = "none", textureDirectory = "none", animationDirectory = "none";
    std::int32_t hasGeometryDirectory = 0, hasTextureDirectory = 0, hasAnimationDirectory = 0;
};

class UI3DComponent : public UI3DObject, public UIComponent {
public:
    static constexpr int ControllerSlots = 4;

    UI3DComponent();
    ~UI3DComponent() override;

    void setName(std::string_view name) override;
    void onActivate() override;
    void onDeactivate() override;
    void applyLayout(const UIComponentLayout* layout) override;
    void setAlpha(int alpha) override;
    int getAlpha() const override;
    void getColorVector(Vec3* out) const override;
    void setColorVector(const Vec3* rgba) override;
    void setEnabled(int on) override;
    void setVisible(int on) override;
    void update(float dt) override;
    // "AddToHeirarchy" and the name.
    int load(std::string_view name, ParamFile& cfg, UILayer* layer) override;

    // The model at its pose, turned by angle about the rotation axis.
    void updateObjectTransform(float angle);
    float getAngle() const { return angle; }
    VelmiranObject* object() const { return renderable ? renderable->object() : nullptr; }
    // The analog control of a controller slot (null until the layout asks to listen); its
    // pad feeds it, or a caller through setAnalogValue (-1 to 1, the dead zone kept).
    pc::InputControl* analogControl(int slot) const;
    void setAnalogValue(int slot, float value);
    // position, look and up may each be null.
    void init(std::string_view name, std::string_view modelName, const Vec3* position, const Vec3* look,
              const Vec3* up, int allocate, int dynamicLoad);
    // Loads the model of that name (null: the stored one) unless it is the one loaded
    // (without regard to case).
    void setModel(const char* name);
    int isLoaded() const { return loaded; }

    std::string modelName;
    std::int32_t dynamicLoad = 0;
    std::int32_t loaded = 0;
    std::int32_t addToHierarchy = 1;
    std::int32_t autoRotate = 0;
    std::int32_t listenToAnalogStick = 0;
    float angularVelocity = 0.0f; // radians per second
    float angle = 0.0f;
    Vec3 rotationAxis{0, 1, 0, 0};
    Vec3 position{0, 0, 0, 1};
    Vec3 look{0, 0, 1, 0};
    Vec3 up{0, 1, 0, 0};
    float maxAngularVelocityDelta = 2.5f;
    // The analog controls, one a controller slot, made when the layout asks to listen:
    // range -1 to 1, centre 0, dead zone 0.2 either side of it, on the slot's pad when it has
    // one.
    std::array<std::unique_ptr<pc::InputControl>, ControllerSlots> analogControls;
    static constexpr float AnalogDeadZone = 0.2f;
    static constexpr float AnalogResponse = 0.01f;

protected:
    // The model of each kind: a static one or a character.
    virtual void loadModel() {}
    void rotate(float dt);
    // Reads the keys every 3D component shares: position, look and up.
    void readPlacement(ParamFile& cfg);
    // Swaps the engine's content folders for the component's own around a model load.
    class FolderScope {
    public:
        FolderScope(const UI3DObject& object, bool withAnimation);
        ~FolderScope();
        FolderScope(const FolderScope&) = delete;
        FolderScope& operator=(const FolderScope&) = delete;

    private:
        std::string geometry_, textures_, animation_;
    };
    void ensureRenderable();
};

class UIStatic3DComponent : public UI3DComponent {
public:
    ~UIStatic3DComponent() override;

    int load(std::string_view name, ParamFile& cfg, UILayer* layer) override;
    void unloadModel();

private:
    void loadModel() override;
};

class UIAnimated3DComponent : public UI3DComponent {
public:
    ~UIAnimated3DComponent() override;

    void onDeactivate() override;
    void update(float dt) override;
    int load(std::string_view name, ParamFile& cfg, UILayer* layer) override;
    void unloadModel();

    Character* getAnimation() const { return character_; }
    void setAnimation(MotionInstance* motion, int forward);
    void playAnimation(MotionInstance* motion, int forward);
    int setAnimationByName(const char* name, int forward);
    int playAnimationByName(const char* name, int forward);
    void setAnimationState(MotionInstance* motion, float time, float blend, int forward);
    void restartAnimation();
    void reverseAnimation(int forward);
    int isAnimationFinished() const;
    // Takes a character made elsewhere (the component owns it from then on).
    void adoptCharacter(Character* character);

    MotionInstance* motion = nullptr;
    std::int32_t forward = 1;
    float time = 0.0f; // 0..1
    float blendWeight = 1.0f;
    float blendSpeedRatio = 4.0f;
    float delay = 0.0f; // seconds; HoldDelay holds
    static constexpr float HoldDelay = -1.0f;

private:
    void loadModel() override;
    void releaseCharacter();
    void advanceMotion(float dt);
    void poseMotion(float dt, float blendBefore);
    Character* character_ = nullptr;
};

} // namespace engine
