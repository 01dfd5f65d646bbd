#pragma once
// The library's insides.
class Base {};
namespace physics {
class Impl final : public Base {
    int steps = 0;
};
struct Handle {
    int id = 0;
};
class Key {
    Key() = default;
    friend class Impl;
};
}  // namespace physics
