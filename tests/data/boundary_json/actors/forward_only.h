#pragma once
// Names the JSON type only: allowed.
#include <nlohmann/json_fwd.hpp>

#include "platform/json_names.h"
#include "actors/forward_only.h"
