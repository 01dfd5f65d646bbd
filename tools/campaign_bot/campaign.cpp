/*
 * Runs whole campaigns or single attempts, each inside its own headless Game with its own data
 * folder. playCampaign loops through the garage, shopping, Play and playAttempt; the record in the
 * runtime's prefs is the shared state that tells it the current level and the money left.
 * playFromRecord makes one such trip from a given record text, and playCampaign also uses it for
 * side trials in a second Game. The print functions turn the results into tables.
 */
#include "tools/campaign_bot/campaign.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "app/game_components.h"
#include "level/names.h"
#include "platform/prefs.h"
#include "platform/runner/script.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "state/level_table.h"
#include "state/save.h"
#include "state/save_load.h"

namespace bot {
namespace {

constexpr double kFrame = 1.0 / 60;

std::string storedRecord(cr::Runtime& runtime) { return runtime.prefs().get(game::SaveLoad::kKey); }

int storedLevel(cr::Runtime& runtime) { return game::readSaveJson(storedRecord(runtime)).record.level; }
int32_t storedMoney(cr::Runtime& runtime) { return game::readSaveJson(storedRecord(runtime)).record.money; }

bool inGarage(cr::Runtime& runtime) { return runtime.activeScene() && runtime.activeScene()->name() == game::scenes::kGarage; }

// Merges only neighbouring repeats, so the buying order stays visible: Fuel, Fuel, Motor gives
// "Fuelx2 Motor", but Fuel, Motor, Fuel stays as three words. From 13 steps on, only the count is
// shown, to keep the column narrow.
std::string boughtText(const std::vector<std::string>& bought) {
    if (bought.empty()) return "-";
    if (bought.size() > 12) return "everything (" + std::to_string(bought.size()) + " steps)";
    std::string out;
    for (size_t i = 0; i < bought.size();) {
        size_t j = i;
        while (j < bought.size() && bought[j] == bought[i]) ++j;
        if (!out.empty()) out += " ";
        out += bought[i];
        if (j - i > 1) out += "x" + std::to_string(j - i);
        i = j;
    }
    return out;
}

}  // namespace

// Whatever is already in dataDir is deleted, so it must be a folder of the bot's own. The actions
// object is created before the runtime that is built on it and, being declared first, is destroyed
// after it.
Game::Game(const std::filesystem::path& dataDir, uint64_t seed) : actions(std::make_unique<cr::ScriptActions>()) {
    std::filesystem::remove_all(dataDir);
    cr::RuntimeConfig config;
    config.dataDir = dataDir;
    config.headless = true;
    config.echoLog = false;
    config.seed = seed;
    config.systemLanguage = "ru_RU";
    runtime = makeGameRuntime(config, *actions);
}

// Defined here because the header only forward-declares Runtime and ScriptActions, and unique_ptr
// needs the complete types to delete them.
Game::~Game() = default;

int levelCount() {
    // The level table is read through a runtime, so a throwaway Game is built for it. The static
    // keeps the count, so this happens once per process.
    static const int count = [] {
        Game game(std::filesystem::temp_directory_path() / "craterrun_bot_table", 1);
        return static_cast<int>(game::levelTable(*game.runtime).levels.size());
    }();
    return count;
}

std::string recordAt(int level, int32_t money) {
    game::Save record;
    record.level = level;
    record.money = money;
    return game::writeSaveJson(record);
}

CampaignResult playCampaign(const CampaignOptions& options) {
    CampaignResult result;
    Game game(options.dataDir, options.seed);
    cr::Runtime& runtime = *game.runtime;
    if (!runtime.loadScene(game::scenes::kGarage)) {
        result.stopped = "the garage does not load";
        return result;
    }
    std::map<std::string, int> attemptsAt;
    std::string recordAtLastFinish;  // the stored record right after the previous level was finished
    bool firstVisit = true, lastWrecked = false;
    // Each turn is one garage visit and one attempt. Levels count from 1, so with 10 levels a
    // stored level of 11 means the campaign is complete; every other way out of the loop sets
    // `stopped`.
    for (;;) {
        if (!inGarage(runtime)) {
            result.stopped = "the end panel did not lead back to the garage";
            break;
        }
        runtime.frame(kFrame);
        const int level = storedLevel(runtime);
        if (level > levelCount()) {
            result.complete = true;
            break;
        }
        // A new player presses Play first; after that the bot shops on every visit.
        auto bought = firstVisit ? std::vector<std::string>{} : buyUpgrades(runtime, options.rule, lastWrecked);
        firstVisit = false;
        const int32_t unspent = storedMoney(runtime);
        if (!pressPlay(runtime)) {
            result.stopped = "Play starts no level at level number " + std::to_string(level);
            break;
        }
        const std::string scene = runtime.activeScene()->name();
        // Checked after Play, which reveals the scene, but before the attempt: a limit of 30 lets
        // 30 attempts run and stops at the 31st. A scene not seen before starts at 0.
        if (attemptsAt[scene] >= options.maxAttemptsPerLevel) {
            result.stopped = "more than " + std::to_string(options.maxAttemptsPerLevel) + " attempts at " + scene;
            break;
        }
        // The trial runs once per level, before its first real attempt. It needs a folder of its
        // own, because Game empties the folder it is given and would wipe this campaign's data.
        // With no earlier finish, neededUpgrade stays unset.
        if (attemptsAt[scene] == 0) {
            LevelResult lr;
            lr.scene = scene;
            // Would the car as it was when the previous level was finished do it without a new upgrade?
            if (options.checkNeeds && !recordAtLastFinish.empty())
                lr.neededUpgrade = !playFromRecord(recordAtLastFinish, options.style, false,
                                                   options.dataDir.string() + "-trial", options.seed)
                                        .finished();
            result.levels.push_back(lr);
        }
        Attempt a = playAttempt(runtime, options.style);
        a.number = ++attemptsAt[scene];
        a.bought = bought;
        // Replaces the figure playAttempt took inside the level with the one read in the garage
        // after shopping.
        a.moneyBefore = unspent;
        lastWrecked = a.reason == "Wrecked";
        // The last entry is taken to be the level being played. Entries are added on a scene's
        // first attempt, so this relies on the campaign not going back to an earlier scene.
        result.levels.back().attempts = a.number;
        if (a.finished()) {
            result.levels.back().finished = true;
            // Taken before the next visit's shopping, so a trial from it starts with none of the
            // upgrades bought there.
            recordAtLastFinish = storedRecord(runtime);
        }
        result.attempts.push_back(a);
    }
    result.unspent = storedMoney(runtime);
    return result;
}

Attempt playFromRecord(const std::string& recordText, Style style, bool buyAll, const std::filesystem::path& dataDir,
                       uint64_t seed) {
    Game game(dataDir, seed);
    cr::Runtime& runtime = *game.runtime;
    // Must be written before the garage loads, so that the scene starts with this record already
    // in place.
    runtime.prefs().set(game::SaveLoad::kKey, recordText);
    Attempt a;
    if (!runtime.loadScene(game::scenes::kGarage)) {
        a.reason = "No garage";
        return a;
    }
    runtime.frame(kFrame);
    std::vector<std::string> bought = buyAll ? buyEverything(runtime) : std::vector<std::string>{};
    const int32_t unspent = storedMoney(runtime);
    if (!pressPlay(runtime)) {
        a.reason = "No level";
        return a;
    }
    // The whole Attempt is replaced here, so the garage's figures can only be filled in
    // afterwards.
    a = playAttempt(runtime, style);
    a.number = 1;
    a.bought = bought;
    a.moneyBefore = unspent;
    return a;
}

void printAttemptHeader() {
    std::printf("%-10s %3s  %-34s %7s %8s %7s %7s %7s  %s\n", "level", "try", "bought before", "money", "progress",
                "game s", "real s", "earned", "ended");
}

void printAttempt(const Attempt& a) {
    std::printf("%-10s %3d  %-34s %7d %7.1f%% %7.1f %7.1f %7d  %s\n", a.scene.c_str(), a.number,
                boughtText(a.bought).c_str(), a.moneyBefore, a.progress * 100, a.gameSeconds, a.realSeconds, a.earned,
                a.reason.c_str());
}

void printCampaign(const CampaignOptions& options, const CampaignResult& result) {
    std::printf("Campaign from a fresh record: %s pilot, buying %s, seed %llu\n\n", styleName(options.style),
                buyRuleName(options.rule), static_cast<unsigned long long>(options.seed));
    printAttemptHeader();
    for (const auto& a : result.attempts) printAttempt(a);
    std::printf("\n%-10s %8s %9s  %s\n", "level", "attempts", "finished", "needed an upgrade bought after the previous finish");
    int total = 0, needed = 0;
    for (const auto& l : result.levels) {
        total += l.attempts;
        // An unset answer, as for the first level, counts as no.
        needed += l.neededUpgrade.value_or(false);
        std::printf("%-10s %8d %9s  %s\n", l.scene.c_str(), l.attempts, l.finished ? "yes" : "no",
                    !l.neededUpgrade ? "(first level)" : *l.neededUpgrade ? "yes" : "no");
    }
    double longest = 0;
    for (const auto& a : result.attempts) longest = std::max(longest, a.gameSeconds);
    // On an empty list max_element returns end(), which must not be dereferenced, hence the
    // separate 0.
    const int most = result.levels.empty() ? 0
                                           : std::max_element(result.levels.begin(), result.levels.end(),
                                                              [](auto& x, auto& y) { return x.attempts < y.attempts; })
                                                 ->attempts;
    std::printf("\nlevels finished %d of %d; attempts %d (most on one level %d); levels that needed an upgrade %d; "
                "longest attempt %.1f s of game time; unspent money at the end %d\n",
                static_cast<int>(std::count_if(result.levels.begin(), result.levels.end(), [](auto& l) { return l.finished; })),
                levelCount(), total, most, needed, longest, result.unspent);
    std::printf("%s\n", result.complete ? "campaign complete" : ("campaign stopped: " + result.stopped).c_str());
}

}  // namespace bot
