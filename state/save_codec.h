#pragma once
// The record's JSON form, and a field codec that lets the runner and reports read and set the progress record
// as one field ("SaveLoad.json.money").
#include "platform/field_codec.h"
#include "state/save.h"

namespace game {

// The stored form as a JSON object (writeSaveJson writes it out).
nlohmann::ordered_json saveToJson(const Save& save);
// Defaults first, then every member present over them; unknown members are ignored. Never throws.
SaveReadResult saveFromJson(const nlohmann::json& object);

}  // namespace game

namespace cr {

template <>
struct FieldCodec<game::Save> {
    static Json toJson(const game::Save& save) { return Json(game::saveToJson(save)); }
    static void fromJson(game::Save& save, const Json& j, LoadContext&) {
        if (!j.is_object()) throw FieldError("expected a record object");
        game::SaveReadResult read = game::saveFromJson(j);
        if (!read.problems.empty()) throw FieldError(read.problems.front());
        save = std::move(read.record);
    }
};

}  // namespace cr
