#include "platform/render/sprite_cache.h"

#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <string_view>
#include <vector>

#include "platform/render/raster_disk_cache.h"
#include "platform/render/svg_library.h"
#include "platform/runtime.h"

namespace cr {

SpriteCache::SpriteCache(SDL_Renderer* renderer, Runtime& runtime, size_t budgetBytes)
    : renderer_(renderer), runtime_(runtime), budget_(budgetBytes) {
    SDL_RendererInfo info;
    // The renderer's limits can only lower maxSide_; a limit reported as zero is ignored.
    if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.max_texture_width > 0 && info.max_texture_height > 0)
        maxSide_ = std::min({maxSide_, info.max_texture_width, info.max_texture_height});
}

SpriteCache::~SpriteCache() {
    jobs_.reset();  // no worker outlives the cache
    clear();
}

// Textures handed out earlier are destroyed here, so callers must not keep them. failed_ is left
// alone: a sprite that could not be rasterised is not tried again.
void SpriteCache::clear() {
    for (auto& [key, e] : entries_) SDL_DestroyTexture(e.texture);
    for (auto& [texture, rows] : rows_)
        if (rows.solid) SDL_DestroyTexture(rows.solid);
    entries_.clear();
    ages_.clear();
    rows_.clear();
    rastersOf_.clear();
    exactAsked_.clear();
    newest_.clear();
    pending_.clear();
    solidsLater_.clear();
    // Jobs already with the workers carry the old number, and collect drops their results.
    ++generation_;
    stats_.bytes = 0;
    stats_.textures = 0;
}

// Frees an entry's textures and its share of the budget; the caller drops the entry itself.
void SpriteCache::release(const std::string& key, const Entry& entry) {
    stats_.bytes -= entry.bytes;
    // rows_ is keyed by the texture's address, which SDL may reuse, so a row left behind could
    // describe a later texture.
    if (auto r = rows_.find(entry.texture); r != rows_.end()) {
        if (r->second.solid) SDL_DestroyTexture(r->second.solid);
        rows_.erase(r);
    }
    SDL_DestroyTexture(entry.texture);
    // The key is cut at its last '@', so a name containing one survives: "a@b@64x32" gives "a@b".
    // When the count reaches zero the sprite is forgotten and get treats it as new.
    const std::string sprite = key.substr(0, key.rfind('@'));
    if (--rastersOf_[sprite] <= 0) rastersOf_.erase(sprite);
}

// Entries last used in `frame` itself are kept: with 30, one last used in 30 stays and one from 29
// goes.
void SpriteCache::dropUnusedSince(long frame) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.lastFrame >= frame) {
            ++it;
            continue;
        }
        release(it->first, it->second);
        ages_.erase(it->second.age);
        it = entries_.erase(it);
    }
    stats_.textures = entries_.size();
}

namespace {

// The view points into the key and must not outlive it.
std::string_view spriteOf(const std::string& key) { return std::string_view(key).substr(0, key.rfind('@')); }

}  // namespace

// Drops a raster that has gone undrawn for kOutgrownFrames while another size of the same sprite
// was drawn later. The size drawn last stays however old it is, so a sprite does not lose its only
// raster here.
void SpriteCache::dropOutgrown() {
    std::unordered_map<std::string_view, long> lastDrawn;  // per sprite, its most recently drawn raster
    for (const auto& [key, e] : entries_) {
        long& last = lastDrawn[spriteOf(key)];
        last = std::max(last, e.lastFrame);
    }
    // Keys are copied out first, because lastDrawn holds views into the keys of entries_ and
    // nothing may be erased while it is still read.
    std::vector<std::string> outgrown;
    for (const auto& [key, e] : entries_)
        if (frame_ - e.lastFrame >= kOutgrownFrames && lastDrawn[spriteOf(key)] > e.lastFrame) outgrown.push_back(key);
    for (const std::string& key : outgrown) {
        auto it = entries_.find(key);
        release(it->first, it->second);
        ages_.erase(it->second.age);
        entries_.erase(it);
    }
    stats_.textures = entries_.size();
}

