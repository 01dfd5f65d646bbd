#pragma once
// ComponentCache<T>: the component T on an object (or below it), found once and kept, so per-frame code
// does not search the object's components every frame. It searches again only when it is asked about
// another object, when the kept component is gone, or while none has been found.
#include <memory>

#include "platform/object.h"
#include "platform/ref.h"

namespace cr {

template <class T>
class ComponentCache {
public:
    T* on(const ObjectRef& owner, bool inChildren = false) {
        GameObject* object = owner.get();
        if (!object) return nullptr;
        const auto& weak = owner.weak();
        const bool sameOwner = !owner_.owner_before(weak) && !weak.owner_before(owner_);
        if (sameOwner)
            if (T* kept = found_.get()) return kept;
        owner_ = weak;
        rawOwner_ = nullptr;
        T* component = inChildren ? object->getComponentInChildren<T>() : object->getComponent<T>();
        found_ = component ? component->object().refTo(component) : Ref<T>{};
        return component;
    }

    // The same for an object in hand, without making a reference to ask. An object freed and another made
    // at its address is no risk: the kept component went with the first one, so it reads as gone.
    T* on(GameObject& object, bool inChildren = false) {
        if (&object == rawOwner_)
            if (T* kept = found_.get()) return kept;
        rawOwner_ = &object;
        owner_.reset();
        T* component = inChildren ? object.getComponentInChildren<T>() : object.getComponent<T>();
        found_ = component ? component->object().refTo(component) : Ref<T>{};
        return component;
    }

private:
    std::weak_ptr<GameObject> owner_;
    const GameObject* rawOwner_ = nullptr;
    Ref<T> found_;
};

}  // namespace cr
