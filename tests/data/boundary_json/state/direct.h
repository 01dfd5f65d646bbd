#pragma once
// Names the full JSON library itself.
#include <nlohmann/json.hpp>
