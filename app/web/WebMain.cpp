// vantage in the browser: the frame loop of every front end around a WebGL canvas, one loop frame per
// animation frame. The page's arguments are the command line; the data folder is /data (kept in the
// browser's storage, copied there after every save of the store), the assets are the packed /assets.
#include "app/render/WorldRenderer.h"
#include "app/runner/FrameLoop.h"
#include "app/runner/Options.h"
#include "app/web/WebPlatform.h"
#include "audio/SimpleHaptics.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/GameProgressManager.h"
#include "puzzle/PlayerRotator.h"
#include "ui/AboutScreen.h"
#include "ui/LevelCompleteScreen.h"
#include "ui/LevelSelectScreen.h"
#include "ui/Localization.h"
#include "ui/PauseScreen.h"
#include "ui/ScreenManager.h"
#include "ui/SettingsScreen.h"
#include "ui/StartScreen.h"

#include <nlohmann/json.hpp>

#include <GLES2/gl2.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace Vantage::Web {

namespace {

constexpr const char* CANVAS = "#canvas";

// The canvas's size in device pixels for the page's metrics.
std::pair<int, int> CanvasPixels(const PageMetrics& m) {
    return {std::max(1, static_cast<int>(std::lround(m.cssWidth * m.pixelRatio))),
            std::max(1, static_cast<int>(std::lround(m.cssHeight * m.pixelRatio)))};
}

// A size set again, even the same, makes the browser allocate the canvas's buffers anew: only a change.
void SetCanvasSize(int w, int h) {
    int now[2] = {0, 0};
    if (emscripten_get_canvas_element_size(CANVAS, &now[0], &now[1]) != EMSCRIPTEN_RESULT_SUCCESS ||
        now[0] != w || now[1] != h)
        emscripten_set_canvas_element_size(CANVAS, w, h);
}

// The page: a WebGL canvas at the device pixel ratio with the safe area's insets, touches and the mouse
// as input (the browser's callbacks, between frames), visibility as pause, the page's sound and its
// storage. The loop runs at the display's rate (one frame per animation frame, its real duration); with
// --headless it steps fixed frames of 1/fps instead, about 12 ms of them per animation frame, and draws
// once: runs repeat exactly, as in the headless runner.
class Page final : public Platform {
public:
    explicit Page(const Options& options)
        : m_headless(options.headless), m_renderer(MakeTextRasterizer(), true) {
        if (!m_headless)
            m_renderer.SetNewTextsPerDraw(FIRST_PICTURE_TEXTS_PER_FRAME);
    }

    Pacing FramePacing() const override { return m_headless ? Pacing{true, 12.0} : Pacing{false, 0}; }
    double Now() const override { return emscripten_get_now() / 1000.0; }

    void Attach(Engine::World& world) override {
        Engine::AudioSystem::Of(world).SetSink([](std::span<const float> frames) { QueueSound(frames); });
        Engine::Application::SetTargetFrameRate(60);
    }
    void Detach(Engine::World& world) override { Engine::AudioSystem::Of(world).SetSink(nullptr); }
    // The events themselves arrive through the browser's callbacks; each frame follows the page's size.
    void PollEvents(FrameLoop& loop) override { Resize(loop.Input()); }
    // The canvas at the page's size in device pixels (a new size makes the browser allocate new
    // buffers: done once at start-up before the game is built, and again only when the page changes).
    void SizeCanvas() {
        m_metrics = Metrics();
        const auto [w, h] = CanvasPixels(m_metrics);
        if (w != m_width || h != m_height) {
            m_width = w;
            m_height = h;
            SetCanvasSize(w, h);
        }
    }
    // The shaders' results, a program a call (each one's compile waits in the driver until asked for),
    // then the canvas's size; true once done.
    bool FinishSetUpPart() {
        if (!m_renderer.FinishSetUpPart())
            return false;
        SizeCanvas();
        return true;
    }
    void Present(Engine::World& world, const FrameInfo& frame) override {
        if (frame.last) // no later frame: the picture is made whole now
            m_renderer.SetNewTextsPerDraw(-1);
        else if (m_drawn == 0 && !m_pending) {
            m_pending = true; // from the next animation frame on: this one built the game's first step
            return;
        }
        Draw(world);
    }
    // The game's first picture is drawn over as many animation frames as its texts take (a few texts
    // rasterised a frame); meanwhile the game does not step and the painted start stays on the screen,
    // which goes only once a frame is complete.
    bool FirstPicturePending() const { return m_pending; }
    void Draw(Engine::World& world) {
        m_renderer.Draw(world, m_width, m_height);
        m_pending = m_drawn == 0 && m_renderer.TextsDeferred();
        if (m_pending)
            return;
        if (m_drawn == 0)
            m_renderer.SetNewTextsPerDraw(-1);
        ReportState("frame", static_cast<int>(++m_drawn));
    }
    void StorageSaved() override { SyncDataFolder(); }
    // Written and copied to the browser's storage before the page may go.
    bool SavesOnPause() const override { return true; }
    void Finished(int exitCode) override { ReportState("exit", exitCode); }

