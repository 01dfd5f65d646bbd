#pragma once
// The scene-file form of a mixer group name, for the files that describe fields of that type
// (defined in mixer_group_codec.cpp).
#include "platform/audio/audio_mixer.h"
#include "platform/field_codec.h"

namespace cr {

template <>
struct FieldCodec<MixerGroupName> {
    static Json toJson(const MixerGroupName& v);
    static void fromJson(MixerGroupName& v, const Json& j, LoadContext&);
};

}  // namespace cr
