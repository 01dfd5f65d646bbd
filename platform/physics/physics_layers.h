#pragma once
// Which collision layers collide: assets/data/physics_layers.json names layers and lists the pairs that
// ignore each other; every other pair of the 32 layers collides.
//   {"layers": {"Default": 0, "Car": 8}, "ignore": [["Car", "Car"], ["Car", 13]]}
// Pairs may name layers by name or number.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/physics/physics_types.h"

namespace cr {

class Runtime;

struct LayerTable {
    std::array<std::string, kLayerCount> names;
    std::array<uint32_t, kLayerCount> collides;  // bit b of collides[a]: layers a and b collide

    LayerTable() { collides.fill(kAllLayers); }
    bool collide(int a, int b) const {
        return a >= 0 && a < kLayerCount && b >= 0 && b < kLayerCount && ((collides[a] >> b) & 1u);
    }
    int named(std::string_view name) const;
};

// Throws FieldError saying what is wrong.
LayerTable parseLayerTable(const nlohmann::json& j);

inline constexpr const char* kLayerTableFile = "data/physics_layers.json";

// The project's table; a missing or broken file is logged and every pair collides.
LayerTable loadLayerTable(Runtime& runtime);

}  // namespace cr
