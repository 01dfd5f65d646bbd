#pragma once
// Reaches the insides through listed handles only. A comment may say Impl, and so may "Impl" in a string.
namespace physics {
struct Handle;
class Key;
}  // namespace physics

class Helper {};

class Good {
public:
    void take(const physics::Key&);
    const char* name() const { return "Impl"; }

private:
    friend class Helper;  // a public class: fine
    physics::Handle* handle_ = nullptr;
};
