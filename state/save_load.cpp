#include "state/save_load.h"

#include "platform/prefs.h"
#include "platform/game_context.h"
#include "state/replay_setup.h"
#include "platform/field_form_impl.h"
#include "platform/registry.h"
#include "state/save_codec.h"

#include <vector>

// The record as one field the runner and reports read and set ("SaveLoad.json.money").
namespace cr {

template <>
struct FieldCodec<game::Save> {
    static Json toJson(const game::Save& save) { return Json(game::saveToJson(save)); }
    static void fromJson(game::Save& save, const Json& j, LoadContext&) {
        if (!j.is_object()) throw FieldError("expected a record object");
        game::SaveReadResult read = game::saveFromJson(j);
        if (!read.problems.empty()) throw FieldError(read.problems.front());
        save = std::move(read.record);
    }
};
template struct FieldForm<game::Save>;

}  // namespace cr

namespace game {

void SaveLoad::onCreate() {
    const ReplaySetup& replay = runtime().shared<ReplaySetup>();
    replaying_ = replay.active;
    if (runtime().prefs().has(kKey))
        LoadGame();
    else
        SaveGame();
    if (!replaying_) return;
    // A replay drives the recorded car; nothing of it is stored.
    car[replay.carIndex] = replay.upgrades;
    json.level = replay.level;
}

void SaveLoad::LoadGame() {
    auto& prefs = runtime().prefs();
    const std::string text = prefs.get(kKey);
    SaveReadResult read = readSaveJson(text);
    for (const auto& problem : read.problems) runtime().log().write("save: " + problem);
    // Any problem at all: the next save would overwrite what could not be taken, so the text is kept first.
    if (!read.problems.empty()) keepUnreadable(text);
    if (!read.usable) runtime().log().write("save: the stored record could not be read; starting from the default record");
    json = std::move(read.record);
    for (int c = 0; c < kCarCount; ++c)
        for (int s = 0; s < kSlotCount; ++s) car[c][s] = json.carSlot(c, s);
}

void SaveLoad::SaveGame() {
    if (replaying_) return;
    for (int c = 0; c < kCarCount; ++c)
        for (int s = 0; s < kSlotCount; ++s) json.carSlot(c, s) = car[c][s];
    runtime().prefs().set(kKey, writeSaveJson(json));
}

// The first save after a load with problems replaces "Save"; the stored text stays under a key of its own so
// that someone can still recover the progress in it. Equal texts are kept once; only the newest few are kept.
void SaveLoad::keepUnreadable(const std::string& text) {
    auto& prefs = runtime().prefs();
    auto keyFor = [](int n) {
        return n == 1 ? std::string(kUnreadableKey) : std::string(kUnreadableKey) + "-" + std::to_string(n);
    };
    std::vector<int> taken;
    for (int n = 1; n <= kMaxUnreadableNumber; ++n)
        if (prefs.has(keyFor(n))) {
            if (prefs.get(keyFor(n)) == text) return;  // already kept
            taken.push_back(n);
        }
    const int next = taken.empty() ? 1 : taken.back() + 1;
    if (next > kMaxUnreadableNumber) {
        runtime().log().write("save: too many unreadable records are kept already; this one is not kept");
        return;
    }
    // Oldest first out, so the newest kKeptUnreadable (this one included) stay.
    while (taken.size() + 1 > kKeptUnreadable) {
        prefs.erase(keyFor(taken.front()));
        taken.erase(taken.begin());
    }
    prefs.set(keyFor(next), text);
    runtime().log().write("save: the stored record is kept as it was under the preferences key \"" + keyFor(next) + "\"");
}

void SaveLoad::onAppPause(bool paused) {
    if (paused) SaveGame();
}

void SaveLoad::onAppQuit() { SaveGame(); }

void SaveLoad::describe(cr::Registry& registry) {
    registry.add<SaveLoad>("SaveLoad")
        .field("json", &SaveLoad::json)
        .field("car", &SaveLoad::car)
        .op("LoadGame", &SaveLoad::LoadGame)
        .op("SaveGame", &SaveLoad::SaveGame);
}

}  // namespace game
