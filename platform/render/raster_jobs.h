#pragma once
// SVG rasterisation away from the game thread. A raster of a large sprite (a sky, a backdrop) takes tens
// of milliseconds; the game thread only hands out jobs and turns finished surfaces into textures, so a new
// scene never stalls a frame. Surfaces need no renderer, so workers may make them; textures are made by
// the owner of the renderer.
#include <SDL.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/render/raster_size.h"

namespace cr {

// Rows of a raster: [top, bottom) hold something; the block of rows [solidTop, solidBottom) and columns
// [solidLeft, solidRight) is wholly opaque.
struct RasterRows {
    int top = 0, bottom = 0, solidTop = 0, solidBottom = 0, solidLeft = 0, solidRight = 0;
    // In a large raster, the rows above and below the solid block in narrow columns, each a run of rows
    // that are wholly opaque or partly clear (wholly clear ones are left out): only the silhouette's own
    // edge is blended. Empty: those rows are drawn whole, blended.
    struct Run {
        int x0, y0, x1, y1;
        bool opaque;
    };
    std::vector<Run> runs;
};

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// One SVG rasterised and scanned: the picture in the screen's byte order (without alpha when wholly
// opaque), where it is clear and solid, and its large solid block again without alpha.
struct SurfaceRaster {
    SurfacePtr surface;  // null when the SVG cannot be rasterised (see error)
    SurfacePtr solid;
    RasterRows rows;
    std::string error;
};

// Solid blocks smaller than this are drawn with the picture itself.
constexpr int kSolidBlockPixels = 64 * 64;

// Rasters of more pixels than this are made in bands, up to this many at once.
constexpr long kPixelsPerBand = 250'000;
constexpr int kMaxBands = 4;
int bandsFor(RasterSize size);

// An SVG rasterised at `size` (null when it cannot be). With `bands` > 1, an SVG whose user space starts
// at 0,0 and is as large as the picture is made in that many bands of rows at once, on threads of their
// own, so the one large sprite of a new screen (a sky) is not the one job everything waits for; another
// SVG is made whole.
SurfacePtr rasteriseSvg(const std::string& svg, RasterSize size, int bands);

// Thread-safe: touches no renderer and no shared state. A `stretched` size fills the whole size
// (stretchedSvg); an SVG that cannot be stretched is made in its own proportions.
SurfaceRaster rasteriseSurface(const std::string& svg, RasterSize size);
// What rasteriseSurface makes of a rasterised picture (ARGB8888, or RGB888 when it is wholly opaque; other
// formats are converted): the same for one just drawn and one read back from the disk cache.
SurfaceRaster finishRaster(SurfacePtr surface);

class RasterDiskCache;

// The SVG with its root set to fill `size` exactly, its own proportions let go; empty when its root is not
// one whose user space starts at 0,0 and is as large as the picture.
std::string stretchedSvg(const std::string& svg, RasterSize size);

// Workers that rasterise jobs in the order they come; results are collected by the thread that owns them.
// With a disk cache, a raster kept there is read back instead, and a new one is kept for the next run.
class RasterJobs {
public:
    struct Job {
        std::string key, sprite;
        std::shared_ptr<const std::string> svg;
        RasterSize size;
        long generation = 0;
    };
    struct Done {
        Job job;
        SurfaceRaster raster;
        bool fromDisk = false;  // read back from the disk cache, not rasterised
    };

    explicit RasterJobs(int workers, std::shared_ptr<RasterDiskCache> disk = nullptr);
    ~RasterJobs();  // waits for the job in hand, drops the rest
    RasterJobs(const RasterJobs&) = delete;
    RasterJobs& operator=(const RasterJobs&) = delete;

    void add(Job job);
    // The next finished raster, if any (never waits).
    bool take(Done& done);
    // The next line for the log about the disk cache (a file ignored or not written), if any.
    bool takeNote(std::string& note);

private:
    void work();
    void addNote(std::string note);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::deque<Done> done_;
    std::deque<std::string> notes_;
    std::shared_ptr<RasterDiskCache> disk_;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace cr
