// Kills the game with SIGKILL at random moments while it saves in a loop, then checks the store:
// it always holds one complete record, never one older than the last save that was reported complete, and
// the next start sweeps the temporary files a killed save leaves behind.
//
//   build/kill_during_save [--kills N] [--seed N]      (default 300 kills; exit 0 when every check held)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/game_components.h"
#include "platform/file_text.h"
#include "platform/runner/script.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "state/save.h"
#include "state/save_load.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kScene = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "SaveLoad"}]}]})";

// The game, started on the data folder, saving money = 1, 2, 3, ... past the stored value, and reporting each
// save on the pipe once SaveGame has returned.
[[noreturn]] void saveForever(const fs::path& assets, const fs::path& data, int reportFd) {
    cr::RuntimeConfig config;
    config.assetDir = assets;
    config.dataDir = data;
    config.headless = true;
    config.echoLog = false;
    cr::ScriptActions actions;
    auto runtime = makeGameRuntime(config, actions);
    if (!runtime->loadScene("S")) std::_Exit(3);
    auto* store = runtime->activeScene()->findComponent<game::SaveLoad>();
    if (!store) std::_Exit(3);
    // The start has swept what an earlier kill left: no temporary file may remain.
    for (const auto& entry : fs::directory_iterator(data))
        if (entry.path().filename().string().find(".tmp-") != std::string::npos) std::_Exit(4);
    for (;;) {
        store->json.money += 1;
        store->car[1][0] = static_cast<float>(store->json.money % 1000);
        store->SaveGame();
        const int32_t saved = store->json.money;
        if (::write(reportFd, &saved, sizeof saved) != sizeof saved) std::_Exit(5);
    }
}

struct Stored {
    bool complete = false;
    int32_t money = 0;
    std::string problem;
};

Stored readStore(const fs::path& file) {
    Stored out;
    nlohmann::json prefs;
    if (auto problem = cr::readJsonFile(file, prefs)) {
        out.problem = "prefs.json " + *problem;
        return out;
    }
    if (!prefs.is_object() || !prefs.contains("Save") || !prefs["Save"].is_string()) {
        out.problem = "prefs.json holds no \"Save\" string";
        return out;
    }
    const std::string text = prefs["Save"].get<std::string>();
    const game::SaveReadResult read = game::readSaveJson(text);
    const auto members = nlohmann::json::parse(text, nullptr, false);
    // A complete record has every member the game writes.
    static const size_t kMembers = nlohmann::json::parse(game::writeSaveJson(game::Save{})).size();
    if (!read.usable || !read.problems.empty() || !members.is_object() || members.size() != kMembers) {
        out.problem = "the stored record is not complete: " + text.substr(0, 200);
        return out;
    }
    // Each save of the loop writes money and a matching grid cell; the first start writes the default record.
    if (!(read.record == game::Save{}) && read.record.car_1_0 != static_cast<float>(read.record.money % 1000)) {
        out.problem = "the stored record mixes two saves";
        return out;
    }
    out.complete = true;
    out.money = read.record.money;
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    int kills = 300;
    unsigned seed = std::random_device{}();
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--kills") kills = std::atoi(argv[i + 1]);
        else if (arg == "--seed") seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
        else {
            std::fprintf(stderr, "usage: kill_during_save [--kills N] [--seed N]\n");
            return 2;
        }
    }
    std::string pattern = (fs::temp_directory_path() / "craterrun_kill_XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return 1;
    const fs::path root = pattern, assets = root / "assets", data = root / "data";
    fs::create_directories(assets / "scenes");
    fs::create_directories(data);
    {
        FILE* f = std::fopen((assets / "scenes" / "S.json").c_str(), "w");
        std::fputs(kScene, f);
        std::fclose(f);
    }

    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMicros(0, 40000);
    int32_t lastConfirmed = game::Save{}.money, lastSeen = game::Save{}.money;  // the first start stores the default
    int failures = 0, strayTempFiles = 0;
    long savesReported = 0;
    for (int k = 0; k < kills; ++k) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) return 1;
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeFds[0]);
            saveForever(assets, data, pipeFds[1]);
        }
        ::close(pipeFds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        int32_t value = 0;
        while (::read(pipeFds[0], &value, sizeof value) == sizeof value) {
            lastConfirmed = value;
            ++savesReported;
        }
        ::close(pipeFds[0]);
        if (WIFEXITED(status)) {
            std::fprintf(stderr, "kill %d: the game ended by itself with status %d\n", k, WEXITSTATUS(status));
            ++failures;
            continue;
        }
        for (const auto& entry : fs::directory_iterator(data))
            strayTempFiles += entry.path().filename().string().find(".tmp-") != std::string::npos;
        if (!fs::exists(data / "prefs.json")) continue;  // killed before the very first save
        const Stored stored = readStore(data / "prefs.json");
        if (!stored.complete) {
            std::fprintf(stderr, "kill %d: %s\n", k, stored.problem.c_str());
            ++failures;
            continue;
        }
        // At most the one save in flight when the kill came may be newer than the last one reported.
        if (stored.money < lastConfirmed || stored.money > lastConfirmed + 1 || stored.money < lastSeen) {
            std::fprintf(stderr, "kill %d: stored money %d, but the last completed save wrote %d (earlier: %d)\n", k,
                         stored.money, lastConfirmed, lastSeen);
            ++failures;
        }
        lastSeen = stored.money;
        lastConfirmed = stored.money;
    }
    std::error_code ec;
    fs::remove_all(root, ec);
    std::printf("kill_during_save: %d kills (seed %u), %ld saves completed, %d temporary files found after a kill "
                "(each swept at the next start), %d failures\n",
                kills, seed, savesReported, strayTempFiles, failures);
    return failures == 0 ? 0 : 1;
}
