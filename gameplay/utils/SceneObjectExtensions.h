// Component lookups on scene objects.
#pragma once

#include "engine/scene/GameObject.h"

namespace GVCore::Extensions {

class SceneObjectExtensions {
public:
    // The object's own T, otherwise the first T found upwards through its parents; null if none.
    template <class T> static T* GetComponentInSelfOrFirstParent(const Engine::GameObject& go) {
        if (T* own = go.GetComponent<T>())
            return own;
        return go.GetComponentInParent<T>();
    }
};

} // namespace GVCore::Extensions
