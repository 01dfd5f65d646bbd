// Collision layers from the project's data file, layer changes during play, and the circle overlap query.
#include <gtest/gtest.h>

#include "platform/physics/physics_layers.h"
#include "support/physics_scene.h"

namespace crtest {
namespace {

using cr::GameObject;
using cr::RigidBody;
using Names = std::vector<std::string>;

// Drops a box onto a shelf in small JSON scenes and checks that the layer table decides whether it
// is held or falls through. Layer names are turned into numbers through the runtime's table before
// they go into a scene, so the tests follow the project's data file rather than fixed numbers.
// Later tests change a layer at rest and inside a contact report, then ask the overlap query about
// shapes picked by a layer mask. The table parser is tested apart from the fixture, on JSON text
// handed straight to it.
class PhysicsLayers : public PhysicsTest {
protected:
    // A box on `falling` dropped onto a shelf on `shelf`, above a ground that everything rests on.
    void loadDrop(int falling, int shelf) {
        // The shelf is 0.2 high and centred at y 1, so its top is at 1.1. The box starts at 2 with
        // a half height of 0.25 and first touches the shelf when its centre reaches 1.35.
        load(R"({"objects": [)" + groundEntry(0) + R"(,
          {"name": "Shelf", "position": [0, 1], "layer": )" + std::to_string(shelf) + R"(, "components": [
            {"type": "BoxCollider", "size": [4, 0.2]}]},
          {"name": "Box", "position": [0, 2], "layer": )" + std::to_string(falling) + R"(, "components": [
            {"type": "RigidBody"}, {"type": "BoxCollider", "size": [0.5, 0.5]}, {"type": "ContactProbe"}]}]})");
    }
    // A held box settles near y 1.35 and one that passed through near 0.25, so 1 separates the
    // two. The box also starts above 1, so the answer means something only after enough simulated
    // time.
    bool restsOnShelf() { return obj("/Box").position().y > 1; }
    int layer(const char* name) {
        // An unknown name gives a negative number. The check is an EXPECT because a fatal ASSERT
        // cannot be used in a function that returns a value, so the test carries on with that
        // number.
        const int n = cr::loadLayerTable(*runtime).named(name);
        EXPECT_GE(n, 0) << "no layer named " << name;
        return n;
    }
};

TEST_F(PhysicsLayers, WhatCollidesFollowsTheProjectsLayerTable) {
    struct Case {
        const char* falling;
        const char* shelf;
        bool collide;
    };
    // The first eight pairs must hold the box and the rest must let it through. The last three
    // pair a layer with itself, which the table can also ignore.
    const Case cases[] = {
        {"Car", "Ground", true},       {"Props", "Car", true},       {"Alien", "Car", true},
        {"Alien", "Props", true},      {"Debris", "Ground", true},   {"Debris", "Props", true},
        {"DeadAlien", "Ground", true}, {"DeadAlien", "Props", true}, {"Debris", "Car", false},
        {"DeadAlien", "Car", false},   {"Debris", "Alien", false},   {"DeadAlien", "Alien", false},
        {"Alien", "Alien", false},     {"Car", "Car", false},        {"Debris", "Debris", false},
    };
    load(R"({"objects": []})");
    EXPECT_EQ(world().layerName(13), "Debris");
    EXPECT_EQ(world().layerName(16), "DeadAlien");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.falling) + " onto " + c.shelf);
        const int falling = layer(c.falling), shelf = layer(c.shelf);
        EXPECT_EQ(world().layersCollide(falling, shelf), c.collide);
        // The drop below tries one order only, so the lookup is asked both ways to show that the
        // table is symmetric.
        EXPECT_EQ(world().layersCollide(shelf, falling), c.collide);
        loadDrop(falling, shelf);
        // Long enough for either ending: 0.65 down to the shelf, or 1.75 down to the ground.
        seconds(1.5);
        EXPECT_EQ(restsOnShelf(), c.collide);
    }
}

