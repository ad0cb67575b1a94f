#include "app/bot/AutoplayBot.h"

#include "engine/input/Input.h"
#include "engine/math/MathUtil.h"
#include "engine/math/Quat.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PersistentCall.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "puzzle/Navigator.h"
#include "puzzle/PlayerRotator.h"
#include "ui/LevelCompleteScreen.h"
#include "ui/ScreenManager.h"
#include "ui/StartScreen.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace Vantage {

namespace {

// Finger speed limit of a quick swipe, pixels per second, and the margin kept from the screen edges.
constexpr float MAX_FINGER_SPEED = 3600.0f;
constexpr float EDGE_MARGIN = 24.0f;
// Turn rate the bot asks for at most, degrees per second.
constexpr float MAX_TURN_RATE = 150.0f;
// Seconds a tap waits for its screen to go before the bot taps again.
constexpr double RETAP_SECONDS = 3.0;

Engine::Vec2 SignedXY(const Engine::Quat& q) {
    const Engine::Vec3 e = q.EulerAngles();
    return {PlayerRotator::Wrap(e.x), PlayerRotator::Wrap(e.y)};
}

bool IsDescendantOrSelf(const Engine::GameObject* object, const Engine::GameObject* root) {
    for (const Engine::GameObject* o = object; o; o = o->Parent())
        if (o == root)
            return true;
    return false;
}

std::string Fixed(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(v));
    return buffer;
}

} // namespace

AutoplayBot::AutoplayBot(Engine::World& world, BotSettings settings)
    : m_world(&world), m_input(&world.Service<Engine::InputState>()), m_settings(settings),
      m_rng(settings.seed) {
    m_lastProgress = world.Time();
}

// ---- What is on screen ----

void AutoplayBot::Watch() const {
    if (m_watchedStructure == m_world->StructureVersion() &&
        m_watchedActivation == m_world->ActivationVersion())
        return;
    m_watchedStructure = m_world->StructureVersion();
    m_watchedActivation = m_world->ActivationVersion();
    m_rotators = m_world->FindComponents<PlayerRotator>();
    m_navigator = m_world->FindComponent<Navigator>();
}

PlayerRotator* AutoplayBot::PlayingRotator() const {
    Watch();
    for (PlayerRotator* rotator : m_rotators)
        if (rotator->TakingInput())
            return rotator;
    return nullptr;
}

bool AutoplayBot::InsideScreen(Engine::Vec2 p, float margin) const {
    return p.x >= margin && p.y >= margin && p.x <= static_cast<float>(m_input->ScreenWidth()) - margin &&
           p.y <= static_cast<float>(m_input->ScreenHeight()) - margin;
}

// ---- The finger ----

void AutoplayBot::Press(Engine::Vec2 at) {
    m_input->BeginTouch(FINGER, at);
    m_finger = at;
    m_down = true;
}

void AutoplayBot::Lift() {
    if (m_down)
        m_input->EndTouch(FINGER);
    m_down = false;
}

// ---- Each frame ----

void AutoplayBot::BeforeFrame(double deltaTime) {
    const long long next = m_world->FrameCount() + 1;
    // A tap's finger comes up first; nothing else happens in that frame.
    if (m_releaseFrame >= 0 && next >= m_releaseFrame) {
        Lift();
        m_releaseFrame = -1;
        return;
    }
    if (m_releaseFrame >= 0)
        return;

    if (PlayerRotator* rotator = PlayingRotator()) {
        Drag(*rotator, static_cast<float>(deltaTime));
        return;
    }
    m_rotator = Engine::Ref<PlayerRotator>();
    if (m_down) {
        Lift();
        m_phase = Phase::Waiting;
        return;
    }
    const UI::ScreenManager* screens = UI::ScreenManager::Registered();
    UI::Screen* top = screens ? screens->GetCurrentScreen() : nullptr;
    const bool wantsTap =
        top && top->Owner().ActiveInHierarchy() &&
        (dynamic_cast<StartScreen*>(top) != nullptr || dynamic_cast<LevelCompleteScreen*>(top) != nullptr);
    if (!wantsTap) {
        m_phase = Phase::Waiting;
        return;
    }
    Tap(*top);
}

