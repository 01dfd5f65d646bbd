// The preferences store on a real file system: persistence, atomic replacement, failed writes and corrupt files.
#include "platform/prefs.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace cr {
namespace {

namespace fs = std::filesystem;

// Runs the preferences store against real files in a temporary directory made for each test. Most
// tests follow one pattern: prepare the file or its surroundings, construct a store, which loads
// at once, change a value, which saves at once, then compare the disk, the memory and the log.
// Constructing a second store on the same path stands for the next start of the game. Failures are
// provoked through the operating system, with size limits, permissions, a FIFO or a directory in
// the way, so the store's own file handling is what gets tested.
class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "craterrun_prefs_XXXXXX").string();
        // mkdtemp writes the chosen name over the six X characters in place, which is why the
        // pattern is a modifiable string and is copied to dir_ only afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // Only the echo is switched off; the tests still read the collected lines.
        log_.setEcho(false);
    }

    void TearDown() override {
        std::error_code ec;
        // A test may end while the directory is still read-only, and its entries could not be
        // removed then. The error code overloads keep a failed cleanup from throwing.
        fs::permissions(dir_, fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
    }

    fs::path file() const { return dir_ / "prefs.json"; }

    // Comparing the whole set of names catches leftover temporary files and stray copies, whatever
    // order the directory lists them in.
    std::set<std::string> namesInDir() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) names.insert(entry.path().filename().string());
        return names;
    }

    static std::string readFile(const fs::path& path) {
        // Binary mode keeps the bytes exact. A file that is missing or cannot be opened reads as
        // an empty string, not as an error.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    }

    static void writeFile(const fs::path& path, const std::string& content) {
        std::ofstream out(path, std::ios::binary);
        out << content;
    }

    // The file as the store wrote it; fails the test unless it is an object of strings.
    static std::map<std::string, std::string> parsedFile(const fs::path& path) {
        std::map<std::string, std::string> values;
        // With exceptions off, malformed text gives a discarded value, which is not an object. The
        // check below then reports it together with the file's content.
        const auto parsed = nlohmann::json::parse(readFile(path), nullptr, false);
        EXPECT_TRUE(parsed.is_object()) << readFile(path);
        if (!parsed.is_object()) return values;
        for (const auto& [key, value] : parsed.items()) {
            EXPECT_TRUE(value.is_string()) << key;
            if (value.is_string()) values[key] = value.get<std::string>();
        }
        return values;
    }

    bool logMentions(const std::string& text) const {
        for (const auto& line : log_.lines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    fs::path dir_;
    // The stores are given this log when constructed, and as a member of the fixture it outlives
    // the ones local to a test body.
    Log log_;
};

TEST_F(PrefsTest, ValuesPersistAcrossANewStoreOnTheSameFile) {
    // Quotes, a line break, Cyrillic letters, a tab and a final backslash must all survive being
    // escaped into JSON and read back.
    const std::string record = "{\"Language\":\"ru_RU\",\"money\":50}\n\"Деньги: \"\t\\";
    {
        // The block ends this store before the next one opens, so the second can know the values
        // only from the file.
        PrefsStore store(file(), log_);
        EXPECT_FALSE(store.has("Save"));
        // A missing key reads as an empty string, so only has() can tell it from a key stored with
        // an empty value.
        EXPECT_EQ(store.get("Save"), "");
        store.set("Save", record);
        store.set("other", "first");
        store.set("other", "second");
        EXPECT_TRUE(store.has("Save"));
        EXPECT_EQ(store.get("other"), "second");
    }
    {
        PrefsStore store(file(), log_);
        EXPECT_EQ(store.get("Save"), record);
        EXPECT_EQ(store.get("other"), "second");
        EXPECT_FALSE(store.has("missing"));
        const std::map<std::string, std::string> expected{{"Save", record}, {"other", "second"}};
        EXPECT_EQ(parsedFile(file()), expected);
        store.deleteAll();
        EXPECT_FALSE(store.has("Save"));
    }
    PrefsStore afterReset(file(), log_);
    EXPECT_FALSE(afterReset.has("Save"));
    EXPECT_FALSE(afterReset.has("other"));
    // deleteAll leaves a file holding an empty object, since parsedFile would fail the test on a
    // missing one.
    EXPECT_TRUE(parsedFile(file()).empty());
    EXPECT_TRUE(log_.lines().empty()) << log_.lines().front();
}

TEST_F(PrefsTest, MissingFileStartsEmptyWithoutCreatingAnything) {
    PrefsStore store(file(), log_);
    EXPECT_FALSE(store.has("Save"));
    // Neither an empty preferences file nor a temporary one may appear just because a store was
    // opened.
    EXPECT_TRUE(namesInDir().empty());
    EXPECT_TRUE(log_.lines().empty());
}

TEST_F(PrefsTest, MissingDirectoriesAreCreatedOnTheFirstWrite) {
    const fs::path nested = dir_ / "a" / "b" / "prefs.json";
    PrefsStore store(nested, log_);
    store.set("Save", "{}");
    EXPECT_EQ(parsedFile(nested).at("Save"), "{}");
    EXPECT_EQ(PrefsStore(nested, log_).get("Save"), "{}");
}

TEST_F(PrefsTest, EveryWriteLeavesOneParsableFileAndNoTemporaryFiles) {
    PrefsStore store(file(), log_);
    for (int i = 0; i < 40; ++i) {
        // Lengths run from 0 to 39 * 97 = 3783, so the first round stores an empty value. The
        // letter changes each round and starts again at 'a' when i is 26, so a stale file would
        // not match.
        const std::string value(static_cast<std::size_t>(i * 97), static_cast<char>('a' + i % 26));
        store.set("Save", value);
        EXPECT_EQ(parsedFile(file()).at("Save"), value);
        EXPECT_EQ(namesInDir(), std::set<std::string>{"prefs.json"});
    }
}

// A write that hits the file size limit fails part-way, exactly like a full disk, and works for root too.
class FileSizeLimit {
public:
    // Only the soft limit is lowered. The hard limit stays as it was, which lets the destructor
    // raise the soft one again without special rights. Both the limit and the signal setting apply
    // to the whole process, so keep the object's scope short.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);  // get EFBIG instead of being killed
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    // A copy would restore the saved limit and handler a second time, possibly while the other
    // object still needs them changed.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    // The limit is lifted before the old handler returns, so no write can raise the signal under
    // that handler while the low limit is in force.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST_F(PrefsTest, FailedWriteLeavesTheOldFileIntactAndKeepsTheValueInMemory) {
    PrefsStore store(file(), log_);
    store.set("Save", "old record");
    const std::string before = readFile(file());
    const std::string large(64 * 1024, 'x');
    {
        // The value has 65536 bytes against a limit of 1024, so the save breaks off part-way. The
        // block lifts the limit before the checks and before the next save.
        FileSizeLimit limit(1024);
        store.set("Save", large);
    }
    EXPECT_EQ(readFile(file()), before);
    // The unfinished temporary file must be gone too, not only kept from replacing the old one.
    EXPECT_EQ(namesInDir(), std::set<std::string>{"prefs.json"});
    EXPECT_EQ(store.get("Save"), large);
    EXPECT_TRUE(logMentions("could not save " + file().string())) << log_.lines().size();

    // Once writing works again the next change stores everything, the value that failed included.
    store.set("other", "1");
    // A save writes the whole set of values, not just the changed key, and that is how the large
    // one gets to disk here.
    const std::map<std::string, std::string> expected{{"Save", large}, {"other", "1"}};
    EXPECT_EQ(parsedFile(file()), expected);
}

TEST_F(PrefsTest, ReadOnlyDirectoryKeepsTheOldFileAndLogsTheFailure) {
    PrefsStore store(file(), log_);
    store.set("Save", "old record");
    const std::string before = readFile(file());
    // Read and execute still allow listing the directory and opening its files, but creating or
    // renaming an entry is refused.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    const fs::path probe = dir_ / "probe";
    // Root is not bound by these permissions, so the test tries a write of its own first. Opening
    // the stream creates the probe, which is why it is removed before skipping.
    if (std::ofstream(probe)) {
        fs::remove(probe);
        GTEST_SKIP() << "this user writes into read-only directories (running as root), so the directory "
                        "cannot refuse the write; the failed-write path is covered by the file size limit test";
    }
    store.set("Save", "new record");
    fs::permissions(dir_, fs::perms::owner_all);
    EXPECT_EQ(readFile(file()), before);
    EXPECT_EQ(store.get("Save"), "new record");
    EXPECT_TRUE(logMentions("could not save " + file().string()));
    EXPECT_EQ(namesInDir(), std::set<std::string>{"prefs.json"});
}

TEST_F(PrefsTest, FileInPlaceOfTheDirectoryIsLoggedAndTheValueKept) {
    writeFile(dir_ / "blocker", "not a directory");
    // A regular file stands where a directory is needed, so the missing directories cannot be
    // created and the save has no place to write.
    const fs::path impossible = dir_ / "blocker" / "prefs.json";
    PrefsStore store(impossible, log_);
    store.set("Save", "record");
    EXPECT_EQ(store.get("Save"), "record");
    EXPECT_TRUE(logMentions("could not save " + impossible.string()));
    EXPECT_EQ(readFile(dir_ / "blocker"), "not a directory");
}

TEST_F(PrefsTest, UnreadableFileIsMovedAsideAndTheStoreStartsEmpty) {
    // Covers an empty file, plain text, a cut-off object, valid JSON that is not an object, and a
    // byte that is not UTF-8. The last entry nests 100000 arrays, which must be refused without
    // running out of stack.
    const std::vector<std::string> contents{"",          "not json", "{\"Save\": \"x\"", "[\"Save\"]", "\"Save\"",
                                            "{\"a\": \"\xff\"}", std::string(100000, '[') + std::string(100000, ']')};
    for (std::size_t i = 0; i < contents.size(); ++i) {
        // A directory for each case keeps the aside names apart, so each expects the plain
        // ".corrupt" suffix.
        const fs::path sub = dir_ / std::to_string(i);
        fs::create_directory(sub);
        const fs::path prefs = sub / "prefs.json";
        writeFile(prefs, contents[i]);
        // The log is shared by the cases, so the check further down compares against this count to
        // require exactly one new line.
        const std::size_t linesBefore = log_.lines().size();

        PrefsStore store(prefs, log_);
        EXPECT_FALSE(store.detached());
        EXPECT_FALSE(store.has("Save")) << contents[i];
        EXPECT_FALSE(store.has("a")) << contents[i];
        EXPECT_FALSE(fs::exists(prefs)) << contents[i];
        fs::path aside = prefs;
        // += adds the suffix to the file name itself, where / would start a new path component.
        aside += ".corrupt";
        EXPECT_EQ(readFile(aside), contents[i]) << i;
        ASSERT_EQ(log_.lines().size(), linesBefore + 1) << contents[i];
        EXPECT_NE(log_.lines().back().find(prefs.string()), std::string::npos) << log_.lines().back();
        EXPECT_NE(log_.lines().back().find(aside.string()), std::string::npos) << log_.lines().back();

        // The store is not detached, so it goes on saving under the normal name, and the copy set
        // aside must keep its bytes.
        store.set("Save", "fresh");
        EXPECT_EQ(parsedFile(prefs).at("Save"), "fresh");
        EXPECT_EQ(readFile(aside), contents[i]);
    }
}

TEST_F(PrefsTest, LaterCorruptionNeverOverwritesAnEarlierAsideCopy) {
    for (int round = 0; round < 3; ++round) {
        writeFile(file(), "broken " + std::to_string(round));
        // Constructing the store is what moves the broken file aside. Nothing is set, so no new
        // prefs.json appears and only the three copies remain.
        PrefsStore store(file(), log_);
        EXPECT_FALSE(store.has("Save"));
    }
    const std::set<std::string> expected{"prefs.json.corrupt", "prefs.json.corrupt.1", "prefs.json.corrupt.2"};
    EXPECT_EQ(namesInDir(), expected);
    EXPECT_EQ(readFile(dir_ / "prefs.json.corrupt"), "broken 0");
    EXPECT_EQ(readFile(dir_ / "prefs.json.corrupt.1"), "broken 1");
    EXPECT_EQ(readFile(dir_ / "prefs.json.corrupt.2"), "broken 2");
    EXPECT_EQ(log_.lines().size(), 3u);
}

TEST_F(PrefsTest, ValueThatIsNotUtf8IsStoredReadably) {
    {
        PrefsStore store(file(), log_);
        store.set("Save", "ok");
        // These two bytes are not valid UTF-8, which JSON text requires. Memory keeps them
        // exactly, but after reopening only the presence of the key is checked, since the file
        // cannot hold the same bytes.
        store.set("odd", "\xff\xfe");
        EXPECT_EQ(store.get("odd"), "\xff\xfe");
    }
    EXPECT_TRUE(logMentions("UTF-8"));
    PrefsStore reopened(file(), log_);
    EXPECT_EQ(reopened.get("Save"), "ok");
    EXPECT_TRUE(reopened.has("odd"));
    // One odd value must not make the saved file unreadable, or the next start would set
    // everything aside, "Save" included.
    EXPECT_FALSE(fs::exists(dir_ / "prefs.json.corrupt"));
}

// Keys whose values are strings are loaded; only the others go into an aside copy of their own.
TEST_F(PrefsTest, AKeyThatIsNotAStringIsKeptAsideAndEveryOtherKeyIsLoaded) {
    // Each case gives the file's content, the string values the store must load, and the remaining
    // keys that must end up in the aside copy.
    struct Case {
        std::string content;
        std::map<std::string, std::string> loaded;
        nlohmann::json kept;
    };
    // In the first case the value of "Save" looks like JSON but is a string, so it loads
    // unchanged. In the second "Save" is a number, so nothing is loaded at all.
    const std::vector<Case> cases{
        {R"({"Save":"{\"money\":5000,\"level\":4}","GameServices.achievements":["first_login"]})",
         {{"Save", R"({"money":5000,"level":4})"}},
         nlohmann::json::parse(R"({"GameServices.achievements":["first_login"]})")},
        {R"({"Save": 5})", {}, nlohmann::json::parse(R"({"Save":5})")},
        {R"({"a": "b", "c": null, "d": {"e": 1}})", {{"a", "b"}}, nlohmann::json::parse(R"({"c":null,"d":{"e":1}})")},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const fs::path sub = dir_ / std::to_string(i);
        fs::create_directory(sub);
        const fs::path prefs = sub / "prefs.json";
        writeFile(prefs, cases[i].content);
        {
            PrefsStore store(prefs, log_);
            for (const auto& [key, value] : cases[i].loaded) EXPECT_EQ(store.get(key), value) << key;
            EXPECT_EQ(readFile(prefs), cases[i].content) << "nothing is written before the first change";
            // The first change rewrites the file with string values only, so from here on the
            // other keys exist only in the aside copy.
            store.set("x", "y");
        }
        const fs::path aside = sub / "prefs.json.corrupt";
        // Compared as parsed JSON, so spacing and key order in the copy do not matter.
        EXPECT_EQ(nlohmann::json::parse(readFile(aside)), cases[i].kept) << i;
        auto expected = cases[i].loaded;
        expected["x"] = "y";
        EXPECT_EQ(parsedFile(prefs), expected);
        PrefsStore again(prefs, log_);  // the next start finds nothing to set aside
        EXPECT_FALSE(fs::exists(sub / "prefs.json.corrupt.1"));
        // A start that ends before it saves leaves the keys in place; the next one keeps them only once.
        writeFile(prefs, cases[i].content);
        // Each line constructs a store and destroys it at once, a start that saves nothing. Both
        // meet the same stray keys already held in the aside copy, so neither may add a second
        // one.
        PrefsStore { prefs, log_ };
        PrefsStore { prefs, log_ };
        EXPECT_FALSE(fs::exists(sub / "prefs.json.corrupt.1"));
    }
    EXPECT_TRUE(logMentions("GameServices.achievements"));
}

// Something other than a readable regular file is left exactly as it is, and the game runs on defaults.
TEST_F(PrefsTest, AFifoOrADirectoryInPlaceOfTheFileIsLeftAloneWithoutBlocking) {
    ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
    {
        PrefsStore store(file(), log_);  // would block for a writer if the FIFO were opened for reading
        // A detached store keeps working in memory but does not write. Saving must not replace the
        // FIFO with a regular file.
        EXPECT_TRUE(store.detached());
        store.set("Save", "record");
        EXPECT_EQ(store.get("Save"), "record");
    }
    EXPECT_EQ(fs::status(file()).type(), fs::file_type::fifo);
    EXPECT_TRUE(logMentions("FIFO"));
    // Frees the name so that a directory can take it for the second half of the test.
    fs::remove(file());

    fs::create_directory(file());
    writeFile(file() / "inside", "kept");
    {
        PrefsStore store(file(), log_);
        EXPECT_TRUE(store.detached());
        store.set("Save", "record");
    }
    EXPECT_EQ(readFile(file() / "inside"), "kept");
    EXPECT_EQ(namesInDir(), std::set<std::string>{"prefs.json"});
}

TEST_F(PrefsTest, AFileThatMayNotBeReadIsNeitherMovedAsideNorOverwritten) {
    writeFile(file(), R"({"Save": "progress"})");
    // Replacing a file by renaming needs rights on the directory, not on the file, so the system
    // would not stop an overwrite here. The store itself has to hold back.
    fs::permissions(file(), fs::perms::none);
    if (std::ifstream(file())) {
        fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write);
        GTEST_SKIP() << "this user reads files without read permission (running as root)";
    }
    {
        PrefsStore store(file(), log_);
        EXPECT_TRUE(store.detached());
        store.set("Save", "fresh");
    }
    // Read permission has to return before the content can be compared.
    fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(readFile(file()), R"({"Save": "progress"})");
    EXPECT_EQ(namesInDir(), std::set<std::string>{"prefs.json"});
    // The first letter is left out so that either capitalisation matches.
    EXPECT_TRUE(logMentions("ermission denied"));
}

