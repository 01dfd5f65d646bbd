// campaign_bot: plays the real game in-process through its on-screen buttons and prints what happened.
//   campaign_bot                  everything below, in turn
//   campaign_bot campaign [--player tilting|no-tilt] [--buy cheapest|fuel-motor] [--seed N] [--no-needs]
//   campaign_bot first            level_1_1 with the starting car, and with one fuel upgrade
//   campaign_bot full             every level with a fully upgraded car
//   campaign_bot one N [--bare [no-tilt]]  level number N, fully upgraded (or not), a trace line a second
// Exit status 0 when every campaign played is complete and every fully upgraded run finished.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "tools/campaign_bot/campaign.h"

namespace {

// One folder per run, so two bots at once (two checkouts, say) do not wipe each other's records.
const std::filesystem::path kData =
    std::filesystem::temp_directory_path() / ("craterrun_campaign_bot-" + std::to_string(getpid()));

bool runCampaign(bot::CampaignOptions options) {
    options.dataDir = kData / (std::string("campaign-") + bot::styleName(options.style));
    const auto result = bot::playCampaign(options);
    bot::printCampaign(options, result);
    std::printf("\n");
    return result.complete;
}

bool runFirst() {
    std::printf("level_1_1, first attempts from a fresh record (tilting pilot)\n");
    bot::printAttemptHeader();
    const auto fresh = bot::playFromRecord(bot::recordAt(1, 50), bot::Style::Tilting, false, kData / "first");
    bot::printAttempt(fresh);
    // A fresh record's 50 buys exactly one fuel step.
    const auto oneFuel = bot::playFromRecord(bot::recordAt(1, 50), bot::Style::Tilting, true, kData / "first-fuel");
    bot::printAttempt(oneFuel);
    std::printf("starting car: %.1f%% of the bar in %.1f s; with %s: furthest x %.1f m, first jump's lip at x %.1f m: %s\n\n",
                fresh.progress * 100, fresh.gameSeconds, oneFuel.bought.empty() ? "nothing bought" : oneFuel.bought[0].c_str(),
                oneFuel.furthestX, oneFuel.firstJumpX, oneFuel.reachedFirstJump() ? "reached" : "not reached");
    return true;
}

bool runFull() {
    std::printf("every level with a fully upgraded car (tilting pilot)\n");
    bot::printAttemptHeader();
    bool all = true;
    for (int level = 1; level <= bot::levelCount(); ++level) {
        const auto a = bot::playFromRecord(bot::recordAt(level, 1000000000), bot::Style::Tilting, true,
                                           kData / ("full-" + std::to_string(level)));
        auto shown = a;
        shown.bought = {};  // everything
        bot::printAttempt(shown);
        all = all && a.finished();
    }
    std::printf("%s\n\n", all ? "every level finished" : "NOT every level finished");
    return all;
}

int usage() {
    std::fprintf(stderr, "usage: campaign_bot [campaign [--player tilting|no-tilt] [--buy cheapest|fuel-motor] "
                         "[--seed N] [--no-needs] | first | full]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    struct RemoveRecordsOnExit {
        ~RemoveRecordsOnExit() {
            std::error_code ignored;
            std::filesystem::remove_all(kData, ignored);
        }
    } cleanup;
    setenv("CRATERRUN_ADS_MODE", "off", 1);  // adverts would only cover the screen
    const std::string what = argc > 1 ? argv[1] : "all";
    if (what == "all") {
        bool ok = runFirst();
        ok = runCampaign({}) && ok;
        bot::CampaignOptions clumsy;
        clumsy.style = bot::Style::NoTilt;
        ok = runCampaign(clumsy) && ok;
        ok = runFull() && ok;
        return ok ? 0 : 1;
    }
    if (what == "first") return runFirst() ? 0 : 1;
    if (what == "one" && argc > 2) {  // one fully upgraded attempt at level number N, with its trace
        setenv("CRATERRUN_BOT_TRACE", "1", 1);
        const int level = std::atoi(argv[2]);
        const bool bare = argc > 3 && std::strcmp(argv[3], "--bare") == 0;
        bot::printAttemptHeader();
        bot::printAttempt(bot::playFromRecord(bot::recordAt(level, bare ? 0 : 1000000000),
                                              argc > 4 ? bot::Style::NoTilt : bot::Style::Tilting, !bare, kData / "one"));
        return 0;
    }
    if (what == "full") return runFull() ? 0 : 1;
    if (what != "campaign") return usage();
    bot::CampaignOptions options;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const std::string value = i + 1 < argc ? argv[i + 1] : "";
        if (arg == "--player" && (value == "tilting" || value == "no-tilt")) {
            options.style = value == "tilting" ? bot::Style::Tilting : bot::Style::NoTilt;
            ++i;
        } else if (arg == "--buy" && (value == "cheapest" || value == "fuel-motor")) {
            options.rule = value == "cheapest" ? bot::BuyRule::Cheapest : bot::BuyRule::FuelMotor;
            ++i;
        } else if (arg == "--seed" && !value.empty()) {
            options.seed = std::strtoull(value.c_str(), nullptr, 10);
            ++i;
        } else if (arg == "--no-needs") {
            options.checkNeeds = false;
        } else {
            return usage();
        }
    }
    return runCampaign(options) ? 0 : 1;
}
