#include "platform/render/raster_jobs.h"

#include "platform/render/raster_disk_cache.h"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <optional>
#include <system_error>
#include <chrono>

namespace cr {
namespace {

// The root tag of an SVG whose user space starts at 0,0 and is as large as the picture (as the game's
// sprites are written): where the tag is in the text, and its width and height.
struct PlainRoot {
    size_t begin = 0, end = 0;  // the tag's "<svg" .. ">" (one past)
    double width = 0, height = 0;
};

// The value of the attribute `name` in `tag` ("" when it is missing).
std::string attributeOf(std::string_view tag, std::string_view name) {
    for (size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
        if (at == 0 || !std::isspace(static_cast<unsigned char>(tag[at - 1]))) continue;
        size_t i = at + name.size();
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        if (i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
        const size_t close = tag.find(tag[i], i + 1);
        if (close == std::string_view::npos) return {};
        return std::string(tag.substr(i + 1, close - i - 1));
    }
    return {};
}

// A plain positive number ("1600", "1600px"); nothing for anything else (percentages, other units).
std::optional<double> lengthOf(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || !(v > 0) || !std::isfinite(v)) return std::nullopt;
    const std::string rest(end);
    if (!rest.empty() && rest != "px") return std::nullopt;
    return v;
}

std::optional<PlainRoot> plainRoot(const std::string& svg) {
    PlainRoot root;
    root.begin = svg.find("<svg");
    if (root.begin == std::string::npos) return std::nullopt;
    // Only an XML declaration may come first: "<svg" inside a comment or a doctype is not the root.
    for (size_t at = svg.find('<'); at < root.begin; at = svg.find('<', at + 1))
        if (svg.compare(at, 5, "<?xml") != 0) return std::nullopt;
    root.end = svg.find('>', root.begin);
    if (root.end == std::string::npos) return std::nullopt;
    ++root.end;
    const std::string_view tag(svg.data() + root.begin, root.end - root.begin);
    const auto w = lengthOf(attributeOf(tag, "width")), h = lengthOf(attributeOf(tag, "height"));
    if (!w || !h || !attributeOf(tag, "preserveAspectRatio").empty()) return std::nullopt;
    double box[4] = {0, 0, *w, *h};
    if (const std::string viewBox = attributeOf(tag, "viewBox"); !viewBox.empty()) {
        const char* p = viewBox.c_str();
        for (double& v : box) {
            char* end = nullptr;
            v = std::strtod(p, &end);
            if (end == p) return std::nullopt;
            p = end;
            while (*p == ' ' || *p == ',') ++p;
        }
        if (*p) return std::nullopt;
    }
    if (box[0] != 0 || box[1] != 0 || box[2] != *w || box[3] != *h) return std::nullopt;
    root.width = *w;
    root.height = *h;
    return root;
}

// The scale the SVG loader draws `root` at for `size`: the smaller of the two, in its own float arithmetic.
float loaderScale(const PlainRoot& root, RasterSize size) {
    return std::min(static_cast<float>(size.w) / static_cast<float>(root.width),
                    static_cast<float>(size.h) / static_cast<float>(root.height));
}

// Rows [y0, y1) of the picture at `scale`: the same SVG with its root cut to that band of its user space
// and its content moved up to it. Each row's coverage depends only on the shapes within it, so the bands
// join without seams.
SurfacePtr rasteriseBand(const std::string& svg, const PlainRoot& root, RasterSize size, float scale, int y0, int y1) {
    const double top = y0 / static_cast<double>(scale), height = (y1 - y0 + 1) / static_cast<double>(scale);
    char tag[240];
    std::snprintf(tag, sizeof tag, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.17g\" height=\"%.17g\" "
                  "viewBox=\"0 0 %.17g %.17g\"><g transform=\"translate(0 %.17g)\">", root.width, height, root.width,
                  height, -top);
    const size_t close = svg.rfind("</svg>");
    if (close == std::string::npos || close < root.end) return nullptr;
    const std::string band = svg.substr(0, root.begin) + tag + svg.substr(root.end, close - root.end) + "</g></svg>";
    SDL_RWops* rw = SDL_RWFromConstMem(band.data(), static_cast<int>(band.size()));
    if (!rw) return nullptr;
    // The width sets the scale, as it does for the whole picture; the height only has to allow it.
    SurfacePtr surface(IMG_LoadSizedSVG_RW(rw, size.w, 1 << 20));
    SDL_RWclose(rw);
    return surface;
}

// Runs of the bands above and below the solid block, column by column (see RasterRows::runs).
void columnRuns(SDL_Surface* surface, RasterRows& rows) {
    constexpr int kColumn = 32, kMinWidth = 256;
    const int w = surface->w;
    const long band = static_cast<long>(rows.solidTop - rows.top) + (rows.bottom - rows.solidBottom);
    if (w < kMinWidth || band * w < kSolidBlockPixels || SDL_LockSurface(surface) != 0) return;
    const Uint32 mask = surface->format->Amask;
    enum Kind { Clear, Opaque, Mixed };
    auto kindOf = [&](int y, int x0, int x1) {
        const auto* px = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                                         static_cast<size_t>(y) * static_cast<size_t>(surface->pitch));
        bool any = false, all = true;
        for (int x = x0; x < x1; ++x) {
            const Uint32 a = px[x] & mask;
            any = any || a != 0;
            all = all && a == mask;
        }
        return all ? Opaque : any ? Mixed : Clear;
    };
    for (auto [y0, y1] : {std::pair{rows.top, rows.solidTop}, std::pair{rows.solidBottom, rows.bottom}}) {
        for (int x0 = 0; x0 < w && y1 > y0; x0 += kColumn) {
            const int x1 = std::min(w, x0 + kColumn);
            int start = y0;
            Kind kind = kindOf(y0, x0, x1);
            for (int y = y0 + 1; y <= y1; ++y) {
                const Kind next = y < y1 ? kindOf(y, x0, x1) : Clear;
                if (y < y1 && next == kind) continue;
                if (kind != Clear) rows.runs.push_back({x0, start, x1, y, kind == Opaque});
                start = y;
                kind = next;
            }
        }
    }
    SDL_UnlockSurface(surface);
}

// Which rows hold anything, and the largest block of nearly full-width rows that is wholly opaque (its
// columns may stop short of the anti-aliased edges), so a drawn sprite skips its clear rows and copies its
// solid block without blending.
RasterRows rowsOf(SDL_Surface* surface) {
    const int w = surface->w, h = surface->h;
    RasterRows rows{0, h, 0, h, 0, w, {}};
    if (!surface->format->Amask) return rows;
    if (SDL_LockSurface(surface) != 0) return {0, h, 0, 0, 0, 0, {}};
    const Uint32 mask = surface->format->Amask;
    constexpr int kEdge = 3;  // columns at each side that may be soft
    struct Row {
        bool any = false, solid = false;
        int left = 0, right = 0;  // the opaque run [left, right)
    };
    std::vector<Row> info(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        const auto* px = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                                         static_cast<size_t>(y) * static_cast<size_t>(surface->pitch));
        Row& r = info[static_cast<size_t>(y)];
        int x = 0;
        bool any = false;
        while (x < w && (px[x] & mask) != mask) any = any || (px[x] & mask) != 0, ++x;
        r.left = x;
        while (x < w && (px[x] & mask) == mask) ++x;
        r.right = x;
        any = any || r.right > r.left;
        for (; x < w && !any; ++x) any = (px[x] & mask) != 0;
        r.any = any;
        r.solid = r.right > r.left && r.left <= kEdge && r.right >= w - kEdge;
    }
    SDL_UnlockSurface(surface);
    while (rows.top < rows.bottom && !info[static_cast<size_t>(rows.top)].any) ++rows.top;
    while (rows.bottom > rows.top && !info[static_cast<size_t>(rows.bottom - 1)].any) --rows.bottom;
    rows.solidTop = rows.solidBottom = rows.top;
    rows.solidLeft = 0;
    rows.solidRight = 0;
    for (int y = rows.top; y < rows.bottom;) {
        if (!info[static_cast<size_t>(y)].solid) {
            ++y;
            continue;
        }
        int end = y, left = 0, right = w;
        while (end < rows.bottom && info[static_cast<size_t>(end)].solid) {
            left = std::max(left, info[static_cast<size_t>(end)].left);
            right = std::min(right, info[static_cast<size_t>(end)].right);
            ++end;
        }
        if (end - y > rows.solidBottom - rows.solidTop) {
            rows.solidTop = y, rows.solidBottom = end;
            rows.solidLeft = left, rows.solidRight = right;
        }
        y = end;
    }
    columnRuns(surface, rows);
    return rows;
}

}  // namespace

