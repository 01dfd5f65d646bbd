#pragma once
// AchievementsPanel: the component on the root of the achievements screen (template
// "achievements_panel"). The client fills it with one row (template `row`) per achievement under `list`;
// its close button calls Close.
#include <string>

#include "platform/assets.h"
#include "platform/component.h"
#include "platform/ref.h"
#include "platform/ui/ui_bridge.h"

namespace cr::gameservices {

struct AchievementInfo;

class AchievementsPanel : public Component {
public:
    ObjectRef list;            // rows go below this, top to bottom
    TemplateName row;          // a row: children "Title", "Description", "State" with a Text each
    float rowHeight = 130;     // canvas units from one row's top to the next
    std::string unlockedText;  // the State of an unlocked achievement
    std::string lockedText;
    // Keys of the run's text table that win over the texts above; an achievement's name and description
    // are looked up as textKeyPrefix + id + ".name" / ".description".
    std::string unlockedKey, lockedKey, textKeyPrefix;
    Color unlockedColor{120, 220, 110, 255};
    Color lockedColor{170, 170, 190, 255};

    void addRow(const AchievementInfo& achievement, bool unlocked);
    int rows() const { return rows_; }
    void Close();

private:
    int rows_ = 0;
};

}  // namespace cr::gameservices
