/*
 * Builds the achievements screen row by row. addRow instantiates the row template under the list,
 * or under the panel's own object if no list is set, shifts it below the rows already made and
 * fills in its texts, with the achievement's own words as the fallback for the text table.
 */
#include "platform/gameservices/achievements_panel.h"

#include "platform/gameservices/game_services_settings.h"
#include "platform/object.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "platform/ui/graphics.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_table.h"

namespace cr::gameservices {
namespace {

// Null if the child or its Text is missing; addRow then leaves that part of the row unfilled.
Text* textOf(GameObject& row, const char* child) {
    GameObject* o = row.findChild(child);
    return o ? o->getComponent<Text>() : nullptr;
}

}  // namespace

void AchievementsPanel::addRow(const AchievementInfo& achievement, bool unlocked) {
    GameObject* parent = list ? list.get() : &object();
    GameObject* made = instantiateTemplate(scene(), row, {0, 0, 0}, parent);
    if (!made) {
        runtime().log().write("game services: the achievements screen could not make a row from \"" + row.name + "\"");
        return;
    }
    // The template's own position is that of the first row. With a rowHeight of 130, the third row
    // (rows_ is 2) is moved down by 260.
    if (auto* rect = made->getComponent<RectTransform>())
        rect->anchoredPosition.y -= rowHeight * static_cast<float>(rows_);
    const TextTable& texts = textTable(runtime());
    const std::string key = textKeyPrefix + achievement.id;
    if (Text* t = textOf(*made, "Title")) t->text = texts.get(key + ".name", achievement.name);
    if (Text* t = textOf(*made, "Description")) t->text = texts.get(key + ".description", achievement.description);
    if (Text* t = textOf(*made, "State")) {
        t->text = unlocked ? texts.get(unlockedKey, unlockedText) : texts.get(lockedKey, lockedText);
        t->color = unlocked ? unlockedColor : lockedColor;
    }
    // Reached only when a row was made, so a failed one leaves no gap.
    ++rows_;
}

void AchievementsPanel::Close() {
    if (!object().destroyed()) scene().destroy(object());
}

}  // namespace cr::gameservices
