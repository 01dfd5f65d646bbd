// The progress record: its stored JSON form, exact float round trips and tolerant reading.
#include "state/save.h"
#include "state/save_codec.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace game {
namespace {

using nlohmann::ordered_json;

// Checks the progress record on its way between Save in memory and JSON text, through
// writeSaveJson and readSaveJson or their object forms saveToJson and saveFromJson. A read gives
// back a record, a usable flag and a list of problems: text that is not a JSON object clears the
// flag and leaves the defaults, while a bad member costs only its own value. Car values are
// reached by carSlot(car, slot) or by field name, for 3 cars of 8 slots. Many float checks compare
// bits, since == takes 0.0 and -0.0 as equal.
uint32_t bitsOf(float value) { return std::bit_cast<uint32_t>(value); }

std::string carName(int car, int slot) { return "car_" + std::to_string(car) + "_" + std::to_string(slot); }

// Round trip through the text form, failing the test if the text is not read back cleanly.
Save throughText(const Save& save) {
    const SaveReadResult read = readSaveJson(writeSaveJson(save));
    // EXPECT and not ASSERT, because ASSERT macros return without a value and this function has to
    // return a record.
    EXPECT_TRUE(read.usable);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(read.problems.empty()) << read.problems.front();
    return read.record;
}

bool mentions(const std::vector<std::string>& problems, const std::string& word) {
    for (const auto& line : problems)
        if (line.find(word) != std::string::npos) return true;
    return false;
}

TEST(SaveJson, NewRecordIsWrittenWithTheStoredMembersInOrderAndTheirDefaults) {
    const std::string text = writeSaveJson(Save{});
    // ordered_json keeps the members in text order; plain nlohmann::json would sort them by name
    // and hide a wrong order.
    const ordered_json stored = ordered_json::parse(text);

    std::vector<std::string> expectedNames{"Language", "LanguageId", "music", "sound", "money", "level", "ads"};
    for (int c = 0; c < 3; ++c)
        for (int s = 0; s < 8; ++s) expectedNames.push_back(carName(c, s));
    std::vector<std::string> names;
    for (const auto& member : stored.items()) names.push_back(member.key());
    EXPECT_EQ(names, expectedNames);  // also proves there is no car_update member

    EXPECT_EQ(stored["Language"], "0");
    EXPECT_EQ(stored["LanguageId"], 2);
    EXPECT_EQ(stored["music"], true);
    EXPECT_EQ(stored["sound"], true);
    EXPECT_EQ(stored["money"], 50);
    EXPECT_EQ(stored["level"], 1);
    EXPECT_EQ(stored["ads"], 0);
    // The type is checked apart from the value because the JSON comparison takes 50.0 and 50 as
    // equal.
    for (const char* integer : {"LanguageId", "money", "level", "ads"})
        EXPECT_TRUE(stored[integer].is_number_integer()) << integer << " must be written as an integer";

    const float start[8] = {1000, 0.3f, 0.5f, 3, 0, 10, 0, 5};
    for (int c = 0; c < 3; ++c)
        for (int s = 0; s < 8; ++s) EXPECT_EQ(stored[carName(c, s)].get<float>(), start[s]) << carName(c, s);

    // Looks at the raw text, since a longer spelling such as 0.30000001192092896 would also read
    // back as 0.3f above. The comma marks the end of the number.
    EXPECT_NE(text.find("\"car_0_1\":0.3,"), std::string::npos) << text;
}

TEST(SaveJson, FloatsAreSpelledWithTheFewestDigitsThatReadBackExactly) {
    struct Case {
        float value;
        const char* spelling;
    };
    // Whole values have no decimal point, except that -0.0 keeps its point: a bare -0 would parse
    // as the integer 0 and lose the sign. 2.672e-42 is a denormal.
    const std::vector<Case> cases{{0.3f, "0.3"},        {0.7f, "0.7"},   {1000.0f, "1000"},
                                  {2.672e-42f, "2.672e-42"}, {-0.0f, "-0.0"}, {3.4e38f, "3.4e+38"}};
    for (const auto& c : cases) {
        Save save;
        // car_2_7 is the last member written, so its number is followed by the closing brace,
        // which the search below uses to fix where the number ends.
        save.car_2_7 = c.value;
        const std::string text = writeSaveJson(save);
        EXPECT_NE(text.find(std::string("\"car_2_7\":") + c.spelling + "}"), std::string::npos) << text;
    }
}

TEST(SaveJson, CarSlotReachesTheNamedFieldOfThatCarAndSlot) {
    Save save;
    // Each slot gets its own value, so a mix-up of car and slot shows: car 1 slot 4 holds 100 + 4
    // + 1 = 105, car 2 slot 7 holds 208.
    for (int c = 0; c < 3; ++c)
        for (int s = 0; s < 8; ++s) save.carSlot(c, s) = static_cast<float>(100 * c + s + 1);
    const ordered_json stored = saveToJson(save);
    for (int c = 0; c < 3; ++c)
        for (int s = 0; s < 8; ++s) {
            EXPECT_EQ(stored[carName(c, s)].get<float>(), static_cast<float>(100 * c + s + 1)) << carName(c, s);
            // Equal addresses prove that the const overload refers to the field itself and not to
            // a copy.
            EXPECT_EQ(&std::as_const(save).carSlot(c, s), &save.carSlot(c, s));
        }
    EXPECT_EQ(save.car_1_4, 105.0f);
    EXPECT_EQ(save.car_2_7, 208.0f);
    // One past the last car, then one below the first slot: both must throw and not reach a
    // neighbouring field.
    EXPECT_THROW(save.carSlot(3, 0), std::out_of_range);
    EXPECT_THROW(save.carSlot(0, -1), std::out_of_range);
}

TEST(SaveTiers, BuiltInTableHoldsTheSameLaddersForEveryCar) {
    // Row s is the ladder of slot s, filled from the left and padded with zeros to ten places. A
    // ladder need not rise: slot 2 goes 0.5, 0.4, 0.3.
    const float ladders[8][10] = {
        {1000, 1500, 2000, 2500, 3000, 0, 0, 0, 0, 0},  {0.3f, 0.5f, 0.7f, 0, 0, 0, 0, 0, 0, 0},
        {0.5f, 0.4f, 0.3f, 0, 0, 0, 0, 0, 0, 0},        {3, 6, 9, 12, 15, 0, 0, 0, 0, 0},
        {5, 10, 15, 20, 25, 0, 0, 0, 0, 0},             {10, 20, 30, 40, 50, 60, 70, 80, 90, 100},
        {10, 20, 30, 40, 50, 60, 70, 80, 90, 100},      {5, 10, 15, 20, 0, 0, 0, 0, 0, 0},
    };
    const int tierCounts[8] = {5, 3, 3, 5, 5, 10, 10, 4};
    const TierTable& table = builtInTierTable();
    for (int c = 0; c < 3; ++c)
        for (int s = 0; s < 8; ++s) {
            // Counts the tiers before the first zero, 4 for slot 7 (5, 10, 15, 20). The bound of
            // 10 is what stops slots 5 and 6, which have no padding.
            int leading = 0;
            while (leading < 10 && table[c][s][leading] != 0) ++leading;
            EXPECT_EQ(leading, tierCounts[s]) << "car " << c << " slot " << s;
            for (int t = 0; t < 10; ++t) EXPECT_EQ(bitsOf(table[c][s][t]), bitsOf(ladders[s][t]));
        }
    EXPECT_EQ(Save{}.car_update, table);
}

TEST(SaveTiers, RecordReadFromTextCarriesTheBuiltInTableWhateverTheTextSays) {
    // The table is not part of the stored form, so a car_update in the text has no effect,
    // whatever its shape.
    const SaveReadResult read = readSaveJson(R"({"money": 7, "car_update": [[[1, 2, 3]]]})");
    EXPECT_TRUE(read.usable);
    EXPECT_EQ(read.record.money, 7);
    EXPECT_EQ(read.record.car_update, builtInTierTable());
}

TEST(SaveTiers, DefaultGridMatchesTheRecordDefaults) {
    const Grid grid = defaultGrid();
    const Save save;
    for (int c = 0; c < 3; ++c)
        for (int s = 0; s < 8; ++s) EXPECT_EQ(bitsOf(grid[c][s]), bitsOf(save.carSlot(c, s))) << carName(c, s);
}

// The values cover fractions with no exact binary form, both ends of the range, denormals,
// negative zero and whole numbers beyond 24 bits, such as 16777217, which a float already holds as
// 16777216.
TEST(SaveFloats, AwkwardValuesReadBackWithIdenticalBits) {
    // 7.038531e-26 is a float whose shortest spelling, read as a double and narrowed, lands on its neighbour.
    const std::vector<float> awkward{0.1f,
                                     0.3f,
                                     0.7f,
                                     1e-7f,
                                     3.4e38f,
                                     FLT_MAX,
                                     -FLT_MAX,
                                     FLT_MIN,
                                     std::numeric_limits<float>::denorm_min(),
                                     1.17549421e-38f,  // largest denormal
                                     -3.0e-42f,
                                     -0.0f,
                                     16777217.0f,
                                     1.0f / 3.0f,
                                     std::nextafter(1.0f, 2.0f),
                                     7.038531e-26f,
                                     -7.038531e-26f,
                                     123456789.0f};
    // Twenty-four car fields per record; spread the values over all of them in turn.
    for (std::size_t offset = 0; offset < awkward.size(); ++offset) {
        Save save;
        // Slot number i maps to car i / 8, slot i % 8, so 13 is car 1 slot 5. With 18 values for
        // 24 slots the first six repeat, and over the 18 offsets each value visits each slot.
        for (int i = 0; i < 24; ++i) save.carSlot(i / 8, i % 8) = awkward[(offset + i) % awkward.size()];
        const Save back = throughText(save);
        for (int i = 0; i < 24; ++i)
            EXPECT_EQ(bitsOf(back.carSlot(i / 8, i % 8)), bitsOf(save.carSlot(i / 8, i % 8)))
                << carName(i / 8, i % 8) << " = " << save.carSlot(i / 8, i % 8);
    }
}

TEST(SaveFloats, EveryTierValueSurvivesAndIsStillFoundByExactComparison) {
    const TierTable& table = builtInTierTable();
    for (int t = 0; t < 10; ++t) {
        Save save;
        // Fills cars 0 and 1 with tier t of their own ladders; car 2 keeps its defaults. Past the
        // end of a ladder the padding zero is carried through instead, as for slot 0 from t = 5.
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < 8; ++s) save.carSlot(c, s) = table[c][s][t];
        const Save back = throughText(save);
        // Compared with ==, without a tolerance: a value that came back one bit off would no
        // longer match its entry in the table.
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < 8; ++s) EXPECT_EQ(back.carSlot(c, s), table[c][s][t]) << carName(c, s) << " tier " << t;
    }
}

