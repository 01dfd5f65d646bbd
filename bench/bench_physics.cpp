// Prints what a physics step of a level-sized world costs through our physics layer and through raw Box2D
// with the same bodies, stepped the same number of steps in the same run, and their ratio.
//
// The world: a car driving on 1.5 km of chain terrain; along it 60 crates of 4 welded pieces, 40 ragdolls
// (torso, five motor-held limbs that can break off, a motor-driven walking wheel) and 20 barrels. As the
// actors do, each actor's bodies are off until the car is within 20 m, and off again once the car is 10 m
// past; an actor the car reaches moves to a layer the car ignores, as struck debris does.
//
// The two sides are stepped in the same run, in turns of 50 steps timed by the thread's CPU clock; the ratio
// is the median of each run's pair.
// Usage: bench_physics [--steps N] [--runs R] [--only ours|raw]
//   ours: our layer's work per step (true poses back, field and move checks, the Box2D step, breaks, pose
//   write-back, contact reports, display interpolation); "whole fixed step" adds the runtime's
//   per-component fixed-step calls. For instruction counts that do not wobble:
//   valgrind --tool=callgrind --toggle-collect='*stepOurs*' build/bench/bench_physics --only ours --runs 1
//   valgrind --tool=callgrind --toggle-collect='*stepRaw*'  build/bench/bench_physics --only raw --runs 1
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "level/names.h"
#include "platform/physics/physics_layers.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/platform_setup.h"
#include "platform/runner/headless.h"
#include "platform/runner/script.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/scene_phases.h"

