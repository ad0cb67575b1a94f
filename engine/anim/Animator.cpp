/*
 * Plays a controller's states one at a time and writes the sampled curves into the animator's
 * object and its children. AnimatorSystem calls Update in the animation phase; Update either
 * enters a state or lets Advance move the time and fire events, then writes the pose and may
 * follow m_next. The current state is kept as a name hash and looked up again when needed, so no
 * state pointer is stored between evaluations. Event handlers can destroy the animator or change
 * its state, which is why Ref handles are checked again after they run.
 */
#include "engine/anim/Animator.h"

#include "engine/assets/Fields.h"
#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace Engine {

namespace {
// Seconds, so a state without a clip can serve as a delay before m_next: at state speed 0.5 and
// animator speed 1 it takes two seconds.
constexpr float NO_CLIP_LENGTH = 1;
// Loops over more passes than this in one evaluation fire each event at most this many times.
constexpr long long MAX_EVENT_PASSES = 1000;
} // namespace

void AnimationCurveBinding::Describe(Fields<AnimationCurveBinding>& f) {
    f.Field("m_path", &AnimationCurveBinding::m_path)
        .Field("m_property", &AnimationCurveBinding::m_property)
        .Field("m_curve", &AnimationCurveBinding::m_curve);
}

void AnimationEvent::Describe(Fields<AnimationEvent>& f) {
    f.Field("m_time", &AnimationEvent::m_time).Field("m_function", &AnimationEvent::m_function);
}

// LoadAsset matches the keys under "fields" against these strings and fails on one it doesn't
// find, so changing a string breaks existing clip files.
void AnimationClip::Describe(Fields<AnimationClip>& f) {
    f.Field("m_length", &AnimationClip::m_length)
        .Field("m_curves", &AnimationClip::m_curves)
        .Field("m_events", &AnimationClip::m_events);
}

void AnimatorState::Describe(Fields<AnimatorState>& f) {
    f.Field("m_name", &AnimatorState::m_name)
        .Field("m_clip", &AnimatorState::m_clip)
        .Field("m_speed", &AnimatorState::m_speed)
        .Field("m_loop", &AnimatorState::m_loop)
        .Field("m_next", &AnimatorState::m_next);
}

// With duplicate names the first in the list wins. The pointer leads into m_states and is valid
// until that list changes.
const AnimatorState* AnimatorController::FindState(std::string_view name) const {
    for (auto& s : m_states)
        if (s.m_name == name)
            return &s;
    return nullptr;
}

// Hashes the names afresh on each call, so edits of the list need no cache update. If two names
// share a hash, the earlier state is found.
const AnimatorState* AnimatorController::FindState(int shortNameHash) const {
    for (auto& s : m_states)
        if (Animator::StringToHash(s.m_name) == shortNameHash)
            return &s;
    return nullptr;
}

// A default name that matches no state gives null instead of falling back to the first state;
// Update reports that case.
const AnimatorState* AnimatorController::DefaultState() const {
    if (!m_defaultState.empty())
        return FindState(m_defaultState);
    return m_states.empty() ? nullptr : &m_states.front();
}

void AnimatorController::Describe(Fields<AnimatorController>& f) {
    f.Field("m_states", &AnimatorController::m_states)
        .Field("m_defaultState", &AnimatorController::m_defaultState);
}

// Hash 0 marks an info taken while there was no state, so it matches no name.
bool AnimatorStateInfo::IsName(std::string_view name) const {
    return shortNameHash != 0 && Animator::StringToHash(name) == shortNameHash;
}

// ---- Animator ----

int Animator::StringToHash(std::string_view name) {
    std::uint32_t h = 2166136261u;
    // The bytes are read as unsigned char so that values above 127 aren't sign-extended before the
    // XOR, which would make the hash depend on the platform's char.
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    // Hashes in the upper half of the range come out negative: the empty name gives 2166136261,
    // which is -2128831035 as an int.
    return static_cast<int>(h);
}

