#pragma once
// The scene-file form of a UI call, for the files that describe fields of that type.
#include "platform/field_codec.h"
#include "platform/ui/ui_call.h"

namespace cr {

template <>
struct FieldCodec<UiCall> {
    static Json toJson(const UiCall& v);
    static void fromJson(UiCall& v, const Json& j, LoadContext& ctx);
};

}  // namespace cr
