/*
 * Holds the friction and bounciness that colliders share and reads them from JSON. A setter stores
 * its value and then tells the registered colliders through changed(). A scene entry holds just a
 * material name, which is checked, declared as a needed asset and then loaded through the scene's
 * physics world.
 */
#include "platform/physics/physics_material.h"
#include "platform/physics/physics_codecs.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/physics/collider.h"
#include "platform/physics/internal/world_impl.h"
#include "platform/physics/physics_world.h"
#include "platform/scene.h"

namespace cr {

// The name becomes part of an asset path, so dots and a leading slash are refused. "ground/ice"
// passes, "/ice" and "" do not.
void checkMaterialName(const std::string& name) {
    const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '/';
    });
    if (!plain || name.find("..") != std::string::npos || name.starts_with('/'))
        throw FieldError("material name '" + name + "' may hold only letters, digits, '_', '-' and '/'");
}

void PhysicsMaterial::setFriction(float friction) {
    // A non-finite value leaves the old one in place; infinity would pass through the max below.
    if (!std::isfinite(friction)) return;
    friction_ = std::max(0.0f, friction);
    changed();
}

void PhysicsMaterial::setBounciness(float bounciness) {
    if (!std::isfinite(bounciness)) return;
    bounciness_ = std::clamp(bounciness, 0.0f, 1.0f);
    changed();
}

// The list holds plain pointers, so a collider must be removed before it is destroyed.
void PhysicsMaterial::addUser(Collider& collider, const physics::WorldKey&) { users_.push_back(&collider); }

void PhysicsMaterial::removeUser(Collider& collider, const physics::WorldKey&) {
    users_.erase(std::remove(users_.begin(), users_.end(), &collider), users_.end());
}

void PhysicsMaterial::changed() {
    // Loops over a copy, so a collider that adds or removes itself during the call cannot
    // invalidate the loop.
    const auto users = users_;
    for (Collider* c : users) c->materialChanged();
}

std::shared_ptr<PhysicsMaterial> PhysicsMaterial::fromJson(const std::string& name, const Json& j) {
    if (!j.is_object()) throw FieldError("a material must be a JSON object");
    auto material = std::make_shared<PhysicsMaterial>(name);
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() == "comment") continue;
        if (it.key() != "friction" && it.key() != "bounciness") throw FieldError("unknown key \"" + it.key() + "\"");
        if (!it->is_number() || !std::isfinite(it->get<double>()))
            throw FieldError("\"" + it.key() + "\" must be a number");
        const float v = it->get<float>();
        if (it.key() == "friction") {
            if (v < 0) throw FieldError("\"friction\" must not be negative");
            // Written directly, since a new material has no users to tell. Out-of-range values are
            // refused here, while the setters clamp them.
            material->friction_ = v;
        } else {
            if (v < 0 || v > 1) throw FieldError("\"bounciness\" must be from 0 to 1");
            material->bounciness_ = v;
        }
    }
    return material;
}

void FieldCodec<PhysicsMaterialRef>::fromJson(PhysicsMaterialRef& v, const Json& j, LoadContext& ctx) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (!j.is_string() || j.get<std::string>().empty()) throw FieldError("expected a material name");
    const std::string name = j.get<std::string>();
    checkMaterialName(name);
    ctx.requireAsset("materials/" + name + ".json");
    auto* world = ctx.scene().system<PhysicsWorld>();
    if (!world) throw FieldError("this scene has no physics world for materials");
    v = world->impl().loadMaterial(name);
}

}  // namespace cr
