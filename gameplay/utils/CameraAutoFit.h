// Letterboxes the camera on its object to a fixed aspect ratio (width / height), once, in its first
// frame: a taller screen gets bands above and below, a wider one bands left and right. Later changes of
// the screen size are not followed.
#pragma once

#include "engine/scene/Component.h"

namespace GVGameplay {

class CameraAutoFit : public Engine::Component {
public:
    static constexpr float TARGET_ASPECT = 0.56097174f;

    void OnStart() override;
};

} // namespace GVGameplay
