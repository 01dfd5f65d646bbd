#pragma once
// Builds scene objects from data files: assets/scenes/NAME.json and the templates they use
// (assets/templates/NAME.json). A file with an unknown type, an unknown field, a value of the wrong kind or
// a dangling reference is refused with an error naming the file, the object and the field.
//
// Object entry:  { "name": "Car", "tag": "Car", "layer": 8, "active": true,
//                  "position": [x, y(, z)], "rotation": degrees, "scale": [sx, sy],
//                  "components": [ { "type": "PlayerMove", "Speed": 3, "cam": "/Main Camera" } ],
//                  (any component entry may also say "enabled": false)
//                  "children": [ ...entries... ] }
// Template use:  { "template": "cars/retro", "name": ..., "position": ..., (any of the keys above),
//                  "set": { "PlayerMove.cam": "/Main Camera", "Wheel_back/RigidBody.mass": 20 } }
// The "set" keys name objects inside the template ("Child/Sub", never "/..." or ".."); they are written into the
// template's data before it is built, so each field is set once. Objects nest at most 48 deep.
// Object paths: "/A/B" from the scene root; "B", "../C", "." relative to the object holding the field.
#include <string>

#include "platform/json_fwd.h"

#include "platform/assets.h"
#include "platform/math.h"

namespace cr {

class Runtime;
class Scene;
class GameObject;

struct LoadResult {
    bool ok = true;
    std::string error;  // "file: object '...': Type.field: what is wrong"
};

// Builds every object of `sceneJson` into `scene` without running any component step.
LoadResult buildScene(Runtime& runtime, Scene& scene, const nlohmann::json& sceneJson, const std::string& file);

// Makes a copy of a template during play, under `parent` (or at the root) at a world position; its
// components get their creation step at once and their start-up step before their first frame.
GameObject* instantiateTemplate(Scene& scene, const TemplateName& name, Vec3 position, GameObject* parent = nullptr);

}  // namespace cr
