#pragma once
// Befriends the insides and names a handle it is not listed for.
namespace physics {
class Impl;
struct Handle;
}  // namespace physics

class Bad {
    friend class physics::Impl;
    friend class Stranger;
    physics::Handle* handle_ = nullptr;
};
