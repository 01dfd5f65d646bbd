// The fields a crate and a beam share, described once for both types.
#include "actors/beam.h"
#include "actors/box.h"
#include "platform/registry.h"

namespace game {

template <class T>
void Breakable::describeShared(cr::TypeBuilder<T>&& type, const char* piecesName, bool withCutter) {
    const auto of = []<class V>(V Breakable::*member) { return static_cast<V T::*>(member); };
    type.readOnly("Player", of(&Breakable::Player))
        .field("Force", of(&Breakable::Force))
        .field("Distance", of(&Breakable::Distance))
        .field(piecesName, of(&Breakable::Pieces))
        .readOnly("FJ", of(&Breakable::FJ))
        .readOnly("Check", of(&Breakable::Check))
        .readOnly("CheckPlayer", of(&Breakable::CheckPlayer))
        .readOnly("Destory", of(&Breakable::Destory));
    if (withCutter) type.readOnly("TriggerCutter", of(&Breakable::TriggerCutter));
    type.field("Kill", of(&Breakable::Kill))
        .field("SFX", of(&Breakable::SFX))
        .readOnly("Murder", of(&Breakable::Murder));
}

template void Breakable::describeShared(cr::TypeBuilder<Box>&&, const char*, bool);
template void Breakable::describeShared(cr::TypeBuilder<Beam>&&, const char*, bool);

}  // namespace game
