#pragma once
// The whole JSON library, for the files that really read or write JSON values (loaders, records, reports).
// Headers that only pass values through use platform/json_fwd.h.
#include <nlohmann/json.hpp>

#include "platform/json_fwd.h"
