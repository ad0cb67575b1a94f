// Draws a world with the GL device: every enabled camera in depth order (its viewport, its background,
// the renderers it sees), then the user-interface canvases on top.
#pragma once

#include "app/render/GlDevice.h"
#include "app/render/TextRaster.h"
#include "engine/scene/World.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Camera;
class Canvas;
class LineRenderer;
class MeshRenderer;
class ParticleSystem;
class SpriteRenderer;
} // namespace Engine

namespace Vantage::Render {

class TextCache; // rendered text textures

class WorldRenderer {
public:
    // Texts are drawn with the front end's rasteriser (none: no text).
    // With finishLater, its programs' results are taken by FinishSetUpPart or the first Draw (GlDevice).
    explicit WorldRenderer(std::unique_ptr<TextRasterizer> text, bool finishLater = false);
    bool FinishSetUpPart() { return m_device.FinishSetUpPart(); }
    ~WorldRenderer();
    void Draw(Engine::World& world, int width, int height);
    // At most this many texts rasterised a Draw (negative: no limit, the default); see TextCache.
    void SetNewTextsPerDraw(int limit);
    // The last Draw left texts out for that limit: its picture is not complete.
    bool TextsDeferred() const;

    // What the last Draw did, for benchmarks and tests.
    struct Stats {
        int drawCalls = 0;
        int clears = 0;
        int backdropsAsClear = 0; // backdrops folded into their camera's clear
        int backdropsUnlit = 0;   // backdrops drawn flat, without depth or blending
        int rescans = 0;          // walks of the world to find what is drawn, since construction
    };
    const Stats& LastStats() const { return m_stats; }

private:
    // What is drawn, found by one walk of the world when its structure or an activation changed, and
    // kept in the world's order until then.
    struct Drawables {
        const Engine::World* world = nullptr;
        unsigned long long structure = ~0ull, activation = ~0ull;
        std::vector<Engine::Camera*> cameras;
        std::vector<Engine::MeshRenderer*> meshes;
        std::vector<Engine::SpriteRenderer*> sprites;
        std::vector<Engine::LineRenderer*> lines;
        std::vector<Engine::ParticleSystem*> particles;
        std::vector<Engine::Canvas*> canvases;
    };
    void Collect(Engine::World& world);

    GlDevice m_device;
    std::unique_ptr<TextCache> m_text;
    Drawables m_drawables;
    std::vector<Engine::Camera*> m_cameraOrder;
    std::vector<Engine::Canvas*> m_canvasOrder;
    std::vector<char> m_backdrop; // per sprite of the camera being drawn: drawn as a backdrop
    Stats m_stats;
};

} // namespace Vantage::Render
