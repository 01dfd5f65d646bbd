#include "state/save.h"
#include "state/save_codec.h"

#include "platform/file_text.h"
#include "platform/json.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <type_traits>

namespace game {
namespace {

using Ladder = std::array<float, kTierCount>;

// What the garage sells for each slot, tier 0 first. All cars share the ladders; the later cars only cost more.
constexpr std::array<Ladder, kSlotCount> kLadders{{
    {1000, 1500, 2000, 2500, 3000, 0, 0, 0, 0, 0},  // MaxSpeed
    {0.3f, 0.5f, 0.7f, 0, 0, 0, 0, 0, 0, 0},        // Friction
    {0.5f, 0.4f, 0.3f, 0, 0, 0, 0, 0, 0, 0},        // DampingRatio
    {3, 6, 9, 12, 15, 0, 0, 0, 0, 0},               // Speed
    {5, 10, 15, 20, 25, 0, 0, 0, 0, 0},             // WeaponBullet
    {10, 20, 30, 40, 50, 60, 70, 80, 90, 100},      // Fuel
    {10, 20, 30, 40, 50, 60, 70, 80, 90, 100},      // TurboFuel
    {5, 10, 15, 20, 0, 0, 0, 0, 0, 0},              // Armor
}};

constexpr TierTable kTierTable{{kLadders, kLadders, kLadders}};

constexpr std::array<std::array<float Save::*, kSlotCount>, kCarCount> kCarFields{{
    {&Save::car_0_0, &Save::car_0_1, &Save::car_0_2, &Save::car_0_3, &Save::car_0_4, &Save::car_0_5, &Save::car_0_6,
     &Save::car_0_7},
    {&Save::car_1_0, &Save::car_1_1, &Save::car_1_2, &Save::car_1_3, &Save::car_1_4, &Save::car_1_5, &Save::car_1_6,
     &Save::car_1_7},
    {&Save::car_2_0, &Save::car_2_1, &Save::car_2_2, &Save::car_2_3, &Save::car_2_4, &Save::car_2_5, &Save::car_2_6,
     &Save::car_2_7},
}};

constexpr std::array<std::array<std::string_view, kSlotCount>, kCarCount> kCarFieldNames{{
    {"car_0_0", "car_0_1", "car_0_2", "car_0_3", "car_0_4", "car_0_5", "car_0_6", "car_0_7"},
    {"car_1_0", "car_1_1", "car_1_2", "car_1_3", "car_1_4", "car_1_5", "car_1_6", "car_1_7"},
    {"car_2_0", "car_2_1", "car_2_2", "car_2_3", "car_2_4", "car_2_5", "car_2_6", "car_2_7"},
}};

// The one list of stored members, in stored order; writing and reading both walk it.
template <class Record, class Visit>
void forEachMember(Record& save, Visit&& visit) {
    visit(std::string_view{"Language"}, save.Language);
    visit(std::string_view{"LanguageId"}, save.LanguageId);
    visit(std::string_view{"music"}, save.music);
    visit(std::string_view{"sound"}, save.sound);
    visit(std::string_view{"money"}, save.money);
    visit(std::string_view{"level"}, save.level);
    visit(std::string_view{"ads"}, save.ads);
    for (int c = 0; c < kCarCount; ++c)
        for (int s = 0; s < kSlotCount; ++s) visit(kCarFieldNames[c][s], save.carSlot(c, s));
}

// The shortest decimal that reads back as this float, so the stored text says 0.3, not 0.30000001192092896.
// JSON readers (ours included) parse a number as a double and then narrow it to float; for a handful of floats
// (7.038531e-26 is one) that double rounding lands on the neighbouring float, and those get the shortest
// spelling of the float's exact value as a double instead, which always narrows back to the same bits.
std::string floatText(float value) {
    if (!std::isfinite(value)) return "null";  // JSON has no spelling for it
    char buffer[64];
    auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    double parsed = 0;
    std::from_chars(buffer, written.ptr, parsed);
    if (static_cast<float>(parsed) != value)
        written = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value));
    std::string text(buffer, written.ptr);
    if (text == "-0") text = "-0.0";  // "-0" would be read as the integer 0 and lose the sign
    return text;
}

double floatAsJsonNumber(float value) {
    if (!std::isfinite(value)) return static_cast<double>(value);
    const std::string text = floatText(value);
    double result = 0;
    std::from_chars(text.data(), text.data() + text.size(), result);
    return result;
}

