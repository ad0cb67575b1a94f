/*
 * Fits a centred viewport of fixed shape into the screen and sets it on the owner's camera.
 */
#include "gameplay/utils/CameraAutoFit.h"

#include "engine/input/Input.h"
#include "engine/platform/Log.h"
#include "engine/render/Camera.h"

namespace GVGameplay {

void CameraAutoFit::OnStart() {
    auto* camera = Owner().GetComponent<Engine::Camera>();
    if (!camera) {
        Engine::Log::Error("CameraAutoFit needs a camera on its object", Owner().Name());
        return;
    }
    const float screenAspect =
        static_cast<float>(Engine::Screen::Width()) / static_cast<float>(Engine::Screen::Height());
    // Screen shape relative to the target: 0.8 gives full width and height 0.8 from y = 0.1; 1.25
    // gives width 0.8 from x = 0.1 and full height.
    const float a = screenAspect / TARGET_ASPECT;
    if (a < 1.0f)
        camera->SetViewportRect(Engine::Rect(0, (1.0f - a) / 2.0f, 1, a));
    else
        camera->SetViewportRect(Engine::Rect((1.0f - 1.0f / a) / 2.0f, 0, 1.0f / a, 1));
}

} // namespace GVGameplay