// Must run before the frame's calls to get. The frame number moves first so that uploads in
// collect count as used in this frame, and deferred_ is cleared first because collect may set it
// again.
void SpriteCache::beginFrame(double uploadSeconds) {
    ++frame_;
    rasterSeconds_ = 0;
    deferred_ = false;
    collect(uploadSeconds);
    // Sizes wanted once during a zoom and never again are forgotten.
    if (frame_ % 64 == 0) std::erase_if(exactAsked_, [&](const auto& e) { return e.second.lastFrame < frame_ - 1; });
    if (frame_ % 60 == 0) dropOutgrown();
}

Vec2 SpriteCache::intrinsicSize(const SpriteName& sprite) {
    const SvgFile& file = svgLibrary(runtime_).get(sprite);
    return file.ok ? file.size : Vec2{};
}

// Rasterises the sprite afresh at the texture's own size, on the calling thread, with the same
// stretching. Null when the SVG is unusable or the texture cannot be queried.
SurfacePtr SpriteCache::pixels(const SpriteName& sprite, SDL_Texture* texture) {
    const SvgFile& file = svgLibrary(runtime_).get(sprite);
    RasterSize size;
    if (!file.ok || SDL_QueryTexture(texture, nullptr, nullptr, &size.w, &size.h) != 0) return nullptr;
    const SpriteRows* r = rows(texture);
    size.stretched = r && r->stretched;
    return rasteriseSurface(file.text, size).surface;
}

namespace {

// Gives "car@64x32", or "car@64x32s" when stretched. release and spriteOf rely on the size
// following the last '@'.
std::string keyOf(const SpriteName& sprite, RasterSize size) {
    std::string key = sprite.name;
    key += '@';
    key += std::to_string(size.w);
    key += 'x';
    key += std::to_string(size.h);
    if (size.stretched) key += 's';
    return key;
}

}  // namespace

