// Plays many headless attempts over every level with random pedal, tilt and turbo input, and checks that no
// object's position ever becomes NaN or infinite and that memory does not keep growing from attempt to attempt.
// Built in every build; scripts/soak.sh runs it in the ASan + UBSan build, where any sanitizer report ends it.
//
//   soak [--attempts N] [--frames N] [--seed N]    (default 300 attempts of up to 900 frames)
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/game_components.h"
#include "platform/object.h"
#include "platform/prefs.h"
#include "platform/runner/script.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "state/save.h"
#include "state/save_load.h"
#include "vehicle/player_move.h"

namespace fs = std::filesystem;

namespace {

// Takes the second field of statm, the resident pages, and turns it into KB: with 4096-byte pages,
// 2560 pages give 10240. If the file cannot be read, both counts stay 0 and so does the result.
long residentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// The first object whose world position is not finite, or empty.
std::string badPosition(const cr::GameObject& o) {
    // A parent is checked before its children, so the path returned is that of the highest bad
    // object on its branch.
    const auto p = o.position();
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return o.path();
    for (const auto& child : o.children())
        if (auto bad = badPosition(*child); !bad.empty()) return bad;
    return {};
}

std::vector<std::string> levelScenes() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(CRATERRUN_ASSET_DIR) / "scenes")) {
        const std::string stem = entry.path().stem().string();
        if (stem.rfind("level_", 0) == 0 && entry.path().extension() == ".json") names.push_back(stem);
    }
    // A directory is listed in no set order; sorting ties each attempt number to the same level on
    // every run.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// One runtime serves all attempts, so whatever an attempt leaves behind piles up and shows in the
// memory figures. Exit status is 2 for an unknown flag, 1 for failed setup or any failure,
// otherwise 0.
int main(int argc, char** argv) {
    int attempts = 300, frames = 900;
    unsigned seed = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--attempts") attempts = std::atoi(argv[i + 1]);
        else if (arg == "--frames") frames = std::atoi(argv[i + 1]);
        else if (arg == "--seed") seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
        else {
            std::fprintf(stderr, "usage: soak [--attempts N] [--frames N] [--seed N]\n");
            return 2;
        }
    }
    std::string pattern = (fs::temp_directory_path() / "craterrun_soak_XXXXXX").string();
    // mkdtemp replaces the X's in place, so from here on pattern holds the name of the new
    // directory.
    if (!::mkdtemp(pattern.data())) return 1;
    cr::RuntimeConfig config;
    config.dataDir = pattern;
    config.headless = true;
    config.seed = seed;
    config.systemLanguage = "en_US";
    config.echoLog = false;
    cr::ScriptActions actions;
    auto runtime = makeGameRuntime(config, actions);
    const std::vector<std::string> levels = levelScenes();
    if (levels.empty()) return 1;

    std::mt19937 random(seed);
    std::uniform_int_distribution<int> three(0, 2), tiers(0, 4);
    int failures = 0;
    long framesRun = 0, warmKb = 0, peakKb = 0;
    double travelled = 0;  // sum over attempts of how far the car got from its start
    // The attempt after which memory is taken as the baseline: 10 attempts give 3, and from 130
    // upwards it stays at 27.
    const int warmUp = std::min(attempts / 5 + 1, 27);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const std::string& level = levels[static_cast<size_t>(attempt) % levels.size()];
        // A record with this level unlocked and random upgrades, as the garage would leave it.
        game::Save record;
        record.level = static_cast<int32_t>(attempt % levels.size()) + 1;
        record.money = 1000;
        const auto& table = game::builtInTierTable();
        // The draw is 0 to 4 and is taken modulo 3, so tiers 0 and 1 each come up twice as often
        // as tier 2.
        for (int c = 0; c < game::kCarCount; ++c)
            for (int s = 0; s < game::kSlotCount; ++s) record.carSlot(c, s) = table[c][s][tiers(random) % 3];
        // Stored before the load, so the record is already in the prefs when the level starts.
        runtime->prefs().set(game::SaveLoad::kKey, game::writeSaveJson(record));
        if (!runtime->loadScene(level)) {
            std::fprintf(stderr, "attempt %d: %s did not load\n", attempt, level.c_str());
            ++failures;
            continue;
        }
        int f = 0;
        const cr::GameObject* carObject = runtime->activeScene()->findWithTag("Car");
        const float startX = carObject ? carObject->position().x : 0;
        // The scene is fetched anew each time because a frame may switch to another one, which
        // ends the attempt early.
        for (; f < frames && runtime->activeScene()->name() == level; ++f) {
            // Every half second of game time all controls are released before new ones are picked,
            // so opposite pedals or tilts are not held together. A draw of 0 leaves pedal or tilt
            // alone; turbo comes on one time in three.
            if (f % 30 == 0) {
                if (auto* car = runtime->activeScene()->findComponent<game::PlayerMove>()) {
                    car->stopOxRight();
                    car->stopOxLeft();
                    car->StopRotationUp();
                    car->StopRotationDown();
                    car->TurboDown();
                    const int pedal = three(random), tilt = three(random);
                    if (pedal == 1) car->moveOxRight();
                    if (pedal == 2) car->moveOxLeft();
                    if (tilt == 1) car->rotationUp();
                    if (tilt == 2) car->rotationDown();
                    if (three(random) == 0) car->TurboUp();
                }
            }
            runtime->frame(1.0 / 60.0);
            for (const auto& root : runtime->activeScene()->roots())
                if (auto bad = badPosition(*root); !bad.empty()) {
                    std::fprintf(stderr, "attempt %d (%s), frame %d: %s has no finite position\n", attempt,
                                 level.c_str(), f, bad.c_str());
                    ++failures;
                    // The break leaves only the loop over the roots; raising f ends the attempt
                    // too, so a bad position counts as one failure rather than one per frame.
                    f = frames;
                    break;
                }
        }
        framesRun += f;
        // Once the level has been left, its car can't be measured, so such an attempt adds no
        // distance.
        if (runtime->activeScene()->name() == level)
            if (const cr::GameObject* car = runtime->activeScene()->findWithTag("Car"))
                travelled += std::fabs(car->position().x - startX);
        // Emptied before measuring, so that kept log lines don't count as growth.
        runtime->log().clear();
        const long kb = residentKb();
        if (attempt == warmUp - 1) warmKb = kb;
        peakKb = std::max(peakKb, kb);
    }
    // The runtime goes before its data directory does. A failed removal lands in ec and does not
    // change the result.
    runtime.reset();
    std::error_code ec;
    fs::remove_all(pattern, ec);
    // The peak covers the warm-up attempts as well, so growth is never negative. A baseline of
    // 200000 KB and a peak of 270000 give 70000, above the allowed 65536; without a baseline
    // growth counts as 0.
    const long growthKb = warmKb > 0 ? peakKb - warmKb : 0;
    constexpr long kAllowedGrowthKb = 64 * 1024;
    if (growthKb > kAllowedGrowthKb) {
        std::fprintf(stderr, "memory grew by %ld KB after the first %d attempts\n", growthKb, warmUp);
        ++failures;
    }
    std::printf("soak: %d attempts over %zu levels, %ld frames, cars moved %.0f units in all, resident %ld KB after %d "
                "attempts, peak %ld KB, %d failures\n",
                attempts, levels.size(), framesRun, travelled, warmKb, warmUp, peakKb, failures);
    return failures == 0 ? 0 : 1;
}