// Null before the first state, after SetController, and when the state has been removed from the
// controller's list, so callers have to check.
const AnimatorState* Animator::CurrentState() const {
    if (!m_hasState || !m_controller)
        return nullptr;
    return m_controller->FindState(m_stateHash);
}

// A negative clip length counts as 0, so callers need to guard only against zero before dividing.
float Animator::StateLength() const {
    const AnimatorState* s = CurrentState();
    if (!s)
        return 0;
    return s->m_clip ? std::max(s->m_clip->m_length, 0.0f) : NO_CLIP_LENGTH;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    const std::string objectName = OwnerPtr() ? Owner().Name() : std::string("?");
    if (layer != 0 && layer != -1) {
        Log::Error("Animator on '" + objectName + "': no layer " + std::to_string(layer) +
                   " to play state '" + std::string(stateName) + "'");
        return;
    }
    if (!m_controller || !m_controller->FindState(stateName)) {
        Log::Error("Animator on '" + objectName + "' has no state '" + std::string(stateName) + "'");
        return;
    }
    // There is a single slot: a second Play before the next evaluation replaces the first.
    m_pending = Pending{StringToHash(stateName), normalizedTime};
}

void Animator::Play(int stateHash, int layer, float normalizedTime) {
    const std::string objectName = OwnerPtr() ? Owner().Name() : std::string("?");
    if (layer != 0 && layer != -1) {
        Log::Error("Animator on '" + objectName + "': no layer " + std::to_string(layer) +
                   " to play state hash " + std::to_string(stateHash));
        return;
    }
    // Enter looks the hash up again later, because the controller's list can change between this
    // call and the evaluation.
    if (!m_controller || !m_controller->FindState(stateHash)) {
        Log::Error("Animator on '" + objectName + "' has no state with hash " + std::to_string(stateHash));
        return;
    }
    m_pending = Pending{stateHash, normalizedTime};
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (layer != 0)
        throw std::out_of_range("animator layer " + std::to_string(layer) + " (only layer 0 exists)");
    AnimatorStateInfo info;
    const AnimatorState* s = CurrentState();
    if (!s)
        return info;
    info.shortNameHash = m_stateHash;
    info.length = StateLength();
    info.loop = s->m_loop;
    // With a 2 second clip, m_time 1.5 reads as 0.75 and 5 as 2.5. A zero length can't be divided
    // by, so it reads 0 until the first advance and 1 from then on.
    if (info.length > 0)
        info.normalizedTime = static_cast<float>(m_time / info.length);
    else
        info.normalizedTime = m_firstAdvance ? 0.0f : 1.0f;
    return info;
}

std::vector<AnimatorClipInfo> Animator::GetCurrentAnimatorClipInfo(int layer) const {
    if (layer != 0)
        throw std::out_of_range("animator layer " + std::to_string(layer) + " (only layer 0 exists)");
    std::vector<AnimatorClipInfo> out;
    if (const AnimatorState* s = CurrentState(); s && s->m_clip)
        out.push_back(AnimatorClipInfo{s->m_clip, 1});
    return out;
}

// The pointer is borrowed from the state's shared_ptr; keep it no longer than the state keeps its
// clip.
const AnimationClip* Animator::CurrentClip(int layer) const {
    if (layer != 0)
        throw std::out_of_range("animator layer " + std::to_string(layer) + " (only layer 0 exists)");
    const AnimatorState* s = CurrentState();
    return s ? s->m_clip.get() : nullptr;
}

// Unlike Play, this doesn't take -1 as a layer, and unlike the getters it returns false for a
// wrong layer instead of throwing.
bool Animator::HasState(int layer, int stateHash) const {
    return layer == 0 && m_controller && m_controller->FindState(stateHash) != nullptr;
}

std::string Animator::CurrentStateName() const {
    const AnimatorState* s = CurrentState();
    return s ? s->m_name : std::string();
}

void Animator::SetController(std::shared_ptr<AnimatorController> controller) {
    m_controller = std::move(controller);
    // Without a state, the next Update starts the new controller's default state. A Play meant for
    // the old controller is dropped.
    m_hasState = false;
    m_pending.reset();
    m_time = 0;
}

