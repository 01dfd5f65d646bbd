#pragma once
// Ref<T>: a non-owning reference to a scene object or component. It reads as empty once its target has
// been destroyed (or removed, for a broken joint), so game code can test it the way designers expect.
#include <memory>

namespace cr {

class GameObject;
class Component;
bool isGone(const GameObject& object);
bool isGone(const Component& component);

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const std::shared_ptr<T>& target) : target_(target) {}
    template <class U>
    Ref(const Ref<U>& other) : target_(other.weak()) {}

    T* get() const {
        auto strong = target_.lock();
        if (!strong || isGone(*strong)) return nullptr;
        return strong.get();
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    void reset() { target_.reset(); }
    const std::weak_ptr<T>& weak() const { return target_; }

private:
    std::weak_ptr<T> target_;
};

using ObjectRef = Ref<GameObject>;

}  // namespace cr
