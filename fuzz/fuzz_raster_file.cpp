// A kept raster file on the way back. Each input changes a good file (bytes overwritten, the file cut short
// or made longer, its checksum made right again or not); the cache must hand back a picture of the size it
// asked for or refuse the file with a reason, and never read past what the file holds.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/render/raster_disk_cache.h"
#include "platform/render/raster_jobs.h"

namespace {

const std::string kSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' width='12' height='8'>"
    "<rect width='12' height='5' fill='#c03'/><circle cx='6' cy='5' r='3' fill='#36c' fill-opacity='0.5'/></svg>";
constexpr cr::RasterSize kSize{12, 8};

struct Fixture {
    std::filesystem::path folder = fuzz::scratchDir("raster_file");
    cr::RasterDiskCache cache{folder};
    std::string good;
    Fixture() {
        const cr::SurfaceRaster raster = cr::rasteriseSurface(kSvg, kSize);
        if (!raster.surface) std::abort();
        good = cr::RasterDiskCache::encode(kSvg, kSize, *raster.surface);
        if (good.empty()) std::abort();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture fx;
    if (size < 3) return 0;
    std::string bytes = fx.good;
    // The input: a flags byte, a length, then (offset, offset, value) triples overwriting bytes.
    const unsigned flags = data[0], length = static_cast<unsigned>(data[1]) << 8 | data[2];
    for (size_t i = 3; i + 2 < size; i += 3) {
        const size_t at = (static_cast<size_t>(data[i]) << 8 | data[i + 1]) % bytes.size();
        bytes[at] = static_cast<char>(data[i + 2]);
    }
    if (flags & 1) bytes.resize(length % (bytes.size() + 1));
    if (flags & 2) bytes.append(length % 512, static_cast<char>(flags));
    if (flags & 4) cr::RasterDiskCache::seal(bytes);
    fuzz::writeBytes(fx.cache.fileFor(kSvg, kSize), bytes);

    std::string note;
    const cr::SurfacePtr picture = fx.cache.load(kSvg, kSize, note);
    if (!picture && note.empty()) std::abort();  // a file is there: a refusal says why
    if (picture && (picture->w < 1 || picture->h < 1 || picture->w > kSize.w + 2 || picture->h > kSize.h + 2))
        std::abort();
    if (picture && bytes == fx.good && !note.empty()) std::abort();
    if (!picture && bytes == fx.good) std::abort();  // the good file itself always reads
    return 0;
}
