#pragma once
// Lets the runner and reports read and set the progress record as one field ("SaveLoad.json.money").
#include "platform/field_codec.h"
#include "state/save.h"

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