void SpriteCache::prepare(SDL_Texture* texture, Color tint) const {
    SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(texture, tint.a);
    auto it = rows_.find(texture);
    // Only a raster solid from edge to edge may skip blending, and only under a full-alpha tint;
    // otherwise what lies behind would be lost.
    const bool opaque = it != rows_.end() && it->second.opaque(texture);
    SDL_SetTextureBlendMode(texture, tint.a == 255 && opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
}

// The result points into the cache's own table and ends with the texture's entry.
const SpriteRows* SpriteCache::rows(SDL_Texture* texture) const {
    auto it = rows_.find(texture);
    return it == rows_.end() ? nullptr : &it->second;
}

bool SpriteRows::opaque(SDL_Texture* texture) const {
    int w = 0, h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    // Right and bottom are exclusive: a 64 by 32 texture is opaque when its solid block runs from
    // 0 to 64 and from 0 to 32.
    return solidTop == 0 && solidBottom == h && solidLeft == 0 && solidRight == w;
}

SDL_Texture* SpriteCache::find(const std::string& key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    ++stats_.hits;
    // Marking the entry with this frame keeps evict from destroying a texture the caller is about
    // to draw. splice moves the list node without invalidating the iterator kept in the entry.
    it->second.lastFrame = frame_;
    ages_.splice(ages_.begin(), ages_, it->second.age);
    return it->second.texture;
}

// Prefers the exact size. While the size is still changing, a coarser step shared by nearby sizes
// is used instead, so a zoom does not rasterise on every frame. Null means there is nothing to
// draw now; deferred_ tells whether a later frame may have it.
SDL_Texture* SpriteCache::get(const SpriteName& sprite, Vec2 drawnPixels) {
    const SvgFile& file = svgLibrary(runtime_).get(sprite);
    if (!file.ok) return nullptr;
    RasterSize exact = rasterSizeFor(drawnPixels, file.size, maxSide_, false);
    // Stretched to the drawn size when drawn out of proportion, unless large enough to be made in bands
    // (a stretched raster is made whole, and a large backdrop's first frame waits for it).
    if (const RasterSize s = stretchedRasterSize(drawnPixels, exact, maxSide_); s.stretched && bandsFor(s) == 1) exact = s;
    if (exact.w == 0) return nullptr;
    const std::string exactKey = keyOf(sprite, exact);
    if (SDL_Texture* t = find(exactKey)) return t;
    if (failed_.contains(sprite.name)) return nullptr;
    // New sprites and sprites that have settled on a size get it exactly; sizes on the move share steps.
    Asked& asked = exactAsked_[exactKey];
    // Counts consecutive frames, however often a frame asks: requests in frames 7, 8 and 9 give a
    // streak of 3, and one in 11 after a gap starts again at 1.
    if (asked.lastFrame != frame_) asked.streak = asked.lastFrame == frame_ - 1 ? asked.streak + 1 : 1;
    asked.lastFrame = frame_;
    const bool settled = asked.streak >= kSettleFrames;
    const bool known = rastersOf_.contains(sprite.name);
    if (jobs_ && (settled || !known)) return later(sprite, exactKey, exact);
    if (!known) {
        // A sprite never drawn yet waits for a later frame once this one has spent its rasterising time
        // (a new scene appears over a few frames instead of stalling one).
        if (frameBudget_ > 0 && rasterSeconds_ >= frameBudget_) {
            deferred_ = true;
            return nullptr;
        }
        return add(sprite, exactKey, exact);
    }
    const bool spent = frameBudget_ > 0 && rasterSeconds_ >= frameBudget_;
    // Settled but out of time falls through to the step size, which may already be cached.
    if (settled && !spent) return add(sprite, exactKey, exact);
    const RasterSize step = rasterSizeFor(drawnPixels, file.size, maxSide_, true);
    const std::string stepKey = keyOf(sprite, step);
    if (SDL_Texture* t = find(stepKey)) {
        if (settled) deferred_ = true;  // the exact size comes in a later frame
        return t;
    }
    if (jobs_) return later(sprite, stepKey, step);
    if (spent) {
        deferred_ = true;
        return nullptr;
    }
    return add(sprite, stepKey, step);
}

// With no workers, get rasterises on the calling thread. pending_ has to be emptied with the old
// jobs: a key left in it would never be queued again by later.
void SpriteCache::setWorkers(int workers, const std::filesystem::path& diskFolder) {
    jobs_.reset();
    pending_.clear();
    ++generation_;
    if (workers > 0)
        jobs_ = std::make_unique<RasterJobs>(
            workers, diskFolder.empty() ? nullptr : std::make_shared<RasterDiskCache>(diskFolder));
}

SDL_Texture* SpriteCache::later(const SpriteName& sprite, const std::string& key, RasterSize size) {
    deferred_ = true;
    // insert succeeds once per key, so a sprite asked for on every frame is queued a single time
    // until collect takes its result.
    if (pending_.insert(key).second) {
        // The worker gets its own shared copy of the text, so it need not touch the library from
        // another thread.
        auto svg = std::make_shared<const std::string>(svgLibrary(runtime_).get(sprite).text);
        jobs_->add({key, sprite.name, std::move(svg), size, generation_});
    }
    // Meanwhile the newest raster of the sprite stands in, scaled to the size drawn.
    auto newest = newest_.find(sprite.name);
    return newest == newest_.end() ? nullptr : find(newest->second);
}

// Finished rasters become textures, about 3 ms' worth a frame (at least one) (a backdrop's copy takes 3–5 ms).
void SpriteCache::collect(double uploadSeconds) {
    if (!jobs_) return;
    const auto start = std::chrono::steady_clock::now();
    auto spent = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= uploadSeconds; };
    // A solid block's copy comes after its picture (drawn blended meanwhile), a frame later when the time is
    // spent, halving the longest step.
    auto copySolids = [&] {
        while (!solidsLater_.empty() && !spent()) {
            SolidLater later = std::move(solidsLater_.front());
            solidsLater_.pop_front();
            auto entry = entries_.find(later.key);
            auto rows = rows_.find(later.texture);
            // The picture may have been evicted while its block waited, or its key made again with
            // another texture, so both key and texture must match.
            if (entry == entries_.end() || entry->second.texture != later.texture || rows == rows_.end()) continue;
            rows->second.solid = SDL_CreateTextureFromSurface(renderer_, later.solid.get());
            if (!rows->second.solid) continue;
            SDL_SetTextureBlendMode(rows->second.solid, SDL_BLENDMODE_NONE);
            const size_t bytes = static_cast<size_t>(later.solid->w) * static_cast<size_t>(later.solid->h) * 4;
            // The block now counts against the budget: 256 by 128 pixels add 131072 bytes. release
            // gives back the same total, and the next upload weighs it in evict.
            entry->second.bytes += bytes;
            stats_.bytes += bytes;
        }
    };
    // Blocks left from earlier frames go first, ahead of new pictures.
    copySolids();
    for (std::string note; jobs_->takeNote(note);) runtime_.log().write(note);
    RasterJobs::Done done;
    while (!spent() && jobs_->take(done)) {
        // Tested before pending_ is touched, since the same key may have been queued again under
        // the new generation.
        if (done.job.generation != generation_) continue;
        pending_.erase(done.job.key);
        // upload expects a new key: emplace would keep the old entry, and the new texture would
        // belong to none.
        if (entries_.contains(done.job.key) || failed_.contains(done.job.sprite)) continue;
        stats_.fromDisk += done.fromDisk;
        // Taken out before the upload, so rasterise copies the picture alone and the block waits
        // in solidsLater_.
        SurfacePtr solid = std::move(done.raster.solid);
        if (SDL_Texture* t = upload(SpriteName{done.job.sprite}, done.job.key, done.job.size, std::move(done.raster)); t && solid)
            solidsLater_.push_back({done.job.key, t, std::move(solid)});
    }
    copySolids();
    if (!solidsLater_.empty()) deferred_ = true;  // frames go on being drawn until the copies are made
}

