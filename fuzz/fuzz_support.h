#pragma once
// Shared pieces of the fuzz harnesses: a scratch folder on a RAM disk when there is one, and one game
// runtime per process (headless, no echo) for the harnesses that need the registry or a scene.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/game_components.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/runner/script.h"
#include "platform/runtime.h"

namespace fuzz {

// The scratch folders this process made, removed when it ends normally; after a crash they stay for a look.
struct ScratchFolders {
    std::vector<std::filesystem::path> made;
    ~ScratchFolders() {
        for (const auto& dir : made) {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        }
    }
};

inline std::filesystem::path scratchDir(const char* what) {
    static ScratchFolders folders;  // made before the caller's own statics, so it outlives them
    std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    auto dir = base / ("craterrun-fuzz-" + std::string(what) + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    folders.made.push_back(dir);
    return dir;
}

inline void writeBytes(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Shipped assets seen through a folder of our own, so a harness can put a scene file of its own beside them.
inline std::filesystem::path assetsWithOwnScenes(const std::filesystem::path& scratch) {
    const std::filesystem::path shipped = CRATERRUN_ASSET_DIR;
    const auto mine = scratch / "assets";
    std::filesystem::create_directories(mine / "scenes");
    for (const auto& entry : std::filesystem::directory_iterator(shipped)) {
        const auto name = entry.path().filename();
        if (name == "scenes") continue;
        std::error_code ec;
        std::filesystem::create_directory_symlink(entry.path(), mine / name, ec);
    }
    return mine;
}

struct Game {
    cr::ScriptActions actions;
    std::unique_ptr<cr::Runtime> runtime;
};

inline Game& game(const std::filesystem::path& assetDir, const std::filesystem::path& dataDir) {
    static Game* made = [&] {
        auto* g = new Game;  // lives for the whole process, as the runtime of the game does
        cr::RuntimeConfig config;
        config.assetDir = assetDir;
        config.generatedAssetDir = CRATERRUN_GENERATED_ASSET_DIR;
        config.dataDir = dataDir;
        config.headless = true;
        config.seed = 1;
        config.systemLanguage = "en_US";
        config.echoLog = false;
        g->runtime = makeGameRuntime(config, g->actions);
        return g;
    }();
    return *made;
}

// After each input: the file reads the input started are delivered, as the game's next frame would deliver
// them (a harness runs no frames, so otherwise every read's text would pile up for the life of the process),
// and the log is emptied.
inline void endInput(Game& g) {
    g.runtime->files().drain();
    g.runtime->log().clear();
}

}  // namespace fuzz
