// The fields a crate and a beam share, described once for both types.
#include "actors/beam.h"
#include "actors/box.h"
#include "platform/registry.h"

namespace game {

// A member of Breakable, so it can name the private fields. The chain is split around the optional
// cutter entry and goes on with the same builder.
template <class T>
void Breakable::describeShared(cr::TypeBuilder<T>&& type, const char* piecesName, bool withCutter) {
    type.readOnly("Player", &Breakable::Player)
        .field("Force", &Breakable::Force)
        .field("Distance", &Breakable::Distance)
        .field(piecesName, &Breakable::Pieces)
        .readOnly("FJ", &Breakable::FJ)
        .readOnly("Check", &Breakable::Check)
        .readOnly("CheckPlayer", &Breakable::CheckPlayer)
        .readOnly("Destory", &Breakable::Destory);
    if (withCutter) type.readOnly("TriggerCutter", &Breakable::TriggerCutter);
    type.field("Kill", &Breakable::Kill)
        .field("SFX", &Breakable::SFX)
        .readOnly("Murder", &Breakable::Murder);
}

// The template body is visible only in this source file, so Box::describe links against these
// instantiations; another breakable type needs a line of its own here.
template void Breakable::describeShared(cr::TypeBuilder<Box>&&, const char*, bool);
template void Breakable::describeShared(cr::TypeBuilder<Beam>&&, const char*, bool);

}  // namespace game
