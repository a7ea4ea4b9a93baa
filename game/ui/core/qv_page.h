// The game's page bases. QvPage reads its settings from its section of the page list,
// dispatches the UI input codes to named handlers (each passed to its layers first), goes to
// the next page or back by page name remembering where it came from, sets the page title and
// the navigation bar and plays its sounds. QvMoviePage slides its panel in and out as a
// Flash movie and holds input while it does; QvBasicMenuPage leads from the lines of a menu
// list; QvOptionPage shows an accept button once an option changed; QvTextEntry sits around
// the on-screen keyboard.
#pragma once

#include "engine/ui/ui_event.h"
#include "engine/ui/ui_flash_component.h"
#include "engine/ui/ui_page.h"

#include <string>
#include <vector>

namespace engine {
class Localization;
class UIComponent;
class UIListContainer;
} // namespace engine

namespace game {

class QvUIManager;

enum QvUICode : int {
    QvCodeLeft = 52,
    QvCodeRight = 53,
    QvCodeUp = 54,
    QvCodeDown = 55,
    QvCodeAccept = 56,
    QvCodeButtonX = 57,
    QvCodeBack = 58,
    QvCodeStart = 59,
    QvCodeButtonY = 60,
    QvCodeFurther = 68,
    QvCodeWhole = 80,
};

// Process-wide UI input state: a typed Enter is taken as accept by the next input event a
// page receives; mouse clicks are honoured only while the mouse latch is set.
struct QvUIInputLatches {
    bool enter = false;
    bool mouse = true;
    int listenToUser1 = 1;
    static constexpr std::uint32_t MouseRelatchMs = 2000;
};
QvUIInputLatches& qvUIInputLatches();
// Sets the mouse latch again once 2000 ms have passed since the last accept or back.
void relatchMouse(std::uint32_t nowMs);

// 1 when the text exists, is not empty and neither begins nor ends with a space.
bool isTrimmedName(const char* text);

class QvPage : public engine::UIPage, public engine::UIInputEventListener {
public:
    static constexpr int TitleLeave = -1;
    static constexpr int TitleClear = -2;
    static constexpr int NameCapacity = 80;
    // The bank's sound of a move between a menu's rows.
    static constexpr const char* MoveSound = "UpDown";

    explicit QvPage(QvUIManager& manager);
    ~QvPage() override;

    // engine::UIPage
    int load(std::string_view name, engine::ParamFile& cfg) override;
    void onLoaded() override;
    void enableEvents() override;
    void disableEvents() override;
    void setTopState(int state) override;
    void refresh() override;
    // The page's layers, the bar of hints only on the page on top.
    void render() override;
    int getType() const override { return engine::UITypePage; }
    bool isType(int type) const override;
    void onActivated() override;

    void onInputPressed(engine::UIInputEvent* event) override;
    void onInputReleased(engine::UIInputEvent*) override {}

    virtual void setTitleText(const char* text);
    virtual void refreshTitle();
    virtual void applyActivePlayer();
    virtual void forwardInputToLayers(engine::UIInputEvent* event, int code);
    virtual void chooseNextPage();
    virtual void goToNextPage();
    virtual void goBack();
    virtual void replacePage(const std::string& name);
    virtual void saveSettings() {}
    virtual void loadSettings() {}
    virtual void onAccept(engine::UIInputEvent* event);
    virtual void onBack(engine::UIInputEvent* event);
    virtual void onButtonX(engine::UIInputEvent*) {}
    virtual void onButtonY(engine::UIInputEvent*) {}
    virtual void onLeftRight(engine::UIInputEvent*, int /*left*/) {}
    virtual void onUpDown(engine::UIInputEvent*, int /*up*/) {}
    virtual void onStartButton(engine::UIInputEvent*) {}
    virtual void onButton68(engine::UIInputEvent*) {}
    virtual void refreshBackground();
    virtual void updateNavigationBar();
    virtual void beginShow() {}
    virtual void onBecameTop();
    virtual void onLostTop() {}
    virtual void setTitleByName(const char* id);
    virtual void setTitleById(int index);
    virtual void reloadSettings();

    QvUIManager& ui() const;
    engine::Localization* texts() const;
    engine::UILayer* mainLayer() const { return mainLayer_; }
    // Plays one of the page's sounds (0 plays nothing).
    void playSound(int handle) const;

    // Settings, as the page list gave them.
    int allowBack = 1;
    int mainLayerIndex = -1;
    int titleId = TitleLeave;
    int textTable = -1;
    int listenToUser1 = -1;
    int activePlayer = 0; // 0 none, 1 the first player's record, 2 the second's
    int layersResolved = 0;
    int inputEnabled = 1;
    std::string nextPage;
    std::string nextPageSetting;
    std::string previousPage;
    int popPreviousPage = 1;
    int enteredForward = 1;
    int loadSettingsOnBack = 1;
    int controllerUnpluggedEnabled = 1;
    bool fadeOutBackgroundLayer = false;
    int acceptSound = 0, backSound = 0, hideSound = 0;

protected:
    engine::UILayer* mainLayer_ = nullptr;
    bool listening_ = false;
};

class QvMoviePage : public QvPage, public engine::UIFlashComponentVariableListener {
public:
    explicit QvMoviePage(QvUIManager& manager) : QvPage(manager) {}
    ~QvMoviePage() override;

    int load(std::string_view name, engine::ParamFile& cfg) override;
    void onLoaded() override;
    void onDeactivated() override;
    void beginShow() override;
    void update(float dt) override;
    void onAccept(engine::UIInputEvent* event) override;
    void onBack(engine::UIInputEvent* event) override;
    void onFlashVariableChanged(const char* name, engine::UIFlashComponent* component,
                                const ui::SWFVariable& variable) override;

