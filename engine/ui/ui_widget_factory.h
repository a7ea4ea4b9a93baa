// The framework's widgets by their "Type" names, for the manager's component factory.
#pragma once

#include <memory>
#include <string_view>

namespace engine {

class UIComponent;

// Null for a name that is not one of the widgets (compared without case).
std::unique_ptr<UIComponent> makeWidget(std::string_view typeName);

} // namespace engine
