#pragma once
// The out-of-line body of FieldForm<V> (platform/registry.h): the type's FieldCodec. A .cpp that gives a
// type its form includes this and the type's codec, then instantiates `template struct FieldForm<V>;`.
#include <nlohmann/json.hpp>

#include "platform/field_codec.h"
#include "platform/registry.h"

namespace cr {

template <class V>
void FieldForm<V>::toJson(const V& v, Json& out) {
    out = FieldCodec<V>::toJson(v);
}

template <class V>
void FieldForm<V>::fromJson(V& v, const Json& j, LoadContext& ctx) {
    FieldCodec<V>::fromJson(v, j, ctx);
}

}  // namespace cr
