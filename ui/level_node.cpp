/*
 * Links a map node to its level through the scene name, which gives both the number in the level
 * table and the key of the stored record. Start-up turns that number and the save's level into a
 * state, then picks the sprite, label and record line from it. A tap works the state out again
 * from the save before it asks for the scene.
 */
#include "ui/level_node.h"

#include <cstdio>

#include "level/names.h"
#include "platform/object.h"
#include "platform/registry.h"
#include "platform/game_context.h"
#include "platform/scene.h"
#include "platform/ui/graphics.h"
#include "platform/ui/text_table.h"
#include "state/level_records.h"
#include "state/level_table.h"
#include "state/save_load.h"

namespace game {
namespace {

SaveLoad* storeOf(cr::Scene& scene) {
    cr::GameObject* camera = scene.find(objects::kMainCamera);
    return camera ? camera->getComponent<SaveLoad>() : nullptr;
}

}  // namespace

std::string nodeRecordText(cr::GameContext& runtime, const LevelRecord* record) {
    // An empty text makes onStart hide the record line.
    if (!record || record->attempts == 0) return {};
    char number[32];
    // A finish time takes precedence, so the distance shows only while the level has none.
    if (record->bestSeconds) {
        std::snprintf(number, sizeof number, "%.1f", *record->bestSeconds);
        return cr::localText(runtime, "map.record.time", {{"seconds", number}});
    }
    // The cast cuts off the fraction: 0.729 shows 72, and 100 appears only when the progress
    // reaches 1.
    std::snprintf(number, sizeof number, "%d", static_cast<int>(record->bestProgress * 100));
    return cr::localText(runtime, "map.record.distance", {{"percent", number}});
}

// With the record at level 3, level 2 is finished, 3 is current and 4 is locked.
NodeState nodeStateFor(int number, int recordLevel) {
    if (number < recordLevel) return NodeState::Finished;
    return number == recordLevel ? NodeState::Current : NodeState::Locked;
}

void LevelNode::onStart() {
    // Qualified because the member string `scene` hides the base class's scene().
    const SaveLoad* store = storeOf(cr::Component::scene());
    const auto number = levelTable(runtime()).numberOf(scene);
    if (!number) runtime().log().write("error: the map node \"" + object().name() + "\" names \"" + scene +
                                       "\", which is not in the level table; it stays locked");
    if (!store) runtime().log().write("error: the map has no SaveLoad on \"Main Camera\"; its levels stay locked");
    // A missing save or an unknown scene counts as locked, so the node still gets a definite
    // picture.
    state = number && store ? nodeStateFor(*number, store->json.level) : NodeState::Locked;
    const cr::SpriteName& sprite = state == NodeState::Finished  ? finishedSprite
                                   : state == NodeState::Current ? currentSprite
                                                                 : lockedSprite;
    if (auto* image = object().getComponent<cr::Image>()) image->setSprite(sprite);
    if (cr::GameObject* label = object().findChild("Label")) label->setActive(state != NodeState::Locked);
    // The level's record under its number: the quickest finish, or how far the best attempt got.
    if (cr::GameObject* line = object().findChild("Record")) {
        const LevelRecords records = LevelRecords::load(runtime().prefs(), runtime().log());
        // A locked node shows no record, even if one is stored for its scene.
        const std::string text = state == NodeState::Locked ? std::string() : nodeRecordText(runtime(), records.find(scene));
        if (auto* label = line->getComponent<cr::Text>()) label->setText(text);
        line->setActive(!text.empty());
    }
}

void LevelNode::Play() {
    SaveLoad* store = storeOf(cr::Component::scene());
    const auto number = levelTable(runtime()).numberOf(scene);
    // Checked against the save as it is now, not the state drawn at start-up.
    if (!store || !number || nodeStateFor(*number, store->json.level) == NodeState::Locked) return;
    // Saved before the load is requested, so changes held only in the record are written before
    // the map is left.
    store->SaveGame();
    runtime().requestLoad(scene);
}

void LevelNode::describe(cr::Registry& registry) {
    registry.add<LevelNode>("LevelNode")
        .field("scene", &LevelNode::scene)
        .field("finishedSprite", &LevelNode::finishedSprite)
        .field("currentSprite", &LevelNode::currentSprite)
        .field("lockedSprite", &LevelNode::lockedSprite)
        .op("Play", &LevelNode::Play);
}

}  // namespace game