// Changes nothing when the state is missing. Entering the state that is already playing restarts
// it.
bool Animator::Enter(int hash, float normalizedTime) {
    if (!m_controller || !m_controller->FindState(hash))
        return false;
    m_hasState = true;
    m_stateHash = hash;
    // StateLength reads the current state, so m_hasState and m_stateHash must be set first. A
    // start of 0.25 in a 4 second clip gives m_time 1.
    const float length = StateLength();
    m_time = length > 0 ? static_cast<double>(normalizedTime) * length : 0.0;
    if (m_time < 0)
        m_time = 0;
    // Makes the next Advance include the start time itself, so an event placed exactly there isn't
    // lost.
    m_firstAdvance = true;
    return true;
}

void Animator::Update(float dt) {
    if (!m_controller)
        return;
    const Ref<Animator> self(this);
    // 1. A pending play, or the default state, starts without time passing.
    if (m_pending) {
        const Pending p = *m_pending;
        // Cleared before Enter, so a request that can't be met is reported once and not retried
        // every frame.
        m_pending.reset();
        if (!Enter(p.hash, p.normalizedTime)) {
            Log::Error("Animator on '" + Owner().Name() + "' has no state with hash " +
                       std::to_string(p.hash));
            return;
        }
        WritePose();
        return;
    }
    // Also reached when the playing state has vanished from the controller; the default state then
    // takes over.
    if (!CurrentState()) {
        const AnimatorState* d = m_controller->DefaultState();
        if (!d) {
            if (!m_controller->m_states.empty())
                WarnOnce("default", "Animator on '" + Owner().Name() + "': default state '" +
                                        m_controller->m_defaultState + "' does not exist");
            return;
        }
        Enter(StringToHash(d->m_name), 0);
        WritePose();
        return;
    }
    // 2. Time passes; events fire.
    Advance(dt);
    // Handlers may have destroyed this animator, so self is tested before any member is touched.
    if (!self || !CurrentState())
        return;
    // 3. The pose.
    WritePose();
    if (!self)
        return;
    // 4. Moving on at the end.
    const AnimatorState* s = CurrentState();
    // A Play made by an event handler in this evaluation takes precedence over m_next.
    if (!s || s->m_next.empty() || m_pending)
        return;
    const float length = StateLength();
    // A looping state with m_next leaves after its first pass too. Time past the end isn't carried
    // over: leaving a 1 second state at 1.1 starts the next one at 0, not 0.1.
    const bool ended = length > 0 ? m_time >= length : true;
    if (!ended)
        return;
    if (!m_controller->FindState(s->m_next)) {
        WarnOnce("next:" + s->m_name, "Animator on '" + Owner().Name() + "': state '" + s->m_name +
                                          "' moves on to missing state '" + s->m_next + "'");
        return;
    }
    Enter(StringToHash(s->m_next), 0);
    WritePose();
}

// Needs a current state, which Update has checked. With dt 0.02, animator speed 2 and state speed
// 0.5, time moves by 0.02.
void Animator::Advance(float dt) {
    const AnimatorState* s = CurrentState();
    const double step = static_cast<double>(dt) * m_speed * s->m_speed;
    const bool first = m_firstAdvance;
    m_firstAdvance = false;
    // The first advance goes on even with no forward step, so events at the start time fire while
    // the speed is 0.
    if (!(step > 0) && !first)
        return; // paused or running backwards: time stays
    const double from = m_time;
    const double to = m_time + std::max(step, 0.0);
    // Stored before the events fire, so a handler asking for the state info sees the new time.
    m_time = to;
    FireEvents(from, to, first);
}