void AutoplayBot::Tap(UI::Screen& screen) {
    const long long next = m_world->FrameCount() + 1;
    m_phase = Phase::Tapping;
    if (m_tapScreen.Get() != &screen) {
        // A new screen: a moment to take it in before the tap.
        m_tapScreen = Engine::Ref<UI::Screen>(&screen);
        m_tapDueFrame = next + m_rng.Range(8, 31);
        return;
    }
    if (next < m_tapDueFrame)
        return;
    Press(TapPoint(screen));
    m_releaseFrame = next + m_rng.Range(1, 4);
    ++m_taps;
    // Still there after a while (a tap that missed): tap again.
    const double frame = m_world->DeltaTime() > 0 ? m_world->DeltaTime() : 1.0 / 60;
    m_tapDueFrame = next + static_cast<long long>(RETAP_SECONDS / frame);
}

Engine::Vec2 AutoplayBot::TapPoint(UI::Screen& screen) {
    // The control that moves the screen on: a button whose clicks go to the screen itself (not, say, a
    // sound switch acting on its own object), the largest first; else any button, the largest first.
    const Engine::EventSystem& events = Engine::EventSystem::Current(*m_world);
    struct Candidate {
        Engine::Button* button;
        Engine::Rect rect;
        bool actsOnScreen;
    };
    std::vector<Candidate> candidates;
    for (Engine::Button* button : screen.Owner().GetComponentsInChildren<Engine::Button>(false)) {
        const Engine::RectTransform* rect = button->Owner().GetComponent<Engine::RectTransform>();
        if (!button->IsInteractable() || !rect)
            continue;
        bool actsOnScreen = false;
        for (const Engine::PersistentCall& call : button->m_onClick)
            actsOnScreen = actsOnScreen || call.m_target.Get() == &screen.Owner();
        candidates.push_back({button, rect->ScreenRect(), actsOnScreen});
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.actsOnScreen != b.actsOnScreen)
            return a.actsOnScreen;
        return a.rect.width * a.rect.height > b.rect.width * b.rect.height;
    });
    for (const Candidate& c : candidates) {
        for (int attempt = 0; attempt < 4; ++attempt) {
            // Near the centre, as a finger lands: within the middle fifth of the rectangle, then the centre.
            Engine::Vec2 p = c.rect.center();
            if (attempt < 3)
                p += Engine::Vec2{m_rng.Range(-0.1f, 0.1f) * c.rect.width,
                                  m_rng.Range(-0.1f, 0.1f) * c.rect.height};
            if (!InsideScreen(p, 1.0f))
                continue;
            // Only where the hit test gives the press to this button.
            const Engine::Graphic* hit = events.RaycastTop(p);
            if (hit && IsDescendantOrSelf(&hit->Owner(), &c.button->Owner()))
                return p;
        }
    }
    // No button: a tap on the screen itself.
    if (const Engine::RectTransform* rect = screen.Owner().GetComponent<Engine::RectTransform>()) {
        const Engine::Vec2 c = rect->ScreenRect().center();
        if (InsideScreen(c, 1.0f))
            return c;
    }
    return {m_input->ScreenWidth() * 0.5f, m_input->ScreenHeight() * 0.5f};
}