TEST_F(PrefsTest, TemporaryFilesOfAnInterruptedSaveAreSweptAtStart) {
    writeFile(file(), R"({"Save": "kept"})");
    for (const char* name : {"prefs.json.tmp-AbC123", "prefs.json.tmp-zzzzzz"}) writeFile(dir_ / name, "half a rec");
    // Differs from the swept files only in the name before ".tmp-", so it shows that the sweep is
    // limited to this store's own temporary files.
    writeFile(dir_ / "other.tmp-AbC123", "not ours");
    PrefsStore store(file(), log_);
    EXPECT_EQ(store.get("Save"), "kept");
    EXPECT_EQ(namesInDir(), (std::set<std::string>{"prefs.json", "other.tmp-AbC123"}));
}

TEST_F(PrefsTest, OnlyTheNewestFewAsideCopiesAreKept) {
    // Must stay larger than kKeptAsideCopies. If they were equal, the loop below would begin at 0
    // and expect ".corrupt.0", while the first copy is named plain ".corrupt".
    constexpr int kRounds = 9;
    for (int round = 0; round < kRounds; ++round) {
        writeFile(file(), "broken " + std::to_string(round));
        PrefsStore store(file(), log_);
    }
    std::set<std::string> expected;
    // Round n leaves copy number n, so the newest is 8. If three copies were kept, for example,
    // the loop would run from 9 - 3 = 6 and expect 6, 7 and 8.
    for (int n = kRounds - static_cast<int>(PrefsStore::kKeptAsideCopies); n < kRounds; ++n)
        expected.insert("prefs.json.corrupt." + std::to_string(n));
    EXPECT_EQ(namesInDir(), expected);
    // Numbers freed by deleted copies are not used again, so the highest number still holds the
    // content of the last round.
    EXPECT_EQ(readFile(dir_ / ("prefs.json.corrupt." + std::to_string(kRounds - 1))), "broken " + std::to_string(kRounds - 1));
}

}  // namespace
}  // namespace cr
