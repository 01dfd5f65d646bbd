#pragma once
// The UI toolkit for game code: canvases and layout rectangles, texts, images, buttons, sliders,
// drop-down lists and scroll views. Coordinates and event rules: rect_transform.h, ui_system.h.
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/graphics.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_call.h"