namespace {

using Json = nlohmann::json;
// Length of a fixed step in seconds, the same for both sides. breakJoints also turns it into the
// rate of 50 per second that makes an impulse a force.
constexpr float kDt = 0.02f;
// At 0.02 s a step, a turn is one second of simulated time.
constexpr int kChunkSteps = 50;  // steps each side takes in its turn
constexpr float kLevelLength = 1500;
constexpr float kAhead = 20, kBehind = 10, kStruck = 2.5f;  // struck: just before the car's nose reaches it
// With the 0.35 m wheels this is 18.85 rad/s, or about 6.6 m/s when rolling without slip. The
// default 6000 steps are 120 s, so the car covers roughly 790 m at that speed, about half the
// level.
constexpr float kWheelSpeed = -1080;  // deg/s: clockwise, forward
constexpr float kWheelTorque = 400;
constexpr float kWeldBreak = 400, kLimbBreak = 500;
constexpr int kCar = 8, kGround = 9, kAlien = 10, kProps = 11, kDebris = game::layers::kDebris,
              kDeadAlien = game::layers::kDeadAlien;

// Both sides take the ground and the starting heights from this one function. The chain joins
// samples 2 m apart with straight edges, which stray from the curve by about 4 mm at most, far
// less than the gap actors are placed with.
float terrainHeight(float x) { return 2.0f * std::sin(x / 35.0f) + 0.8f * std::sin(x / 11.0f); }

enum class Kind { Crate, Ragdoll, Barrel };

// One part of an actor, in the actor's frame.
struct Part {
    // Joints refer to parts by this name, so it has to be unique within a blueprint.
    const char* name;
    float x, y;
    bool circle;
    float w, h;  // box size, or radius in w
    // The scene file states the mass directly, while the raw side divides it by the shape's area
    // to get a density.
    float mass;
    bool freezeRotation;
};

struct Joint {
    const char* part;  // connected part
    float ax, ay;      // anchor in the actor's frame
    // True makes a hinge that can turn, false a rigid weld.
    bool hinge;
    bool motor;
    // Speed is in degrees per second, as the scene file takes it; the raw side converts it to
    // radians.
    float speed, torque, breakForce;  // breakForce 0: never
};

// The single description both worlds are built from. A change here reaches both sides, which keeps
// the ratio a comparison of the same bodies and joints.
struct Blueprint {
    Kind kind;
    int layer, struckLayer;
    // It must exceed the reach of the lowest part. The ragdoll's walking wheel ends 0.9 + 0.3 =
    // 1.2 below the centre, so a lift of 1.25 leaves 0.05, and placements adds another 0.1.
    float lift;  // centre above the terrain
    std::vector<Part> parts;    // parts[0] is the actor's own body
    std::vector<Joint> joints;  // all on parts[0]
};

// The tables are built on first use and live until the program ends, so callers may keep the
// reference.
const Blueprint& blueprint(Kind kind) {
    // The four pieces tile the same 1 × 1 square the main body fills. Together they weigh 8 + 4 ×
    // 2 = 16.
    static const Blueprint crate{Kind::Crate, kProps, kDebris, 0.6f,
                                 {{"Crate", 0, 0, false, 1, 1, 8, false},
                                  {"P0", -0.25f, -0.25f, false, 0.5f, 0.5f, 2, false},
                                  {"P1", 0.25f, -0.25f, false, 0.5f, 0.5f, 2, false},
                                  {"P2", -0.25f, 0.25f, false, 0.5f, 0.5f, 2, false},
                                  {"P3", 0.25f, 0.25f, false, 0.5f, 0.5f, 2, false}},
                                 {{"P0", -0.25f, -0.25f, false, false, 0, 0, kWeldBreak},
                                  {"P1", 0.25f, -0.25f, false, false, 0, 0, kWeldBreak},
                                  {"P2", -0.25f, 0.25f, false, false, 0, 0, kWeldBreak},
                                  {"P3", 0.25f, 0.25f, false, false, 0, 0, kWeldBreak}}};
    // A motor with speed 0 and a large torque resists turning, which holds the limbs in pose. Only
    // "Move" has a speed; its positive sign is counterclockwise in Box2D, so the wheel rolls
    // towards negative x, to meet the car. Its break force of 0 keeps it attached for good.
    static const Blueprint ragdoll{Kind::Ragdoll, kAlien, kDeadAlien, 1.25f,
                                   {{"Alien", 0, 0, false, 0.5f, 0.8f, 8, true},
                                    {"Head", 0, 0.6f, true, 0.2f, 0, 1, false},
                                    {"ArmL", -0.6f, 0.3f, false, 0.7f, 0.15f, 1.5f, false},
                                    {"ArmR", 0.6f, 0.3f, false, 0.7f, 0.15f, 1.5f, false},
                                    {"LegL", -0.15f, -0.7f, false, 0.15f, 0.6f, 2, false},
                                    {"LegR", 0.15f, -0.7f, false, 0.15f, 0.6f, 2, false},
                                    {"Move", 0, -0.9f, true, 0.3f, 0, 2, false}},
                                   {{"Head", 0, 0.4f, true, true, 0, 1000, kLimbBreak},
                                    {"ArmL", -0.25f, 0.3f, true, true, 0, 1000, kLimbBreak},
                                    {"ArmR", 0.25f, 0.3f, true, true, 0, 1000, kLimbBreak},
                                    {"LegL", -0.15f, -0.4f, true, true, 0, 1000, kLimbBreak},
                                    {"LegR", 0.15f, -0.4f, true, true, 0, 1000, kLimbBreak},
                                    {"Move", 0, -0.9f, true, true, 600, 600, 0}}};
    static const Blueprint barrel{Kind::Barrel, kProps, kDebris, 0.45f, {{"Barrel", 0, 0, true, 0.4f, 0, 10, false}}, {}};
    return kind == Kind::Crate ? crate : kind == Kind::Ragdoll ? ragdoll : barrel;
}

struct Placement {
    Kind kind;
    float x, y;
};

// 120 actors 12 m apart: crate, ragdoll, crate, barrel, crate, ragdoll, ...
std::vector<Placement> placements() {
    const Kind cycle[] = {Kind::Crate, Kind::Ragdoll, Kind::Crate, Kind::Barrel, Kind::Crate, Kind::Ragdoll};
    std::vector<Placement> out;
    // Each cycle of six holds three crates, two ragdolls and one barrel, so 20 cycles give 60, 40
    // and 20. The first actor stands at x = 40, beyond kAhead from the car's start, and the last
    // at 40 + 12 × 119 = 1468, still on the terrain.
    for (int i = 0; i < 120; ++i) {
        const float x = 40 + 12.0f * static_cast<float>(i);
        const Kind k = cycle[i % 6];
        out.push_back({k, x, terrainHeight(x) + blueprint(k).lift + 0.1f});
    }
    return out;
}

std::vector<b2Vec2> terrainPoints() {
    std::vector<b2Vec2> pts;
    // Points run from left to right, 761 of them. The order matters to the raw side, which
    // reverses it.
    for (float x = -20; x <= kLevelLength; x += 2) pts.push_back({x, terrainHeight(x)});
    return pts;
}

// Activation by x, as the actors do it each frame: `xOf` reads an actor's x now (ragdolls walk), `setOn`
// turns its bodies on or off, `strike` moves them to the layer the car ignores.
struct ActorState {
    // The state only moves forward, so an actor is switched on once and off once.
    int state = 0;  // 0 waiting, 1 on, 2 off for good
    bool struck = false;
};
// Both sides run this same decision code and differ only in the callbacks, so their actors follow
// the same rules and the cost of deciding is in both figures.
template <class XOf, class SetOn, class Strike>
void activate(std::vector<ActorState>& actors, float carX, XOf&& xOf, SetOn&& setOn, Strike&& strike) {
    for (size_t i = 0; i < actors.size(); ++i) {
        ActorState& a = actors[i];
        // Finished actors are skipped before xOf is called, so they cost almost nothing for the
        // rest of the drive.
        if (a.state == 2) continue;
        const float x = xOf(i);
        // The actor at x = 40 comes on once the car passes x = 20. If it stays put, it is struck
        // after 37.5 and goes off after 50.
        if (a.state == 0 && x - carX < kAhead) {
            a.state = 1;
            setOn(i, true);
        }
        // These are separate tests rather than an else chain, so one call can take an actor
        // through several stages. The struck flag makes the layer change happen once.
        if (a.state == 1 && !a.struck && carX > x - kStruck) {
            a.struck = true;
            strike(i);
        }
        if (a.state == 1 && carX - x > kBehind) {
            a.state = 2;
            setOn(i, false);
        }
    }
}

// ---------------------------------------------------------------- ours

Json sceneJson(const std::vector<Placement>& actors) {
    Json objects = Json::array();
    Json chain = Json::array();
    // The points go in unreversed here, unlike in Raw.
    for (auto p : terrainPoints()) chain.push_back({p.x, p.y});
    objects.push_back({{"name", "Terrain"}, {"tag", "Land"}, {"layer", kGround},
                       {"components", {{{"type", "EdgeChainCollider"}, {"points", chain}}}}});
    auto wheel = [](const char* name, float x) {
        // The position is relative to the car, as the wheel is its child. The "wheel" material is
        // the file writeAssets creates, with the friction of 0.9 that Raw gives its wheels.
        return Json{{"name", name}, {"layer", kCar}, {"position", {x, -0.4f}},
                    {"components", {{{"type", "RigidBody"}, {"mass", 2}},
                                    {{"type", "CircleCollider"}, {"radius", 0.35f}, {"material", "wheel"}}}}};
    };
    // The suspension values match the raw joint: 7 Hz, damping ratio 0.5, and an angle of 90
    // degrees for the vertical axis.
    auto wheelJoint = [](const char* name, float x) {
        return Json{{"type", "WheelJoint"}, {"connectedBody", name}, {"anchor", {x, -0.4f}}, {"useMotor", true},
                    {"motor", {{"motorSpeed", kWheelSpeed}, {"maxMotorTorque", kWheelTorque}}},
                    {"suspension", {{"dampingRatio", 0.5f}, {"frequency", 7}, {"angle", 90}}}};
    };
    // "continuous" corresponds to the bullet flag on the raw car. "interpolate" has no raw
    // counterpart, so its work counts as a cost of our layer.
    objects.push_back({{"name", "Car"}, {"tag", "Car"}, {"layer", kCar}, {"position", {0, terrainHeight(0) + 0.9f}},
                       {"components", {{{"type", "RigidBody"}, {"mass", 20}, {"continuous", true}, {"interpolate", true}},
                                       {{"type", "BoxCollider"}, {"size", {2.0f, 0.5f}}},
                                       wheelJoint("Wheel_back", -0.7f), wheelJoint("Wheel_front", 0.7f)}},
                       {"children", {wheel("Wheel_back", -0.7f), wheel("Wheel_front", 0.7f)}}});
    for (size_t i = 0; i < actors.size(); ++i) {
        const Blueprint& bp = blueprint(actors[i].kind);
        auto body = [&](const Part& p) {
            Json shape = p.circle ? Json{{"type", "CircleCollider"}, {"radius", p.w}}
                                  : Json{{"type", "BoxCollider"}, {"size", {p.w, p.h}}};
            // Bodies start switched off, as activate expects for state 0; the raw side does the
            // same with enabled = false.
            Json rb{{"type", "RigidBody"}, {"mass", p.mass}, {"simulated", false}};
            if (p.freezeRotation) rb["constraints"] = "freezeRotation";
            return Json::array({rb, shape});
        };
        // The index makes root names unique, for example "Crate_0" and "Ragdoll" actors as
        // "Alien_1". The Ours constructor rebuilds the same string to find each root, so the two
        // must change together.
        Json root{{"name", std::string(bp.parts[0].name) + "_" + std::to_string(i)}, {"layer", bp.layer},
                  {"position", {actors[i].x, actors[i].y}}, {"components", body(bp.parts[0])}};
        for (const Joint& j : bp.joints) {
            Json joint{{"type", j.hinge ? "HingeJoint" : "FixedJoint"}, {"connectedBody", j.part}, {"anchor", {j.ax, j.ay}}};
            // Leaving the key out is how a joint that never breaks is written.
            if (j.breakForce > 0) joint["breakForce"] = j.breakForce;
            if (j.motor) {
                joint["useMotor"] = true;
                joint["motor"] = {{"motorSpeed", j.speed}, {"maxMotorTorque", j.torque}};
            }
            root["components"].push_back(joint);
        }
        Json children = Json::array();
        // Starts at 1 because parts[0] is the root itself. Part offsets are already in the actor's
        // frame, so they serve as child positions unchanged.
        for (size_t k = 1; k < bp.parts.size(); ++k)
            children.push_back({{"name", bp.parts[k].name}, {"layer", bp.layer},
                                {"position", {bp.parts[k].x, bp.parts[k].y}}, {"components", body(bp.parts[k])}});
        root["children"] = children;
        objects.push_back(root);
    }
    return {{"objects", objects}};
}

// The pointers refer to objects of the scene the runtime holds, so they are good only while that
// scene stays loaded. The vectors run in parallel, indexed by the actor's place in placements().
struct Ours {
    std::unique_ptr<cr::Runtime> runtime;
    cr::PhysicsWorld* world = nullptr;
    cr::RigidBody* car = nullptr;
    std::vector<ActorState> actors;
    // actorSteps reads the actor's x from element 0, so the root's own body has to come first in
    // each list.
    std::vector<std::vector<cr::RigidBody*>> bodies;
    std::vector<std::vector<cr::GameObject*>> objects;
    std::vector<int> struckLayer;

