#pragma once
// The drawable parts of one scene: sprite renderers, terrain renderers and cameras register here when they
// are created and leave when they are destroyed, so drawing never scans every component of a level.
// Decals (world_decal.h) are pictures without an object; they stay while their owner holds them.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/world_decal.h"
#include "platform/scene_system.h"

namespace cr {

class Scene;
class Component;
class SpriteRenderer;
class TerrainRenderer;
class OrthoCamera;

class RenderWorld : public SceneSystem {
public:
    // The scene's render world (added on first use when the scene setup has not done it).
    static RenderWorld& of(Scene& scene);

    void add(SpriteRenderer& sprite);
    void add(TerrainRenderer& terrain);
    void add(OrthoCamera& camera);
    void remove(const Component& component);
    // A new decal drawn while the returned pointer (or a copy) is held.
    std::shared_ptr<WorldDecal> addDecal(WorldDecal decal);

    // Drawable parts in registration order; gone ones are dropped on the way.
    std::vector<SpriteRenderer*> sprites();
    std::vector<TerrainRenderer*> terrains();
    std::vector<const WorldDecal*> decals();  // held ones, in the order they were added
    // The camera that draws: the first live one, preferring the object tagged "MainCamera".
    OrthoCamera* activeCamera();

private:
    template <class T>
    struct Entry {
        std::weak_ptr<Component> owner;
        T* component;
    };
    template <class T>
    static std::vector<T*> live(std::vector<Entry<T>>& list);

    std::vector<Entry<SpriteRenderer>> sprites_;
    std::vector<Entry<TerrainRenderer>> terrains_;
    std::vector<Entry<OrthoCamera>> cameras_;
    std::vector<std::weak_ptr<WorldDecal>> decals_;
};

}  // namespace cr
