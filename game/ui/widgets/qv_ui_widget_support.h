// What the game's widgets share: the registered layers they lean on (the arrows, the
// cursors, the slider), the UI sounds they play, and the input-listener mix-in.
#pragma once

#include <functional>
#include <string_view>

namespace engine {
class ParamFile;
class UIComponent;
class UIInputEvent;
class UILayer;
} // namespace engine

namespace game {

// The layer registered under that name, or null: the UI manager's registry unless a
// stand-in lookup is set (the widgets' tests set one).
engine::UILayer* qvFindRegisteredLayer(std::string_view name);
void qvSetLayerLookup(std::function<engine::UILayer*(std::string_view)> lookup);

// A sound of the UI sound bank by the name a key gives (its default the name itself); 0,
// which plays nothing, when the bank lacks it or there is no UI audio.
int qvReadUISound(engine::ParamFile& cfg, std::string_view key, const char* defaultName);
void qvPlayUISound(int handle);

// Every game widget that reacts to input: the component it is, and whether it listens to
// the first user ("ListenToUser1"), which the widgets keep for their pages.
class QvUIInputEventListener {
public:
    virtual ~QvUIInputEventListener() = default;
    virtual engine::UIComponent* component() = 0;
    void loadListener(engine::ParamFile& cfg);
    int listenToUser1 = 1;
};

// Whether the event carries code pressed or repeated (a held direction repeats).
bool qvPressed(const engine::UIInputEvent* event, int code);

} // namespace game
