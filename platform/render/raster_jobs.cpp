#include "platform/render/raster_jobs.h"

#include <SDL_image.h>

#include <algorithm>

namespace cr {
namespace {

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

SurfaceRaster rasteriseSurface(const std::string& svg, RasterSize size) {
    SurfaceRaster out;
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    if (!rw) {
        out.error = SDL_GetError();
        return out;
    }
    SurfacePtr surface(IMG_LoadSizedSVG_RW(rw, size.w, size.h));
    SDL_RWclose(rw);
    if (!surface) {
        out.error = SDL_GetError();
        return out;
    }
    // The rasteriser's byte order (ABGR) differs from the screen's (XRGB): every blit would convert pixel
    // by pixel through the software renderer's slow generic path. ARGB textures take its fast copy and blend.
    if (surface->format->format != SDL_PIXELFORMAT_ARGB8888)
        if (SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_ARGB8888, 0)) surface.reset(argb);
    out.rows = rowsOf(surface.get());
    const RasterRows& rows = out.rows;
    const bool opaque = rows.solidTop == 0 && rows.solidBottom == surface->h && rows.solidLeft == 0 &&
                        rows.solidRight == surface->w;
    // A wholly opaque raster (a sky) needs no alpha at all: one texture that copies fast, no second one.
    if (opaque) {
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

RasterJobs::RasterJobs(int workers) {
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
        SurfaceRaster raster = rasteriseSurface(*job.svg, job.size);
        std::lock_guard lock(mutex_);
        done_.push_back({std::move(job), std::move(raster)});
    }
}

}  // namespace cr
