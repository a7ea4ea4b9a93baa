#include "game/ui/pages/qv_pages_services.h"

#include "engine/ui/ui_component.h"
#include "engine/ui/ui_layer.h"

namespace game {

QvPagesServices& qvPagesServices() {
    static QvPagesServices services;
    return services;
}

engine::UIComponent* qvFindOnLayer(const engine::UILayer* layer, std::string_view name) {
    if (!layer) return nullptr;
    if (engine::UIComponent* top = layer->findComponent(name)) return top;
    return layer->root() ? layer->root()->findComponent(name) : nullptr;
}

} // namespace game