    // Touch ids from the browser are small numbers.
    void Touch(FrameLoop& loop, int type, const EmscriptenTouchEvent& e) {
        const TouchPhase phase = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? TouchPhase::Began
                                 : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? TouchPhase::Moved
                                                                      : TouchPhase::Ended;
        for (int i = 0; i < e.numTouches; ++i) {
            const EmscriptenTouchPoint& t = e.touches[i];
            if (t.isChanged)
                loop.Pointer().Finger(phase, static_cast<std::uint64_t>(t.identifier),
                                      ToPixels(t.targetX, t.targetY));
        }
    }

    void Mouse(FrameLoop& loop, int type, const EmscriptenMouseEvent& e) {
        const Engine::Vec2 p = ToPixels(e.targetX, e.targetY);
        if ((type == EMSCRIPTEN_EVENT_MOUSEDOWN || type == EMSCRIPTEN_EVENT_MOUSEUP) && e.button == 0)
            loop.Pointer().MouseButton(type == EMSCRIPTEN_EVENT_MOUSEDOWN, p);
        else
            loop.Pointer().MouseMoved(p);
    }

    // What a player sees, for the page's tests (a tester reads the screen; it never changes the game):
    // the top screen, its buttons and texts, the puzzle's view against its target, the level number.
    // Rectangles in CSS pixels from the page's top-left.
    std::string Probe(FrameLoop& loop) {
        using nlohmann::json;
        Engine::World& world = loop.World();
        const double r = m_metrics.pixelRatio > 0 ? m_metrics.pixelRatio : 1;
        const auto css = [&](const Engine::Rect& rect) {
            return json{{"x", rect.x / r},
                        {"y", (m_height - rect.y - rect.height) / r},
                        {"w", rect.width / r},
                        {"h", rect.height / r}};
        };
        json out;
        out["frames"] = m_drawn;
        out["paused"] = loop.Paused();
        out["time"] = world.Time();
        out["safeArea"] = css(loop.Input().SafeArea());
        out["level"] = Engine::Prefs::GetInt(GVGameplay::GameProgressManager::LEVEL_KEY, 0);
        const UI::ScreenManager* screens = UI::ScreenManager::Registered();
        UI::Screen* top = screens ? screens->GetCurrentScreen() : nullptr;
        out["screen"] = !top || !top->Owner().ActiveInHierarchy()            ? "none"
                        : dynamic_cast<StartScreen*>(top) != nullptr         ? "start"
                        : dynamic_cast<LevelCompleteScreen*>(top) != nullptr ? "complete"
                        : dynamic_cast<PauseScreen*>(top) != nullptr         ? "pause"
                        : dynamic_cast<SettingsScreen*>(top) != nullptr      ? "settings"
                        : dynamic_cast<AboutScreen*>(top) != nullptr         ? "about"
                        : dynamic_cast<LevelSelectScreen*>(top) != nullptr   ? "levels"
                                                                             : "other";
        json buttons = json::array(), texts = json::array();
        if (top && top->Owner().ActiveInHierarchy()) {
            for (Engine::Button* b : top->Owner().GetComponentsInChildren<Engine::Button>(false))
                if (const auto* rt = b->Owner().GetComponent<Engine::RectTransform>();
                    rt && b->IsInteractable())
                    buttons.push_back(css(rt->ScreenRect()));
        }
        for (Engine::Text* t : world.FindComponents<Engine::Text>()) {
            const auto* rt = t->Owner().GetComponent<Engine::RectTransform>();
            if (!rt || !t->IsActiveAndEnabled() || !t->Owner().ActiveInHierarchy())
                continue;
            const Engine::Canvas* canvas = rt->RootCanvas();
            const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
            json e = css(rt->ScreenRect());
            e["text"] = t->m_text;
            e["px"] = static_cast<int>(static_cast<float>(t->m_fontSize) * scale);
            texts.push_back(e);
        }
        out["buttons"] = buttons;
        out["texts"] = texts;
        out["puzzle"] = nullptr;
        for (PlayerRotator* p : world.FindComponents<PlayerRotator>()) {
            if (!p->TakingInput())
                continue;
            const Engine::Vec3 e = p->Owner().Rotation().EulerAngles();
            const Engine::Vec3 target = p->CurrentTarget();
            const Engine::Rigidbody* body = p->m_rotatingParentRB.Get();
            Engine::Vec2 at{static_cast<float>(m_width) / 2, static_cast<float>(m_height) / 2};
            if (const Engine::Camera* camera = Engine::Camera::Main()) {
                const Engine::Vec3 s = camera->WorldToScreenPoint(p->Owner().Position());
                if (std::isfinite(s.x) && std::isfinite(s.y))
                    at = {s.x, s.y};
            }
            out["puzzle"] = json{{"stage", p->CurrentStage()},
                                 {"view", {PlayerRotator::Wrap(e.x), PlayerRotator::Wrap(e.y)}},
                                 {"target", {target.x, target.y}},
                                 {"range", p->m_acceptableRange},
                                 {"lock", {p->m_lockXCompletely, p->m_lockYCompletely}},
                                 {"yClamp", p->m_cameraYClamp},
                                 {"spin", body ? body->AngularVelocity().Magnitude() : 0.0f},
                                 {"snapSpin", p->m_minSpeedBeforeSnap},
                                 {"at", {at.x / r, (m_height - at.y) / r}}};
            break;
        }
        return out.dump();
    }

private:
    // CSS pixels from the canvas's top-left to drawing pixels from its bottom-left.
    Engine::Vec2 ToPixels(double x, double y) const {
        const double ratio = m_metrics.pixelRatio;
        return {static_cast<float>(x * ratio), static_cast<float>(m_height - y * ratio)};
    }

