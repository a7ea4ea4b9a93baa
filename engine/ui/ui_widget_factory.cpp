#include "engine/ui/ui_widget_factory.h"

#include "engine/ui/ui_3d_component.h"
#include "engine/ui/ui_icon_component.h"
#include "engine/ui/ui_list_container.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_text_component.h"
#include "engine/ui/ui_video.h"

namespace engine {

namespace {

template <class T> std::unique_ptr<UIComponent> make() {
    return std::make_unique<T>();
}

struct WidgetRow {
    const char* name;
    std::unique_ptr<UIComponent> (*make)();
};

constexpr WidgetRow Widgets[] = {
    {"UIBltComponent", make<UIBltComponent>},
    {"UIIconComponent", make<UIIconComponent>},
    {"UITextComponent", make<UITextComponent>},
    {"UIMultiStateIconComponent", make<UIMultiStateIconComponent>},
    {"UIMultiStateTextComponent", make<UIMultiStateTextComponent>},
    {"UIMultiLineTextComponent", make<UIMultiLineTextComponent>},
    {"UIMultiStateMultiLineTextComponent", make<UIMultiStateMultiLineTextComponent>},
    {"UIListContainer", make<UIListContainer>},
    {"UICursorComponent", make<UICursorComponent>},
    {"UIVideoComponent", make<UIVideoComponent>},
    {"UIStatic3DComponent", make<UIStatic3DComponent>},
    {"UIAnimated3DComponent", make<UIAnimated3DComponent>},
};

} // namespace

std::unique_ptr<UIComponent> makeWidget(std::string_view typeName) {
    for (const WidgetRow& row : Widgets)
        if (sameUIName(typeName, row.name)) return row.make();
    return nullptr;
}

} // namespace engine