TEST(SaveFloats, SampleAcrossAllFiniteFloatsReadsBackWithIdenticalBits) {
    // A prime stride visits every exponent and a spread of mantissas, both signs.
    constexpr uint64_t kStride = 40009;
    Save save;
    int filled = 0;
    int mismatches = 0;
    // Writes and reads the record once, then compares the slots filled since the last call. Each
    // mismatch is counted but only the first five are reported, and resetting filled lets the
    // slots be used again.
    auto check = [&] {
        const Save back = readSaveJson(writeSaveJson(save)).record;
        for (int i = 0; i < filled; ++i)
            if (bitsOf(back.carSlot(i / 8, i % 8)) != bitsOf(save.carSlot(i / 8, i % 8)) && ++mismatches <= 5)
                ADD_FAILURE() << "bits changed for " << save.carSlot(i / 8, i % 8);
        filled = 0;
    };
    // The counter has 64 bits because a 32-bit one would wrap around and never exceed the limit.
    // The stride gives about 107,000 samples.
    for (uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += kStride) {
        const float value = std::bit_cast<float>(static_cast<uint32_t>(bits));
        // Infinities and NaNs have no JSON number form.
        if (!std::isfinite(value)) continue;
        save.carSlot(filled / 8, filled % 8) = value;
        // Sixteen values fill cars 0 and 1, so one write and read serves them all.
        if (++filled == 16) check();
    }
    // Checks the last batch, which may be partly filled; filled keeps older slots out of the
    // comparison.
    check();
    EXPECT_EQ(mismatches, 0);
}

