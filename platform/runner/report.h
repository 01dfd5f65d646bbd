#pragma once
// The headless report: {"frames", "scene", "log", "snapshots": [...]}, one snapshot per `dump` and one at
// the end. A snapshot lists every object with its public state and its components' fields.
#include <nlohmann/json.hpp>

namespace cr {

class Runtime;

nlohmann::json snapshot(Runtime& runtime);

}  // namespace cr
