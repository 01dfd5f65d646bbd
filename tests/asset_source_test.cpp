// The asset source: which names it takes, how its folders answer, and a runtime that reads its scenes from
// a source that is not a folder at all (as a phone build's package would be).
#include <gtest/gtest.h>

#include <cerrno>
#include <map>

#include "platform/asset_source.h"
#include "platform/folder_asset_source.h"
#include "platform/os.h"
#include "platform/scene.h"
#include "support/test_runtime.h"

namespace crtest {
namespace {

// Checks which asset names are accepted and how assets are then found and read, from folders and
// from memory. A table of names goes through the name check alone. A fixture then lays out two
// overlapping folders with a file outside both, and a folder source over them is asked for whole
// texts, heads and existence. The search for the game's own folders is tried with and without an
// override. Last, a runtime gets an in-memory source that records each name it is asked for, which
// shows where scene and template texts come from and that a refused template name never reaches
// the source.
struct NameCase {
    const char* name;
    std::string text;
    bool accepted;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NameCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class AssetNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(AssetNames, AreTakenOnlyWhenTheyStayInsideTheAssets) {
    const NameCase& c = GetParam();
    // The check returns something that tests false when it finds no problem, hence the negation.
    EXPECT_EQ(!cr::assetNameProblem(c.text), c.accepted) << c.text;
}

// Two dots are refused only as a whole path segment, so "a..b" and "..c.svg" pass. The NUL case
// gives its length, 15, because a string built from the bare literal would end at the NUL and test
// the acceptable "scenes/a" instead. The last argument names each test after its case, so case
// names must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, AssetNames,
    ::testing::Values(NameCase{"Plain", "scenes/Main.json", true},
                      NameCase{"Deep", "sprites/car/retro_body.svg", true},
                      NameCase{"DotsInsideAName", "sprites/a..b/..c.svg", true},
                      NameCase{"Empty", "", false},
                      NameCase{"Absolute", "/etc/passwd", false},
                      NameCase{"ClimbsAtTheStart", "../secret.txt", false},
                      NameCase{"ClimbsInTheMiddle", "scenes/../../secret.txt", false},
                      NameCase{"ClimbsAtTheEnd", "scenes/..", false},
                      NameCase{"Backslash", "scenes\\..\\x", false},
                      NameCase{"ControlCharacter", "scenes/a\nb.json", false},
                      NameCase{"NulByte", std::string("scenes/a\0b.json", 15), false},
                      NameCase{"Huge", std::string(600, 'a'), false}),
    [](const auto& info) { return std::string(info.param.name); });

class FolderSource : public ::testing::Test {
protected:
    void SetUp() override {
        // The same name holds different text in each folder, so the text read tells which folder
        // answered.
        writeFile(first() / "scenes" / "A.json", "first");
        writeFile(second() / "scenes" / "A.json", "second");
        writeFile(second() / "sounds" / "beep.wav", "0123456789");
        // Two levels above the first folder, exactly where "../../secret.txt" leads from it.
        writeFile(dir.path() / "secret.txt", "outside");
    }
    std::filesystem::path first() const { return dir.path() / "game" / "assets"; }
    std::filesystem::path second() const { return dir.path() / "generated"; }
    // The order matters: the first folder is searched before the second.
    cr::FolderAssetSource source() const { return cr::FolderAssetSource({first(), second()}); }
    TempDir dir;
};

TEST_F(FolderSource, TheFirstFolderThatHoldsANameAnswersForIt) {
    const auto s = source();
    ASSERT_TRUE(s.read("scenes/A.json").text);
    EXPECT_EQ(*s.read("scenes/A.json").text, "first");
    ASSERT_TRUE(s.read("sounds/beep.wav").text) << "a name missing from the first folder is looked for in the next";
    EXPECT_EQ(*s.read("sounds/beep.wav").text, "0123456789");
    EXPECT_TRUE(s.exists("sounds/beep.wav"));
    EXPECT_FALSE(s.exists("sounds"));  // a folder is not an asset
}

TEST_F(FolderSource, AMissingAssetSaysSoAndWhereItWasLookedFor) {
    const cr::FileText read = source().read("scenes/Nowhere.json");
    EXPECT_FALSE(read.text);
    // ENOENT marks an absent asset; a refused name gives EINVAL instead.
    EXPECT_EQ(read.errorNumber, ENOENT);
    EXPECT_NE(read.error.find(first().string()), std::string::npos) << read.error;
    EXPECT_NE(read.error.find(second().string()), std::string::npos) << read.error;
    EXPECT_FALSE(source().exists("scenes/Nowhere.json"));
}

TEST_F(FolderSource, AnUnreadableEntryInTheFirstFolderIsTheAnswerNotTheNextFolder) {
    std::filesystem::create_directories(first() / "sounds" / "beep.wav");  // a directory where a clip would be
    const cr::FileText read = source().read("sounds/beep.wav");
    // The second folder still holds a readable beep.wav, so falling through to it would succeed
    // and hide the bad entry.
    EXPECT_FALSE(read.text);
    EXPECT_NE(read.error.find("is a directory"), std::string::npos) << read.error;
}

TEST_F(FolderSource, AHostileNameIsRefusedEvenWhenTheFileIsThere) {
    const auto s = source();
    // Both spellings lead to a file that exists, so a failure here can only come from the refusal,
    // not from a missing file.
    for (const std::string& name : {std::string("../../secret.txt"), (dir.path() / "secret.txt").string()}) {
        const cr::FileText read = s.read(name);
        EXPECT_FALSE(read.text) << name;
        EXPECT_EQ(read.errorNumber, EINVAL) << name;
        EXPECT_NE(read.error.find("asset name '" + name + "' refused"), std::string::npos) << read.error;
        EXPECT_FALSE(s.exists(name)) << name;
        std::uintmax_t size = 1;
        EXPECT_FALSE(s.readHead(name, 4, size).text) << name;
    }
}

TEST_F(FolderSource, AHeadIsTheFirstBytesAndTellsTheWholeSize) {
    std::uintmax_t size = 0;
    const cr::FileText head = source().readHead("sounds/beep.wav", 4, size);
    ASSERT_TRUE(head.text) << head.error;
    EXPECT_EQ(*head.text, "0123");
    // The size is that of the whole file, 10 bytes, though only 4 were read.
    EXPECT_EQ(size, 10u);
    // A limit beyond the end is no error: the head is then the whole file.
    const cr::FileText all = source().readHead("sounds/beep.wav", 64, size);
    ASSERT_TRUE(all.text);
    EXPECT_EQ(*all.text, "0123456789");
    EXPECT_FALSE(source().read("sounds/beep.wav", 4).text) << "a whole read past its limit is refused";
}

// The game's files found as the game binary finds them.
TEST(AssetFolders, AnOverrideIsTheOnlyFolderAndMustHoldTheGamesFiles) {
    TempDir dir;
    std::string why;
    EXPECT_TRUE(cr::findAssetFolders(dir.path(), why).empty());
    EXPECT_NE(why.find("holds no data/physics_layers.json"), std::string::npos) << why;
    writeFile(dir.path() / "data" / "physics_layers.json", "{}");
    const auto folders = cr::findAssetFolders(dir.path(), why);
    // A single entry shows that the build's own folders are not added behind an override.
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0], dir.path());
}

