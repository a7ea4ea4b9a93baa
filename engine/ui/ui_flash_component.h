// A Flash movie on a layer: the component owns the movie and its player, feeds it the frame
// time and the users' input, places it by the layout, fills its device-font edit texts from
// the text tables, and lets pages read, write and watch its variables.
#pragma once

#include "engine/ui/flash/swf_player.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_style.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class SurfaceGeometry;
class UIFlashComponent;
class UILayer;

class UIFlashComponentVariableListener {
public:
    virtual ~UIFlashComponentVariableListener() = default;
    virtual void onFlashVariableChanged(const char* name, UIFlashComponent* component,
                                        const ui::SWFVariable& variable) = 0;
};

// One device-font field of the movie, kept filled with its entry of the style's table.
class UIFlashEditTextComponent : public UITextStyleChangedEventListener {
public:
    int onTextStyleChanged(UITextStyleChangedEvent* event) override;
    virtual void subscribe();
    virtual void unsubscribe();

    ui::SWFTagDefineEditText* editText = nullptr;
    UITextStyle* textStyle = nullptr;
    std::int32_t stringId = 0;
};

enum : int { UITypeFlash = 9 };

class UIFlashComponent : public UIComponent, public ui::SWFBlockPlayerVariableListener {
public:
    UIFlashComponent();
    ~UIFlashComponent() override;

    void onInputPressed(UIInputEvent* event) override;
    void getPosition(float* x, float* y) const override;
    void setPosition(float x, float y) override;
    void setTransform(const Matrix4* m) override;
    void updateWorldTransform(const Matrix4* parentWorld) override;
    void applyLayout(const UIComponentLayout* layout) override;
    void setColor(std::uint32_t) override {}
    void enableEvents() override;
    void disableEvents() override;
    int getType() const override { return UITypeFlash; }
    void update(float dt) override;
    void render() override;
    int load(std::string_view name, ParamFile& cfg, UILayer* layer) override;

    // Names the materials from the section's keys: material 0 the shape material, 1 the
    // font material (else folded into 0), the rest "Material<n>" or the last name read.
    void setupMaterials(ParamFile& cfg, ui::SWFMaterialList& materials);
    void resume();
    void freeze() { frozen = 1; }
    void unfreeze() { frozen = 0; }
    void getLocalTransform(Matrix4* out) const { *out = local_; }
    int getVariable(const char* name, ui::SWFVariable* out) const;
    ui::SWFVariable* findVariable(const char* name) const;
    // Copies the value into the movie's variable when it exists, telling no watcher.
    int setVariable(const char* name, const ui::SWFVariable& value);
    int restart();
    int play();
    int getFrameRate(float* out) const;
    int setFrameRate(const float* rate);

    void addVariableListener(const char* name, UIFlashComponentVariableListener* listener);
    void removeVariableListener(const char* name, UIFlashComponentVariableListener* listener);
    ui::SWFTagDefineEditTextDevice* findEditText(const char* name) const;
    void setMaterialEntryValue(int number, int value);
    void onVariableChanged(const char* name, const ui::SWFVariable& variable) override;

    // Loading from bytes already read (the tests' and the tools' way in); the rest of the
    // load as load does it.
    int loadMovieBytes(std::span<const std::uint8_t> bytes, ParamFile* cfg);

    // The pointer in the interface space the movie is placed in (where its buttons are
    // tested) and whether its button is down: buttons under it take the over or down state
    // at the next draw. The mouse gives it through the manager at every draw. A press let go
    // before any draw saw it is still drawn down once, so that the click is not lost.
    void setPointer(float x, float y, bool pressed);

    // The key-condition value of a users' input code; 0 for other codes.
    static std::uint32_t keyBitsOf(std::int32_t code);

    std::int32_t verticalJustification = 0, horizontalJustification = 0;
    std::int32_t frozen = 0;
    ui::SWFPointerState pointerState;
    // A press since the last draw.
    bool pressUnseen = false;
    ui::SWFBlockPlayer player;
    ui::SWFMovie movie;
    ui::SWFTagManager tagManager;
    UITextStyle* textStyle = nullptr;
    std::vector<std::unique_ptr<UIFlashEditTextComponent>> editTexts;
    // The glyph fonts the movie's glyph fields and named texts use; the manager's Flash font
    // set when none is given.
    const ui::SWFFontList* fonts = nullptr;

private:
    struct ListenerRow {
        std::string name;
        std::vector<UIFlashComponentVariableListener*> listeners;
    };
    void finishLoad(ParamFile* cfg, bool loaded);
    // A geometry per named material, drawing its queued ranges through the material's pass.
    void makeShapeGeometry();
    void bindEditTexts();
    ListenerRow* findRow(const char* name);

    UILayer* layer_ = nullptr;
    std::vector<ListenerRow> listeners_;
    struct ShapeGeometry {
        const ui::SWFMaterial* material = nullptr;
        std::unique_ptr<SurfaceGeometry> geometry;
    };
    std::vector<ShapeGeometry> shapeGeometry_;
    std::unique_ptr<ui::SWFEditTextServices> services_;
};

} // namespace engine
