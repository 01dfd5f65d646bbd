#pragma once
// Where the renderer and the window find a scene's UI (null when the scene has none).
namespace cr {

class Scene;
class UiInput;

UiInput* sceneUi(Scene& scene);

}  // namespace cr