TEST(SaveRead, MembersAreTakenOverTheDefaultsAndMissingOnesKeepThem) {
    // car_1_0 stands before car_0_1, unlike in written text: members are found by name and not by
    // position.
    const SaveReadResult read = readSaveJson(
        R"({"Language": "ru_RU", "LanguageId": 1, "music": false, "sound": false, "money": 1234,
            "level": 7, "ads": 2, "car_1_0": 2000, "car_0_1": 0.5})");
    ASSERT_TRUE(read.usable);
    EXPECT_TRUE(read.problems.empty());
    // Comparing whole records also proves that the car slots absent from the text kept their
    // defaults.
    Save expected;
    expected.Language = "ru_RU";
    expected.LanguageId = 1;
    expected.music = false;
    expected.sound = false;
    expected.money = 1234;
    expected.level = 7;
    expected.ads = 2;
    expected.car_1_0 = 2000;
    expected.car_0_1 = 0.5f;
    EXPECT_EQ(read.record, expected);
}

struct TolerantCase {
    const char* text;
    Save expected;  // what the record must hold afterwards
};

// Starts from the defaults, so a case states only what differs. The parameter is a plain function
// pointer, so the lambdas passed in cannot capture anything.
Save with(void (*change)(Save&)) {
    Save save;
    change(save);
    return save;
}

