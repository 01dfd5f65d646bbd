// craterrun_synth <outdir>: writes every sound clip of the game into <outdir> as 16-bit PCM WAV.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include "tools/synth/catalogue.h"
#include "tools/synth/wav_writer.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: craterrun_synth <outdir>\n");
        return 2;
    }
    const std::filesystem::path outDir = argv[1];
    std::error_code ec;
    // The error_code overload reports failure through ec rather than by throwing. The check below
    // uses ec, not the return value, because the call also returns false when the directory
    // already exists.
    std::filesystem::create_directories(outDir, ec);
    if (ec) {
        std::fprintf(stderr, "craterrun_synth: cannot create %s: %s\n", outDir.string().c_str(), ec.message().c_str());
        return 1;
    }
    try {
        std::size_t bytes = 0;
        const auto recipes = cr::synth::clipCatalogue();
        for (const auto& recipe : recipes) {
            const cr::synth::Clip clip = recipe.make();
            std::string error;
            // The first failed write ends the run, and clips written before it stay in the
            // directory.
            if (!cr::synth::writeWav(outDir / recipe.fileName, clip, error)) {
                std::fprintf(stderr, "craterrun_synth: %s\n", error.c_str());
                return 1;
            }
            // A plain PCM WAV header takes 44 bytes, and samples counts both channels of a stereo
            // clip, so two bytes per entry covers everything.
            bytes += 44 + clip.samples.size() * 2;
        }
        std::printf("craterrun_synth: %zu clips, %.1f MB in %s\n", recipes.size(), bytes / 1e6, outDir.string().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "craterrun_synth: %s\n", e.what());
        return 1;
    }
    return 0;
}
