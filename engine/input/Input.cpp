/*
 * Turns raw touch, mouse and key reports into values that stay fixed for a frame, and replays
 * scripted input. The feeding calls change only raw state; Latch, run in the scene-loads phase,
 * derives phases, edges and deltas by comparing that state with the previous frame's results. The
 * getters and the static facades then read those results. Scripts feed the same InputState just
 * before they step the world, so their actions are latched in that very frame. Rect's JSON codec
 * is here too.
 */
#include "engine/input/Input.h"

#include "engine/assets/Fields.h"
#include "engine/assets/Json.h"
#include "engine/input/Script.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace Engine {

void FieldCodec<Rect>::Write(const Rect& v, Json& out, const SaveContext&) {
    detail::WriteNumbers(out, {v.x, v.y, v.width, v.height});
}

// Accepts an object with named members or the four-number array that Write produces. In the object
// form an absent member keeps Rect's default, and v is assigned only after every member has been
// read.
void FieldCodec<Rect>::Read(const Json& j, Rect& v, const LoadContext& ctx) {
    if (j.is_object()) {
        Rect r;
        for (auto& [key, value] : j.items()) {
            LoadContext c = ctx;
            // The member name is appended to the field path so that an error points at the exact
            // member, for example "area.width" for a field "area".
            c.field = ctx.field + "." + key;
            const float f = detail::ReadFloat(value, c);
            if (key == "x")
                r.x = f;
            else if (key == "y")
                r.y = f;
            else if (key == "width")
                r.width = f;
            else if (key == "height")
                r.height = f;
            else
                c.Fail("unknown rectangle member \"" + key + "\"");
        }
        v = r;
        return;
    }
    auto f = detail::ReadFloats(j, 4, ctx);
    v = Rect{f[0], f[1], f[2], f[3]};
}

namespace {
// Guards the three-element button arrays; the setter and the getters call it before indexing.
void CheckButton(int button) {
    if (button < 0 || button > 2)
        throw std::out_of_range("mouse button index " + std::to_string(button) + " is not 0, 1 or 2");
}
} // namespace

InputState::InputState(World&) {}

// A lifted finger can still be in the list, waiting for its end to be reported. Reusing its id
// replaces that entry, and the new one is reported as Began.
void InputState::BeginTouch(int id, Vec2 pixels) {
    for (auto it = m_raw.begin(); it != m_raw.end(); ++it)
        if (it->id == id) {
            if (it->down)
                throw std::invalid_argument("BeginTouch: finger " + std::to_string(id) + " is already down");
            m_raw.erase(it);
            break;
        }
    m_raw.push_back(RawTouch{id, pixels, true, false});
}

void InputState::MoveTouch(int id, Vec2 pixels) {
    for (auto& t : m_raw)
        if (t.id == id && t.down) {
            t.position = pixels;
            return;
        }
    throw std::invalid_argument("MoveTouch: finger " + std::to_string(id) + " is not down");
}

// Only marks the finger as up. The entry has to stay until Latch has reported it as Ended; the
// Latch after that removes it.
void InputState::EndTouch(int id) {
    for (auto& t : m_raw)
        if (t.id == id && t.down) {
            t.down = false;
            return;
        }
    throw std::invalid_argument("EndTouch: finger " + std::to_string(id) + " is not down");
}

void InputState::SetPointer(Vec2 pixels) {
    if (!m_pointerKnown) {
        // The first position ever: nothing moved to get there.
        m_pointerKnown = true;
        // Latch measures the delta from this value, so setting it here makes the first delta zero.
        // While a touch is reported, Latch overwrites the raw pointer with the touch position.
        m_latchedPointer = pixels;
    }
    m_rawPointer = pixels;
}

void InputState::SetButton(bool down, int button) {
    CheckButton(button);
    ButtonRaw& b = m_rawButtons[button];
    // Only real transitions are counted, so repeated "down" reports for a held button add no
    // presses.
    if (down && !b.down)
        ++b.presses;
    if (!down && b.down)
        ++b.releases;
    b.down = down;
}

namespace {

// Rejects Key::COUNT and any value outside the enum before it can index the key arrays.
int KeyIndex(Key key) {
    const int i = static_cast<int>(key);
    if (i < 0 || i >= static_cast<int>(Key::COUNT))
        throw std::out_of_range("no key " + std::to_string(i));
    return i;
}

} // namespace

void InputState::SetKey(Key key, bool down) {
    ButtonRaw& k = m_rawKeys[KeyIndex(key)];
    if (down && !k.down)
        ++k.presses;
    if (!down && k.down)
        ++k.releases;
    k.down = down;
}

// Goes through SetKey, so keys that are already up are left unchanged.
void InputState::ReleaseKeys() {
    for (int i = 0; i < KEY_COUNT; ++i)
        SetKey(static_cast<Key>(i), false);
}

bool InputState::GetKey(Key key) const {
    return m_keyHeld[KeyIndex(key)];
}

bool InputState::GetKeyDown(Key key) const {
    return m_keyDown[KeyIndex(key)];
}