Engine::Vec2 AutoplayBot::ContentAnchor(const PlayerRotator& rotator) {
    // The content as the level's camera shows it: a camera of the rotator's own scene, else the main one.
    const Engine::Camera* camera = nullptr;
    for (const Engine::Camera* c : m_world->FindComponents<Engine::Camera>())
        if (c->IsActiveAndEnabled() && c->Owner().GetScene() == rotator.Owner().GetScene()) {
            camera = c;
            break;
        }
    if (!camera)
        camera = Engine::Camera::Main();
    const float w = static_cast<float>(m_input->ScreenWidth());
    const float h = static_cast<float>(m_input->ScreenHeight());
    Engine::Vec2 p{w * 0.5f, h * 0.5f};
    if (camera) {
        const Engine::Vec3 s = camera->WorldToScreenPoint(rotator.Owner().Position());
        if (std::isfinite(s.x) && std::isfinite(s.y))
            p = {s.x, s.y};
    }
    p += Engine::Vec2{m_rng.Range(-0.05f, 0.05f) * w, m_rng.Range(-0.05f, 0.05f) * h};
    // Keep room on every side for the drag.
    p.x = Engine::Clamp(p.x, w * 0.25f, w * 0.75f);
    p.y = Engine::Clamp(p.y, h * 0.25f, h * 0.75f);
    return p;
}

void AutoplayBot::Drag(PlayerRotator& rotator, float dt) {
    Engine::Rigidbody* body = rotator.m_rotatingParentRB.Get();
    if (!body || !(dt > 0)) {
        Lift();
        m_phase = Phase::Waiting;
        return;
    }
    if (m_rotator.Get() != &rotator || m_stage != rotator.CurrentStage()) {
        // A new stage: where to put the finger, and how eagerly to push this time.
        m_rotator = Engine::Ref<PlayerRotator>(&rotator);
        m_stage = rotator.CurrentStage();
        m_anchor = ContentAnchor(rotator);
        m_positionGain = m_rng.Range(1.6f, 2.4f);
        m_velocityGain = m_rng.Range(0.25f, 0.35f);
    }
    ++m_dragFrames;
    const Engine::GameObject& content = rotator.Owner();
    const Engine::Vec3 target = rotator.CurrentTarget();
    const Engine::Quat q = content.Rotation();
    const Engine::Vec2 view = SignedXY(q);
    // The clamps keep the signed angles inside their ranges, so the way to the target runs straight
    // through the range, not across the wrap-around; only an unclamped full turn of y may take the short
    // way round.
    const float errorX = rotator.m_lockXCompletely ? 0.0f : target.x - view.x;
    const float errorY = rotator.m_lockYCompletely          ? 0.0f
                         : rotator.m_cameraYClamp >= 180.0f ? Engine::DeltaAngle(view.y, target.y)
                                                            : target.y - view.y;

    const Engine::Rigidbody& spinning = *body;
    // Close and slow: let go and let the game snap the view.
    const float range = rotator.m_acceptableRange;
    if (std::fabs(errorX) < range * 0.5f && std::fabs(errorY) < range * 0.5f &&
        spinning.AngularVelocity().Magnitude() < rotator.m_minSpeedBeforeSnap * 0.5f) {
        Lift();
        m_phase = Phase::Settling;
        return;
    }
    m_phase = Phase::Dragging;

    // The content follows the finger: a pixel of movement takes the view by a fixed number of degrees
    // (horizontal moves yaw, vertical ones pitch), so the finger moves at the rate wanted of each angle.
    const float perPixel = rotator.DegreesPerPixel();
    const float wantX = Engine::Clamp(m_positionGain * errorX, -MAX_TURN_RATE, MAX_TURN_RATE);
    const float wantY = Engine::Clamp(m_positionGain * errorY, -MAX_TURN_RATE, MAX_TURN_RATE);
    Engine::Vec2 move{0, 0};
    if (perPixel > 0) {
        if (!rotator.m_lockYCompletely)
            move.x = wantY * dt / (perPixel * PlayerRotator::DRAG_SIGN_YAW);
        if (!rotator.m_lockXCompletely)
            move.y = wantX * dt / (perPixel * PlayerRotator::DRAG_SIGN_PITCH);
    }
    const float limit = MAX_FINGER_SPEED * dt;
    if (move.Magnitude() > limit)
        move = move * (limit / move.Magnitude());

    if (!m_down) {
        // The finger lands on the content; a new touch does not move this frame.
        Press(m_anchor);
        return;
    }
    const Engine::Vec2 next = m_finger + move;
    if (!InsideScreen(next, EDGE_MARGIN)) {
        // Out of room: lift, and land again at the content next frame.
        Lift();
        return;
    }
    m_finger = next;
    m_input->MoveTouch(FINGER, m_finger);
}