    // The canvas follows the page at the device pixel ratio; the safe area follows the insets.
    void Resize(Engine::InputState& input) {
        SizeCanvas();
        const int w = m_width, h = m_height;
        input.SetScreenSize(w, h);
        const double r = m_metrics.pixelRatio;
        const float left = static_cast<float>(m_metrics.insetLeft * r);
        const float bottom = static_cast<float>(m_metrics.insetBottom * r);
        const float right = static_cast<float>(m_metrics.insetRight * r);
        const float top = static_cast<float>(m_metrics.insetTop * r);
        const float sw = std::max(1.0f, static_cast<float>(w) - left - right);
        const float sh = std::max(1.0f, static_cast<float>(h) - top - bottom);
        input.SetSafeArea(Engine::Rect(left, bottom, sw, sh));
    }

    static constexpr int FIRST_PICTURE_TEXTS_PER_FRAME = 1;

    bool m_headless;
    bool m_pending = false;
    Render::WorldRenderer m_renderer;
    PageMetrics m_metrics;
    int m_width = 0, m_height = 0;
    long long m_drawn = 0;
};

// Both live as long as the page.
Page* s_page = nullptr;
FrameLoop* s_loop = nullptr;
std::string s_probe;

void Fail(const char* what) {
    std::cerr << "vantage: " << what << "\n";
    ReportState("failed", 1);
    emscripten_cancel_main_loop();
}

bool OpenGl();

// The start, one part an animation frame so that the page answers between them (the painted start
// stays on the screen meanwhile): the canvas sized and its WebGL context made at that size (the
// buffers allocated once); the renderer, its shaders handed to the driver; their results; then the
// game, which the frame loop builds one part a frame (Game::Prepare) before its first step.
Options s_options;
int s_startPart = 0;

bool StartPart() {
    switch (s_startPart++) {
    case 0: {
        const auto [w, h] = CanvasPixels(Metrics());
        SetCanvasSize(w, h);
        if (!OpenGl()) {
            std::cerr << "vantage: this browser offers no WebGL\n";
            ReportState("failed", 1);
            emscripten_cancel_main_loop();
            return false;
        }
        return true;
    }
    case 1:
        s_page = new Page(s_options);
        return true;
    case 2:
        if (!s_page->FinishSetUpPart())
            s_startPart = 2; // the next program's in the next frame
        return true;
    default: {
        s_loop = new FrameLoop(*s_page, s_options, Game::Staged{});
        EmscriptenVisibilityChangeEvent visibility;
        if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS && visibility.hidden)
            s_loop->SetPaused(true);
        return true;
    }
    }
}