    explicit Ours(const std::filesystem::path& assets) {
        cr::RuntimeConfig config;
        config.assetDir = assets;
        config.dataDir = assets.parent_path() / "data";
        config.echoLog = false;
        cr::ScriptActions actions;
        runtime = cr::makePlatformRuntime(config, actions);
        // Without the scene there is nothing to measure, so a refusal prints the last log line and
        // ends the program.
        if (!runtime->loadScene("level")) {
            std::fprintf(stderr, "the benchmark scene was refused: %s\n", runtime->log().lines().back().c_str());
            std::exit(1);
        }
        cr::Scene& scene = *runtime->activeScene();
        world = scene.system<cr::PhysicsWorld>();
        car = scene.find("Car")->getComponent<cr::RigidBody>();
        const auto list = placements();
        for (size_t i = 0; i < list.size(); ++i) {
            const Blueprint& bp = blueprint(list[i].kind);
            cr::GameObject* root = scene.find(std::string(bp.parts[0].name) + "_" + std::to_string(i));
            std::vector<cr::RigidBody*> b;
            std::vector<cr::GameObject*> o;
            for (auto* rb : root->getComponentsInChildren<cr::RigidBody>()) {
                b.push_back(rb);
                o.push_back(&rb->object());
            }
            actors.push_back({});
            bodies.push_back(b);
            objects.push_back(o);
            struckLayer.push_back(bp.struckLayer);
        }
        world->fixedStep(kDt);  // the first step pairs the long chain once; not part of the figures
    }

