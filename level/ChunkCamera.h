// The camera of a chunk scene: when it starts it hands its camera to the game flow controller, which
// makes it the screen canvas's camera. The last chunk camera to start is the one the canvas uses.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace Engine {
class Camera;
template <class T> class Fields;
} // namespace Engine

class ChunkCamera : public Engine::Component {
public:
    // The camera component of this object, looked up when the component starts.
    Engine::Ref<Engine::Camera> m_camera;

    void OnStart() override;

    static void Describe(Engine::Fields<ChunkCamera>&) {}
};
