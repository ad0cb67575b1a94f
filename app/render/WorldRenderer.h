// Draws a world with the GL device: every enabled camera in depth order (its viewport, its background,
// the renderers it sees), then the user-interface canvases on top.
#pragma once

#include "app/render/GlDevice.h"
#include "engine/scene/World.h"

#include <map>
#include <memory>
#include <string>

namespace Vantage::Desktop {

class TextCache; // rendered text textures

class WorldRenderer {
public:
    WorldRenderer();
    ~WorldRenderer();
    void Draw(Engine::World& world, int width, int height);

private:
    GlDevice m_device;
    std::unique_ptr<TextCache> m_text;
};

} // namespace Vantage::Desktop