    // Called once before every step by both stepOurs and stepOursWhole, so the two drive the same
    // kind of workload.
    void actorSteps() {
        activate(
            actors, car->position().x, [&](size_t i) { return bodies[i][0]->position().x; },
            [&](size_t i, bool on) {
                for (auto* rb : bodies[i]) rb->setSimulated(on);
            },
            [&](size_t i) {
                for (auto* o : objects[i]) o->setLayer(struckLayer[i]);
            });
    }
};

// Kept out of line so that callgrind can find it by name. The pattern in the usage text matches
// stepOursWhole too, but with --only ours that function is not run.
__attribute__((noinline)) void stepOurs(Ours& w, int steps) {
    for (int i = 0; i < steps; ++i) {
        w.actorSteps();
        w.world->beforeFixedStep(kDt);
        w.world->fixedStep(kDt);
        // Called after each single step, so its work is counted once per step.
        w.world->afterFixedSteps();
    }
}

// Differs from stepOurs only in going through the scene's phases instead of calling the physics
// world directly.
__attribute__((noinline)) void stepOursWhole(Ours& w, int steps) {
    cr::Scene& scene = *w.runtime->activeScene();
    for (int i = 0; i < steps; ++i) {
        w.actorSteps();
        cr::ScenePhases::fixedStep(scene, kDt);
        cr::ScenePhases::afterFixedSteps(scene);
    }
}

// ---------------------------------------------------------------- raw Box2D

struct Raw {
    // The world owns every body and joint; the pointers in this struct are valid only as long as
    // it lives.
    b2World world{{0, -9.81f}};
    b2Body* car = nullptr;
    std::vector<ActorState> actors;
    std::vector<std::vector<b2Body*>> bodies;
    std::vector<int> struckLayer;
    std::vector<float> breakForces;  // joint user data points here
    uint16_t category[32] = {};
    uint16_t mask[32] = {};