int bandsFor(RasterSize size) {
    const long pixels = static_cast<long>(size.w) * size.h;
    return static_cast<int>(std::clamp(pixels / kPixelsPerBand, 1L, static_cast<long>(kMaxBands)));
}

SurfacePtr rasteriseSvg(const std::string& svg, RasterSize size, int bands) {
    auto whole = [&] {
        SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
        if (!rw) return SurfacePtr{};
        SurfacePtr surface(IMG_LoadSizedSVG_RW(rw, size.w, size.h));
        SDL_RWclose(rw);
        return surface;
    };
    bands = std::clamp(bands, 1, std::max(1, size.h / 8));
    const auto root = bands > 1 ? plainRoot(svg) : std::nullopt;
    // Bands are drawn at the width's scale: a picture whose height sets its scale is made whole.
    if (!root || static_cast<float>(size.w) / static_cast<float>(root->width) >
                     static_cast<float>(size.h) / static_cast<float>(root->height))
        return whole();
    const float scale = loaderScale(*root, size);
    const int w = static_cast<int>(std::ceil(static_cast<float>(root->width) * scale));
    const int h = static_cast<int>(std::ceil(static_cast<float>(root->height) * scale));
    auto rows = [&](int b) { return std::pair{h * b / bands, h * (b + 1) / bands}; };
    auto band = [&](int b) { return rasteriseBand(svg, *root, size, scale, rows(b).first, rows(b).second); };
    std::vector<std::future<SurfacePtr>> later;
    try {
        for (int b = 1; b < bands; ++b) later.push_back(std::async(std::launch::async, band, b));
    } catch (const std::system_error&) {
        // No thread to spare: the bands not handed out are made here, one after another.
    }
    std::vector<SurfacePtr> parts;
    parts.push_back(band(0));
    for (auto& f : later) parts.push_back(f.get());
    for (int b = static_cast<int>(parts.size()); b < bands; ++b) parts.push_back(band(b));
    if (!parts[0]) return whole();
    SurfacePtr joined(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, parts[0]->format->format));
    if (!joined) return whole();
    for (int b = 0; b < bands; ++b) {
        const SDL_Surface* part = parts[static_cast<size_t>(b)].get();
        const auto [y0, y1] = rows(b);
        // A band is drawn a row taller than it needs, so rounding never leaves its last row out.
        if (!part || part->w != w || part->h < y1 - y0 || part->format->format != joined->format->format)
            return whole();
        for (int y = y0; y < y1; ++y)
            std::memcpy(static_cast<Uint8*>(joined->pixels) + static_cast<size_t>(y) * static_cast<size_t>(joined->pitch),
                        static_cast<const Uint8*>(part->pixels) + static_cast<size_t>(y - y0) * static_cast<size_t>(part->pitch),
                        static_cast<size_t>(w) * 4);
    }
    return joined;
}

