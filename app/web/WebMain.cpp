// vantage in the browser: the game of the desktop player around a WebGL canvas. The page's arguments
// are the command line; the data folder is /data (kept in the browser's storage, copied there after
// every save of the store), the assets are the packed /assets.
//
// The loop runs at the display's rate (one frame per animation frame, its real duration). With
// --headless it steps fixed frames of 1/fps instead, several per animation frame, and draws once:
// runs repeat exactly, as in the headless runner.
#include "app/headless/Game.h"
#include "app/headless/Options.h"
#include "app/headless/PlayDriver.h"
#include "app/render/WorldRenderer.h"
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
#include "ui/LevelCompleteScreen.h"
#include "ui/ScreenManager.h"
#include "ui/StartScreen.h"

#include <nlohmann/json.hpp>

#include <GLES2/gl2.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>

namespace Vantage::Web {

namespace {

constexpr const char* CANVAS = "#canvas";

class WebApp {
public:
    explicit WebApp(const Options& options)
        : m_options(options), m_game(options), m_driver(m_game.World(), m_options) {
        Engine::Prefs::Store().SetOnSaved([] { SyncDataFolder(); });
        Engine::AudioSystem::Of(m_game.World()).SetSink([](std::span<const float> frames) {
            QueueSound(frames);
        });
        Engine::Application::SetTargetFrameRate(60);
        m_last = emscripten_get_now();
    }

    Engine::World& World() { return m_game.World(); }