// Only the rasterising is timed against the frame's budget; the copy to a texture is not.
SDL_Texture* SpriteCache::add(const SpriteName& sprite, const std::string& key, RasterSize size) {
    const auto start = std::chrono::steady_clock::now();
    SurfaceRaster raster = rasteriseSurface(svgLibrary(runtime_).get(sprite).text, size);
    rasterSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return upload(sprite, key, size, std::move(raster));
}

SDL_Texture* SpriteCache::upload(const SpriteName& sprite, const std::string& key, RasterSize size, SurfaceRaster raster) {
    SDL_Texture* texture = raster.surface ? rasterise(std::move(raster)) : nullptr;
    if (!texture) {
        // Failure is recorded by name, so no size of the sprite is tried again and the error is
        // not logged on every frame.
        failed_.insert(sprite.name);
        runtime_.log().write("error: sprite assets/" + sprite.path() + " cannot be rasterised: " +
                             (raster.error.empty() ? std::string(SDL_GetError()) : raster.error) + "; it is not drawn");
        return nullptr;
    }
    int w = 0, h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    // rasterise has just made this row; it does not know about stretching, so that is added here.
    rows_[texture].stretched = size.stretched;
    // The key goes into ages_ first because the entry stores an iterator to its node. At 4 bytes a
    // pixel, a 100 by 50 raster counts 20000 bytes.
    ages_.push_front(key);
    Entry entry{texture, static_cast<size_t>(w) * static_cast<size_t>(h) * 4, frame_, ages_.begin()};
    if (const SpriteRows* r = rows(texture); r && r->solid)
        entry.bytes += static_cast<size_t>(r->solidRight - r->solidLeft) * static_cast<size_t>(r->solidBottom - r->solidTop) * 4;
    stats_.bytes += entry.bytes;
    entries_.emplace(key, entry);
    ++rastersOf_[sprite.name];
    newest_[sprite.name] = key;
    exactAsked_.erase(key);
    stats_.textures = entries_.size();
    // Runs once the new entry is complete. Its lastFrame is the current frame, so evict cannot
    // take the texture about to be returned.
    evict();
    return texture;
}

SDL_Texture* SpriteCache::rasterise(SurfaceRaster raster) {
    ++stats_.rasterised;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, raster.surface.get());
    if (!texture) return nullptr;
    SpriteRows rows;
    // Copies just the measured rows; the solid texture is made separately below, and stretched is
    // set by upload.
    static_cast<RasterRows&>(rows) = raster.rows;
    if (raster.solid) {
        rows.solid = SDL_CreateTextureFromSurface(renderer_, raster.solid.get());
        if (rows.solid) SDL_SetTextureBlendMode(rows.solid, SDL_BLENDMODE_NONE);
    }
    rows_[texture] = rows;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

void SpriteCache::evict() {
    while (stats_.bytes > budget_ && !ages_.empty()) {
        auto it = entries_.find(ages_.back());
        // find and upload both move an entry to the front with the current frame, so the list runs
        // from newest to oldest use and the first entry from this frame ends the search. A frame
        // that needs more than the budget therefore goes over it.
        if (it->second.lastFrame == frame_) break;  // everything older is in use this frame
        // release reads the key held in the entry, so it comes before the erase; ages_ loses its
        // last node in the same step to stay matched with entries_.
        release(it->first, it->second);
        entries_.erase(it);
        ages_.pop_back();
    }
    stats_.textures = entries_.size();
}

}  // namespace cr
