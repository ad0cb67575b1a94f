#include "app/desktop/DesktopPlayer.h"

#include "app/desktop/FrameTimes.h"
#include "app/desktop/MsaaTarget.h"
#include "app/desktop/Screenshot.h"
#include "app/headless/Game.h"
#include "app/headless/PlayDriver.h"
#include "app/render/WorldRenderer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/platform/QuitSignals.h"

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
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

// FILE's name with the frame's number before its extension: shot.png, 520 -> shot_000520.png.
std::string NumberedShot(const std::string& file, long long frame) {
    const std::filesystem::path p(file);
    char number[32];
    std::snprintf(number, sizeof number, "_%06lld", frame);
    return (p.parent_path() / (p.stem().string() + number + p.extension().string())).string();
}

} // namespace

int RunDesktop(const Options& options) {
    Desktop::FrameTimes times;
    // Screenshots and benchmarks run as fast as the machine draws, one fixed game step a frame.
    const bool unpaced = options.unthrottled || !options.screenshot.empty();
    SdlSession sdl;
    // Smooth edges, where the driver offers them (else, silently, without): with OpenGL ES 3 the frame
    // is drawn into a multisampled framebuffer of our own and resolved into a plain window; an ES 2
    // context asks for a multisampled window instead.
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    auto open = [&](int samples) {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        window = SDL_CreateWindow("Vantage", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  options.windowWidth, options.windowHeight,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        context = window ? SDL_GL_CreateContext(window) : nullptr;
        if (window && !context) {
            SDL_DestroyWindow(window);
            window = nullptr;
        }
        return context != nullptr;
    };
    auto close = [&] {
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        window = nullptr;
        context = nullptr;
    };
    if (!open(0))
        throw std::runtime_error(std::string("cannot open a window with an OpenGL ES 2 context: ") +
                                 SDL_GetError());
    auto msaa = std::make_unique<Desktop::MsaaTarget>(&SDL_GL_GetProcAddress, MSAA_SAMPLES);
    if (!msaa->Available()) {
        msaa.reset();
        close();
        if (!open(MSAA_SAMPLES) && !open(0))
            throw std::runtime_error(std::string("cannot open a window with an OpenGL ES 2 context: ") +
                                     SDL_GetError());
    }
    SDL_GL_SetSwapInterval(unpaced ? 0 : 1);

    int exitCode = 0;
    Engine::QuitSignals::Install();
    {
        Game game(options);
        Desktop::WorldRenderer renderer;
        Engine::World& world = game.World();
        SoundOut sound(world);
        PlayDriver driver(world, options);
        int dw0 = 0, dh0 = 0;
        SDL_GL_GetDrawableSize(window, &dw0, &dh0);
        Engine::Application::SetTargetFrameRate(60);

        bool running = true, paused = false, mouseDown = false;
        auto last = std::chrono::steady_clock::now();
        while (running) {
            int dw = 0, dh = 0;
            SDL_GL_GetDrawableSize(window, &dw, &dh);
            Engine::InputState& input = world.Service<Engine::InputState>();
            if (dw > 0 && dh > 0)
                input.SetScreenSize(dw, dh);
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                switch (e.type) {
                case SDL_QUIT:
                    running = false;
                    break;
                case SDL_WINDOWEVENT: {
                    const bool away = e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                                      e.window.event == SDL_WINDOWEVENT_MINIMIZED;
                    const bool back = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                                      e.window.event == SDL_WINDOWEVENT_RESTORED;
                    if (away && !paused) {
                        paused = true;
                        world.SendApplicationPause(true);
                    } else if (back && paused) {
                        paused = false;
                        world.SendApplicationPause(false);
                    }
                    break;
                }
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.button == SDL_BUTTON_LEFT && !mouseDown) {
                        mouseDown = true;
                        const auto p =
                            ToPixels(window, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                        input.SetPointer(p);
                        input.BeginTouch(0, p);
                        input.SetButton(true);
                    }
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.button == SDL_BUTTON_LEFT && mouseDown) {
                        mouseDown = false;
                        input.EndTouch(0);
                        input.SetButton(false);
                    }
                    break;
                case SDL_MOUSEMOTION: {
                    const auto p =
                        ToPixels(window, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                    input.SetPointer(p);
                    if (mouseDown)
                        input.MoveTouch(0, p);
                    break;
                }
                case SDL_FINGERDOWN:
                case SDL_FINGERMOTION:
                case SDL_FINGERUP: {
                    // Fingers are ids 1 and up; the mouse is touch 0.
                    const int id = 1 + static_cast<int>(e.tfinger.fingerId % 1000);
                    const Engine::Vec2 p{e.tfinger.x * static_cast<float>(dw),
                                         (1 - e.tfinger.y) * static_cast<float>(dh)};
                    try {
                        if (e.type == SDL_FINGERDOWN)
                            input.BeginTouch(id, p);
                        else if (e.type == SDL_FINGERMOTION)
                            input.MoveTouch(id, p);
                        else
                            input.EndTouch(id);
                    } catch (const std::invalid_argument&) {
                        // a finger the device reported twice or never began: ignore it
                    }
                    break;
                }
                default:
                    break;
                }
            }
            if (!running)
                break;
            auto now = std::chrono::steady_clock::now();
            double dt = std::chrono::duration<double>(now - last).count();
            last = now;
            dt = std::min(dt, 1.0 / 3.0); // a long stall is not a jump in game time
            if (unpaced)
                dt = 1.0 / options.fps; // screenshots and benchmarks are repeatable
            if (!paused) {
                driver.BeforeFrame(dt);
                game.Step(dt);
                driver.AfterFrame();
            } else {
                driver.AfterPausedFrame();
            }
            times.BeginDrawing();
            const bool multisampled = msaa && msaa->Begin(dw, dh);
            renderer.Draw(world, dw, dh);
            if (multisampled)
                msaa->End();
            if (options.benchFrames) {
                glFinish(); // the picture is really drawn, not only queued
                times.EndDrawing();
            }
            if (options.screenshotFrom && driver.Frames() >= *options.screenshotFrom &&
                Engine::QuitSignals::Received() == 0)
                Desktop::WriteScreenshot(NumberedShot(options.screenshot, driver.Frames()), dw, dh);
            if (!driver.WantsFrame()) {
                if (!options.screenshot.empty() && Engine::QuitSignals::Received() == 0)
                    Desktop::WriteScreenshot(options.screenshot, dw, dh);
                exitCode = driver.ExitCode();
                running = false;
            }
            SDL_GL_SwapWindow(window);
            times.Presented();
            // Keep to the target frame rate when the swap does not wait for the display.
            const int target = std::max(
                1, Engine::Application::TargetFrameRate() > 0 ? Engine::Application::TargetFrameRate() : 60);
            auto spent = std::chrono::steady_clock::now() - now;
            auto budget = std::chrono::duration<double>(1.0 / target);
            // Unpaced runs (screenshots, benchmarks) go as fast as they can, but a paused window always
            // waits: nothing moves.
            if ((!unpaced || paused) && spent < budget)
                std::this_thread::sleep_for(budget - spent);
        }
        exitCode = game.Finish(exitCode);
        if (options.benchFrames) {
            times.Print(dw0, dh0, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
            const auto& st = renderer.LastStats();
            std::printf("last frame: %d draw calls, %d clears, backdrops %d as clear and %d flat; "
                        "%d walks of the world\n",
                        st.drawCalls, st.clears, st.backdropsAsClear, st.backdropsUnlit, st.rescans);
        }
    }
    msaa.reset(); // its buffers go with the context
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    return exitCode;
}

} // namespace Vantage