    explicit Raw(const cr::LayerTable& layers) {
        // Seven layers in use: they fit Box2D's own 16 category bits.
        const int used[] = {0, kCar, kGround, kAlien, kProps, kDebris, kDeadAlien};
        // Gives each layer in use its own bit: layer 0 gets 1, kCar 2, kGround 4, up to 64 for
        // kDeadAlien. Both tables are indexed by layer number, and a layer not listed keeps 0 and
        // collides with nothing.
        for (int i = 0; i < 7; ++i) category[used[i]] = static_cast<uint16_t>(1u << i);
        // Needs the finished category table, and must itself be done before the first call of
        // fixture(), which copies the masks into the shapes.
        for (int a : used)
            for (int b : used)
                if (layers.collide(a, b)) mask[a] |= category[b];
        const auto list = placements();
        // Joints keep pointers into this vector, so it must never reallocate. Room for 120 × 6 + 2
        // = 722 covers the 480 joints pushed (60 crates with 4, 40 ragdolls with 6); a blueprint
        // with more than six joints would call for a larger factor.
        breakForces.reserve(list.size() * 6 + 2);

        std::vector<b2Vec2> pts = terrainPoints();
        // Box2D chains are one-sided, with the normal to the right of the direction of travel.
        // Going from right to left makes it point up; in the original order the car would fall
        // through.
        std::reverse(pts.begin(), pts.end());  // solid from above
        b2BodyDef groundDef;
        b2Body* ground = world.CreateBody(&groundDef);
        b2ChainShape chain;
        // The two ghost vertices continue the end edges in a straight line, for example from x =
        // 1500 on to 1502.
        chain.CreateChain(pts.data(), static_cast<int32>(pts.size()), pts[0] + (pts[0] - pts[1]),
                          pts.back() + (pts.back() - pts[pts.size() - 2]));
        fixture(ground, chain, 0, 0.4f, kGround);

        b2BodyDef carDef;
        carDef.type = b2_dynamicBody;
        carDef.position = {0, terrainHeight(0) + 0.9f};
        carDef.bullet = true;
        car = world.CreateBody(&carDef);
        b2PolygonShape carShape;
        // SetAsBox takes half sizes, so this is the 2.0 × 0.5 box of the scene file.
        carShape.SetAsBox(1.0f, 0.25f);
        fixture(car, carShape, 20 / (2.0f * 0.5f), 0.4f, kCar);
        for (float wx : {-0.7f, 0.7f}) {
            b2BodyDef wd;
            wd.type = b2_dynamicBody;
            wd.position = carDef.position + b2Vec2{wx, -0.4f};
            b2Body* wheel = world.CreateBody(&wd);
            b2CircleShape c;
            c.m_radius = 0.35f;
            fixture(wheel, c, 2 / (b2_pi * 0.35f * 0.35f), 0.9f, kCar);
            b2WheelJointDef jd;
            // The joint is anchored at the wheel's centre, with a vertical axis for the spring.
            jd.Initialize(car, wheel, wheel->GetPosition(), {0, 1});
            jd.enableMotor = true;
            jd.motorSpeed = kWheelSpeed * b2_pi / 180;
            jd.maxMotorTorque = kWheelTorque;
            // The stiffness depends on the masses of both bodies, so their fixtures must exist by
            // now. With 20 and 2 the reduced mass is 1.82, giving a stiffness of about 3517 and a
            // damping of about 80.
            b2LinearStiffness(jd.stiffness, jd.damping, 7, 0.5f, car, wheel);
            world.CreateJoint(&jd);
        }

        for (const Placement& pl : list) {
            const Blueprint& bp = blueprint(pl.kind);
            std::vector<b2Body*> made;
            for (const Part& p : bp.parts) {
                b2BodyDef d;
                d.type = b2_dynamicBody;
                d.position = {pl.x + p.x, pl.y + p.y};
                d.fixedRotation = p.freezeRotation;
                d.enabled = false;
                b2Body* b = world.CreateBody(&d);
                if (p.circle) {
                    b2CircleShape c;
                    c.m_radius = p.w;
                    // Mass over area. The walking wheel, mass 2 and radius 0.3, gets a density of
                    // about 7.07.
                    fixture(b, c, p.mass / (b2_pi * p.w * p.w), 0.4f, bp.layer);
                } else {
                    b2PolygonShape s;
                    s.SetAsBox(p.w / 2, p.h / 2);
                    fixture(b, s, p.mass / (p.w * p.h), 0.4f, bp.layer);
                }
                made.push_back(b);
            }
            for (const Joint& j : bp.joints) {
                b2Body* other = nullptr;
                // Every joint must name one of the parts after the first. Without a match `other`
                // stays null, and Initialize dereferences it.
                for (size_t k = 1; k < bp.parts.size(); ++k)
                    if (std::strcmp(bp.parts[k].name, j.part) == 0) other = made[k];
                const b2Vec2 anchor{pl.x + j.ax, pl.y + j.ay};
                // Each joint gets an entry, with infinity for "never", so breakJoints can follow
                // the pointer without a null check.
                breakForces.push_back(j.breakForce > 0 ? j.breakForce : INFINITY);
                if (j.hinge) {
                    b2RevoluteJointDef d;
                    d.Initialize(made[0], other, anchor);
                    d.enableMotor = j.motor;
                    d.motorSpeed = j.speed * b2_pi / 180;
                    d.maxMotorTorque = j.torque;
                    d.userData.pointer = reinterpret_cast<uintptr_t>(&breakForces.back());
                    world.CreateJoint(&d);
                } else {
                    // collideConnected keeps its default of false, so the main body does not push
                    // against the pieces that overlap it.
                    b2WeldJointDef d;
                    d.Initialize(made[0], other, anchor);
                    d.userData.pointer = reinterpret_cast<uintptr_t>(&breakForces.back());
                    world.CreateJoint(&d);
                }
            }
            actors.push_back({});
            bodies.push_back(made);
            struckLayer.push_back(bp.struckLayer);
        }
        world.Step(kDt, 8, 3);  // the first step pairs the long chain once; not part of the figures
    }

