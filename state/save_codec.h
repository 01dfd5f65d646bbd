#pragma once
// The record's JSON form (state/save_load.cpp makes it a field the runner and reports read and set).
#include "platform/json_fwd.h"
#include "state/save.h"

namespace game {

// The stored form as a JSON object (writeSaveJson writes it out).
nlohmann::ordered_json saveToJson(const Save& save);
// Defaults first, then every member present over them; unknown members are ignored. Never throws.
SaveReadResult saveFromJson(const nlohmann::json& object);

}  // namespace game
