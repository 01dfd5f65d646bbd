#pragma once
// Text for one SDL renderer in DejaVu Sans, regular and bold: fonts opened per pixel size, and rendered
// lines kept as white textures (tinted when drawn) within a byte budget. The font files are the game's own
// when its assets hold fonts/regular.ttf and fonts/bold.ttf (a phone build ships them), else the system's
// (platform/os.h).
#include <array>
#include <filesystem>
#include <future>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include <SDL.h>
#include <SDL_ttf.h>

#include "platform/math.h"
#include "platform/ui/ui_bridge.h"

namespace cr {

class AssetSource;
class Log;

// The system's regular and bold font files.
using SystemFontFiles = std::array<std::optional<std::filesystem::path>, 2>;
// Asks the system for its fonts in the background: it takes tens of milliseconds, so the window starts
// it before anything else and hands it to its text cache.
std::future<SystemFontFiles> lookUpSystemFonts();

struct TextTexture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;  // pixels
};

class TextCache {
public:
    // `systemFonts`: a look-up already started (lookUpSystemFonts); when not valid, one starts now.
    TextCache(SDL_Renderer* renderer, Log& log, size_t budgetBytes, const AssetSource* assets = nullptr,
              std::future<SystemFontFiles> systemFonts = {});
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // `wrapPixels` > 0 breaks lines at that width, aligned within it.
    TextTexture get(const std::string& utf8, int pixelSize, bool bold, int wrapPixels, TextAlign align);
    // Width of the text and the height of a line, in pixels.
    Vec2 measure(const std::string& utf8, int pixelSize, bool bold);
    void beginFrame() {
        ++frame_;
        spentSeconds_ = 0;
        deferred_ = false;
    }
    long rendered() const { return rendered_; }
    // Seconds of new text a frame may render (0: no limit). Lines past it come in a later frame, so a
    // screen full of new text (a level's first frame) spreads over a few frames instead of stalling one.
    void setFrameBudget(double seconds) { frameBudget_ = seconds; }
    // True when the frame left lines undrawn for a later one.
    bool deferred() const { return deferred_; }

private:
    struct Entry {
        TextTexture text;
        size_t bytes = 0;
        long lastFrame = 0;
        std::list<std::string>::iterator age;
    };
    TTF_Font* font(int pixelSize, bool bold);
    TTF_Font* openFont(int pixelSize, bool bold);
    void evict();
    // The system's regular and bold font files, waiting for the background look-up on first use.
    const SystemFontFiles& systemFonts();

    SDL_Renderer* renderer_;
    Log& log_;
    const AssetSource* assets_;
    // Per weight (0 regular, 1 bold), found on first use: a shipped font's bytes, else a system file.
    struct FontFile {
        bool looked = false;
        std::string bytes;
        std::string path;
    };
    FontFile files_[2];
    std::future<SystemFontFiles> systemFonts_;
    SystemFontFiles foundFonts_;
    size_t budget_;
    size_t bytes_ = 0;
    long frame_ = 0;
    long rendered_ = 0;
    double frameBudget_ = 0;
    double spentSeconds_ = 0;
    bool deferred_ = false;
    bool ttfReady_ = false;
    bool warned_ = false;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    std::unordered_map<std::string, Entry> entries_;
    std::list<std::string> ages_;
};

}  // namespace cr