namespace {

// True when the loader would make a picture a pixel off the size asked (a size in the SVG's proportions).
bool loaderSizeDiffers(const std::string& svg, RasterSize size) {
    const auto root = plainRoot(svg);
    if (!root) return false;
    const float scale = loaderScale(*root, size);
    const int w = static_cast<int>(std::ceil(static_cast<float>(root->width) * scale));
    const int h = static_cast<int>(std::ceil(static_cast<float>(root->height) * scale));
    return (w != size.w || h != size.h) && std::abs(w - size.w) <= 1 && std::abs(h - size.h) <= 1;
}

}  // namespace

std::string stretchedSvg(const std::string& svg, RasterSize size) {
    const auto root = plainRoot(svg);
    if (!root || size.w < 1 || size.h < 1) return {};
    char tag[240];
    std::snprintf(tag, sizeof tag, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
                  "viewBox=\"0 0 %.17g %.17g\" preserveAspectRatio=\"none\">", size.w, size.h, root->width, root->height);
    return svg.substr(0, root->begin) + tag + svg.substr(root->end);
}

SurfaceRaster rasteriseSurface(const std::string& svg, RasterSize size) {
    // The loader rounds its own size up from the scale it takes (ceil of a float product), which can come
    // out a pixel larger than asked; such a raster is made to the size asked, or every draw would stretch
    // it. Large rasters keep their bands instead (a stretched one is made whole).
    std::string stretched;
    if (size.stretched || (bandsFor(size) == 1 && loaderSizeDiffers(svg, size))) stretched = stretchedSvg(svg, size);
    SurfacePtr surface = stretched.empty() ? rasteriseSvg(svg, size, bandsFor(size)) : rasteriseSvg(stretched, size, 1);
    if (!surface) {
        SurfaceRaster out;
        out.error = SDL_GetError();
        return out;
    }
    return finishRaster(std::move(surface));
}