// Covers the times after from up to and including to, plus from itself when includeFrom is set.
// Leaving from out keeps an event at 0.5 from firing twice across the steps 0.4 to 0.5 and 0.5 to
// 0.6.
void Animator::FireEvents(double from, double to, bool includeFrom) {
    const AnimatorState* s = CurrentState();
    if (!s || !s->m_clip || s->m_clip->m_events.empty())
        return;
    const std::shared_ptr<AnimationClip> clip = s->m_clip; // kept alive while handlers run
    const double length = clip->m_length;
    struct Due {
        double at;
        size_t index;
    };
    std::vector<Due> due;
    for (size_t i = 0; i < clip->m_events.size(); ++i) {
        const double t = clip->m_events[i].m_time;
        if (!s->m_loop || !(length > 0)) {
            if ((includeFrom ? t >= from : t > from) && t <= to)
                due.push_back({t, i});
            continue;
        }
        // Looping: the event recurs at t + k·length.
        long long k = static_cast<long long>(std::floor((from - t) / length));
        // An event later in the first pass than from gives a negative pass: from 0.1 and t 0.5
        // with length 1 give -1. Passes count from 0.
        if (k < 0)
            k = 0;
        // The first candidate may lie before from and is then skipped: from 2.3, t 0.5 and length
        // 1 start at pass 1, so 1.5 is passed over and 2.5 is due if to reaches it.
        for (long long n = 0; n < MAX_EVENT_PASSES + 2; ++n, ++k) {
            const double at = t + static_cast<double>(k) * length;
            if (at > to)
                break;
            if (includeFrom ? at >= from : at > from)
                due.push_back({at, i});
        }
    }
    // Occurrences were gathered event by event: 0.2 and 0.8 in a 1 second loop over 0 to 2 give
    // 0.2, 1.2, 0.8, 1.8. Sorting restores time order, and stability keeps the clip's order for
    // equal times.
    std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.at < b.at; });
    const Ref<Animator> self(this);
    const Ref<GameObject> owner(OwnerPtr());
    const int hash = m_stateHash;
    for (const Due& d : due) {
        // Play from a handler only sets m_pending and leaves m_stateHash alone, so the remaining
        // events still fire; entering a different state ends the loop.
        if (!self || !owner || m_stateHash != hash)
            return;
        const std::string& fn = clip->m_events[d.index].m_function;
        // A copy of the list, since a handler may add or remove components while it is being
        // walked.
        std::vector<Ref<Component>> receivers;
        for (auto& c : owner->Components())
            receivers.emplace_back(c.get());
        bool received = false;
        // The call stands left of the ||, so later components are still invoked after one has
        // answered.
        for (auto& r : receivers)
            if (Component* c = r.Get())
                received = InvokeMethod(*c, fn) || received;
        if (!received)
            WarnOnce("event:" + fn,
                     "Animation event '" + fn + "' on '" + owner->Name() + "' has no receiver");
    }
}

