/*
 * Binds text names to members of LevelUI and ReplayBar in one registry call: fields take scene
 * values, read-only entries report state the run fills in, and ops expose the button handlers by
 * name.
 */
#include "level/register_level.h"

#include "level/level_ui.h"
#include "level/replay_bar.h"
#include "platform/registry.h"

namespace game {

void registerLevelComponents(cr::Registry& registry) {
    // Scene files use these quoted names, so renaming one here means changing the scenes too. The
    // end reason goes out as a word, "None" while the attempt runs, with a null setter because
    // only the run decides it.
    registry.add<LevelUI>("LevelUI")
        .field("PathX", &LevelUI::PathX)
        .field("MenuPause", &LevelUI::MenuPause)
        .field("EndMenu", &LevelUI::EndMenu)
        .field("EndMenuMoney", &LevelUI::EndMenuMoney)
        .field("TextGarageResume", &LevelUI::TextGarageResume)
        .field("TextInfoEnd", &LevelUI::TextInfoEnd)
        .field("TextReason", &LevelUI::TextReason)
        .field("TextRecord", &LevelUI::TextRecord)
        .field("musicAudio", &LevelUI::musicAudio)
        .field("MusicGroup", &LevelUI::MusicGroup)
        .field("EndLevel", &LevelUI::EndLevel)
        .readOnly("Car", &LevelUI::Car)
        .readOnly("EndOfLevel", &LevelUI::EndOfLevel)
        .readOnly("Cam", &LevelUI::Cam)
        .readOnly("CarX", &LevelUI::CarX)
        .readOnly("CarXX", &LevelUI::CarXX)
        .readOnly("EndOfLevelX", &LevelUI::EndOfLevelX)
        .readOnly("time", &LevelUI::time)
        .readOnly("end", &LevelUI::end)
        .property<std::string>("reason", [](const LevelUI& l) { return std::string(endReasonName(l.reason)); }, nullptr)
        .readOnly("money", &LevelUI::money)
        .readOnly("attemptSeconds", &LevelUI::attemptSeconds)
        .readOnly("music", &LevelUI::music)
        .op("Pause", &LevelUI::Pause)
        .op("Resume", &LevelUI::Resume)
        .op("Restar", &LevelUI::Restar)
        .op("Garage", &LevelUI::Garage)
        .op("EndGarage", &LevelUI::EndGarage)
        .op("Watch", &LevelUI::Watch);
    // Bar is the one reference a scene supplies; ReplayBar's onStart and onFrame skip their work
    // on it when unset.
    registry.add<ReplayBar>("ReplayBar").field("Bar", &ReplayBar::Bar);
}

}  // namespace game
