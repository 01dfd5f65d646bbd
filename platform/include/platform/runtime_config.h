#pragma once
// How a run is set up: where the assets and the player's data live, headless or windowed, the seed.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace cr {

class AssetSource;

struct RuntimeConfig {
    // Where shipped files are read from. Without a source of its own, the runtime reads the folder
    // assetDir and then generatedAssetDir (build-time assets: the sounds); the defaults are the build's
    // own folders, so tests and tools find everything without an install.
    std::shared_ptr<const AssetSource> assetSource;
    std::filesystem::path assetDir = CRATERRUN_ASSET_DIR;
    std::filesystem::path generatedAssetDir = CRATERRUN_GENERATED_ASSET_DIR;  // build-time assets (sounds)
    std::filesystem::path dataDir;  // prefs.json lives here
    // What may be made again is kept here between runs (the window's sprite rasters); empty: nothing is.
    std::filesystem::path cacheDir;
    bool headless = true;
    uint64_t seed = 0;
    std::string systemLanguage;  // empty: read from the environment
    bool echoLog = true;
};

}  // namespace cr
