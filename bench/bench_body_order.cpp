// Why a switched-off body is kept in Box2D's world rather than destroyed and made again when the car comes
// near: raw Box2D, a box driven into three crates that are switched off until it is close. Three worlds,
// the same bodies and the same steps; only the place of the crates in Box2D's body list differs.
//   kept:       the crates are made first and switched on (the game's way);
//   made again: the crates are destroyed and made again, in the same order and state, then switched on;
//   car first:  no destroying, but the car is made before the crates.
// Prints where the car and the top crate are after 10 s. "made again" matches "car first", not "kept":
// a new body goes to the head of the list, islands grow from the first awake body there, and the solver
// meets the contacts in another order.
// Usage: bench_body_order
#include <box2d/box2d.h>

#include <array>
#include <cstdio>

namespace {

enum class Way { Kept, MadeAgain, CarFirst };
const std::array<b2Vec2, 3> kCrates = {{{0, 0.5f}, {1.01f, 0.5f}, {0.5f, 1.5f}}};
constexpr int kSteps = 600, kSwitchOnAt = 30;

b2Body* box(b2World& world, b2Vec2 at, bool enabled) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = at;
    def.enabled = enabled;
    b2Body* body = world.CreateBody(&def);
    b2PolygonShape shape;
    shape.SetAsBox(0.5f, 0.5f);
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.density = 1;
    fixture.friction = 0.6f;
    body->CreateFixture(&fixture);
    return body;
}

void drive(Way way, const char* label) {
    b2World world({0, -10});
    b2BodyDef groundDef;
    b2Body* ground = world.CreateBody(&groundDef);
    b2EdgeShape edge;
    edge.SetTwoSided({-50, 0}, {50, 0});
    ground->CreateFixture(&edge, 0);
    b2Body* car = way == Way::CarFirst ? box(world, {-3, 0.5f}, true) : nullptr;
    std::array<b2Body*, 3> crates{};
    for (size_t k = 0; k < crates.size(); ++k) crates[k] = box(world, kCrates[k], false);
    if (!car) car = box(world, {-3, 0.5f}, true);
    car->SetLinearVelocity({9, 0});
    for (int i = 0; i < kSteps; ++i) {
        if (i == kSwitchOnAt) {
            if (way == Way::MadeAgain)
                for (size_t k = 0; k < crates.size(); ++k) {
                    world.DestroyBody(crates[k]);
                    crates[k] = box(world, kCrates[k], false);
                }
            for (b2Body* crate : crates) crate->SetEnabled(true);
        }
        world.Step(1.0f / 60, 8, 3);
    }
    const b2Vec2 c = car->GetPosition(), top = crates.back()->GetPosition();
    std::printf("%-10s  car x %.9g y %.9g   top crate x %.9g y %.9g angle %.6g\n", label, c.x, c.y, top.x, top.y,
                crates.back()->GetAngle());
}

}  // namespace

int main() {
    drive(Way::Kept, "kept");
    drive(Way::MadeAgain, "made again");
    drive(Way::CarFirst, "car first");
}
