/*
 * Renders lines of text into textures and keeps them, so drawing a line again costs a look-up and
 * not a new rendering. On a miss, get() opens the font through font() and openFont(), renders,
 * stores the texture and calls evict(). Each entry in entries_ is paired with a key in ages_, most
 * recently used first, and the two must change together. beginFrame() has to run between frames:
 * its frame number shields textures in use from eviction. A returned texture stays the cache's own
 * and may be gone in a later frame.
 */
#include "platform/render/text_cache.h"

#include <algorithm>
#include <chrono>

#include "platform/asset_source.h"
#include "platform/log.h"
#include "platform/os.h"

namespace cr {
namespace {

constexpr const char* kShippedFont[2] = {"fonts/regular.ttf", "fonts/bold.ttf"};
constexpr int kMaxPixelSize = 512;

}  // namespace

// The future comes from std::async, so destroying it waits for the look-up to end.
std::future<SystemFontFiles> lookUpSystemFonts() { return std::async(std::launch::async, [] { return systemFonts(); }); }

TextCache::TextCache(SDL_Renderer* renderer, Log& log, size_t budgetBytes, const AssetSource* assets,
                     std::future<SystemFontFiles> systemFonts)
    : renderer_(renderer), log_(log), assets_(assets), systemFonts_(std::move(systemFonts)), budget_(budgetBytes) {
    // The look-up runs in the background from now at the latest, not in the frame that draws the first line.
    if (!systemFonts_.valid()) systemFonts_ = lookUpSystemFonts();
    ttfReady_ = TTF_Init() == 0;  // counted by SDL_ttf: each TTF_Init is matched by a TTF_Quit below
    if (!ttfReady_) log_.write(std::string("error: the font library cannot start: ") + TTF_GetError());
}

TextCache::~TextCache() {
    // Textures must go while their renderer still exists, so the cache has to be destroyed before
    // it.
    for (auto& [key, e] : entries_) SDL_DestroyTexture(e.text.texture);
    for (auto& [key, f] : fonts_)
        if (f) TTF_CloseFont(f);
    if (ttfReady_) TTF_Quit();
}

TTF_Font* TextCache::font(int pixelSize, bool bold) {
    if (!ttfReady_) return nullptr;
    // Clamped before the look-up, so sizes 600 and 900 share the one font opened at 512.
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    // A font that fails to open stays in the map as null, so that size is not tried again.
    auto [it, fresh] = fonts_.try_emplace({pixelSize, bold}, nullptr);
    if (fresh) {
        it->second = openFont(pixelSize, bold);
        if (!it->second && !warned_) {
            warned_ = true;
            log_.write(std::string("error: DejaVu Sans cannot be opened (install fonts-dejavu-core): ") +
                       TTF_GetError() + "; text is not drawn");
        }
    }
    return it->second;
}

TTF_Font* TextCache::openFont(int pixelSize, bool bold) {
    const int weight = bold ? 1 : 0;
    FontFile& file = files_[weight];
    if (!file.looked) {
        file.looked = true;
        const char* shipped = kShippedFont[weight];
        if (assets_ && assets_->exists(shipped)) {
            FileText read = assets_->read(shipped);
            if (read.text) file.bytes = std::move(*read.text);
            else log_.write(std::string("error: assets/") + shipped + " cannot be read (" + read.error + ")");
        }
        if (file.bytes.empty())
            if (const auto& system = systemFonts()[weight]) file.path = system->string();
    }
    if (!file.bytes.empty()) {
        // The font reads from file.bytes for as long as it is open, so the bytes must not change
        // before TTF_CloseFont.
        SDL_RWops* rw = SDL_RWFromConstMem(file.bytes.data(), static_cast<int>(file.bytes.size()));
        return rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
    }
    if (file.path.empty()) {
        TTF_SetError("no font file found");
        return nullptr;
    }
    return TTF_OpenFont(file.path.c_str(), pixelSize);
}

const SystemFontFiles& TextCache::systemFonts() {
    // get() waits for the look-up and leaves the future invalid; later calls return the stored
    // result.
    if (systemFonts_.valid()) foundFonts_ = systemFonts_.get();
    return foundFonts_;
}

Vec2 TextCache::measure(const std::string& utf8, int pixelSize, bool bold) {
    TTF_Font* f = font(pixelSize, bold);
    // Without a font the layout still gets a size: 10 bytes at 20 pixels count as 110 by 20.
    if (!f) return {0.55f * pixelSize * static_cast<float>(utf8.size()), static_cast<float>(pixelSize)};
    int w = 0, h = 0;
    if (utf8.empty() || TTF_SizeUTF8(f, utf8.c_str(), &w, &h) != 0) w = 0;
    return {static_cast<float>(w), static_cast<float>(TTF_FontLineSkip(f))};
}

TextTexture TextCache::get(const std::string& utf8, int pixelSize, bool bold, int wrapPixels, TextAlign align) {
    if (utf8.empty()) return {};
    std::string key = std::to_string(pixelSize) + (bold ? "b" : "r") + std::to_string(wrapPixels) + "/" +
                      std::to_string(static_cast<int>(align)) + ":" + utf8;
    if (auto it = entries_.find(key); it != entries_.end()) {
        it->second.lastFrame = frame_;
        ages_.splice(ages_.begin(), ages_, it->second.age);
        return it->second.text;
    }
    // Tested before rendering, so a line may overrun: with a budget of 4 ms and lines of 3 ms, two
    // are rendered and the third waits. A frame's first new line passes, as nothing is spent yet.
    if (frameBudget_ > 0 && spentSeconds_ >= frameBudget_) {
        deferred_ = true;
        return {};
    }
    const auto start = std::chrono::steady_clock::now();
    struct Spent {  // every way out of here counts its time against the frame's budget
        double& sum;
        std::chrono::steady_clock::time_point start;
        ~Spent() { sum += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); }
    } spent{spentSeconds_, start};
    TTF_Font* f = font(pixelSize, bold);
    if (!f) return {};
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* surface = nullptr;
    if (wrapPixels > 0) {
        // The alignment is a setting of the font, shared by every line that uses it, so it is set
        // again each time.
        TTF_SetFontWrappedAlign(f, align == TextAlign::Center  ? TTF_WRAPPED_ALIGN_CENTER
                                   : align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                               : TTF_WRAPPED_ALIGN_LEFT);
        surface = TTF_RenderUTF8_Blended_Wrapped(f, utf8.c_str(), white, static_cast<Uint32>(wrapPixels));
    } else {
        surface = TTF_RenderUTF8_Blended(f, utf8.c_str(), white);
    }
    if (!surface) return {};
    ++rendered_;
    TextTexture text{SDL_CreateTextureFromSurface(renderer_, surface), surface->w, surface->h};
    SDL_FreeSurface(surface);
    if (!text.texture) return {};
    SDL_SetTextureBlendMode(text.texture, SDL_BLENDMODE_BLEND);
    // The key is copied here before the move into entries_ below. The entry keeps its list
    // position, which stays valid when splice() moves it.
    ages_.push_front(key);
    Entry entry{text, static_cast<size_t>(text.w) * static_cast<size_t>(text.h) * 4, frame_, ages_.begin()};
    bytes_ += entry.bytes;
    entries_.emplace(std::move(key), entry);
    evict();
    return text;
}

void TextCache::evict() {
    while (bytes_ > budget_ && !ages_.empty()) {
        auto it = entries_.find(ages_.back());
        // ages_ ends with the oldest, so when that one is of this frame, the others are too. The
        // budget is then exceeded for a while.
        if (it->second.lastFrame == frame_) break;
        bytes_ -= it->second.bytes;
        SDL_DestroyTexture(it->second.text.texture);
        entries_.erase(it);
        ages_.pop_back();
    }
}

}  // namespace cr
