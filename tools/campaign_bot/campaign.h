#pragma once
// The whole campaign from a fresh record, played the way a player plays it: garage, Play, the level, the
// end panel, the garage again. Also single runs on a given record (a trial, a fully upgraded car).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/campaign_bot/attempt.h"
#include "tools/campaign_bot/garage.h"

namespace cr {
class Runtime;
class ScriptActions;
}  // namespace cr

namespace bot {

// A game runtime as the game binary builds it, headless, with its own data folder (emptied first).
struct Game {
    Game(const std::filesystem::path& dataDir, uint64_t seed);
    ~Game();
    std::unique_ptr<cr::ScriptActions> actions;
    std::unique_ptr<cr::Runtime> runtime;
};

struct CampaignOptions {
    Style style = Style::Tilting;
    BuyRule rule = BuyRule::Cheapest;
    uint64_t seed = 1;
    int maxAttemptsPerLevel = 30;
    bool checkNeeds = true;  // try each level with the car as it was when the previous level was finished
    std::filesystem::path dataDir;
};

struct LevelResult {
    std::string scene;
    int attempts = 0;
    bool finished = false;
    std::optional<bool> neededUpgrade;  // none for the first level of the campaign
};

struct CampaignResult {
    std::vector<Attempt> attempts;
    std::vector<LevelResult> levels;
    int32_t unspent = 0;
    bool complete = false;
    std::string stopped;  // why the campaign stopped before the end, if it did
};

CampaignResult playCampaign(const CampaignOptions& options);

// One attempt at level number `level` on a stored record text, started from the garage's Play, after
// buying everything the money allows (`buyAll`) or nothing.
Attempt playFromRecord(const std::string& recordText, Style style, bool buyAll, const std::filesystem::path& dataDir,
                       uint64_t seed = 1);

// Number of levels in the campaign.
int levelCount();
// The stored text of a fresh record at level number `level` with `money`.
std::string recordAt(int level, int32_t money);

void printCampaign(const CampaignOptions& options, const CampaignResult& result);
void printAttemptHeader();
void printAttempt(const Attempt& a);

}  // namespace bot