SurfaceRaster finishRaster(SurfacePtr surface) {
    SurfaceRaster out;
    // The rasteriser's byte order (ABGR) differs from the screen's (XRGB): every blit would convert pixel
    // by pixel through the software renderer's slow generic path. ARGB textures take its fast copy and blend.
    if (surface->format->format != SDL_PIXELFORMAT_ARGB8888 && surface->format->format != SDL_PIXELFORMAT_RGB888)
        if (SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_ARGB8888, 0)) surface.reset(argb);
    out.rows = rowsOf(surface.get());
    const RasterRows& rows = out.rows;
    const bool opaque = rows.solidTop == 0 && rows.solidBottom == surface->h && rows.solidLeft == 0 &&
                        rows.solidRight == surface->w;
    // A wholly opaque raster (a sky) needs no alpha at all: one texture that copies fast, no second one.
    if (opaque) {
        if (surface->format->format != SDL_PIXELFORMAT_RGB888)
            if (SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_RGB888, 0)) surface.reset(rgb);
    } else {
        // The solid block again without an alpha channel: the software renderer copies that as fast as
        // memory moves, three times faster than an opaque copy with alpha and ten times faster than a blend.
        const int blockW = rows.solidRight - rows.solidLeft, blockH = rows.solidBottom - rows.solidTop;
        if (blockW * blockH >= kSolidBlockPixels) {
            SurfacePtr rgb(SDL_CreateRGBSurfaceWithFormat(0, blockW, blockH, 32, SDL_PIXELFORMAT_RGB888));
            if (rgb) {
                SDL_Rect from{rows.solidLeft, rows.solidTop, blockW, blockH};
                SDL_SetSurfaceBlendMode(surface.get(), SDL_BLENDMODE_NONE);
                if (SDL_BlitSurface(surface.get(), &from, rgb.get(), nullptr) == 0) out.solid = std::move(rgb);
            }
        }
    }
    out.surface = std::move(surface);
    return out;
}

RasterJobs::RasterJobs(int workers, std::shared_ptr<RasterDiskCache> disk) : disk_(std::move(disk)) {
    for (int i = 0; i < std::max(1, workers); ++i) threads_.emplace_back([this] { work(); });
}

RasterJobs::~RasterJobs() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void RasterJobs::add(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

bool RasterJobs::takeNote(std::string& note) {
    std::lock_guard lock(mutex_);
    if (notes_.empty()) return false;
    note = std::move(notes_.front());
    notes_.pop_front();
    return true;
}

void RasterJobs::addNote(std::string note) {
    std::lock_guard lock(mutex_);
    notes_.push_back(std::move(note));
}

bool RasterJobs::take(Done& done) {
    std::lock_guard lock(mutex_);
    if (done_.empty()) return false;
    done = std::move(done_.front());
    done_.pop_front();
    return true;
}

void RasterJobs::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
            if (stop_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        Done done{std::move(job), {}, false};
        std::string note, kept;
        if (disk_) {
            if (SurfacePtr picture = disk_->load(*done.job.svg, done.job.size, note)) {
                done.raster = finishRaster(std::move(picture));
                done.fromDisk = done.raster.surface != nullptr;
            }
            if (!note.empty()) addNote(std::move(note));
        }
        if (!done.fromDisk) {
            done.raster = rasteriseSurface(*done.job.svg, done.job.size);
            if (disk_ && done.raster.surface) kept = RasterDiskCache::encode(*done.job.svg, done.job.size, *done.raster.surface);
        }
        // The picture is handed over first: the file is written while the game already draws it.
        const std::shared_ptr<const std::string> svg = done.job.svg;
        const RasterSize size = done.job.size;
        {
            std::lock_guard lock(mutex_);
            done_.push_back(std::move(done));
        }
        if (!kept.empty() && !disk_->store(*svg, size, kept, note)) addNote(std::move(note));
    }
}

}  // namespace cr
