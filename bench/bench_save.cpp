// Cost of saving the progress record: the JSON text alone, reading it back, and the text plus the durable
// preferences write (temporary file, fsync, rename, directory fsync) that every SaveGame pays.
// Usage: bench_save [directory]   (default: a fresh directory under the system temp directory, removed after)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/prefs.h"
#include "state/save.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Figures {
    double median;
    double p99;
};

// Needs at least one sample. For 500 runs p99 is index (49500 + 99) / 100 - 1 = 494, which leaves
// five slower samples above it.
Figures summarise(std::vector<double> micros) {
    std::sort(micros.begin(), micros.end());
    const std::size_t n = micros.size();
    const std::size_t p99 = std::min(n - 1, (n * 99 + 99) / 100 - 1);
    return {micros[n / 2], micros[p99]};
}

// Times each call on its own, since a median and p99 need single samples and not a total. The push
// into the vector falls outside the timed span.
template <class Work>
Figures measure(int runs, Work&& work) {
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(runs));
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work(i);
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    return summarise(std::move(micros));
}

void print(const char* name, int runs, Figures figures) {
    std::printf("%-52s median %9.2f us   p99 %9.2f us   (%d runs)\n", name, figures.median, figures.p99, runs);
}

// A record that looks like one mid-game: some upgrades bought on both cars.
game::Save midGameRecord() {
    game::Save save;
    save.Language = "ru_RU";
    save.LanguageId = 1;
    save.money = 12345;
    save.level = 5;
    const auto& tiers = game::builtInTierTable();
    // Each car takes one tier in all its slots: car 0 the entry at index 1, car 1 the one at index
    // 2.
    for (int c = 0; c < game::kCarCount; ++c)
        for (int s = 0; s < game::kSlotCount; ++s) save.carSlot(c, s) = tiers[c][s][c + 1];
    return save;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path dir;
    const bool ownDir = argc < 2;
    if (ownDir) {
        // mkdtemp overwrites the X characters in place, so the directory's name can be taken from
        // pattern only after the call.
        std::string pattern = (fs::temp_directory_path() / "craterrun_bench_save_XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            return 1;
        }
        dir = pattern;
    } else {
        dir = argv[1];
    }

    game::Save save = midGameRecord();
    // Collects something from every result, and the exit code depends on it, so the compiler
    // cannot drop the measured work as unused.
    std::size_t sink = 0;

    constexpr int kTextRuns = 20000;
    print("record -> JSON text (writeSaveJson)", kTextRuns, measure(kTextRuns, [&](int i) {
              save.money = i;
              sink += game::writeSaveJson(save).size();
          }));

    // Taken after the first measurement, so it holds money = 19999, the last value written there.
    const std::string stored = game::writeSaveJson(save);
    print("JSON text -> record (readSaveJson)", kTextRuns, measure(kTextRuns, [&](int) {
              sink += static_cast<std::size_t>(game::readSaveJson(stored).record.money);
          }));

    cr::Log log;
    cr::PrefsStore prefs(dir / "prefs.json", log);
    // Far fewer runs than for the text alone, as each one waits for the disk.
    constexpr int kSaveRuns = 500;
    print("record -> JSON text + PrefsStore::set (fsync'd)", kSaveRuns, measure(kSaveRuns, [&](int i) {
              // A new amount each time means set never receives the value it stored last.
              save.money = i;
              prefs.set("Save", game::writeSaveJson(save));
          }));

    std::printf("record text: %zu bytes; prefs file in %s; failed writes logged: %zu\n", stored.size(),
                dir.string().c_str(), log.lines().size());
    // A directory named on the command line is kept, along with the prefs.json written there.
    if (ownDir) fs::remove_all(dir);
    return sink == 0 ? 1 : 0;
}
