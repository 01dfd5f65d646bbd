// Fonts: the system's, found through the OS file, and the game's own shipped under assets/fonts/, which win.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/os.h"
#include "platform/render/offscreen.h"
#include "support/run_binary.h"
#include "support/test_runtime.h"

namespace crtest {
namespace {

namespace fs = std::filesystem;

// Checks that the system fonts can be found and that fonts in the assets folder replace them. The
// second part runs the real game binary headless on asset folders built for the test, has a script
// take a screenshot of the menu, and compares the pixels. Two runs without fonts must match before
// a difference in the run with fonts can mean anything.
TEST(SystemFont, BothWeightsAreFoundAndDiffer) {
    const auto regular = cr::systemFont(false);
    const auto bold = cr::systemFont(true);
    ASSERT_TRUE(regular && bold) << "fonts-dejavu-core is one of the game's dependencies";
    EXPECT_TRUE(fs::is_regular_file(*regular)) << *regular;
    EXPECT_TRUE(fs::is_regular_file(*bold)) << *bold;
    EXPECT_NE(*regular, *bold);
    EXPECT_NE(regular->filename().string().find("DejaVuSans"), std::string::npos) << *regular;
}

// The menu drawn from an assets folder of the test's own: the shipped folders linked in, fonts optional.
class ShippedFonts : public ::testing::Test {
protected:
    fs::path makeAssets(const std::string& name, bool withFonts) {
        const fs::path assets = dir.path() / name;
        fs::create_directories(assets);
        for (const auto& entry : fs::directory_iterator(cr::RuntimeConfig{}.assetDir))
            if (entry.is_directory() && entry.path().filename() != "sounds")
                fs::create_directory_symlink(entry.path(), assets / entry.path().filename());
        // The loop above leaves "sounds" out because it is linked from the generated assets here;
        // linking it twice under one name would fail.
        fs::create_directory_symlink(cr::RuntimeConfig{}.generatedAssetDir / "sounds", assets / "sounds");
        if (withFonts) {
            // A monospaced face: every label comes out wider than in the proportional system font.
            fs::create_directories(assets / "fonts");
            fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", assets / "fonts" / "regular.ttf");
            fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf", assets / "fonts" / "bold.ttf");
        }
        return assets;
    }
    // Each name gets its own script, picture and data folder, so no run sees what another one
    // saved. The seed and the frame count are fixed to make the pictures comparable.
    cr::Picture menuShot(const fs::path& assets, const std::string& name) {
        const fs::path shot = dir.path() / (name + ".png");
        writeFile(dir.path() / (name + ".txt"), "1 shot " + shot.string() + "\n");
        const BinaryRun run = runBinary("--headless --scene Main --frames 2 --seed 7 --assets " + shellQuote(assets.string()) +
                                        " --data-dir " + shellQuote((dir.path() / (name + "_data")).string()) +
                                        " --script " + shellQuote((dir.path() / (name + ".txt")).string()));
        EXPECT_EQ(run.status, 0) << run.output;
        std::string error;
        // A picture that cannot be read shows up as a wrong width, with the reader's error as the
        // message.
        cr::Picture picture = cr::readPng(shot, error);
        EXPECT_EQ(picture.width, 1280) << error;
        return picture;
    }
    TempDir dir;
};

TEST_F(ShippedFonts, AreDrawnInsteadOfTheSystemsAndWithoutThemNothingChanges) {
    if (!fs::is_regular_file("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"))
        GTEST_SKIP() << "no monospaced DejaVu face to ship";
    const cr::Picture system = menuShot(makeAssets("plain", false), "plain");
    // Built from a second folder with the same content, to show that neither the folder's name nor
    // a fresh run changes the picture.
    const cr::Picture again = menuShot(makeAssets("plain_again", false), "plain_again");
    const cr::Picture shipped = menuShot(makeAssets("with_fonts", true), "with_fonts");
    // Two empty pictures would compare equal, so emptiness is ruled out first.
    ASSERT_FALSE(system.rgba.empty());
    ASSERT_FALSE(shipped.rgba.empty());
    EXPECT_EQ(system.rgba, again.rgba) << "the same files draw the same menu";
    EXPECT_NE(system.rgba, shipped.rgba) << "the shipped fonts were not used";
}

}  // namespace
}  // namespace crtest
