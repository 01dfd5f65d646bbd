// The field types a component may describe, each given its scene-file form here once (registry.h).
// Lists, arrays and component references of these are covered by the templates in registry.h.
#include "platform/field_form_impl.h"

#include <cstdint>
#include <string>

#include "platform/assets.h"
#include "platform/audio/mixer_group_codec.h"
#include "platform/math.h"
#include "platform/physics/physics_codecs.h"
#include "platform/ref.h"
#include "platform/ui/ui_call_codec.h"
#include "platform/ui/ui_codecs.h"

namespace cr {

template struct FieldForm<bool>;
template struct FieldForm<int>;
template struct FieldForm<unsigned>;
template struct FieldForm<std::int64_t>;
template struct FieldForm<std::uint64_t>;
template struct FieldForm<float>;
template struct FieldForm<double>;
template struct FieldForm<std::string>;
template struct FieldForm<Vec2>;
template struct FieldForm<Vec3>;
template struct FieldForm<ObjectRef>;
template struct FieldForm<SpriteName>;
template struct FieldForm<AudioClipName>;
template struct FieldForm<TemplateName>;
template struct FieldForm<AnimationName>;
template struct FieldForm<Color>;
template struct FieldForm<TextAlign>;
template struct FieldForm<UiCall>;
template struct FieldForm<MixerGroupName>;
template struct FieldForm<BodyType>;
template struct FieldForm<BodyConstraints>;
template struct FieldForm<JointMotor>;
template struct FieldForm<JointSuspension>;
template struct FieldForm<PhysicsMaterialRef>;

}  // namespace cr
