#pragma once
// What the game asks of the operating system, in one place: where the game's files are, where progress is
// kept, the device's language, fonts, a rename that never replaces, and the stop signals. The desktop's
// answers are in platform/os/desktop_os.cpp; a phone port writes its own file behind this header.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace cr {

// The running program's own file (empty when the system cannot say).
std::filesystem::path executablePath();

// The folders the desktop's asset source reads, in order. With `override` (--assets DIR) only that folder.
// Otherwise the first complete assets folder of: <exe dir>/assets, <exe dir>/../share/craterrun/assets,
// and the build's source tree (a developer's last resort, read with the build's synthesised sounds); a
// folder before the complete one that holds only part of the assets (build/assets: the sounds) is read
// after it. Empty when no complete folder is found.
// A folder is complete when it holds the collision layer table (kLayerTableFile); `why` says where was looked.
std::vector<std::filesystem::path> findAssetFolders(const std::filesystem::path& override, std::string& why);

// Where progress is kept: $XDG_DATA_HOME/craterrun, else ~/.local/share/craterrun, else ./.craterrun.
std::filesystem::path defaultDataDir();

// Where what can be made again is kept between runs: $XDG_CACHE_HOME/craterrun, else ~/.cache/craterrun;
// empty (nothing kept) when neither is set.
std::filesystem::path defaultCacheDir();

// The device's language as "ll_CC" from LC_ALL, LC_MESSAGES or LANG ("ru_RU.UTF-8" gives "ru_RU");
// "en_US" when none is set.
std::string systemLanguageFromEnvironment();

// A sans-serif font file with Cyrillic letters, regular or bold: the system's (asked through fontconfig),
// else DejaVu's usual Debian path. Nothing when neither is there.
std::optional<std::filesystem::path> systemFont(bool bold);
// Both, regular then bold, for the cost of one.
std::array<std::optional<std::filesystem::path>, 2> systemFonts();

// Renames `from` to `to` unless `to` exists. 0 when moved, else the errno: EEXIST when `to` was there.
// Where the file system cannot refuse to replace, `to` is checked first (only this game touches the folder).
int renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// While one lives, SIGINT and SIGTERM only set a flag (a headless run then saves and stops); the handlers
// before it come back when it goes.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    static bool raised();

private:
    void (*previousInt_)(int) = nullptr;
    void (*previousTerm_)(int) = nullptr;
};

}  // namespace cr
