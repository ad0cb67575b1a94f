#include "app/desktop/DesktopPlayer.h"

#include "app/desktop/FrameTimes.h"
#include "app/desktop/MsaaTarget.h"
#include "app/desktop/Screenshot.h"
#include "app/desktop/SdlTextRasterizer.h"
#include "app/render/WorldRenderer.h"
#include "app/runner/FrameLoop.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/platform/QuitSignals.h"

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace Vantage {

bool DisplayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

namespace {

// FILE's name with the frame's number before its extension: shot.png, 520 -> shot_000520.png.
std::string NumberedShot(const std::string& file, long long frame) {
    const std::filesystem::path p(file);
    char number[32];
    std::snprintf(number, sizeof number, "_%06lld", frame);
    return (p.parent_path() / (p.stem().string() + number + p.extension().string())).string();
}

struct SdlSession {
    SdlSession() {
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0"); // fingers arrive as touches, not as a mouse too
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
        // SIGINT and SIGTERM are ours (as is SIGHUP): the run ends at the next frame and saves, exactly
        // as when the window is closed.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            throw std::runtime_error(std::string("cannot open the display: ") + SDL_GetError());
    }
    ~SdlSession() { SDL_Quit(); }
};

// Converts window coordinates (origin top-left, points) to screen pixels (origin bottom-left).
Engine::Vec2 ToPixels(SDL_Window* window, float x, float y) {
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    const float px = x * static_cast<float>(dw) / static_cast<float>(std::max(ww, 1));
    const float py =
        static_cast<float>(dh) - y * static_cast<float>(dh) / static_cast<float>(std::max(wh, 1));
    return {px, py};
}

// The sound device: the world's software mixer queues its frames here. With no device the game goes on
// silent and says so once.
class SoundOut {
public:
    explicit SoundOut(Engine::World& world) : m_world(&world) {
        if (!SoundHardwareLikely()) {
            Engine::Log::Warning(
                "No audio device: the game goes on silent (no sound card or sound server found)");
            return;
        }
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Engine::Log::Warning(std::string("No audio device: the game goes on silent (") + SDL_GetError() +
                                 ")");
            return;
        }
        SDL_AudioSpec want{}, have{};
        want.freq = 44100;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 1024;
        m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (m_device == 0) {
            Engine::Log::Warning(std::string("No audio device: the game goes on silent (") + SDL_GetError() +
                                 ")");
            return;
        }
        SDL_PauseAudioDevice(m_device, 0);
        Engine::AudioSystem::Of(world).SetSink([this](std::span<const float> frames) {
            // Keep the queue short so that sound follows the game closely; drop what would lag.
            if (SDL_GetQueuedAudioSize(m_device) > 44100 * 2 * sizeof(float) / 5)
                return;
            m_buffer.assign(frames.begin(), frames.end());
            for (float& f : m_buffer)
                f = std::clamp(f, -1.0f, 1.0f);
            SDL_QueueAudio(m_device, m_buffer.data(), static_cast<Uint32>(m_buffer.size() * sizeof(float)));
        });
    }
    ~SoundOut() {
        if (m_device) {
            Engine::AudioSystem::Of(*m_world).SetSink(nullptr);
            SDL_CloseAudioDevice(m_device);
        }
    }

private:
    // Asking the sound libraries on a machine without sound makes them print errors of their own; look
    // first. An explicit SDL_AUDIODRIVER is always tried.
    static bool SoundHardwareLikely() {
        if (std::getenv("SDL_AUDIODRIVER"))
            return true;
        std::error_code ec;
        if (std::filesystem::exists("/dev/snd", ec))
            return true;
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        return runtime && (std::filesystem::exists(std::filesystem::path(runtime) / "pulse", ec) ||
                           std::filesystem::exists(std::filesystem::path(runtime) / "pipewire-0", ec));
    }

    Engine::World* m_world;
    SDL_AudioDeviceID m_device = 0;
    std::vector<float> m_buffer;
};

// The window: an OpenGL ES 2 context (with smooth edges where the driver offers them), mouse and touch
// as input, focus loss as pause, the sound device, vsync or a sleep to the target frame rate, and the
// screenshot and frame times of the last frame.
class DesktopPlatform final : public Platform {
public:
    explicit DesktopPlatform(const Options& options)
        : m_options(options), m_unpaced(options.unthrottled || !options.screenshot.empty()) {
        FitToDisplay();
        // Smooth edges, where the driver offers them (else, silently, without): with OpenGL ES 3 the frame
        // is drawn into a multisampled framebuffer of our own and resolved into a plain window; an ES 2
        // context asks for a multisampled window instead.
        if (!Open(0))
            throw std::runtime_error(std::string("cannot open a window with an OpenGL ES 2 context: ") +
                                     SDL_GetError());
        m_msaa = std::make_unique<Desktop::MsaaTarget>(&SDL_GL_GetProcAddress, MSAA_SAMPLES);
        if (!m_msaa->Available()) {
            m_msaa.reset();
            Close();
            if (!Open(MSAA_SAMPLES) && !Open(0))
                throw std::runtime_error(std::string("cannot open a window with an OpenGL ES 2 context: ") +
                                         SDL_GetError());
        }
        SDL_GL_SetSwapInterval(m_unpaced ? 0 : 1);
        SDL_GL_GetDrawableSize(m_window, &m_firstWidth, &m_firstHeight);
        m_renderer = std::make_unique<Render::WorldRenderer>(Desktop::MakeTextRasterizer());
    }
    ~DesktopPlatform() override {
        m_renderer.reset(); // its programs and buffers go with the context
        m_msaa.reset();
        Close();
    }

    // Screenshots and benchmarks run as fast as the machine draws, one fixed game step a frame.
    Pacing FramePacing() const override { return Pacing{m_unpaced, 0}; }
    double Now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    void Attach(Engine::World& world) override {
        m_sound.emplace(world);
        Engine::Application::SetTargetFrameRate(60);
        // The settings' fullscreen row switches the window as F11 does.
        Engine::Application::SetFullscreenHandler([this] { return IsFullscreen(); },
                                                  [this](bool on) { SetFullscreen(on); });
    }
    void Detach(Engine::World&) override {
        Engine::Application::SetFullscreenHandler(nullptr, nullptr);
        m_sound.reset();
    }

    void PollEvents(FrameLoop& loop) override {
        SDL_GL_GetDrawableSize(m_window, &m_width, &m_height);
        if (m_width > 0 && m_height > 0)
            loop.Input().SetScreenSize(m_width, m_height);
        SDL_Event e;
        while (SDL_PollEvent(&e))
            Handle(loop, e);
    }

    void Present(Engine::World& world, const FrameInfo& frame) override {
        m_times.BeginDrawing();
        const bool multisampled = m_msaa && m_msaa->Begin(m_width, m_height);
        m_renderer->Draw(world, m_width, m_height);
        if (multisampled)
            m_msaa->End();
        if (m_options.benchFrames) {
            glFinish(); // the picture is really drawn, not only queued
            m_times.EndDrawing();
        }
        if (m_options.screenshotFrom && frame.frame >= *m_options.screenshotFrom &&
            Engine::QuitSignals::Received() == 0)
            Desktop::WriteScreenshot(NumberedShot(m_options.screenshot, frame.frame), m_width, m_height);
        if (frame.last && !m_options.screenshot.empty() && Engine::QuitSignals::Received() == 0)
            Desktop::WriteScreenshot(m_options.screenshot, m_width, m_height);
        SDL_GL_SwapWindow(m_window);
        m_times.Presented();
        // Keep to the target frame rate when the swap does not wait for the display. Unpaced runs
        // (screenshots, benchmarks) go as fast as they can, but a paused window always waits: nothing moves.
        const int target = std::max(
            1, Engine::Application::TargetFrameRate() > 0 ? Engine::Application::TargetFrameRate() : 60);
        const double spent = Now() - frame.startedAt;
        const double budget = 1.0 / target;
        if ((!m_unpaced || frame.paused) && spent < budget)
            std::this_thread::sleep_for(std::chrono::duration<double>(budget - spent));
    }

    void Finished(int) override {
        if (!m_options.benchFrames)
            return;
        m_times.Print(m_firstWidth, m_firstHeight, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        const auto& st = m_renderer->LastStats();
        std::printf("last frame: %d draw calls, %d clears, backdrops %d as clear and %d flat; "
                    "%d walks of the world\n",
                    st.drawCalls, st.clears, st.backdropsAsClear, st.backdropsUnlit, st.rescans);
    }

private:
    // The window is no larger than the display's usable area: a size asked beyond it is scaled down to
    // fit, keeping its shape (what no screen shows costs memory all the same, about 12 bytes a pixel).
    void FitToDisplay() {
        m_windowWidth = m_options.windowWidth;
        m_windowHeight = m_options.windowHeight;
        SDL_Rect usable{};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
            return;
        const double scale = std::min({1.0, static_cast<double>(usable.w) / m_windowWidth,
                                       static_cast<double>(usable.h) / m_windowHeight});
        if (scale >= 1.0)
            return;
        m_windowWidth = std::max(1, static_cast<int>(m_windowWidth * scale));
        m_windowHeight = std::max(1, static_cast<int>(m_windowHeight * scale));
        Engine::Log::Warning("--size " + std::to_string(m_options.windowWidth) + "x" +
                             std::to_string(m_options.windowHeight) + " is larger than the display (" +
                             std::to_string(usable.w) + "x" + std::to_string(usable.h) + "): the window is " +
                             std::to_string(m_windowWidth) + "x" + std::to_string(m_windowHeight));
    }

    bool Open(int samples) {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        m_window = SDL_CreateWindow("Vantage", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, m_windowWidth,
                                    m_windowHeight,
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        m_context = m_window ? SDL_GL_CreateContext(m_window) : nullptr;
        if (m_window && !m_context) {
            SDL_DestroyWindow(m_window);
            m_window = nullptr;
        }
        return m_context != nullptr;
    }
    void Close() {
        if (m_context)
            SDL_GL_DeleteContext(m_context);
        if (m_window)
            SDL_DestroyWindow(m_window);
        m_window = nullptr;
        m_context = nullptr;
    }

    void Handle(FrameLoop& loop, const SDL_Event& e) {
        switch (e.type) {
        case SDL_QUIT:
            loop.RequestQuit();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                loop.SetPaused(true);
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                     e.window.event == SDL_WINDOWEVENT_RESTORED)
                loop.SetPaused(false);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            Key(loop, e.key);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT)
                loop.Pointer().MouseButton(
                    e.type == SDL_MOUSEBUTTONDOWN,
                    ToPixels(m_window, static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            loop.Pointer().MouseMoved(
                ToPixels(m_window, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const TouchPhase phase = e.type == SDL_FINGERDOWN     ? TouchPhase::Began
                                     : e.type == SDL_FINGERMOTION ? TouchPhase::Moved
                                                                  : TouchPhase::Ended;
            const Engine::Vec2 p{e.tfinger.x * static_cast<float>(m_width),
                                 (1 - e.tfinger.y) * static_cast<float>(m_height)};
            loop.Pointer().Finger(phase, static_cast<std::uint64_t>(e.tfinger.fingerId), p);
            break;
        }
        default:
            break;
        }
    }

    // F11 and Alt+Enter switch fullscreen here; the keys the game reads go to the input layer.
    void Key(FrameLoop& loop, const SDL_KeyboardEvent& key) {
        const bool down = key.type == SDL_KEYDOWN;
        const SDL_Keycode code = key.keysym.sym;
        const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
        if (code == SDLK_F11 || ((code == SDLK_RETURN || code == SDLK_KP_ENTER) && alt)) {
            if (down && !key.repeat)
                SetFullscreen(!IsFullscreen());
            return;
        }
        std::optional<Engine::Key> mapped;
        switch (code) {
        case SDLK_ESCAPE:
            mapped = Engine::Key::Escape;
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            mapped = Engine::Key::Enter;
            break;
        case SDLK_SPACE:
            mapped = Engine::Key::Space;
            break;
        case SDLK_TAB:
            mapped = Engine::Key::Tab;
            break;
        case SDLK_LEFT:
            mapped = Engine::Key::Left;
            break;
        case SDLK_RIGHT:
            mapped = Engine::Key::Right;
            break;
        case SDLK_UP:
            mapped = Engine::Key::Up;
            break;
        case SDLK_DOWN:
            mapped = Engine::Key::Down;
            break;
        default:
            break;
        }
        if (mapped)
            loop.Input().SetKey(*mapped, down);
    }

public:
    bool IsFullscreen() const {
        return m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    }
    void SetFullscreen(bool on) {
        if (m_window && SDL_SetWindowFullscreen(m_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
            Engine::Log::Warning(std::string("fullscreen cannot be switched: ") + SDL_GetError());
    }

private:
    const Options& m_options;
    const bool m_unpaced;
    Desktop::FrameTimes m_times; // from start-up: the first presented frame is measured from here
    SdlSession m_sdl;
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    std::unique_ptr<Desktop::MsaaTarget> m_msaa;
    std::unique_ptr<Render::WorldRenderer> m_renderer;
    std::optional<SoundOut> m_sound;
    int m_width = 0, m_height = 0, m_firstWidth = 0, m_firstHeight = 0;
    int m_windowWidth = 0, m_windowHeight = 0; // what is asked of the window (FitToDisplay)
};

} // namespace

int RunDesktop(const Options& options) {
    DesktopPlatform platform(options);
    FrameLoop loop(platform, options);
    return loop.Run();
}

} // namespace Vantage