void InputState::SetScreenSize(int width, int height) {
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("screen size " + std::to_string(width) + " x " + std::to_string(height) +
                                    " is not positive");
    m_width = width;
    m_height = height;
}

void InputState::SetSafeArea(const Rect& pixels) {
    m_hasSafeArea = true;
    m_safeArea = pixels;
}

void InputState::SetMouseSensitivity(float sensitivity) {
    // NaN and infinity are rejected, while zero and negative values pass; a negative one reverses
    // both mouse axes.
    if (!std::isfinite(sensitivity))
        throw std::invalid_argument("mouse sensitivity must be a finite number");
    m_sensitivity = sensitivity;
}

Rect InputState::SafeArea() const {
    return m_hasSafeArea ? m_safeArea : Rect{0, 0, static_cast<float>(m_width), static_cast<float>(m_height)};
}

// The index is a place in this frame's list, not a finger id. The reference is good only until the
// next Latch, which rebuilds the list.
const Touch& InputState::GetTouch(int index) const {
    if (index < 0 || index >= TouchCount())
        throw std::out_of_range("touch index " + std::to_string(index) + " with " +
                                std::to_string(TouchCount()) + " touches");
    return m_touches[static_cast<size_t>(index)];
}

bool InputState::GetMouseButton(int button) const {
    CheckButton(button);
    return m_held[button];
}
bool InputState::GetMouseButtonDown(int button) const {
    CheckButton(button);
    return m_down[button];
}
bool InputState::GetMouseButtonUp(int button) const {
    CheckButton(button);
    return m_up[button];
}

// With the default sensitivity of 0.1, a pointer movement of 20 pixels gives 2. Opposite arrows
// held together cancel to 0.
float InputState::GetAxis(std::string_view name) const {
    if (name == "Mouse X")
        return m_pointerDelta.x * m_sensitivity;
    if (name == "Mouse Y")
        return m_pointerDelta.y * m_sensitivity;
    if (name == "Horizontal")
        return (GetKey(Key::Right) ? 1.0f : 0.0f) - (GetKey(Key::Left) ? 1.0f : 0.0f);
    if (name == "Vertical")
        return (GetKey(Key::Up) ? 1.0f : 0.0f) - (GetKey(Key::Down) ? 1.0f : 0.0f);
    throw std::invalid_argument("unknown input axis \"" + std::string(name) + "\"");
}

// A finger that goes down and up between two latches still gets its full life: Began at the first
// latch, Ended at the second, removed at the third.
void InputState::Latch() {
    // Touches: those reported as ended last frame go; the rest are reported with their phase.
    std::vector<Touch>& previous = m_previousTouches; // storage kept from frame to frame
    // Copied before m_touches is cleared, because phases and deltas below are computed against
    // last frame's report.
    previous.assign(m_touches.begin(), m_touches.end());
    auto previousOf = [&previous](int id) -> const Touch* {
        for (auto& t : previous)
            if (t.fingerId == id)
                return &t;
        return nullptr;
    };
    m_raw.erase(std::remove_if(m_raw.begin(), m_raw.end(),
                               [&](const RawTouch& r) {
                                   const Touch* p = previousOf(r.id);
                                   // The reportedBegan test protects a reused id: last frame's
                                   // Ended belongs to the old touch, and the new one must still be
                                   // reported.
                                   return !r.down && r.reportedBegan && p && p->phase == TouchPhase::Ended;
                               }),
                m_raw.end());
    const bool hadTouches = std::any_of(previous.begin(), previous.end(), [](const Touch& t) {
        return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
    });
    m_touches.clear();
    for (auto& r : m_raw) {
        Touch t;
        t.fingerId = r.id;
        t.position = r.position;
        const Touch* p = previousOf(r.id);
        if (!r.reportedBegan || !p) {
            t.phase = TouchPhase::Began;
            r.reportedBegan = true;
        } else {
            // Measured from the position last reported, so several moves between latches merge
            // into one delta. An Ended touch also carries its final movement.
            t.deltaPosition = r.position - p->position;
            if (!r.down)
                t.phase = TouchPhase::Ended;
            else
                t.phase = t.deltaPosition == Vec2::Zero() ? TouchPhase::Stationary : TouchPhase::Moved;
        }
        m_touches.push_back(t);
    }
    m_touchHeld = std::any_of(m_touches.begin(), m_touches.end(), [](const Touch& t) {
        return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
    });

    // Buttons: a touch holds the primary one.
    for (int b = 0; b < 3; ++b) {
        ButtonRaw& raw = m_rawButtons[b];
        const bool before = m_held[b];
        const bool now = raw.down || (b == 0 && m_touchHeld);
        // The counters catch changes that the held state alone would miss. A click within one
        // frame (presses 1, releases 1, raw state up) sets down and up but not held.
        m_down[b] = (now && !before) || raw.presses > 0;
        m_up[b] = (!now && before) || raw.releases > 0;
        m_held[b] = now;
        raw.presses = raw.releases = 0;
    }

    // Keys: a press and release between two latches is held for none of the frame but went down.
    for (int k = 0; k < KEY_COUNT; ++k) {
        ButtonRaw& raw = m_rawKeys[k];
        // Must run before m_keyHeld is overwritten, since it compares the new state with the
        // previous frame's.
        m_keyDown[k] = (raw.down && !m_keyHeld[k]) || raw.presses > 0;
        m_keyHeld[k] = raw.down;
        raw.presses = raw.releases = 0;
    }

    // The pointer follows the first touch; the jump to a finger that just came down is no movement.
    bool jumped = false;
    if (!m_touches.empty()) {
        if (!m_pointerKnown || (!hadTouches && m_touches.front().phase == TouchPhase::Began))
            jumped = true;
        // Stored in the raw pointer so that the position stays at the last touch after the finger
        // is gone.
        m_rawPointer = m_touches.front().position;
        m_pointerKnown = true;
    }
    // m_pointer would not do here: before the first latch it does not hold the position that
    // SetPointer recorded as the starting point.
    const Vec2 before = m_latchedPointer;
    m_pointer = m_rawPointer;
    m_pointerDelta = jumped ? Vec2::Zero() : m_pointer - before;
    m_latchedPointer = m_pointer;
}