// ---- Progress ----

void AutoplayBot::WriteSignature(std::string& s) const {
    Watch();
    s.clear();
    // Whole numbers only, written without printf: this runs every frame, and printf of floats is slow in
    // WebAssembly. Positions count to the hundredth.
    const auto add = [&s](long long n) {
        char digits[24];
        s.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
        s += ' ';
    };
    const auto address = [](const void* p) {
        return static_cast<long long>(reinterpret_cast<std::uintptr_t>(p));
    };
    const UI::ScreenManager* screens = UI::ScreenManager::Registered();
    s += "screen ";
    add(address(screens ? screens->GetCurrentScreen() : nullptr));
    for (const PlayerRotator* r : m_rotators) {
        s += "rotator ";
        add(address(r));
        add(r->CurrentStage());
        add(r->m_ready ? 1 : 0);
        add(r->m_aligned ? 1 : 0);
    }
    // The character walking or dropping in is progress too.
    if (const Navigator* player = m_navigator) {
        const Engine::Vec3 p = player->Owner().Position();
        s += "player ";
        for (const float v : {p.x, p.y, p.z})
            add(std::isfinite(v) ? std::llround(std::clamp(static_cast<double>(v) * 100, -1e15, 1e15)) : 0);
    }
}

std::string AutoplayBot::Describe() const {
    if (const PlayerRotator* r = m_rotator.Get();
        r && r->HasStage(r->CurrentStage()) && (m_phase == Phase::Dragging || m_phase == Phase::Settling)) {
        const Engine::Vec3 target = r->CurrentTarget();
        const Engine::Vec2 view = SignedXY(r->Owner().Rotation());
        const Engine::Rigidbody* body = r->m_rotatingParentRB.Get();
        const float spin = body ? body->AngularVelocity().Magnitude() : 0.0f;
        const Engine::GameObject* level = r->Owner().Parent() ? r->Owner().Parent() : &r->Owner();
        return "stage " + std::to_string(r->CurrentStage()) + " of '" + level->Name() +
               "' never snapped: view (" + Fixed(view.x) + ", " + Fixed(view.y) + ") against target (" +
               Fixed(target.x) + ", " + Fixed(target.y) + ") within " + Fixed(r->m_acceptableRange) +
               " degrees, spin " + Fixed(spin) + " rad/s (it must fall below " +
               Fixed(r->m_minSpeedBeforeSnap) + ")";
    }
    const UI::ScreenManager* screens = UI::ScreenManager::Registered();
    const UI::Screen* top = screens ? screens->GetCurrentScreen() : nullptr;
    const std::string screen = top ? "'" + top->Owner().Name() + "'" : "none";
    if (m_phase == Phase::Tapping)
        return "tapped the screen " + screen + " " + std::to_string(m_taps) +
               " time(s) in all, but it stays on top";
    return "waiting with nothing to do: no puzzle takes input and the top screen (" + screen +
           ") asks for no tap";
}

void AutoplayBot::AfterFrame() {
    WriteSignature(m_nextSignature);
    if (m_nextSignature != m_signature) {
        std::swap(m_signature, m_nextSignature);
        m_lastProgress = m_world->Time();
        return;
    }
    if (m_stallReason.empty() && m_world->Time() - m_lastProgress >= m_settings.stallSeconds)
        m_stallReason = "no progress for " + Fixed(static_cast<float>(m_world->Time() - m_lastProgress)) +
                        " s of game time: " + Describe();
}

} // namespace Vantage
