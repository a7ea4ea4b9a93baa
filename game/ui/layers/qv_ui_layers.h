// Every layer class of the game's layer table.
#pragma once

#include "game/ui/layers/qv_background_layers.h"
#include "game/ui/layers/qv_navigation_layer.h"
#include "game/ui/layers/qv_small_layers.h"
#include "game/ui/layers/qv_ui_layer_bases.h"