// The game built and attached: the input may reach it, once a step begun in parts is over.
bool Running() {
    if (s_loop == nullptr || !s_loop->Ready())
        return false;
    try {
        s_loop->CompleteFrame();
    } catch (const std::exception& e) {
        Fail(e.what());
        return false;
    }
    return true;
}

void OnAnimationFrame() {
    try {
        if (!s_loop) {
            StartPart();
            return;
        }
        if (s_page->FirstPicturePending()) {
            s_page->Draw(s_loop->World());
            // The frames spent making the first picture, with nothing of the game on the screen, are
            // not game time: the start screen's first moves are seen from their start.
            if (!s_page->FirstPicturePending())
                s_loop->RestartClock();
            return;
        }
        const bool built = s_loop->Ready();
        if (!s_loop->Frame()) {
            s_loop->Finish();
            emscripten_cancel_main_loop();
        }
        if (!built && s_loop->Ready())
            ReportLanguage(UI::Localization::Current());
    } catch (const std::exception& e) {
        Fail(e.what());
    }
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
    if (Running())
        s_page->Touch(*s_loop, type, *e);
    return EM_TRUE; // no scrolling, zooming or mouse events made up from the touch
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
    if (Running())
        s_page->Mouse(*s_loop, type, *e);
    return EM_TRUE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (s_loop) {
        try {
            s_loop->SetPaused(e->hidden);
        } catch (const std::exception& ex) {
            Fail(ex.what());
        }
    }
    return EM_FALSE;
}

// A keyboard (a desktop browser, a phone's keyboard): the keys the game reads, to the input layer.
EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    if (!Running())
        return EM_FALSE;
    const std::string key = e->key;
    Engine::Key mapped;
    if (key == "Escape")
        mapped = Engine::Key::Escape;
    else if (key == "Enter")
        mapped = Engine::Key::Enter;
    else if (key == " ")
        mapped = Engine::Key::Space;
    else if (key == "Tab")
        mapped = Engine::Key::Tab;
    else if (key == "ArrowLeft")
        mapped = Engine::Key::Left;
    else if (key == "ArrowRight")
        mapped = Engine::Key::Right;
    else if (key == "ArrowUp")
        mapped = Engine::Key::Up;
    else if (key == "ArrowDown")
        mapped = Engine::Key::Down;
    else
        return EM_FALSE; // the browser's own keys stay the browser's
    s_loop->Input().SetKey(mapped, type == EMSCRIPTEN_EVENT_KEYDOWN);
    return EM_TRUE; // no scrolling, no focus moving through the page
}