TEST(AssetFolders, WithoutAnOverrideTheBuildFindsItsSourceTreeAndItsSounds) {
    std::string why;
    // An empty path means no override.
    const auto folders = cr::findAssetFolders({}, why);
    ASSERT_FALSE(folders.empty()) << why;
    EXPECT_TRUE(std::filesystem::is_regular_file(folders[0] / "scenes" / "Main.json")) << folders[0];
    // The test binary sits in the build folder, whose assets/ holds only the synthesised sounds: read after.
    const auto exeAssets = cr::executablePath().parent_path() / "assets";
    // The sounds folder may not have been generated, so the second entry is checked only when it
    // exists.
    if (std::filesystem::is_directory(exeAssets)) {
        ASSERT_EQ(folders.size(), 2u);
        EXPECT_EQ(folders[1], exeAssets);
    }
}

// A source of the test's own, holding files in memory.
class MemorySource final : public cr::AssetSource {
public:
    std::map<std::string, std::string> files;
    // Names in the order they were read; mutable because the reading hook is const.
    mutable std::vector<std::string> asked;
    std::string describe() const override { return "memory"; }

protected:
    cr::FileText readChecked(const std::string& name, std::size_t maxBytes, bool headOnly,
                             std::uintmax_t& fullSize) const override {
        asked.push_back(name);
        cr::FileText out;
        auto it = files.find(name);
        if (it == files.end()) {
            // The same error number a folder source gives for an absent asset.
            out.errorNumber = ENOENT;
            out.error = "not in memory";
            return out;
        }
        // Taken before any cut, so a head still reports the full length.
        fullSize = it->second.size();
        out.text = headOnly ? it->second.substr(0, maxBytes) : it->second;
        return out;
    }
    bool existsChecked(const std::string& name) const override { return files.count(name) > 0; }
};

TEST(RuntimeAssets, ScenesAndTemplatesComeFromTheRuntimesSourceAndHostileTemplateNamesAreRefused) {
    TempDir dir;
    // The test keeps its own share of the source, so it can look at the recorded names after the
    // runtime has been given it.
    auto memory = std::make_shared<MemorySource>();
    memory->files["scenes/Tiny.json"] = R"({"objects": [{"name": "Holder"}, {"template": "thing", "name": "Thing"}]})";
    memory->files["templates/thing.json"] = R"({"name": "Thing", "children": [{"name": "Inner"}]})";
    memory->files["scenes/Climbs.json"] = R"({"objects": [{"template": "../../secret", "name": "Bad"}]})";
    auto config = testConfig(dir.path() / "data");
    config.assetSource = memory;
    config.assetDir = dir.path() / "nothing";  // a folder would not be read
    cr::Runtime runtime(config);
    ASSERT_TRUE(runtime.loadScene("Tiny")) << (runtime.log().lines().empty() ? "" : runtime.log().lines().back());
    // Inner is declared only in the template, so finding it proves the template was read and
    // expanded.
    EXPECT_NE(runtime.activeScene()->findPath("/Thing/Inner", nullptr), nullptr);
    EXPECT_EQ(memory->asked, (std::vector<std::string>{"scenes/Tiny.json", "templates/thing.json"}));

    EXPECT_FALSE(runtime.loadScene("Climbs"));
    ASSERT_FALSE(runtime.log().lines().empty());
    EXPECT_NE(runtime.log().lines().back().find("leaves the templates folder"), std::string::npos)
        << runtime.log().lines().back();
    EXPECT_EQ(runtime.activeScene()->name(), "Tiny") << "a refused scene leaves the running one in place";
    // Two reads for Tiny and its template, plus one for the text of Climbs itself.
    EXPECT_EQ(memory->asked.size(), 3u) << "the refused template was never asked for";
}

}  // namespace
}  // namespace crtest