    // What a player sees, for the page's tests (a tester reads the screen; it never changes the game):
    // the top screen, its buttons and texts, the puzzle's view against its target, the level number.
    // Rectangles in CSS pixels from the page's top-left.
    std::string Probe() {
        using nlohmann::json;
        const double r = m_metrics.pixelRatio > 0 ? m_metrics.pixelRatio : 1;
        const auto css = [&](const Engine::Rect& rect) {
            return json{{"x", rect.x / r},
                        {"y", (m_height - rect.y - rect.height) / r},
                        {"w", rect.width / r},
                        {"h", rect.height / r}};
        };
        json out;
        out["frames"] = m_drawn;
        out["paused"] = m_paused;
        out["time"] = World().Time();
        out["safeArea"] = css(Input().SafeArea());
        out["level"] = Engine::Prefs::GetInt(GVGameplay::GameProgressManager::LEVEL_KEY, 0);
        const UI::ScreenManager* screens = UI::ScreenManager::Registered();
        UI::Screen* top = screens ? screens->GetCurrentScreen() : nullptr;
        out["screen"] = !top || !top->Owner().ActiveInHierarchy()            ? "none"
                        : dynamic_cast<StartScreen*>(top) != nullptr         ? "start"
                        : dynamic_cast<LevelCompleteScreen*>(top) != nullptr ? "complete"
                                                                             : "other";
        json buttons = json::array(), texts = json::array();
        if (top && top->Owner().ActiveInHierarchy()) {
            for (Engine::Button* b : top->Owner().GetComponentsInChildren<Engine::Button>(false))
                if (const auto* rt = b->Owner().GetComponent<Engine::RectTransform>();
                    rt && b->IsInteractable())
                    buttons.push_back(css(rt->ScreenRect()));
        }
        for (Engine::Text* t : World().FindComponents<Engine::Text>()) {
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
        for (PlayerRotator* p : World().FindComponents<PlayerRotator>()) {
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
    Engine::InputState& Input() { return World().Service<Engine::InputState>(); }

    // One animation frame; false once the game has ended.
    bool Frame() {
        Resize();
        const double now = emscripten_get_now();
        double dt = std::min((now - m_last) / 1000.0, 1.0 / 3.0); // a long stall is not a jump in time
        m_last = now;
        if (!m_paused) {
            if (m_options.headless) {
                // Fixed frames for about 12 ms of this animation frame, at least one.
                const double start = emscripten_get_now();
                do {
                    if (!Step(1.0 / m_options.fps))
                        break;
                } while (emscripten_get_now() - start < 12.0);
            } else {
                Step(dt);
            }
        }
        m_renderer.Draw(World(), m_width, m_height);
        ReportState("frame", static_cast<int>(++m_drawn));
        if (!m_driver.WantsFrame()) {
            m_game.Quit();
            ReportState("exit", m_driver.ExitCode());
            return false;
        }
        return true;
    }

    void SetPaused(bool paused) {
        if (paused == m_paused)
            return;
        m_paused = paused;
        World().SendApplicationPause(paused);
        if (paused)
            Engine::Prefs::Save(); // written and copied to the browser's storage before the page may go
        m_last = emscripten_get_now();
    }

    // Touch ids from the browser are small numbers; fingers are ids 1 and up, the mouse is touch 0.
    void Touch(int type, const EmscriptenTouchEvent& e) {
        const double ratio = m_metrics.pixelRatio;
        for (int i = 0; i < e.numTouches; ++i) {
            const EmscriptenTouchPoint& t = e.touches[i];
            if (!t.isChanged)
                continue;
            const int id = 1 + static_cast<int>(static_cast<unsigned long>(t.identifier) % 1000);
            const Engine::Vec2 p = ToPixels(t.targetX, t.targetY, ratio);
            try {
                if (type == EMSCRIPTEN_EVENT_TOUCHSTART)
                    Input().BeginTouch(id, p);
                else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE)
                    Input().MoveTouch(id, p);
                else
                    Input().EndTouch(id);
            } catch (const std::invalid_argument&) {
                // a finger the browser reported twice or never began: ignore it
            }
        }
    }

    void Mouse(int type, const EmscriptenMouseEvent& e) {
        const Engine::Vec2 p = ToPixels(e.targetX, e.targetY, m_metrics.pixelRatio);
        Engine::InputState& input = Input();
        input.SetPointer(p);
        if (type == EMSCRIPTEN_EVENT_MOUSEDOWN && e.button == 0 && !m_mouseDown) {
            m_mouseDown = true;
            input.BeginTouch(0, p);
            input.SetButton(true);
        } else if (type == EMSCRIPTEN_EVENT_MOUSEUP && e.button == 0 && m_mouseDown) {
            m_mouseDown = false;
            input.EndTouch(0);
            input.SetButton(false);
        } else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE && m_mouseDown) {
            input.MoveTouch(0, p);
        }
    }

private:
    bool Step(double dt) {
        if (!m_driver.WantsFrame())
            return false;
        m_driver.BeforeFrame(dt);
        m_game.Step(dt);
        m_driver.AfterFrame();
        return true;
    }

    // CSS pixels from the canvas's top-left to drawing pixels from its bottom-left.
    Engine::Vec2 ToPixels(double x, double y, double ratio) const {
        return {static_cast<float>(x * ratio), static_cast<float>(m_height - y * ratio)};
    }

    // The canvas follows the page at the device pixel ratio; the safe area follows the insets.
    void Resize() {
        m_metrics = Metrics();
        const int w = std::max(1, static_cast<int>(std::lround(m_metrics.cssWidth * m_metrics.pixelRatio)));
        const int h = std::max(1, static_cast<int>(std::lround(m_metrics.cssHeight * m_metrics.pixelRatio)));
        if (w != m_width || h != m_height) {
            m_width = w;
            m_height = h;
            emscripten_set_canvas_element_size(CANVAS, w, h);
        }
        Engine::InputState& input = Input();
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

    Options m_options;
    Game m_game;
    PlayDriver m_driver;
    Desktop::WorldRenderer m_renderer;
    PageMetrics m_metrics;
    int m_width = 0, m_height = 0;
    double m_last = 0;
    long long m_drawn = 0;
    bool m_paused = false, m_mouseDown = false;
};

WebApp* s_app = nullptr;
std::string s_probe;

void Fail(const char* what) {
    std::cerr << "vantage: " << what << "\n";
    ReportState("failed", 1);
    emscripten_cancel_main_loop();
}

void OnAnimationFrame() {
    if (!s_app)
        return;
    try {
        if (!s_app->Frame())
            emscripten_cancel_main_loop();
    } catch (const std::exception& e) {
        Fail(e.what());
    }
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
    if (s_app)
        s_app->Touch(type, *e);
    return EM_TRUE; // no scrolling, zooming or mouse events made up from the touch
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
    if (s_app)
        s_app->Mouse(type, *e);
    return EM_TRUE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (s_app) {
        try {
            s_app->SetPaused(e->hidden);
        } catch (const std::exception& ex) {
            Fail(ex.what());
        }
    }
    return EM_FALSE;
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
    attributes.antialias = EM_TRUE;
    attributes.majorVersion = 1;
    attributes.preserveDrawingBuffer = EM_FALSE; // the browser may swap buffers: faster on phones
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
    if (!s_app)
        return "null";
    try {
        s_probe = s_app->Probe();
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
    if (!Web::OpenGl()) {
        std::cerr << "vantage: this browser offers no WebGL\n";
        Web::ReportState("failed", 1);
        return 0;
    }
    Web::InstallVibration();
    try {
        Web::s_app = new Web::WebApp(options); // lives as long as the page
    } catch (const std::exception& e) {
        std::cerr << "vantage: " << e.what() << "\n";
        Web::ReportState("failed", 1);
        return 0;
    }
    emscripten_set_touchstart_callback(Web::CANVAS, nullptr, EM_FALSE, Web::OnTouch);
    emscripten_set_touchmove_callback(Web::CANVAS, nullptr, EM_FALSE, Web::OnTouch);
    emscripten_set_touchend_callback(Web::CANVAS, nullptr, EM_FALSE, Web::OnTouch);
    emscripten_set_touchcancel_callback(Web::CANVAS, nullptr, EM_FALSE, Web::OnTouch);
    emscripten_set_mousedown_callback(Web::CANVAS, nullptr, EM_FALSE, Web::OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, Web::OnMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, Web::OnMouse);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, Web::OnVisibility);
    emscripten_set_main_loop(Web::OnAnimationFrame, 0, 0);
    return 0;
}