namespace {
// For "A/B" it finds child A, then child B below it. An empty path gives the root, and a missing
// child at any step gives null.
GameObject* FindPath(GameObject& root, const std::string& path) {
    GameObject* o = &root;
    size_t start = 0;
    while (o && start <= path.size() && !path.empty()) {
        const size_t slash = path.find('/', start);
        const std::string part =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        o = o->FindChild(part);
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return o;
}
} // namespace

void Animator::WritePose() {
    const AnimatorState* s = CurrentState();
    if (!s || !s->m_clip)
        return;
    const std::shared_ptr<AnimationClip> clip = s->m_clip;
    const double length = clip->m_length;
    double t = m_time;
    if (length > 0) {
        // Looping wraps, so 2.5 seconds into a 2 second clip samples at 0.5, and exactly 2 samples
        // at 0. Without looping the time stops at the clip's end.
        if (s->m_loop)
            t = std::fmod(m_time, length);
        else if (t > length)
            t = length;
    } else {
        t = 0;
    }
    const float ft = static_cast<float>(t);
    const Ref<GameObject> owner(OwnerPtr());
    for (const AnimationCurveBinding& b : clip->m_curves) {
        // Tested for each curve, because a write such as SetActive can run other code that
        // destroys the object.
        if (!owner)
            return;
        GameObject* target = FindPath(*owner, b.m_path);
        if (!target) {
            WarnOnce("path:" + b.m_path, "Animator on '" + owner->Name() + "': no child '" + b.m_path + "'");
            continue;
        }
        const float v = b.m_curve.Evaluate(ft);
        const std::string& p = b.m_property;
        // Gives 0, 1 or 2 for x, y or z and -1 for no match: "localScale.y" with prefix
        // "localScale" gives 1. The size test comes first and keeps the index of the dot in range.
        auto axis = [&p](std::string_view prefix) -> int {
            if (p.size() != prefix.size() + 2 || p.compare(0, prefix.size(), prefix) != 0 ||
                p[prefix.size()] != '.')
                return -1;
            const char c = p.back();
            return c == 'x' ? 0 : c == 'y' ? 1 : c == 'z' ? 2 : -1;
        };
        // Works on a copy of the whole vector and replaces one axis, so separate curves for x and
        // y on the same object don't undo each other.
        auto set = [](Vec3 vec, int a, float value) {
            (a == 0 ? vec.x : a == 1 ? vec.y : vec.z) = value;
            return vec;
        };
        int a;
        if ((a = axis("localPosition")) >= 0) {
            target->SetLocalPosition(set(target->LocalPosition(), a, v));
        } else if ((a = axis("localScale")) >= 0) {
            target->SetLocalScale(set(target->LocalScale(), a, v));
        } else if ((a = axis("localEuler")) >= 0) {
            target->SetLocalEulerAngles(set(target->LocalEulerAngles(), a, v));
        } else if (p == "alpha") {
            if (CanvasGroup* g = target->GetComponent<CanvasGroup>())
                g->m_alpha = v;
            else
                WarnOnce("alpha:" + b.m_path, "Animator on '" + owner->Name() + "': no CanvasGroup on '" +
                                                  target->Name() + "' for alpha");
        } else if (p == "active") {
            // A value of exactly 0.5 means off. SetActive is called on a change, not at every
            // evaluation.
            const bool on = v > 0.5f;
            if (target->ActiveSelf() != on)
                target->SetActive(on);
        } else {
            WarnOnce("property:" + p, "Animator on '" + owner->Name() + "': unknown property '" + p + "'");
        }
    }
}

// Remembers keys per animator for its whole life, including after SetController. The prefixes such
// as "path:" and "next:" keep different problems with the same name apart.
void Animator::WarnOnce(const std::string& key, const std::string& text) {
    if (m_warned.insert(key).second)
        Log::Warning(text);
}

void Animator::OnCreate() {
    GetWorld().Service<AnimatorSystem>().Add(this);
}

// Registers again in case the entry is gone; Add ignores an animator already in the list.
void Animator::OnEnable() {
    GetWorld().Service<AnimatorSystem>().Add(this);
}

// Playback state such as the time and the pending Play isn't described, so data files can set just
// the controller and the speed.
void Animator::Describe(Fields<Animator>& f) {
    f.Field("m_controller", &Animator::m_controller).Field("m_speed", &Animator::m_speed);
}

// ---- AnimatorSystem ----

void AnimatorSystem::Add(Animator* animator) {
    for (auto& r : m_animators)
        if (r.Get() == animator)
            return;
    m_animators.emplace_back(animator);
}

// Entries are emptied, not erased, because a handler can destroy an animator while OnPhase walks
// the list by index, and erasing would shift the rest.
void AnimatorSystem::OnComponentDestroyed(Component* component) {
    for (auto& r : m_animators)
        if (static_cast<Component*>(r.Get()) == component)
            r.Reset();
}

void AnimatorSystem::OnPhase(FramePhase phase, float deltaTime) {
    if (phase != FramePhase::Animation)
        return;
    // Emptied entries are dropped here, before the walk begins, and the others keep their order.
    m_animators.erase(std::remove_if(m_animators.begin(), m_animators.end(),
                                     [](const Ref<Animator>& r) { return r.Get() == nullptr; }),
                      m_animators.end());
    // Animators created by event handlers join the next frame: the list is walked by index up to its
    // length now, since adding may move it.
    const size_t count = m_animators.size();
    for (size_t i = 0; i < count && i < m_animators.size(); ++i)
        if (Animator* a = m_animators[i].Get(); a && a->IsActiveAndEnabled())
            a->Update(deltaTime);
}

} // namespace Engine
