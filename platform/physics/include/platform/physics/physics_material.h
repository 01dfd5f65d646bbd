#pragma once
// A friction material shared by several colliders: assets/materials/NAME.json holds
// {"friction": 0.4, "bounciness": 0}. A scene has one instance per name, so changing the friction of the
// wheels' material changes it for both wheels at once, including contacts that are touching now.
#include <memory>
#include <string>
#include <vector>

#include "platform/json_fwd.h"

namespace cr {

class Collider;
namespace physics {
class WorldKey;  // only the world makes one
}

class PhysicsMaterial {
public:
    static constexpr float kDefaultFriction = 0.4f;

    PhysicsMaterial() = default;
    explicit PhysicsMaterial(std::string name, float friction = kDefaultFriction, float bounciness = 0)
        : name_(std::move(name)), friction_(friction), bounciness_(bounciness) {}
    PhysicsMaterial(const PhysicsMaterial&) = delete;
    PhysicsMaterial& operator=(const PhysicsMaterial&) = delete;

    const std::string& name() const { return name_; }
    float friction() const { return friction_; }
    void setFriction(float friction);
    float bounciness() const { return bounciness_; }
    void setBounciness(float bounciness);

    // Parses a material file's JSON; throws FieldError with what is wrong.
    static std::shared_ptr<PhysicsMaterial> fromJson(const std::string& name, const Json& j);

    // The world keeps the list of colliders whose shapes use the material now.
    void addUser(Collider& collider, const physics::WorldKey&);
    void removeUser(Collider& collider, const physics::WorldKey&);

private:
    void changed();

    std::string name_;
    float friction_ = kDefaultFriction;
    float bounciness_ = 0;
    std::vector<Collider*> users_;  // colliders whose shapes use this material now
};

using PhysicsMaterialRef = std::shared_ptr<PhysicsMaterial>;

// Throws FieldError unless the name is a plain file name under assets/materials/.
void checkMaterialName(const std::string& name);

}  // namespace cr
