/*
 * Plays an animator controller's states on a game object. Reset builds one layer and one parameter
 * slot per controller entry, matched by index, and the other methods index both sides alike.
 * Update advances the playheads, finishes fades, checks transitions, then writes the sampled pose
 * through the mixer and last sends the events it gathered. Play, CrossFade and transitions start a
 * state through StartState; during a fade a layer runs two playheads, `cur` and `next`. Playhead
 * times are unwrapped seconds, wrapped only for sampling.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/Debug.h"

namespace engine {

// Layers are copied with their playheads, so a clone goes on from the same point with the same
// parameter values. m_registered isn't copied; the clone gets into the update list through its own
// OnEnable.
Animator::Animator(const Animator& o)
    : Behaviour(o),
      speed(o.speed),
      cullingMode(o.cullingMode),
      m_controller(o.m_controller),
      m_layers(o.m_layers),
      m_params(o.m_params) {}

Animator::~Animator() {
    // The update list holds raw pointers, so a registered animator must leave it before its memory
    // goes.
    if (m_registered) anim_system::Remove(this);
}

void Animator::OnEnable() {
    // Existing layers are kept, so disabling and enabling again resumes playback instead of
    // restarting it.
    if (m_layers.empty() && m_controller) Reset();
    anim_system::Add(this);
    m_registered = true;
}

void Animator::OnDisable() {
    anim_system::Remove(this);
    m_registered = false;
}

void Animator::OnCloned(const CloneMap&) {
    m_mixer.Rebind();
}

void Animator::SetRuntimeAnimatorController(AnimatorController* c) {
    m_controller = c;
    Reset();
}

void Animator::Reset() {
    m_mixer.Rebind();
    m_layers.clear();
    m_params.clear();
    AnimatorController* c = m_controller.get();
    if (!c) return;
    // Built in the controller's order: FindParameter's index is used directly on m_params.
    for (auto& p : c->parameters) m_params.push_back({p.defaultFloat, p.defaultInt, p.defaultBool});
    m_layers.resize(c->layers.size());
    for (size_t i = 0; i < c->layers.size(); ++i) {
        const AnimatorControllerLayer& cl = c->layers[i];
        // The base layer has full weight whatever its defaultWeight says; SetLayerWeight refuses
        // layer 0 too.
        m_layers[i].weight = i == 0 ? 1.0f : cl.defaultWeight;
        if (!cl.states.empty()) StartState(m_layers[i], cl, m_layers[i].cur, cl.defaultState, 0);
    }
}

void Animator::Rebind() {
    m_mixer.Rebind();
}

float Animator::StateSpeed(const AnimatorState& s) const {
    float k = s.speed;
    if (!s.speedParameter.empty()) {
        int idx = m_controller ? m_controller->FindParameter(s.speedParameter) : -1;
        if (idx >= 0 && size_t(idx) < m_params.size()) k *= m_params[size_t(idx)].f;
    }
    return k;
}

void Animator::StartState(Layer& l, const AnimatorControllerLayer& cl, Playhead& p, int state,
                          float normalizedTime) {
    (void)l;
    p.state = state;
    const AnimationClip* clip = cl.states[size_t(state)].clip.get();
    float len = clip ? clip->length() : 0;
    // The fraction is of the clip's length: 0.25 in a 4 second clip starts at 1 second. A missing
    // clip or one of zero length starts at 0.
    p.time = p.prevTime = std::max(normalizedTime, 0.0f) * len;
    // Makes the first Advance count an event lying exactly at the start, which the window would
    // otherwise leave out.
    p.fresh = true;
}

// `layer` is input and output: a negative value searches the layers in order and is replaced by
// the first one that has the state. An empty name means a lookup by hash. After true both indices
// are set; after false a warning has been logged.
bool Animator::Resolve(const std::string& name, int hash, int& layer, int& state, const char* what) {
    AnimatorController* c = m_controller.get();
    auto warn = [&] {
        std::string msg = std::string("Animator.") + what + ": '" +
                          (gameObject() ? gameObject()->name() : std::string()) + "' has no state '" +
                          (name.empty() ? std::to_string(hash) : name) + "'";
        Debug::LogWarning(msg);
        return false;
    };
    if (!c || m_layers.empty()) return warn();
    auto find = [&](size_t li) {
        return name.empty() ? c->layers[li].FindStateByHash(hash) : c->layers[li].FindState(name);
    };
    if (layer >= 0) {
        if (size_t(layer) >= c->layers.size()) return warn();
        state = find(size_t(layer));
        return state >= 0 || warn();
    }
    for (size_t li = 0; li < c->layers.size(); ++li)
        if ((state = find(li)) >= 0) {
            layer = int(li);
            return true;
        }
    return warn();
}

void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
    int state = -1;
    if (!Resolve(stateName, 0, layer, state, "Play")) return;
    Layer& l = m_layers[size_t(layer)];
    const AnimatorControllerLayer& cl = m_controller->layers[size_t(layer)];
    // Ends a running fade even when the call then keeps the current state at its present time.
    l.fading = false;
    if (state == l.cur.state && normalizedTime == kKeepTime) return;
    StartState(l, cl, l.cur, state, normalizedTime == kKeepTime ? 0 : normalizedTime);
}

void Animator::Play(int stateHash, int layer, float normalizedTime) {
    int state = -1;
    if (!Resolve({}, stateHash, layer, state, "Play")) return;
    Play(m_controller->layers[size_t(layer)].states[size_t(state)].name, layer, normalizedTime);
}

void Animator::CrossFadeInFixedTime(const std::string& stateName, float seconds, int layer, float offset) {
    int state = -1;
    if (!Resolve(stateName, 0, layer, state, "CrossFade")) return;
    Layer& l = m_layers[size_t(layer)];
    const AnimatorControllerLayer& cl = m_controller->layers[size_t(layer)];
    // With no time to fade over or no state to fade from, the switch is immediate. The negated
    // test also catches NaN.
    if (!(seconds > 0) || l.cur.state < 0) {
        l.fading = false;
        StartState(l, cl, l.cur, state, offset == kKeepTime ? 0 : offset);
        return;
    }
    if (l.fading) l.cur = l.next;  // a new fade starts from where the last one was heading
    // After the line above, `cur` may be the target of the interrupted fade, so asking for that
    // same state just ends the fade and lets it play on. An explicit offset does start a fade from
    // the state to itself.
    if (state == l.cur.state && offset == kKeepTime) {
        l.fading = false;
        return;
    }
    StartState(l, cl, l.next, state, offset == kKeepTime ? 0 : offset);
    l.fading = true;
    l.fadeTime = 0;
    l.fadeDuration = seconds;
}

void Animator::CrossFade(const std::string& stateName, float normalizedDuration, int layer, float offset) {
    // The duration is a fraction of the current state's clip: 0.25 of 2 seconds fades for 0.5.
    // Without a clip the length stays 0, which makes the call below switch at once.
    float len = 0;
    int li = layer < 0 ? 0 : layer;
    if (m_controller && size_t(li) < m_layers.size() && m_layers[size_t(li)].cur.state >= 0)
        if (const AnimationClip* c =
                m_controller->layers[size_t(li)].states[size_t(m_layers[size_t(li)].cur.state)].clip.get())
            len = c->length();
    CrossFadeInFixedTime(stateName, std::max(normalizedDuration, 0.0f) * len, layer, offset);
}

AnimatorStateInfo Animator::Info(int layer, const Playhead& p) const {
    AnimatorStateInfo info;
    if (!m_controller || size_t(layer) >= m_controller->layers.size() || p.state < 0) return info;
    const AnimatorState& s = m_controller->layers[size_t(layer)].states[size_t(p.state)];
    info.fullPathHash = info.nameHash = s.fullPathHash;
    info.shortNameHash = s.nameHash;
    info.speed = StateSpeed(s);
    if (const AnimationClip* c = s.clip.get()) {
        info.length = c->length();
        info.loop = c->isLooping();
        // Not wrapped, so 3 seconds into a looping 2 second clip gives 1.5; a zero length counts
        // as finished.
        info.normalizedTime = info.length > 0 ? p.time / info.length : 1.0f;
    }
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (layer < 0 || size_t(layer) >= m_layers.size()) return {};
    return Info(layer, m_layers[size_t(layer)].cur);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    // `next` keeps its old playhead after a fade, so it counts only while `fading` is set.
    if (layer < 0 || size_t(layer) >= m_layers.size() || !m_layers[size_t(layer)].fading) return {};
    return Info(layer, m_layers[size_t(layer)].next);
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && size_t(layer) < m_layers.size() && m_layers[size_t(layer)].fading;
}

bool Animator::HasState(int layer, int hash) const {
    return m_controller && layer >= 0 && size_t(layer) < m_controller->layers.size() &&
           m_controller->layers[size_t(layer)].FindStateByHash(hash) >= 0;
}

std::string Animator::GetLayerName(int layer) const {
    return m_controller && layer >= 0 && size_t(layer) < m_controller->layers.size()
               ? m_controller->layers[size_t(layer)].name
               : std::string();
}
float Animator::GetLayerWeight(int layer) const {
    return layer >= 0 && size_t(layer) < m_layers.size() ? m_layers[size_t(layer)].weight : 0.0f;
}
void Animator::SetLayerWeight(int layer, float w) {
    // A weight that isn't finite is ignored, since clamp would pass NaN on to the blend.
    if (layer > 0 && size_t(layer) < m_layers.size() && std::isfinite(w))
        m_layers[size_t(layer)].weight = std::clamp(w, 0.0f, 1.0f);
}

const AnimatorControllerParameter* Animator::FindParam(const std::string& name,
                                                       AnimatorControllerParameterType t, int& idx) const {
    // `idx` is also set when the type doesn't match, so use it only with a non-null result.
    idx = m_controller ? m_controller->FindParameter(name) : -1;
    if (idx >= 0 && size_t(idx) < m_params.size() && m_controller->parameters[size_t(idx)].type == t)
        return &m_controller->parameters[size_t(idx)];
    // One warning per name and type, since callers may ask every frame.
    std::string key = name + "/" + std::to_string(int(t));
    if (std::find(m_warned.begin(), m_warned.end(), key) == m_warned.end()) {
        m_warned.push_back(key);
        Debug::LogWarning("Animator: '" + (gameObject() ? gameObject()->name() : std::string()) +
                          "' has no parameter '" + name + "' of that type");
    }
    return nullptr;
}

void Animator::SetFloat(const std::string& n, float v) {
    int i;
    if (FindParam(n, AnimatorControllerParameterType::Float, i)) m_params[size_t(i)].f = v;
}
float Animator::GetFloat(const std::string& n) const {
    int i;
    return FindParam(n, AnimatorControllerParameterType::Float, i) ? m_params[size_t(i)].f : 0.0f;
}
void Animator::SetInteger(const std::string& n, int v) {
    int i;
    if (FindParam(n, AnimatorControllerParameterType::Int, i)) m_params[size_t(i)].i = v;
}
int Animator::GetInteger(const std::string& n) const {
    int i;
    return FindParam(n, AnimatorControllerParameterType::Int, i) ? m_params[size_t(i)].i : 0;
}
void Animator::SetBool(const std::string& n, bool v) {
    int i;
    if (FindParam(n, AnimatorControllerParameterType::Bool, i)) m_params[size_t(i)].b = v;
}
bool Animator::GetBool(const std::string& n) const {
    int i;
    return FindParam(n, AnimatorControllerParameterType::Bool, i) && m_params[size_t(i)].b;
}
void Animator::SetTrigger(const std::string& n) {
    int i;
    // Stays set until a transition that uses it is taken, or ResetTrigger or Reset clears it.
    if (FindParam(n, AnimatorControllerParameterType::Trigger, i)) m_params[size_t(i)].b = true;
}
void Animator::ResetTrigger(const std::string& n) {
    int i;
    if (FindParam(n, AnimatorControllerParameterType::Trigger, i)) m_params[size_t(i)].b = false;
}

// All conditions must hold; an empty list holds. An unknown parameter fails, which is why
// CheckTransitions can use FindParameter's result as an index afterwards.
bool Animator::ConditionsHold(const AnimatorStateTransition& t) const {
    for (auto& c : t.conditions) {
        int idx = m_controller->FindParameter(c.parameter);
        if (idx < 0) return false;
        const Param& p = m_params[size_t(idx)];
        auto type = m_controller->parameters[size_t(idx)].type;
        float v = type == AnimatorControllerParameterType::Float ? p.f
                  : type == AnimatorControllerParameterType::Int ? float(p.i)
                                                                 : (p.b ? 1.0f : 0.0f);
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If:
                ok = p.b;
                break;
            case AnimatorConditionMode::IfNot:
                ok = !p.b;
                break;
            case AnimatorConditionMode::Greater:
                ok = v > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                ok = v < c.threshold;
                break;
            case AnimatorConditionMode::Equals:
                ok = v == c.threshold;
                break;
            case AnimatorConditionMode::NotEqual:
                ok = v != c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::CheckTransitions(Layer& l, const AnimatorControllerLayer& cl) {
    // No transition starts during a fade; a trigger set meanwhile stays set and can act once the
    // fade has ended.
    if (l.fading || l.cur.state < 0 || cl.transitions.empty()) return;
    const AnimationClip* clip = cl.states[size_t(l.cur.state)].clip.get();
    const float len = clip ? clip->length() : 0;
    const bool loop = clip && clip->isLooping();
    auto exitReached = [&](const AnimatorStateTransition& t) {
        if (!t.hasExitTime) return true;
        // A state without a clip counts as being at its end, so an exit time of up to 1 is met at
        // once.
        float prev = len > 0 ? l.cur.prevTime / len : 1.0f, now = len > 0 ? l.cur.time / len : 1.0f;
        if (loop && t.exitTime < 1) {
            // Each pass crosses the exit time once.
            float base = std::floor(now), at = base + t.exitTime;
            return prev < at && now >= at;
        }
        // Counts whole passes: an exit time of 2.5 on a looping clip is met after two and a half
        // passes and stays met while time grows, so the conditions may come true later.
        return now >= t.exitTime;
    };
    for (int pass = 0; pass < 2; ++pass)
        for (auto& t : cl.transitions) {
            if ((pass == 0) != (t.from < 0)) continue;  // any-state transitions first
            if (t.from >= 0 && t.from != l.cur.state) continue;
            if (t.from < 0 && t.to == l.cur.state && !t.canTransitionToSelf) continue;
            if (!exitReached(t) || !ConditionsHold(t)) continue;
            // Triggers are used up only by the transition that is taken. Layers share the
            // parameters and run in order, so a trigger spent by layer 0 is already off when layer
            // 1 checks.
            for (auto& c : t.conditions) {
                int idx = m_controller->FindParameter(c.parameter);
                if (m_controller->parameters[size_t(idx)].type == AnimatorControllerParameterType::Trigger)
                    m_params[size_t(idx)].b = false;
            }
            if (t.duration <= 0) {
                StartState(l, cl, l.cur, t.to, t.offset);
            } else {
                StartState(l, cl, l.next, t.to, t.offset);
                l.fading = true;
                l.fadeTime = 0;
                l.fadeDuration = t.duration;
            }
            return;
        }
}

void Animator::Advance(const AnimatorControllerLayer& cl, Playhead& p, float dt,
                       std::vector<std::pair<AnimationEvent, Ref<AnimationClip>>>& ev) {
    if (p.state < 0) return;
    const AnimatorState& s = cl.states[size_t(p.state)];
    AnimationClip* clip = s.clip.get();
    p.prevTime = p.time;
    p.time += dt * StateSpeed(s);
    if (p.time < 0) p.time = 0;
    const bool fresh = p.fresh;
    p.fresh = false;
    if (!clip) return;
    // A clip that doesn't loop stops at its end: length 2, from 1.9 with a step of 0.2, gives 2.
    // The max keeps a playhead started beyond the end from being pulled back. Looping clips keep
    // counting up, as CollectEvents expects.
    if (!clip->isLooping()) p.time = std::min(p.time, std::max(p.prevTime, clip->length()));
    if (clip->events().empty()) return;
    m_collect.clear();
    clip->CollectEvents(p.prevTime, p.time, fresh, m_collect);
    // Copies, because m_collect points into the clip's event list, which a handler may change
    // before the later events are sent.
    for (const AnimationEvent* e : m_collect) ev.emplace_back(*e, Ref<AnimationClip>(clip));
}

void Animator::Evaluate(const AnimatorControllerLayer& cl, const Playhead& p, float weight) {
    if (p.state < 0) return;
    const AnimationClip* clip = cl.states[size_t(p.state)].clip.get();
    if (!clip) return;
    AnimationMixer::ClipBinding* b = m_mixer.Bind(transform(), clip, "Animator");
    if (b) m_mixer.Add(*b, WrapTime(p.time, clip->length(), clip->wrapMode), weight);
}

void Animator::Update(float seconds) {
    AnimatorController* c = m_controller.get();
    if (!c || !gameObject()) return;
    // A changed layer count breaks the index match, so playback and parameters start over.
    if (m_layers.size() != c->layers.size()) Reset();
    const float dt = seconds * speed;
    m_events.clear();
    for (size_t i = 0; i < m_layers.size(); ++i) {
        Layer& l = m_layers[i];
        const AnimatorControllerLayer& cl = c->layers[i];
        Advance(cl, l.cur, dt, m_events);
        if (l.fading) {
            Advance(cl, l.next, dt, m_events);
            // The fade goes forward even when the speed is negative.
            l.fadeTime += std::fabs(dt);
            if (l.fadeTime >= l.fadeDuration) {
                l.cur = l.next;
                l.fading = false;
            }
        }
        // Runs after the fade check, so a state whose fade ended in this update can be left in the
        // same update. A state started here is sampled at its start time and first moves on the
        // next update.
        CheckTransitions(l, cl);
    }
    if (m_layers.size() == 1 && !m_layers[0].fading && m_layers[0].cur.state >= 0) {
        // One layer playing one state: written straight, without blending.
        const Layer& first = m_layers[0];
        if (AnimationClip* clip = c->layers[0].states[size_t(first.cur.state)].clip.get())
            if (AnimationMixer::ClipBinding* b = m_mixer.Bind(transform(), clip, "Animator"))
                m_mixer.ApplyOne(*b, WrapTime(first.cur.time, clip->length(), clip->wrapMode));
    } else {
        Blend();
    }
    if (!m_events.empty()) DispatchEvents();
}

void Animator::Blend() {
    AnimatorController* c = m_controller.get();
    m_mixer.BeginFrame();
    for (size_t i = 0; i < m_layers.size(); ++i) {
        Layer& l = m_layers[i];
        const AnimatorControllerLayer& cl = c->layers[i];
        m_mixer.BeginLayer();
        // At 0.5 seconds of a 2 second fade, f is 0.25: the old state gets 0.75 and the new one
        // 0.25.
        float f = l.fading && l.fadeDuration > 0 ? std::clamp(l.fadeTime / l.fadeDuration, 0.0f, 1.0f) : 0.0f;
        Evaluate(cl, l.cur, 1 - f);
        if (l.fading) Evaluate(cl, l.next, f);
        m_mixer.EndLayer(i == 0 ? 1.0f : l.weight);
    }
    m_mixer.Apply();
}

void Animator::DispatchEvents() {
    if (m_events.empty()) return;
    // A handler may destroy this animator. `self` then turns false and stops the loop before
    // gameObject() is called on a dead object. The events are moved to a local, so they outlive
    // the animator and a handler that leads back into Update can't clear them.
    Ref<Animator> self(this);
    auto events = std::move(m_events);
    for (auto& [e, clip] : events) {
        if (!self || !gameObject()) break;
        SendAnimationEvent(gameObject(), e, clip.get());
    }
}

}  // namespace engine