TEST_F(PhysicsLayers, MovingARestingBoxToALayerThatIgnoresItsSupportTakesEffectAtOnce) {
    loadDrop(layer("Props"), layer("Car"));
    seconds(1);
    // Fatal, because a box that was not resting on the shelf would make the fall measured below
    // meaningless.
    ASSERT_TRUE(restsOnShelf());
    const float resting = obj("/Box").position().y;
    // The contact with the shelf already exists here, so this fails if a new layer counts only for
    // contacts made later.
    obj("/Box").setLayer(layer("Debris"));  // struck debris leaves the car alone
    steps(5);  // free fall covers 6 cm in five steps
    // The limit of 4 cm leaves a margin under the 6 cm of free fall, yet is far more than a
    // resting box would drift.
    EXPECT_LT(obj("/Box").position().y, resting - 0.04f) << "still held by the shelf";
    seconds(1);
    EXPECT_NEAR(obj("/Box").position().y, 0.25f, 0.02f);  // on the ground, which debris rests on
}

TEST_F(PhysicsLayers, ALayerChangeMadeInsideACollisionReportLetsTheBodyPassOnThroughTheShelf) {
    loadDrop(layer("Alien"), layer("Car"));
    // The layer changes while the collision is still being reported. The name checks limit it to
    // the box's own report about the shelf, so the later ground contact changes nothing.
    contacts().onReport = [this](GameObject& receiver, const std::string& what, GameObject& other) {
        if (what == "collision" && receiver.name() == "Box" && other.name() == "Shelf") receiver.setLayer(layer("DeadAlien"));
    };
    seconds(1.5);
    // One report from the shelf and one from the ground show that the box touched the shelf once,
    // was let go, and landed.
    EXPECT_EQ(contacts().count("collision Box<-Shelf"), 1);
    EXPECT_EQ(contacts().count("collision Box<-Ground"), 1);
    EXPECT_NEAR(obj("/Box").position().y, 0.25f, 0.02f);
}

TEST_F(PhysicsLayers, TheOverlapQueryFindsShapesOnTheMaskedLayersOnceEachInCreationOrder) {
    // Each object tests one rule against a circle of radius 2 at the origin. Edge has its centre
    // outside at 2.4 but its left side at 1.9, so it counts; Far comes no nearer than 4.7.
    load(R"({"objects": [
      {"name": "A", "position": [1, 0], "layer": 10, "components": [
        {"type": "RigidBody", "gravityScale": 0}, {"type": "CircleCollider", "radius": 0.3}]},
      {"name": "B", "position": [-1.5, 0], "layer": 11, "components": [{"type": "BoxCollider", "size": [1, 1]}]},
      {"name": "C", "position": [0, 1], "layer": 13, "components": [{"type": "CircleCollider", "radius": 0.3}]},
      {"name": "Far", "position": [5, 0], "layer": 10, "components": [{"type": "CircleCollider", "radius": 0.3}]},
      {"name": "Edge", "position": [2.4, 0], "layer": 11, "components": [{"type": "BoxCollider", "size": [1, 1]}]},
      {"name": "Hidden", "position": [0, -1], "layer": 10, "active": false, "components": [
        {"type": "CircleCollider", "radius": 0.3}]},
      {"name": "Off", "position": [-1, -1], "layer": 10, "components": [
        {"type": "RigidBody", "simulated": false}, {"type": "CircleCollider", "radius": 0.3}]},
      {"name": "Zone", "position": [0, 0], "layer": 11, "components": [
        {"type": "BoxCollider", "size": [0.5, 0.5], "isTrigger": true}]},
      {"name": "Twin", "position": [0, -1.5], "layer": 10, "components": [
        {"type": "RigidBody", "gravityScale": 0}, {"type": "CircleCollider", "radius": 0.2},
        {"type": "CircleCollider", "radius": 0.2, "offset": [0.3, 0]}]}]})");
    // The query returns colliders, so Twin appears twice below, once for each of its two circles.
    auto names = [](const std::vector<cr::Collider*>& found) {
        Names out;
        for (auto* c : found) out.push_back(c->object().name());
        return out;
    };
    // Bit n of the mask stands for layer n, so layers 10 and 11 give 1024 + 2048 = 3072.
    const uint32_t aliensAndProps = (1u << 10) | (1u << 11);
    // Asked before the first step: the shapes are built for the query.
    EXPECT_EQ(names(world().overlapCircle({0, 0}, 2, aliensAndProps)), (Names{"A", "B", "Edge", "Zone", "Twin", "Twin"}));
    EXPECT_EQ(names(world().overlapCircle({0, 0}, 2, cr::kAllLayers)),
              (Names{"A", "B", "C", "Edge", "Zone", "Twin", "Twin"}));
    EXPECT_EQ(names(world().overlapCircle({0, 0}, 2, 1u << 13)), (Names{"C"}));
    EXPECT_TRUE(world().overlapCircle({0, 0}, 2, 0).empty());
    // A zero radius finds nothing, even though Zone covers the origin.
    EXPECT_TRUE(world().overlapCircle({0, 0}, 0, cr::kAllLayers).empty());
    // Shown and switched on, the two left out are found too (the hidden one's shape is made now, so it
    // comes last); moved to another layer, A drops out.
    obj("/Hidden").setActive(true);
    // Off returns to its place between Edge and Zone, unlike Hidden, which goes to the end.
    comp<RigidBody>("/Off").setSimulated(true);
    obj("/A").setLayer(13);
    EXPECT_EQ(names(world().overlapCircle({0, 0}, 2, aliensAndProps)),
              (Names{"B", "Edge", "Off", "Zone", "Twin", "Twin", "Hidden"}));
}