    // CreateFixture clones the shape, so callers may pass one from the stack. The body's mass is
    // recomputed from the density here.
    void fixture(b2Body* body, const b2Shape& shape, float density, float friction, int layer) {
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.density = density;
        fd.friction = friction;
        fd.filter.categoryBits = category[layer];
        fd.filter.maskBits = mask[layer];
        body->CreateFixture(&fd);
    }

    // The same job as our layer's break check: joints of the bodies that are on.
    void breakJoints() {
        // Joints are collected first and destroyed afterwards, because DestroyJoint frees the edge
        // the loop below is standing on.
        std::vector<b2Joint*> broken;
        for (size_t i = 0; i < actors.size(); ++i) {
            if (actors[i].state != 1) continue;
            // All of an actor's joints hang on parts[0], so its list alone reaches each of them
            // exactly once. A barrel's list is empty.
            for (b2JointEdge* e = bodies[i][0]->GetJointList(); e; e = e->next) {
                const float limit = *reinterpret_cast<float*>(e->joint->GetUserData().pointer);
                // Box2D stores the impulse of the last step, and multiplying by 1 / kDt = 50 makes
                // it a force. A weld with limit 400 thus breaks above an impulse of 8, a limb with
                // 500 above 10. The test against infinity saves computing the force for
                // unbreakable joints.
                if (limit < INFINITY && e->joint->GetReactionForce(1 / kDt).Length() > limit) broken.push_back(e->joint);
            }
        }
        for (auto* j : broken) world.DestroyJoint(j);
    }