TEST(SaveRead, MissingExtraAndWholeNumberMembersAreAcceptedWithoutProblems) {
    // An integer member accepts any spelling of a whole number in range, so 1e3 reads as 1000 and
    // -0.0 as 0. Names are case-sensitive: "Money" is an unknown member and its 9 is ignored.
    const std::vector<TolerantCase> cases{
        {R"({})", Save{}},
        {R"({"level": 3})", with([](Save& s) { s.level = 3; })},  // money missing: stays 50
        {R"({"money": 80, "unknown": {"deep": [1, 2]}, "Money": 9})", with([](Save& s) { s.money = 80; })},
        {R"({"money": 50.0, "ads": -0.0})", Save{}},
        {R"({"money": 1e3})", with([](Save& s) { s.money = 1000; })},
        {R"({"car_0_0": 2000, "car_0_3": 6.0, "car_0_5": 2e1})",
         with([](Save& s) {
             s.car_0_0 = 2000;
             s.car_0_3 = 6;
             s.car_0_5 = 20;
         })},
        {R"({"money": -2147483648, "level": 2147483647})",
         with([](Save& s) {
             s.money = INT32_MIN;
             s.level = INT32_MAX;
         })},
        {R"({"car_1_2": 1e-50})", with([](Save& s) { s.car_1_2 = 0; })},  // underflows to zero, still a number
    };
    for (const auto& c : cases) {
        const SaveReadResult read = readSaveJson(c.text);
        EXPECT_TRUE(read.usable) << c.text;
        EXPECT_TRUE(read.problems.empty()) << c.text << ": " << read.problems.front();
        EXPECT_EQ(read.record, c.expected) << c.text;
    }
}

TEST(SaveRead, MemberOfTheWrongTypeKeepsItsDefaultAndIsNamedInAProblem) {
    struct Case {
        const char* text;
        const char* member;
    };
    // The integer limits are tested one step outside: 2147483648 and -2147483649 do not fit in 32
    // bits. 1e39 is a valid double but lies above the largest float, about 3.4e38. Booleans and
    // numbers do not stand in for each other: true is no level and 1 is no music setting.
    const std::vector<Case> cases{
        {R"({"money": "100"})", "money"},
        {R"({"money": 50.5})", "money"},
        {R"({"money": 2147483648})", "money"},
        {R"({"money": -2147483649})", "money"},
        {R"({"money": 18446744073709551615})", "money"},
        {R"({"money": 1e10})", "money"},
        {R"({"level": true})", "level"},
        {R"({"LanguageId": null})", "LanguageId"},
        {R"({"ads": [0]})", "ads"},
        {R"({"music": 1})", "music"},
        {R"({"sound": "true"})", "sound"},
        {R"({"Language": 5})", "Language"},
        {R"({"car_0_0": "1000"})", "car_0_0"},
        {R"({"car_1_7": {}})", "car_1_7"},
        {R"({"car_0_4": 1e39})", "car_0_4"},
        {R"({"car_0_6": -1e300})", "car_0_6"},
    };
    for (const auto& c : cases) {
        const SaveReadResult read = readSaveJson(c.text);
        EXPECT_TRUE(read.usable) << c.text;
        // ASSERT, because with an empty list the next check would fail and its message would call
        // front() on nothing.
        ASSERT_EQ(read.problems.size(), 1u) << c.text;
        // The quotes are part of the search, so "Language" is not found inside "LanguageId".
        EXPECT_TRUE(mentions(read.problems, std::string("\"") + c.member + "\"")) << read.problems.front();
        EXPECT_EQ(read.record, Save{}) << c.text;
    }
}

TEST(SaveRead, OneBadMemberDoesNotStopTheOthersFromBeingRead) {
    const SaveReadResult read = readSaveJson(R"({"money": "lots", "level": 4, "car_1_1": 0.7, "music": false})");
    // usable speaks for the text as a whole and stays true here; the bad member shows only in
    // problems.
    EXPECT_TRUE(read.usable);
    EXPECT_EQ(read.problems.size(), 1u);
    EXPECT_EQ(read.record.money, 50);
    EXPECT_EQ(read.record.level, 4);
    EXPECT_EQ(read.record.car_1_1, 0.7f);
    EXPECT_FALSE(read.record.music);
}