void InputState::OnPhase(FramePhase phase, float) {
    if (phase == FramePhase::SceneLoads)
        Latch();
}

// ---- Facades ----

InputState& Input::State() {
    return World::Current().Service<InputState>();
}

// Without a current world the readers fall back to the defaults, whereas the setters below go
// through Input::State() and its World::Current().
int Screen::Width() {
    World* w = World::CurrentOrNull();
    return w ? w->Service<InputState>().ScreenWidth() : InputState::DEFAULT_SCREEN_WIDTH;
}

int Screen::Height() {
    World* w = World::CurrentOrNull();
    return w ? w->Service<InputState>().ScreenHeight() : InputState::DEFAULT_SCREEN_HEIGHT;
}

Rect Screen::SafeArea() {
    World* w = World::CurrentOrNull();
    return w ? w->Service<InputState>().SafeArea()
             : Rect{0, 0, static_cast<float>(InputState::DEFAULT_SCREEN_WIDTH),
                    static_cast<float>(InputState::DEFAULT_SCREEN_HEIGHT)};
}

void Screen::SetSafeArea(const Rect& pixels) {
    Input::State().SetSafeArea(pixels);
}

void Screen::SetSize(int width, int height) {
    Input::State().SetScreenSize(width, height);
}

// ---- InputScript ----

InputScript& InputScript::At(long long frame, std::function<void(InputState&)> action) {
    // Rejected while queuing, because an empty function would otherwise throw only when its frame
    // came up, far from the faulty call.
    if (!action)
        throw std::invalid_argument("InputScript::At: no action");
    m_actions.emplace(frame, std::move(action));
    return *this;
}

InputScript& InputScript::TouchDown(long long frame, int id, Vec2 pixels) {
    return At(frame, [id, pixels](InputState& s) { s.BeginTouch(id, pixels); });
}
InputScript& InputScript::TouchMove(long long frame, int id, Vec2 pixels) {
    return At(frame, [id, pixels](InputState& s) { s.MoveTouch(id, pixels); });
}
InputScript& InputScript::TouchUp(long long frame, int id) {
    return At(frame, [id](InputState& s) { s.EndTouch(id); });
}
InputScript& InputScript::PointerMove(long long frame, Vec2 pixels) {
    return At(frame, [pixels](InputState& s) { s.SetPointer(pixels); });
}
InputScript& InputScript::Button(long long frame, bool down) {
    return At(frame, [down](InputState& s) { s.SetButton(down); });
}
// The release is queued one frame later so that the button is held for a frame: Click(10, p) reads
// as down in frame 10 and up in frame 11.
InputScript& InputScript::Click(long long frame, Vec2 pixels) {
    At(frame, [pixels](InputState& s) {
        s.SetPointer(pixels);
        s.SetButton(true);
    });
    return At(frame + 1, [](InputState& s) { s.SetButton(false); });
}

void InputScript::Step(double deltaTime) {
    // The frame about to run: with a count of 4, actions queued for frame 5 or earlier are fed
    // now, before the world's step latches them.
    const long long next = m_world->FrameCount() + 1;
    InputState& state = m_world->Service<InputState>();
    // Actions due now (or overdue) run in frame order, then in the order they were queued.
    while (!m_actions.empty() && m_actions.begin()->first <= next) {
        // Taken out of the queue before it runs, so an action may queue others; one that is
        // already due runs in this same loop.
        auto action = std::move(m_actions.begin()->second);
        m_actions.erase(m_actions.begin());
        action(state);
    }
    m_world->Step(deltaTime);
}

void InputScript::Run(int frames, double deltaTime) {
    for (int i = 0; i < frames; ++i)
        Step(deltaTime);
}

} // namespace Engine
