#pragma once
// The fields a crate and a beam share, described once for both types; the pieces keep each scene's own name.
namespace cr {
template <class T>
class TypeBuilder;
}

namespace game {

class Beam;
class Box;

void breakableFields(cr::TypeBuilder<Box>&& type, const char* piecesName, bool withCutter);
void breakableFields(cr::TypeBuilder<Beam>&& type, const char* piecesName, bool withCutter);

}  // namespace game
