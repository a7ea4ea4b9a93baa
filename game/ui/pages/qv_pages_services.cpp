#include "game/ui/pages/qv_pages_services.h"

#include "engine/ui/ui_component.h"
#include "engine/ui/ui_layer.h"
#include "platform/os/registry_settings.h"
#include "platform/os/trace.h"

#include <limits>

namespace game {

QvPagesServices& qvPagesServices() {
    static QvPagesServices services;
    return services;
}

void qvSettingsKept() {
    if (const auto& save = qvPagesServices().saveProfile) save();
}

bool QvRegistryDisplayKeys::readDword(std::string_view key, std::uint32_t& out) {
    // A value the file lacks reads as the sentinel, which no display key stores.
    constexpr std::int32_t Absent = std::numeric_limits<std::int32_t>::min();
    const std::int32_t value = settings_.readInt(key, Absent);
    if (value == Absent) return false;
    out = static_cast<std::uint32_t>(value);
    return true;
}

void QvRegistryDisplayKeys::writeDword(std::string_view key, std::uint32_t value) {
    if (!settings_.writeInt(key, static_cast<std::int32_t>(value)))
        platform::trace(platform::TraceLevel::Error, "ui", "the display settings could not be written");
}

engine::UIComponent* qvFindOnLayer(const engine::UILayer* layer, std::string_view name) {
    if (!layer) return nullptr;
    if (engine::UIComponent* top = layer->findComponent(name)) return top;
    return layer->root() ? layer->root()->findComponent(name) : nullptr;
}

} // namespace game
