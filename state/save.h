#pragma once
// The player's progress record, the built-in upgrade tier table and the JSON form the record is stored in.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>


namespace game {

// Second index of the live grid and the tier table. Friction and DampingRatio are sold together as "wheels".
enum UpgradeSlot : int { MaxSpeed = 0, Friction, DampingRatio, Speed, WeaponBullet, Fuel, TurboFuel, Armor };

inline constexpr int kCarCount = 3;   // 0 retro car, 1 pickup, 2 rover (the cars of assets/data/levels.json)
inline constexpr int kSlotCount = 8;  // one per UpgradeSlot
inline constexpr int kTierCount = 10;

// [car][slot][tier]; zeros after a slot's last tier are filler and never sold.
using TierTable = std::array<std::array<std::array<float, kTierCount>, kSlotCount>, kCarCount>;
const TierTable& builtInTierTable();

// Value of each slot on a new car, before anything is bought (bullets and turbo start empty).
inline constexpr std::array<float, kSlotCount> kSlotStartValues{1000.0f, 0.3f, 0.5f, 3.0f, 0.0f, 10.0f, 0.0f, 5.0f};

// Live upgrade grid, [car][slot]. Owned by the save store; the record's car_c_s fields are its stored copy.
using Grid = std::array<std::array<float, kSlotCount>, kCarCount>;
Grid defaultGrid();

struct Save {
    std::string Language = "0";  // "0": not chosen yet, the menu picks one from the device language
    int32_t LanguageId = 2;      // one-based position in the language list
    bool music = true;
    bool sound = true;
    int32_t money = 50;
    int32_t level = 1;  // furthest unlocked level number
    int32_t ads = 0;    // failed attempts since the last interstitial offer

    float car_0_0 = kSlotStartValues[MaxSpeed];
    float car_0_1 = kSlotStartValues[Friction];
    float car_0_2 = kSlotStartValues[DampingRatio];
    float car_0_3 = kSlotStartValues[Speed];
    float car_0_4 = kSlotStartValues[WeaponBullet];
    float car_0_5 = kSlotStartValues[Fuel];
    float car_0_6 = kSlotStartValues[TurboFuel];
    float car_0_7 = kSlotStartValues[Armor];

    float car_1_0 = kSlotStartValues[MaxSpeed];
    float car_1_1 = kSlotStartValues[Friction];
    float car_1_2 = kSlotStartValues[DampingRatio];
    float car_1_3 = kSlotStartValues[Speed];
    float car_1_4 = kSlotStartValues[WeaponBullet];
    float car_1_5 = kSlotStartValues[Fuel];
    float car_1_6 = kSlotStartValues[TurboFuel];
    float car_1_7 = kSlotStartValues[Armor];

    // Stored after the older members, so a record written before the rover existed reads these defaults.
    float car_2_0 = kSlotStartValues[MaxSpeed];
    float car_2_1 = kSlotStartValues[Friction];
    float car_2_2 = kSlotStartValues[DampingRatio];
    float car_2_3 = kSlotStartValues[Speed];
    float car_2_4 = kSlotStartValues[WeaponBullet];
    float car_2_5 = kSlotStartValues[Fuel];
    float car_2_6 = kSlotStartValues[TurboFuel];
    float car_2_7 = kSlotStartValues[Armor];

    // Never stored: always the built-in values.
    TierTable car_update = builtInTierTable();

    // The named field car_<car>_<slot>. car must be 0..2 and slot 0..7 (std::out_of_range otherwise).
    float& carSlot(int car, int slot);
    const float& carSlot(int car, int slot) const;

    bool operator==(const Save&) const = default;
};

// Outcome of reading a stored record. usable is false when the input was not a JSON object at all; the record
// then holds the defaults. problems has one line per member that could not be taken (or the reason it was unusable).
struct SaveReadResult {
    Save record;
    bool usable = true;
    std::vector<std::string> problems;
};

// The stored form: one JSON object with the 31 members Language .. car_2_7 in declared order, no car_update
// (saveToJson in save_codec.h gives the object itself).
std::string writeSaveJson(const Save& save);

// Defaults first, then every member present over them; unknown members are ignored. Never throws.
SaveReadResult readSaveJson(std::string_view text);

}  // namespace game
