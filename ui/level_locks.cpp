/*
 * Sets each map node's sprite and label once at start-up by comparing its place in the list with
 * the record's level number. Without a save it returns early and leaves the nodes as the scene set
 * them.
 */
#include "ui/level_locks.h"

#include "platform/object.h"
#include "platform/registry.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/ui/graphics.h"
#include "state/save_load.h"

namespace game {

void LevelLocks::onStart() {
    cr::GameObject* camera = scene().find("Main Camera");
    auto* save = camera ? camera->getComponent<SaveLoad>() : nullptr;
    if (!save) {
        runtime().log().write("LevelLocks: no SaveLoad on \"Main Camera\"; every level is drawn open");
        return;
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
        cr::GameObject* node = nodes[i].get();
        if (!node) continue;
        // The index counts from 0 and levels from 1: at level 3, indexes 0 to 2 are open and index
        // 3 is locked.
        const bool open = static_cast<int32_t>(i) < save->json.level;
        if (auto* image = node->getComponent<cr::Image>()) image->setSprite(open ? openSprite : lockedSprite);
        if (cr::GameObject* label = node->findChild("Label")) label->setActive(open);
    }
}

void registerLevelLocks(cr::Registry& registry) {
    registry.add<LevelLocks>("LevelLocks")
        .field("nodes", &LevelLocks::nodes)
        .field("openSprite", &LevelLocks::openSprite)
        .field("lockedSprite", &LevelLocks::lockedSprite);
}

}  // namespace game