// Haptics: the browser's vibration where it has one.
void InstallVibration() {
    GVGameplay::SimpleHaptics::SetBackend(CanVibrate, [](GVGameplay::SimpleHaptics::Type type) {
        using Type = GVGameplay::SimpleHaptics::Type;
        const int ms = type == Type::SELECTION || type == Type::LIGHT ? 10
                       : type == Type::MEDIUM || type == Type::BURST  ? 20
                                                                      : 35;
        Vibrate(ms);
    });
}

bool OpenGl() {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    // Multisampling only where a canvas pixel is large: from two device pixels per CSS pixel up, the
    // edges are fine enough without it (the browser's scaling to the screen softens them further), and
    // a phone without a GPU to spare draws a frame in little more than half the time.
    attributes.antialias = Metrics().pixelRatio < 2 ? EM_TRUE : EM_FALSE;
    attributes.majorVersion = 1;
    attributes.preserveDrawingBuffer = EM_FALSE; // the browser may swap buffers: faster on phones
    // The renderer uses WebGL 1 as it is: no extension is asked for (each one asked costs a round trip
    // to the GPU at start-up).
    attributes.enableExtensionsByDefault = EM_FALSE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(CANVAS, &attributes);
    if (context <= 0)
        return false;
    emscripten_webgl_make_context_current(context);
    return true;
}

} // namespace

} // namespace Vantage::Web

// Read by the page's tests through window.VantagePage.probe().
extern "C" EMSCRIPTEN_KEEPALIVE const char* vantage_probe() {
    using namespace Vantage::Web;
    if (!Running())
        return "null";
    try {
        s_probe = s_page->Probe(*s_loop);
    } catch (const std::exception&) {
        s_probe = "null";
    }
    return s_probe.c_str();
}

int main() {
    using namespace Vantage;
    Options options;
    try {
        options = ParseOptions(Web::PageArguments());
    } catch (const UsageError& e) {
        std::cerr << "vantage: " << e.what() << " -- " << UsageLine() << "\n";
        Web::ReportState("failed", 2);
        return 0;
    }
    if (options.quiet)
        Engine::Log::SetConsoleEnabled(false);
    if (!options.dataDir)
        options.dataDir = "/data";
    if (options.assetsDir.empty())
        options.assetsDir = "/assets";
    Web::InstallVibration();
    // The browser's reduced-motion preference is the default of the game's setting; fullscreen where
    // the browser allows it; the screen kept awake while a level is played.
    Engine::Application::SetPrefersReducedMotion(Web::PrefersReducedMotion());
    if (Web::CanFullscreen())
        Engine::Application::SetFullscreenHandler(Web::IsFullscreen, Web::SetFullscreen);
    Engine::Application::SetScreenAwakeHandler(Web::KeepAwake);
    Engine::Application::SetPreferredLanguages(Web::PreferredLanguages());
    UI::Localization::SetLanguageListener([](const std::string& code) { Web::ReportLanguage(code); });
    Web::s_options = options;
    emscripten_set_touchstart_callback(Web::CANVAS, nullptr, EM_FALSE, Web::OnTouch);
    emscripten_set_touchmove_callback(Web::CANVAS, nullptr, EM_FALSE, Web::OnTouch);
    emscripten_set_touchend_callback(Web::CANVAS, nullptr, EM_FALSE, Web::OnTouch);
    emscripten_set_touchcancel_callback(Web::CANVAS, nullptr, EM_FALSE, Web::OnTouch);
    emscripten_set_mousedown_callback(Web::CANVAS, nullptr, EM_FALSE, Web::OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, Web::OnMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, Web::OnMouse);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, Web::OnVisibility);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, Web::OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, Web::OnKey);
    emscripten_set_main_loop(Web::OnAnimationFrame, 0, 0);
    return 0;
}
