#include "state/save_load.h"

#include "platform/prefs.h"
#include "platform/runtime.h"

namespace game {

void SaveLoad::onCreate() {
    if (runtime().prefs().has(kKey))
        LoadGame();
    else
        SaveGame();
}

void SaveLoad::LoadGame() {
    auto& prefs = runtime().prefs();
    const std::string text = prefs.get(kKey);
    SaveReadResult read = readSaveJson(text);
    for (const auto& problem : read.problems) runtime().log().write("save: " + problem);
    if (!read.usable) {
        keepUnreadable(text);
        runtime().log().write("save: the stored record could not be read; starting from the default record");
    }
    json = std::move(read.record);
    for (int c = 0; c < kCarCount; ++c)
        for (int s = 0; s < kSlotCount; ++s) car[c][s] = json.carSlot(c, s);
}

void SaveLoad::SaveGame() {
    for (int c = 0; c < kCarCount; ++c)
        for (int s = 0; s < kSlotCount; ++s) json.carSlot(c, s) = car[c][s];
    runtime().prefs().set(kKey, writeSaveJson(json));
}

// The first save after a failed load replaces "Save"; the text that could not be read stays under a key
// of its own so that someone can still recover the progress in it.
void SaveLoad::keepUnreadable(const std::string& text) {
    auto& prefs = runtime().prefs();
    for (int n = 1;; ++n) {
        const std::string key = n == 1 ? std::string(kUnreadableKey) : std::string(kUnreadableKey) + "-" + std::to_string(n);
        if (prefs.has(key)) {
            if (prefs.get(key) == text) return;  // already kept
            continue;
        }
        prefs.set(key, text);
        runtime().log().write("save: the unreadable record is kept under the preferences key \"" + key + "\"");
        return;
    }
}

void SaveLoad::onAppPause(bool paused) {
    if (paused) SaveGame();
}

void SaveLoad::onAppQuit() { SaveGame(); }

}  // namespace game
