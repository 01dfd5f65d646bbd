/*
 * Keeps lists of a scene's drawable components and decals, and answers queries with fresh vectors
 * of raw pointers. The lists own nothing: weak pointers tell whether an entry still exists, and
 * each query erases dead entries before it reads the rest. Queries therefore change the lists, and
 * without a lock they must not run alongside other calls. A returned pointer is good only while
 * its owner lives.
 */
#include "platform/render/render_world.h"

#include <algorithm>

#include "platform/render/ortho_camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/terrain_renderer.h"
#include "platform/scene.h"

namespace cr {

RenderWorld& RenderWorld::of(Scene& scene) {
    if (auto* world = scene.system<RenderWorld>()) return *world;
    return scene.addSystem(std::make_unique<RenderWorld>());
}

// The component must already be held by a shared_ptr: otherwise weak_from_this() is empty and the
// next query drops the entry. Duplicates are not checked, so adding twice lists it twice.
void RenderWorld::add(SpriteRenderer& sprite) { sprites_.push_back({sprite.weak_from_this(), &sprite}); }
void RenderWorld::add(TerrainRenderer& terrain) { terrains_.push_back({terrain.weak_from_this(), &terrain}); }
void RenderWorld::add(OrthoCamera& camera) { cameras_.push_back({camera.weak_from_this(), &camera}); }

// The caller's type is unknown here, so all three lists are searched, comparing addresses as
// Component pointers. A component that was never added changes nothing.
void RenderWorld::remove(const Component& component) {
    auto drop = [&](auto& list) {
        std::erase_if(list, [&](auto& e) { return static_cast<const Component*>(e.component) == &component; });
    };
    drop(sprites_);
    drop(terrains_);
    drop(cameras_);
}

template <class T>
std::vector<T*> RenderWorld::live(std::vector<Entry<T>>& list) {
    // Erasing comes first because the loop below dereferences the raw pointer, which would dangle
    // once the owner has expired.
    std::erase_if(list, [](auto& e) {
        auto owner = e.owner.lock();
        return !owner || owner->gone();
    });
    std::vector<T*> out;
    out.reserve(list.size());
    // A component that is not live is skipped but stays listed, so it returns in its old place.
    // With A live, B gone and C not live, the list keeps A and C, and the result is A.
    for (auto& e : list)
        if (e.component->isLive()) out.push_back(e.component);
    return out;
}

std::vector<SpriteRenderer*> RenderWorld::sprites() { return live(sprites_); }
std::vector<TerrainRenderer*> RenderWorld::terrains() { return live(terrains_); }

// Only a weak pointer is stored, so a caller that ignores the result loses the decal at once.
std::shared_ptr<WorldDecal> RenderWorld::addDecal(WorldDecal decal) {
    auto held = std::make_shared<WorldDecal>(std::move(decal));
    decals_.push_back(held);
    return held;
}

std::vector<const WorldDecal*> RenderWorld::decals() {
    std::erase_if(decals_, [](const std::weak_ptr<WorldDecal>& d) { return d.expired(); });
    std::vector<const WorldDecal*> out;
    out.reserve(decals_.size());
    for (auto& d : decals_)  // the owner lives on the game thread, as drawing does: held until drawn
        if (auto held = d.lock()) out.push_back(held.get());
    return out;
}

// Untagged A followed by tagged B and C gives B; without any tag it gives A. Null when no camera
// is live, which callers must handle.
OrthoCamera* RenderWorld::activeCamera() {
    auto cameras = live(cameras_);
    for (auto* c : cameras)
        if (c->object().compareTag("MainCamera")) return c;
    return cameras.empty() ? nullptr : cameras.front();
}

std::shared_ptr<WorldDecal> addWorldDecal(Scene& scene, WorldDecal decal) {
    return RenderWorld::of(scene).addDecal(std::move(decal));
}

}  // namespace cr
