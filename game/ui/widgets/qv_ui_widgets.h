// The game's widgets and their layouts, as the factory tables build them by name.
#pragma once

#include "game/ui/widgets/qv_ui_dynamic_lists.h"
#include "game/ui/widgets/qv_ui_keyboard.h"
#include "game/ui/widgets/qv_ui_layouts.h"
#include "game/ui/widgets/qv_ui_lists.h"
#include "game/ui/widgets/qv_ui_small_widgets.h"
#include "game/ui/widgets/qv_ui_sub_tree.h"
#include "game/ui/widgets/qv_ui_toggles.h"
#include "game/ui/widgets/qv_ui_typed_toggles.h"