TEST(SaveRead, TextThatIsNotAJsonObjectGivesTheDefaultRecordMarkedUnusable) {
    // Some of these are valid JSON of another kind (array, number, string, null), others do not
    // parse: trailing text, single quotes, a stray byte. The 100000 open brackets could exhaust
    // the stack of a reader that recursed once per level.
    const std::vector<std::string> texts{"",       "not json", "[1, 2]",           "42",       "\"Save\"",
                                         "null",   "{\"money\":", "{\"money\": 5} x", "{'money': 5}",
                                         "\xff{}", std::string(100000, '[')};
    for (const auto& text : texts) {
        const SaveReadResult read = readSaveJson(text);
        EXPECT_FALSE(read.usable) << text.substr(0, 20);
        EXPECT_FALSE(read.problems.empty()) << text.substr(0, 20);
        EXPECT_EQ(read.record, Save{}) << text.substr(0, 20);
    }
}

TEST(SaveJson, ObjectFormLetsOneMemberBeChangedAndReadBack) {
    Save save;
    save.level = 5;
    // Plain json sorts the members by name, which does no harm because reading goes by name.
    nlohmann::json object = saveToJson(save);
    object["money"] = 777;
    const SaveReadResult read = saveFromJson(object);
    EXPECT_TRUE(read.usable);
    EXPECT_EQ(read.record.money, 777);
    EXPECT_EQ(read.record.level, 5);
    // This covers the floats as well: the text's 0.3 parses as a double, so saveToJson must hold
    // that same double and not 0.3f widened.
    EXPECT_EQ(ordered_json::parse(writeSaveJson(read.record)), saveToJson(read.record));

    EXPECT_FALSE(saveFromJson(nlohmann::json::array()).usable);
}

TEST(SaveJson, LanguageThatIsNotUtf8IsStillWrittenAsReadableJson) {
    Save save;
    // The bytes ff and fe cannot occur in UTF-8, and nlohmann's dump throws on such a string by
    // default. Only the "ru" before them is checked below, so what they turn into is left open.
    save.Language = "ru\xff\xfe";
    save.money = 9;
    const SaveReadResult read = readSaveJson(writeSaveJson(save));
    EXPECT_TRUE(read.usable);
    EXPECT_EQ(read.record.money, 9);
    EXPECT_EQ(read.record.Language.substr(0, 2), "ru");
}

// The rover's members came after the first two cars': a record stored before them still reads, with the
// rover's defaults, and a new record starts with exactly the older 23 members, so an older reader (which
// ignores members it does not know) reads its own fields unchanged.
TEST(SaveJson, RoverMembersFollowTheOlderOnesAndAreOptionalBothWays) {
    Save save;
    save.money = 777;
    save.level = 8;
    save.car_1_5 = 40;
    save.car_2_0 = 2500;
    save.car_2_6 = 30;
    const ordered_json stored = ordered_json::parse(writeSaveJson(save));

    // Rebuilds the older record by leaving out the rover's members: 31 - 8 = 23 remain.
    ordered_json older = ordered_json::object();
    std::vector<std::string> olderNames;
    for (const auto& member : stored.items()) {
        // rfind with position 0 matches only at the start of the name.
        if (member.key().rfind("car_2_", 0) == 0) continue;
        older[member.key()] = member.value();
        olderNames.push_back(member.key());
    }
    ASSERT_EQ(olderNames.size(), 23u);
    std::vector<std::string> firstNames;
    for (const auto& member : stored.items())
        if (firstNames.size() < 23) firstNames.push_back(member.key());
    // Equal only if no car_2_ member is among the first 23 written.
    EXPECT_EQ(firstNames, olderNames) << "the rover's members must come after all older ones";

    const SaveReadResult fromOlder = readSaveJson(older.dump());
    EXPECT_TRUE(fromOlder.usable);
    EXPECT_TRUE(fromOlder.problems.empty());
    EXPECT_EQ(fromOlder.record.money, 777);
    EXPECT_EQ(fromOlder.record.level, 8);
    EXPECT_EQ(fromOlder.record.car_1_5, 40.0f);
    const float start[8] = {1000, 0.3f, 0.5f, 3, 0, 10, 0, 5};
    // The rover's 2500 and 30 were not in the older text, so slot 0 is back at 1000 and slot 6 at
    // 0.
    for (int s = 0; s < 8; ++s) EXPECT_EQ(bitsOf(fromOlder.record.carSlot(2, s)), bitsOf(start[s])) << s;

    const Save back = throughText(save);
    EXPECT_EQ(back, save);
    EXPECT_EQ(back.car_2_0, 2500.0f);
    EXPECT_EQ(back.car_2_6, 30.0f);
}


}  // namespace
}  // namespace game
