/*
 * Connects the game services to the rest of the runtime in two separate steps. One registers
 * AchievementsPanel under the names by which its fields, row count and close action are reached;
 * the other adds a frame listener that pumps the client.
 */
#include "platform/gameservices/game_services_setup.h"

#include "platform/gameservices/achievements_panel.h"
#include "platform/gameservices/game_services_client.h"
#include "platform/registry.h"
#include "platform/render/color_codec.h"
#include "platform/runtime.h"

namespace cr {

void registerGameServicesComponents(Registry& registry) {
    using gameservices::AchievementsPanel;
    // "rows" is given no setter, so it can be read by name but not written; addRow alone changes
    // the count.
    registry.add<AchievementsPanel>("AchievementsPanel")
        .field("list", &AchievementsPanel::list)
        .field("row", &AchievementsPanel::row)
        .field("rowHeight", &AchievementsPanel::rowHeight)
        .field("unlockedText", &AchievementsPanel::unlockedText)
        .field("lockedText", &AchievementsPanel::lockedText)
        .field("unlockedKey", &AchievementsPanel::unlockedKey)
        .field("lockedKey", &AchievementsPanel::lockedKey)
        .field("textKeyPrefix", &AchievementsPanel::textKeyPrefix)
        .field("unlockedColor", &AchievementsPanel::unlockedColor)
        .field("lockedColor", &AchievementsPanel::lockedColor)
        .property<int>("rows", [](const AchievementsPanel& p) { return p.rows(); }, nullptr)
        .op("Close", &AchievementsPanel::Close);
}

// The listener holds runtime by reference, so it must not run after the runtime is gone. The
// lambda is mutable because it keeps the client pointer in its own capture.
void installGameServices(Runtime& runtime) {
    // The run's client is made once and never replaced: it is looked up on the first frame only.
    runtime.addFrameListener([&runtime, client = static_cast<gameservices::GameServicesClient*>(nullptr)]() mutable {
        if (!client) client = &gameservices::gameServicesClient(runtime);
        client->pump();
    });
}

}  // namespace cr