TEST(PhysicsLayerTable, ReadsNamesAndIgnoredPairsAndRefusesMalformedTables) {
    // A pair may use names or plain numbers, and may name one layer twice to stop it colliding
    // with itself.
    const cr::LayerTable table = cr::parseLayerTable(nlohmann::json::parse(R"({
        "layers": {"Car": 8, "Debris": 13}, "ignore": [["Car", "Debris"], [3, 3]]})"));
    EXPECT_EQ(table.named("Debris"), 13);
    EXPECT_FALSE(table.collide(8, 13));
    EXPECT_FALSE(table.collide(13, 8));
    EXPECT_FALSE(table.collide(3, 3));
    EXPECT_TRUE(table.collide(8, 8));
    // Layers 0 and 31 are the ends of the valid range, and a pair the table does not mention
    // collides.
    EXPECT_TRUE(table.collide(0, 31));

    const std::pair<const char*, const char*> bad[] = {
        {R"([1, 2])", "JSON object"},
        {R"({"layer": {}})", "unknown key \"layer\""},
        {R"({"layers": {"Car": 32}})", "0 to 31"},
        {R"({"layers": {"Car": 8, "Auto": 8}})", "named twice"},
        {R"({"ignore": [["Car", "Ground"]]})", "unknown layer \"Car\""},
        {R"({"ignore": [[1, 2, 3]]})", "[layer, layer]"},
        {R"({"ignore": [[1, 40]]})", "0 to 31"},
    };
    for (auto [text, message] : bad) {
        SCOPED_TRACE(text);
        try {
            cr::parseLayerTable(nlohmann::json::parse(text));
            // Reached only when the parser accepts the text. An exception of another type is not
            // caught below and fails the test as well.
            ADD_FAILURE() << "accepted";
        } catch (const cr::FieldError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

TEST_F(PhysicsLayers, ABrokenLayerFileIsLoggedAndEveryLayerCollides) {
    // The broken file must be in place before the scene loads. Its layer number is a word instead
    // of a number.
    file(cr::kLayerTableFile, R"({"layers": {"Car": "eight"}})");
    load(R"({"objects": []})");
    bool logged = false;
    for (const auto& line : runtime->log().lines()) logged = logged || line.find("physics_layers.json") != std::string::npos;
    EXPECT_TRUE(logged);
    EXPECT_TRUE(world().layersCollide(8, 13));
}

}  // namespace
}  // namespace crtest