    // Activation comes before the step so that newly enabled bodies take part in it; breaks come
    // after, as they read the forces this step produced.
    void step() {
        activate(
            actors, car->GetPosition().x, [&](size_t i) { return bodies[i][0]->GetPosition().x; },
            [&](size_t i, bool on) {
                for (auto* b : bodies[i]) b->SetEnabled(on);
            },
            [&](size_t i) {
                for (auto* b : bodies[i])
                    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
                        b2Filter filter;
                        filter.categoryBits = category[struckLayer[i]];
                        filter.maskBits = mask[struckLayer[i]];
                        // SetFilterData also flags existing contacts for filtering again, so a
                        // touch with the car ends under the new mask.
                        f->SetFilterData(filter);
                    }
            });
        world.Step(kDt, 8, 3);
        breakJoints();
    }
};

__attribute__((noinline)) void stepRaw(Raw& w, int steps) {
    for (int i = 0; i < steps; ++i) w.step();
}

// ---------------------------------------------------------------- the run

// The thread's own CPU time: a run that is preempted on a loaded machine does not count the time it waited.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Takes a copy because it sorts. With an even count it returns the upper of the two middle values:
// 3 for 1, 2, 3, 4.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::filesystem::path writeAssets() {
    const auto root = std::filesystem::temp_directory_path() / "craterrun_bench_physics";
    // The path is the same every time, so leftovers of an interrupted run are cleared first.
    std::filesystem::remove_all(root);
    const auto assets = root / "assets";
    std::filesystem::create_directories(assets / "scenes");
    std::filesystem::create_directories(assets / "materials");
    std::filesystem::create_directories(assets / "data");
    // Both sides read the game's own layer table, so the same pairs of layers collide in each.
    std::filesystem::copy_file(std::filesystem::path(CRATERRUN_ASSET_DIR) / cr::kLayerTableFile,
                               assets / cr::kLayerTableFile);
    std::ofstream(assets / "materials" / "wheel.json") << R"({"friction": 0.9})";
    // The temporary stream closes at the end of the statement, so the file is complete before any
    // scene is loaded.
    std::ofstream(assets / "scenes" / "level.json") << sceneJson(placements()).dump();
    return assets;
}

}  // namespace

