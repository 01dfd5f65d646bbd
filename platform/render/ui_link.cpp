/*
 * Forwards to uiInputOf, so ui_link.h can do without the UI system's headers.
 */
#include "platform/render/ui_link.h"

#include "platform/ui/ui_system.h"

namespace cr {

UiInput* sceneUi(Scene& scene) { return uiInputOf(scene); }

}  // namespace cr
