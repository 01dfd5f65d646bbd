#pragma once
// Ref<T>: a non-owning reference to a scene object or component. It reads as empty once its target has
// been destroyed (or removed, for a broken joint), so game code can test it the way designers expect.
#include <memory>

namespace cr {

class GameObject;
bool isGone(const GameObject& object);  // a Ref to an object may be read where the object's class is not known
// A Ref to a component is read where its class is known: isGone(const Component&) is inline, in component.h.

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const std::shared_ptr<T>& target) : target_(target), raw_(target.get()) {}
    template <class U>
    Ref(const Ref<U>& other) : Ref(std::shared_ptr<T>(other.weak().lock())) {}

    // Read many times a frame, and only on the game thread: a look at the count instead of a lock.
    T* get() const {
        if (!raw_ || target_.expired() || isGone(*raw_)) return nullptr;
        return raw_;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    void reset() {
        target_.reset();
        raw_ = nullptr;
    }
    const std::weak_ptr<T>& weak() const { return target_; }

private:
    std::weak_ptr<T> target_;
    T* raw_ = nullptr;  // valid while target_ has not expired
};

using ObjectRef = Ref<GameObject>;

}  // namespace cr
