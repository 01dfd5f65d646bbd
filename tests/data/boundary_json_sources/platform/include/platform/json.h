#pragma once
// The library for files that read JSON themselves.
#include <nlohmann/json.hpp>
