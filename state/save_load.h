#pragma once
// SaveLoad: the scene's save store. It owns the progress record and the live upgrade grid, loads them
// from the preferences key "Save" when the scene is created (or stores a fresh record when there is none),
// and saves them on request, when the app is paused and when it quits.
#include "platform/component.h"
#include "state/save.h"

namespace cr {
class Registry;
}

namespace game {

class SaveLoad : public cr::Component {
public:
    // Its type name, fields and operations for scene files and the runner (written beside the class).
    static void describe(cr::Registry& registry);

    static constexpr const char* kKey = "Save";
    // Unreadable stored text is kept under this key (and "-2", "-3"… for different texts), never thrown away.
    static constexpr const char* kUnreadableKey = "Save.unreadable";
    static constexpr std::size_t kKeptUnreadable = 5;   // only the newest few such texts stay
    static constexpr int kMaxUnreadableNumber = 10000;  // highest "-N" ever used

    Save json;
    Grid car = defaultGrid();

    void LoadGame();
    void SaveGame();

    void onCreate() override;
    void onAppPause(bool paused) override;
    void onAppQuit() override;

private:
    bool replaying_ = false;  // the scene replays a recorded run: it stores nothing
    void keepUnreadable(const std::string& text);
};

}  // namespace game
