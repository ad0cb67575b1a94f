// The user-interface pass of the renderer: canvases drawn over the cameras' pictures, elements in
// drawing order (sibling order, later children on top), texts through the window's text rasteriser.
#pragma once

#include "app/render/GlDevice.h"
#include "app/render/TextRaster.h"
#include "engine/scene/World.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Canvas;
}

namespace Vantage::Render {

// Text rendered once per (string, size, colour) into a texture; dropped when not used for a while.
class TextCache {
public:
    // Without a rasteriser (null) no text is drawn.
    explicit TextCache(std::unique_ptr<TextRasterizer> raster);
    ~TextCache();
    struct Entry {
        GLuint texture = 0;
        int width = 0, height = 0;
        long long lastUse = 0;
    };
    // The texture of the text, or null when no font is available, or when it is not made yet and this
    // frame has made as many as it may (SetNewPerFrame): that counts as deferred.
    const Entry* Get(const std::string& text, int pixelSize);
    void EndFrame();
    // At most this many new textures a frame (negative: no limit, the default): a front end that must
    // not stop for long makes a first picture's texts over several frames before it shows one.
    void SetNewPerFrame(int limit) { m_newLimit = limit; }
    // Texts left out of the last frame for the limit.
    int Deferred() const { return m_deferredLast; }

private:
    std::map<std::pair<std::string, int>, Entry> m_entries;
    std::unique_ptr<TextRasterizer> m_raster;
    long long m_frame = 0;
    int m_newLimit = -1;
    int m_newThisFrame = 0, m_deferredThisFrame = 0, m_deferredLast = 0;
};

// The canvases of the world drawn in sorting order (found by a walk of the world), then the
// immediate-mode commands.
void DrawUi(Engine::World& world, GlDevice& device, TextCache& text, int width, int height);
// The same with the canvases already found and sorted by their sorting order; nested ones are skipped.
void DrawUi(const std::vector<Engine::Canvas*>& canvases, Engine::World& world, GlDevice& device,
            TextCache& text, int width, int height);

} // namespace Vantage::Render
