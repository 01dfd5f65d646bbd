/*
 * Converts a mixer group name to and from JSON, writing the empty name as null and refusing
 * unknown names on reading.
 */
#include "platform/audio/mixer_group_codec.h"

#include <string>

namespace cr {

Json FieldCodec<MixerGroupName>::toJson(const MixerGroupName& v) {
    return v.name.empty() ? Json(nullptr) : Json(v.name);
}

void FieldCodec<MixerGroupName>::fromJson(MixerGroupName& v, const Json& j, LoadContext&) {
    if (j.is_null()) {
        v.name.clear();
        return;
    }
    if (!j.is_string()) throw FieldError("expected a mixer group name");
    const std::string name = j.get<std::string>();
    // Checked before the assignment, so a refused name leaves v unchanged.
    if (!AudioMixer::hasGroup(name))
        throw FieldError("unknown mixer group \"" + name + "\" (the groups are Master, Music and SFX)");
    v.name = name;
}

}  // namespace cr