    virtual void onAnimOffDone();
    virtual void onAnimOnDone();
    virtual void onHideStarted();
    virtual void startHide(int forward);
    virtual void playMovie(int mode);
    // The movie's "Mode" (0 on-animation, 1 off-animation); a movie without it is left alone.
    static void setMovieMode(engine::UIFlashComponent* component, int mode);
    // The Flash variables' number (0 for none or a non-finite one).
    static double variableValue(const ui::SWFVariable& variable);

    engine::UIFlashComponent* movie() const { return movie_; }
    // Whether a movie can tell the page its animations are done: it loaded and holds both
    // "AnimOnDone" and "AnimOffDone" from its first frame.
    static bool movieReports(const engine::UIFlashComponent* component);
    // A movie that stops short of telling (a script that never gets there) holds the page
    // this long, in the page's own time, before the page goes on without it.
    static constexpr float MovieWaitSeconds = 4.0f;
    // What the page waits for: 0 nothing, 1 the on-animation, 2 the off-animation.
    int waitingFor() const { return waiting_; }
    int movieLayerIndex = -1;
    int goingForward = 1;
    int animateOff = 1;

protected:
    void listen(const std::vector<const char*>& names);
    void stopListening(const std::vector<const char*>& names);
    engine::UIFlashComponent* movie_ = nullptr;

private:
    void findPanel();
    void wait(int what);
    int waiting_ = 0;
    float waitLeft_ = 0.0f;
};

class QvBasicMenuPage : public QvMoviePage {
public:
    explicit QvBasicMenuPage(QvUIManager& manager) : QvMoviePage(manager) {}

    int load(std::string_view name, engine::ParamFile& cfg) override;
    void onLoaded() override;
    void onActivated() override;
    void onDeactivated() override;
    int getType() const override { return 21; }
    bool isType(int type) const override { return type == 21 || type == 22 || type == engine::UITypePage; }
    void beginShow() override;
    void onFlashVariableChanged(const char* name, engine::UIFlashComponent* component,
                                const ui::SWFVariable& variable) override;
    void onAnimOnDone() override;
    void onHideStarted() override;
    void chooseNextPage() override;
    void updateNavigationBar() override;
    virtual void showMenuLine(int index, int on);
    // The pointer rests on a row of the menu list: the row is chosen as the keys would choose it.
    virtual void pointAtMenuRow(int row);

    int getSelectedIndex() const;
    std::string getSelectedItemName() const;
    // The selected row of a menu that is the engine's plain list, which plays no sound of its
    // own (the game's lists do); -1 for none or another list.
    int plainMenuRow() const;
    bool isSelectedItem(const char* name) const;
    engine::UIListContainer* menuList() const { return menuList_; }

    std::vector<std::string> nextPages;
    int nextPageCount = 0;
    std::string menuName = "Menu";

    // The menu sounds shared by every menu page, read by the first that loads.
    struct MenuSounds {
        int slideOn = -1, slideOff = -1, textFlash = -1;
    };
    static MenuSounds& menuSounds();

protected:
    engine::UIListContainer* menuList_ = nullptr;
};

class QvOptionPage : public QvBasicMenuPage {
public:
    explicit QvOptionPage(QvUIManager& manager) : QvBasicMenuPage(manager) {}
    void onInputPressed(engine::UIInputEvent* event) override;
    void onLeftRight(engine::UIInputEvent*, int) override { optionsChanged = 1; }
    // The selected row is selected whole, its value as well as its name: the value is what
    // left and right step.
    void update(float dt) override;
    // That, on any page's list of option rows; the selected row's index.
    static int lightSelectedRow(engine::UIListContainer& list);
    void updateNavigationBar() override;
    void onAccept(engine::UIInputEvent* event) override;
    void chooseNextPage() override { nextPage = "Back"; }
    void beginShow() override;
    virtual void showAcceptButton();

    int optionsChanged = 0;
};

// What the text-entry page needs of its keyboard (the on-screen keyboard widget).
class QvTextEntryKeyboard {
public:
    virtual ~QvTextEntryKeyboard() = default;
    virtual bool cursorOnDoneKey() const = 0;
    virtual int keyModeCount() const = 0;
    virtual int keyMode() const = 0;
    virtual void setKeyMode(int mode) = 0;
    virtual const char* text() const = 0;
    virtual void setText(const char* text) = 0;
};

class QvTextEntry : public QvMoviePage {
public:
    explicit QvTextEntry(QvUIManager& manager) : QvMoviePage(manager) {}
    int load(std::string_view name, engine::ParamFile& cfg) override;
    void onLoaded() override;
    int getType() const override { return 18; }
    bool isType(int type) const override { return type == engine::UITypePage || type == 22; }
    void beginShow() override;
    void onAnimOnDone() override;
    void onAccept(engine::UIInputEvent* event) override;
    void onButtonY(engine::UIInputEvent* event) override;
    void onHideStarted() override;
    void updateNavigationBar() override;

    // Null without a keyboard.
    const char* getText() const;
    void setText(const char* text);
    engine::UIComponent* keyboardComponent() const { return keyboard_; }

    int accepted = 0;
    int clearOnBegin = 0;
    // Set by the input path when the event came from the mouse.
    bool fromMouse = false;

protected:
    QvTextEntryKeyboard* keys() const;
    engine::UIComponent* keyboard_ = nullptr;
};

} // namespace game
