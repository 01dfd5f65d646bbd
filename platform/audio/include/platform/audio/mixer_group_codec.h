#pragma once
// The scene-file form of a mixer group name, for the files that describe fields of that type.
#include <string>

#include "platform/audio/audio_mixer.h"
#include "platform/field_codec.h"

namespace cr {

template <>
struct FieldCodec<MixerGroupName> {
    static Json toJson(const MixerGroupName& v) { return v.name.empty() ? Json(nullptr) : Json(v.name); }
    static void fromJson(MixerGroupName& v, const Json& j, LoadContext&) {
        if (j.is_null()) {
            v.name.clear();
            return;
        }
        if (!j.is_string()) throw FieldError("expected a mixer group name");
        const std::string name = j.get<std::string>();
        if (!AudioMixer::hasGroup(name))
            throw FieldError("unknown mixer group \"" + name + "\" (the groups are Master, Music and SFX)");
        v.name = name;
    }
};

}  // namespace cr