std::string jsonText(const nlohmann::ordered_json& value) {
    // A language code is always ASCII; should anything else get in, store it with replacement marks, never throw.
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// A bad value may be huge or deeply nested: quote its start without writing all of it out.
std::string describe(const nlohmann::json& value) { return cr::quoteJson(value, 40); }

using Problem = std::optional<std::string>;

Problem take(std::string& field, const nlohmann::json& value) {
    if (!value.is_string()) return "expected a string, got " + describe(value);
    field = value.get<std::string>();
    return std::nullopt;
}

Problem take(bool& field, const nlohmann::json& value) {
    if (!value.is_boolean()) return "expected true or false, got " + describe(value);
    field = value.get<bool>();
    return std::nullopt;
}

Problem take(int32_t& field, const nlohmann::json& value) {
    constexpr auto kMin = std::numeric_limits<int32_t>::min();
    constexpr auto kMax = std::numeric_limits<int32_t>::max();
    const std::string wrong = "expected a whole number in 32-bit range, got " + describe(value);
    if (value.is_number_unsigned()) {
        const auto n = value.get<uint64_t>();
        if (n > static_cast<uint64_t>(kMax)) return wrong;
        field = static_cast<int32_t>(n);
    } else if (value.is_number_integer()) {
        const auto n = value.get<int64_t>();
        if (n < kMin || n > kMax) return wrong;
        field = static_cast<int32_t>(n);
    } else if (value.is_number_float()) {
        // 50.0 is a whole number; 50.5 is not.
        const auto d = value.get<double>();
        if (!std::isfinite(d) || std::trunc(d) != d || d < kMin || d > kMax) return wrong;
        field = static_cast<int32_t>(d);
    } else {
        return wrong;
    }
    return std::nullopt;
}

Problem take(float& field, const nlohmann::json& value) {
    if (!value.is_number()) return "expected a number, got " + describe(value);
    const auto d = value.get<double>();
    const auto f = static_cast<float>(d);
    if (!std::isfinite(d) || !std::isfinite(f)) return "number outside the 32-bit float range: " + describe(value);
    field = f;
    return std::nullopt;
}

SaveReadResult unusable(std::string reason) {
    SaveReadResult result;
    result.usable = false;
    result.problems.push_back(std::move(reason));
    return result;
}

}  // namespace

const TierTable& builtInTierTable() { return kTierTable; }

Grid defaultGrid() {
    Grid grid{};
    grid.fill(kSlotStartValues);
    return grid;
}

float& Save::carSlot(int car, int slot) {
    return this->*kCarFields.at(static_cast<std::size_t>(car)).at(static_cast<std::size_t>(slot));
}

const float& Save::carSlot(int car, int slot) const {
    return this->*kCarFields.at(static_cast<std::size_t>(car)).at(static_cast<std::size_t>(slot));
}

nlohmann::ordered_json saveToJson(const Save& save) {
    auto out = nlohmann::ordered_json::object();
    forEachMember(save, [&out](std::string_view name, const auto& field) {
        using Field = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<Field, float>)
            out[std::string(name)] = floatAsJsonNumber(field);
        else
            out[std::string(name)] = field;
    });
    return out;
}

// Written member by member rather than through saveToJson(...).dump(), whose double printer sometimes spells a
// float with more digits than it needs.
std::string writeSaveJson(const Save& save) {
    std::string text = "{";
    forEachMember(save, [&text](std::string_view name, const auto& field) {
        if (text.size() > 1) text += ',';
        text += '"';
        text += name;
        text += "\":";
        using Field = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<Field, float>)
            text += floatText(field);
        else
            text += jsonText(nlohmann::ordered_json(field));
    });
    text += '}';
    return text;
}

SaveReadResult saveFromJson(const nlohmann::json& object) {
    if (!object.is_object()) return unusable(std::string("stored record is not a JSON object but ") + object.type_name());
    SaveReadResult result;
    forEachMember(result.record, [&](std::string_view name, auto& field) {
        const auto member = object.find(std::string(name));
        if (member == object.end()) return;
        if (auto problem = take(field, *member))
            result.problems.push_back("member \"" + std::string(name) + "\" kept its default: " + *problem);
    });
    return result;
}

SaveReadResult readSaveJson(std::string_view text) {
    nlohmann::json parsed;
    if (auto problem = cr::parseJsonText(text, parsed)) return unusable("stored record: " + *problem);
    return saveFromJson(parsed);
}


}  // namespace game
