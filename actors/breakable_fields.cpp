#include "actors/breakable_fields.h"

#include "actors/beam.h"
#include "actors/box.h"
#include "platform/registry.h"

namespace game {

// A friend of Breakable: it names the fields the code fills, which are private.
struct BreakableFields {
    template <class T>
    static void describe(cr::TypeBuilder<T>& type, const char* piecesName, bool withCutter);
};

template <class T>
void BreakableFields::describe(cr::TypeBuilder<T>& type, const char* piecesName, bool withCutter) {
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

void breakableFields(cr::TypeBuilder<Box>&& type, const char* piecesName, bool withCutter) {
    BreakableFields::describe(type, piecesName, withCutter);
}

void breakableFields(cr::TypeBuilder<Beam>&& type, const char* piecesName, bool withCutter) {
    BreakableFields::describe(type, piecesName, withCutter);
}

}  // namespace game
