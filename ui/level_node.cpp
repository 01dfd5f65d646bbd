#include "ui/level_node.h"

#include "platform/object.h"
#include "platform/registry.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/ui/graphics.h"
#include "state/level_table.h"
#include "state/save_load.h"

namespace game {
namespace {

SaveLoad* storeOf(cr::Scene& scene) {
    cr::GameObject* camera = scene.find("Main Camera");
    return camera ? camera->getComponent<SaveLoad>() : nullptr;
}

}  // namespace

NodeState nodeStateFor(int number, int recordLevel) {
    if (number < recordLevel) return NodeState::Finished;
    return number == recordLevel ? NodeState::Current : NodeState::Locked;
}

void LevelNode::onStart() {
    const SaveLoad* store = storeOf(cr::Component::scene());
    const auto number = levelTable(runtime()).numberOf(scene);
    if (!number) runtime().log().write("error: the map node \"" + object().name() + "\" names \"" + scene +
                                       "\", which is not in the level table; it stays locked");
    if (!store) runtime().log().write("error: the map has no SaveLoad on \"Main Camera\"; its levels stay locked");
    state = number && store ? nodeStateFor(*number, store->json.level) : NodeState::Locked;
    const cr::SpriteName& sprite = state == NodeState::Finished  ? finishedSprite
                                   : state == NodeState::Current ? currentSprite
                                                                 : lockedSprite;
    if (auto* image = object().getComponent<cr::Image>()) image->setSprite(sprite);
    if (cr::GameObject* label = object().findChild("Label")) label->setActive(state != NodeState::Locked);
}

void LevelNode::Play() {
    SaveLoad* store = storeOf(cr::Component::scene());
    const auto number = levelTable(runtime()).numberOf(scene);
    if (!store || !number || nodeStateFor(*number, store->json.level) == NodeState::Locked) return;
    store->SaveGame();
    runtime().requestLoad(scene);
}

void registerLevelNode(cr::Registry& registry) {
    registry.add<LevelNode>("LevelNode")
        .field("scene", &LevelNode::scene)
        .field("finishedSprite", &LevelNode::finishedSprite)
        .field("currentSprite", &LevelNode::currentSprite)
        .field("lockedSprite", &LevelNode::lockedSprite)
        .op("Play", &LevelNode::Play);
}

}  // namespace game
