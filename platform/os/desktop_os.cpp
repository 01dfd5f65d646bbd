// The desktop (Linux) answers to platform/os.h.
#include "platform/os.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/physics/physics_layers.h"

namespace cr {

// Reads the kernel's link to the running binary, so the result does not depend on the working
// directory. An empty path means the link could not be read.
std::filesystem::path executablePath() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : path;
}

// The collision layer table is in every full copy of the assets and in no partial one.
static bool completeAssetFolder(const std::filesystem::path& folder) {
    // With an error code the test does not throw on a file system error; a folder that cannot be
    // read counts as incomplete.
    std::error_code ec;
    return std::filesystem::is_regular_file(folder / kLayerTableFile, ec);
}

// The complete folder comes first in the result, followed by the partial ones met before it. A
// given override is the only place looked at: if it is incomplete, the usual places are not tried.
std::vector<std::filesystem::path> findAssetFolders(const std::filesystem::path& override, std::string& why) {
    why.clear();
    if (!override.empty()) {
        if (completeAssetFolder(override)) return {override};
        why = override.string() + " holds no " + kLayerTableFile;
        return {};
    }
    std::vector<std::filesystem::path> candidates;
    if (const auto exe = executablePath(); !exe.empty()) {
        const auto dir = exe.parent_path();
        candidates.push_back(dir / "assets");
        // For a binary in /usr/bin this gives /usr/share/craterrun/assets; the .. is removed from
        // the text without asking the file system.
        candidates.push_back((dir / ".." / "share" / "craterrun" / "assets").lexically_normal());
    }
    std::vector<std::filesystem::path> partial;
#ifdef CRATERRUN_SOURCE_ASSET_DIR
    // A developer's binary moved out of its build still finds the source tree and the build's sounds.
    const std::filesystem::path sourceTree = CRATERRUN_SOURCE_ASSET_DIR, buildSounds = CRATERRUN_BUILD_ASSET_DIR;
    // Added last, so a complete folder installed with the binary wins over the source tree.
    candidates.push_back(sourceTree);
#else
    const std::filesystem::path sourceTree, buildSounds;
#endif
    for (const auto& folder : candidates) {
        std::error_code ec;
        if (completeAssetFolder(folder)) {
            std::vector<std::filesystem::path> found{folder};
            found.insert(found.end(), partial.begin(), partial.end());
            // The build's sounds are added only beside the source tree, and not a second time when
            // that folder is already listed as a partial one.
            if (!sourceTree.empty() && folder == sourceTree && std::find(found.begin(), found.end(), buildSounds) == found.end() &&
                std::filesystem::is_directory(buildSounds, ec))
                found.push_back(buildSounds);
            return found;
        }
        if (std::filesystem::is_directory(folder, ec)) partial.push_back(folder);
        why += (why.empty() ? "" : ", ") + folder.string();
    }
    // "any place" appears when there was no candidate at all: the binary's path was unreadable and
    // no source tree was built in.
    why = "no assets folder with " + std::string(kLayerTableFile) + " in " + (why.empty() ? std::string("any place") : why);
    return {};
}

// A variable that is set but empty counts as unset. With neither variable the data goes to a
// folder relative to the working directory.
std::filesystem::path defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "craterrun";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "craterrun";
    return std::filesystem::path(".craterrun");
}

std::filesystem::path defaultCacheDir() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "craterrun";
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".cache" / "craterrun";
    // Unlike the data folder, the cache has no fallback in the working directory; the caller gets
    // an empty path.
    return {};
}

std::string systemLanguageFromEnvironment() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        if (!value || !*value) continue;
        std::string v(value);
        // These two name no language, so the next variable is asked.
        if (v == "C" || v == "POSIX") continue;
        // Cuts off the encoding and the modifier: de_DE.UTF-8 becomes de_DE.
        v = v.substr(0, v.find_first_of(".@"));
        return v;
    }
    return "en_US";
}

