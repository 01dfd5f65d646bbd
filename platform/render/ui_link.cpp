#include "platform/render/ui_link.h"

namespace cr {

UiInput* sceneUi(Scene& /*scene*/) { return nullptr; }

}  // namespace cr