int main(int argc, char** argv) {
    int steps = 6000, runs = 5;
    std::string only;
    // Options are read in pairs. A last flag without a value is ignored, and an unknown one is
    // skipped together with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        // Text that is not a number reads as 0 and becomes 1, which also keeps the division by
        // steps below valid.
        if (!std::strcmp(argv[i], "--steps")) steps = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--runs")) runs = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--only")) only = argv[i + 1];
    }
    const auto assets = writeAssets();
    const cr::LayerTable layers = [&] {
        std::ifstream in(assets / cr::kLayerTableFile);
        return cr::parseLayerTable(Json::parse(in));
    }();

    std::vector<double> ours, whole, raw;
    float oursCarX = 0, rawCarX = 0;
    std::vector<double> ratios;
    const bool withRaw = only.empty() || only == "raw", withOurs = only.empty() || only == "ours";
    for (int r = 0; r < runs; ++r) {
        // The sides live side by side and take turns a chunk of steps at a time, each chunk timed by the
        // thread's CPU clock: a change in the machine's load or clock speed falls on both sides alike.
        std::unique_ptr<Raw> rawWorld = withRaw ? std::make_unique<Raw>(layers) : nullptr;
        std::unique_ptr<Ours> oursWorld = withOurs ? std::make_unique<Ours>(assets) : nullptr;
        std::unique_ptr<Ours> wholeWorld = only.empty() ? std::make_unique<Ours>(assets) : nullptr;
        double rawSeconds = 0, oursSeconds = 0, wholeSeconds = 0;
        auto timed = [](double& total, auto&& step) {
            const double t0 = threadSeconds();
            step();
            total += threadSeconds() - t0;
        };
        for (int done = 0, chunk = 0; done < steps; ++chunk) {
            // The last turn takes what is left: 120 steps run as 50, 50 and 20.
            const int n = std::min(kChunkSteps, steps - done);
            auto rawChunk = [&] { if (rawWorld) timed(rawSeconds, [&] { stepRaw(*rawWorld, n); }); };
            auto oursChunk = [&] { if (oursWorld) timed(oursSeconds, [&] { stepOurs(*oursWorld, n); }); };
            // Neither side always meets the cache the other left behind.
            if ((chunk + r) % 2) {
                // Adding the run number also swaps who starts: raw opens run 0, our layer run 1.
                oursChunk();
                rawChunk();
            } else {
                rawChunk();
                oursChunk();
            }
            // Always goes last and does not enter the ratio.
            if (wholeWorld) timed(wholeSeconds, [&] { stepOursWhole(*wholeWorld, n); });
            done += n;
        }
        // Turns total seconds into microseconds per step: 0.3 s over 6000 steps is 50.
        const double perStep = 1e6 / steps;
        if (rawWorld) {
            raw.push_back(rawSeconds * perStep);
            // Overwritten by each run, so the last one is printed. Similar distances on both sides
            // show that they drove through about the same actors.
            rawCarX = rawWorld->car->GetPosition().x;
        }
        if (oursWorld) {
            ours.push_back(oursSeconds * perStep);
            oursCarX = oursWorld->car->position().x;
        }
        if (wholeWorld) whole.push_back(wholeSeconds * perStep);
        if (rawWorld && oursWorld) ratios.push_back(oursSeconds / rawSeconds);
    }
    const auto list = placements();
    // Starts with the car and its two wheels; the static terrain is not counted. The actors add
    // 300 + 280 + 20, making 603.
    int bodies = 3;
    for (auto& p : list) bodies += static_cast<int>(blueprint(p.kind).parts.size());
    std::printf("level: %.0f m of chain terrain, %zu actors (60 crates, 40 ragdolls, 20 barrels), %d bodies; "
                "%d steps of %.0f ms, median of %d runs, thread CPU time\n",
                kLevelLength, list.size(), bodies, steps, kDt * 1000, runs);
    if (!raw.empty()) std::printf("raw Box2D        %8.1f us/step   (car reached x = %.0f m)\n", median(raw), rawCarX);
    if (!ours.empty()) std::printf("our layer        %8.1f us/step   (car reached x = %.0f m)\n", median(ours), oursCarX);
    if (!whole.empty()) std::printf("whole fixed step %8.1f us/step   (our layer plus the runtime's component calls)\n", median(whole));
    // front and back need at least one value, so each caller checks for an empty list first.
    auto spread = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return std::pair{v.front(), v.back()};
    };
    if (!raw.empty()) std::printf("  raw spread %.1f .. %.1f us\n", spread(raw).first, spread(raw).second);
    if (!ours.empty()) std::printf("  ours spread %.1f .. %.1f us\n", spread(ours).first, spread(ours).second);
    if (!ratios.empty())
        std::printf("ratio ours/raw   %8.3f   (median of each run's pair, %.3f .. %.3f; target: at most 1.20)\n",
                    median(ratios), spread(ratios).first, spread(ratios).second);
    // The parent holds both the assets and the data directory given to the runtime, so this
    // removes everything written.
    std::filesystem::remove_all(assets.parent_path());
    return 0;
}