// Fontconfig's answer for DejaVu Sans with Cyrillic (the game's layout is measured with it; without it the
// closest sans-serif font that has the letters).
namespace {
struct ConfigFree {
    void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
using FontConfig = std::unique_ptr<FcConfig, ConfigFree>;
}  // namespace

// A configuration of its own, destroyed after the questions: the library's shared one would stay
// allocated for the rest of the run. Loading it is most of a question's cost, so one serves both weights.
static FontConfig loadFontconfig() { return FontConfig(FcInitLoadConfigAndFonts()); }

static std::optional<std::filesystem::path> askFontconfig(FcConfig* config, bool bold) {
    struct PatternFree {
        void operator()(FcPattern* p) const { FcPatternDestroy(p); }
    };
    // Fontconfig takes a null configuration to mean its shared one, so a failed load has to stop
    // here.
    if (!config) return std::nullopt;
    const std::string query = std::string("DejaVu Sans:lang=ru") + (bold ? ":weight=bold" : "");
    std::unique_ptr<FcPattern, PatternFree> pattern(FcNameParse(reinterpret_cast<const FcChar8*>(query.c_str())));
    if (!pattern) return std::nullopt;
    // FcFontMatch expects a pattern that has been through both substitutions, the configuration's
    // rules first and then the defaults for what is still unset.
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    std::unique_ptr<FcPattern, PatternFree> match(FcFontMatch(config, pattern.get(), &result));
    FcChar8* file = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file) return std::nullopt;
    // The string belongs to the matched pattern; the path copies it before the pattern is freed on
    // return.
    return std::filesystem::path(reinterpret_cast<const char*>(file));
}

static std::optional<std::filesystem::path> systemFont(FcConfig* config, bool bold) {
    std::error_code ec;
    // Fontconfig's answer counts only if the file is really there; otherwise the usual Debian
    // location is tried.
    if (auto found = askFontconfig(config, bold); found && std::filesystem::is_regular_file(*found, ec)) return found;
    const std::filesystem::path debian = bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                                              : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (std::filesystem::is_regular_file(debian, ec)) return debian;
    return std::nullopt;
}

// The temporary configuration lives until the whole expression is done, so it outlasts the call
// that uses it.
std::optional<std::filesystem::path> systemFont(bool bold) { return systemFont(loadFontconfig().get(), bold); }

std::array<std::optional<std::filesystem::path>, 2> systemFonts() {
    const FontConfig config = loadFontconfig();
    return {systemFont(config.get(), false), systemFont(config.get(), true)};
}

// Returns 0 or an errno value, EEXIST when the target name is taken. EINVAL and ENOSYS mean that
// the one-step rename is not supported here, and only then is the name checked separately.
int renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    const int error = errno;
    if (error != EINVAL && error != ENOSYS) return error;
    std::error_code ec;
    // symlink_status does not follow links, so even a dangling link counts as taking the name.
    if (std::filesystem::exists(std::filesystem::symlink_status(to, ec))) return EEXIST;
    if (::rename(from.c_str(), to.c_str()) == 0) return 0;
    return errno;
}

namespace {
// The one piece of state a signal handler may touch.
volatile std::sig_atomic_t stopSignal = 0;
extern "C" void onStopSignal(int) { stopSignal = 1; }
}  // namespace

StopSignals::StopSignals() {
    // Cleared before the handlers go in, so a signal that arrives during the set-up is kept.
    stopSignal = 0;
    previousInt_ = std::signal(SIGINT, onStopSignal);
    previousTerm_ = std::signal(SIGTERM, onStopSignal);
}

StopSignals::~StopSignals() {
    std::signal(SIGINT, previousInt_);
    std::signal(SIGTERM, previousTerm_);
}

// Once set, the flag stays set until another StopSignals is constructed.
bool StopSignals::raised() { return stopSignal != 0; }

}  // namespace cr
