#include "game/ui/widgets/qv_ui_widget_support.h"

#include "engine/core/data/param_file.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_manager.h"
#include "game/ui/core/qv_ui_audio.h"
#include "game/ui/core/qv_ui_globals.h"

#include <string>
#include <utility>

namespace game {
namespace {
std::function<engine::UILayer*(std::string_view)>& layerLookup() {
    static std::function<engine::UILayer*(std::string_view)> lookup;
    return lookup;
}
} // namespace

engine::UILayer* qvFindRegisteredLayer(std::string_view name) {
    if (layerLookup()) return layerLookup()(name);
    engine::UIManager* manager = engine::UIManager::instance();
    return manager ? manager->findLayer(name) : nullptr;
}

void qvSetLayerLookup(std::function<engine::UILayer*(std::string_view)> lookup) {
    layerLookup() = std::move(lookup);
}

int qvReadUISound(engine::ParamFile& cfg, std::string_view key, const char* defaultName) {
    const std::string name = engine::readParamText(cfg, key, defaultName, 79);
    QvUIAudio* audio = qvUIGlobals().audio;
    return audio ? audio->findSound(name.c_str()) : 0;
}

void qvPlayUISound(int handle) {
    if (handle == 0) return;
    if (QvUIAudio* audio = qvUIGlobals().audio) audio->playSound(handle);
}

void QvUIInputEventListener::loadListener(engine::ParamFile& cfg) {
    listenToUser1 = engine::readParamInt(cfg, "ListenToUser1", 1);
}

bool qvPressed(const engine::UIInputEvent* event, int code) {
    return event &&
           (event->hasInput(code, engine::UIInputPressed) || event->hasInput(code, engine::UIInputRepeated));
}

} // namespace game
