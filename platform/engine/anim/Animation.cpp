/*
 * Plays named clips on a game object, alone or blended by weight. Play, CrossFade and Stop only
 * change the states; Update then advances their times and fades, writes the pose and sends the
 * clip events, in that order. The component is listed with the animation system while enabled. A
 * state takes part in the pose when it is enabled, has a clip and has a weight above 0.
 */
#include "engine/anim/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/Debug.h"

namespace engine {

Animation::Animation(const Animation& o)
    : Behaviour(o), playAutomatically(o.playAutomatically), wrapMode(o.wrapMode), m_clip(o.m_clip) {
    // Each state is copied into an object of its own, so the two components play independently.
    for (auto& s : o.m_states) m_states.push_back(std::make_unique<AnimationState>(*s));
}

Animation::~Animation() {
    // Covers destruction while still enabled, which would leave the system with a dangling
    // pointer.
    if (m_registered) anim_system::Remove(this);
}

void Animation::OnEnable() {
    anim_system::Add(this);
    m_registered = true;
    if (playAutomatically && !m_autoPlayed && m_clip) Play();
    // Set even when nothing was started: automatic play is considered on the first enable only,
    // and later ones carry on with the states as they are.
    m_autoPlayed = true;
}

void Animation::OnDisable() {
    anim_system::Remove(this);
    m_registered = false;
}

void Animation::OnCloned(const CloneMap&) {
    m_mixer.Rebind();
}

void Animation::SetClip(AnimationClip* c) {
    m_clip = c;
    // Adds a state only if none bears the clip's name yet.
    if (c && !GetState(c->name())) AddClip(c, c->name());
}

void Animation::AddClip(AnimationClip* clip, const std::string& name) {
    if (!clip) return;
    if (AnimationState* s = GetState(name)) {
        // Reusing the state keeps names unique, which GetState relies on, and leaves its time and
        // weight alone.
        s->m_clip = clip;
        return;
    }
    auto s = std::make_unique<AnimationState>(name);
    s->m_clip = clip;
    m_states.push_back(std::move(s));
}

void Animation::RemoveClip(const std::string& name) {
    // Destroys the state, so pointers obtained from GetState for this name become invalid.
    std::erase_if(m_states, [&](auto& s) { return s->name() == name; });
}

void Animation::SetClips(const std::vector<AnimationClip*>& clips) {
    for (AnimationClip* c : clips)
        if (c) AddClip(c, c->name());
}

AnimationState* Animation::GetState(const std::string& name) {
    for (auto& s : m_states)
        if (s->name() == name) return s.get();
    return nullptr;
}

// The first setting other than Default wins, in the order state, clip, component; if all are
// Default the clip plays once.
WrapMode Animation::ModeOf(const AnimationState& s) const {
    WrapMode m = s.wrapMode;
    if (m == WrapMode::Default && s.m_clip) m = s.m_clip->wrapMode;
    if (m == WrapMode::Default) m = wrapMode;
    return m == WrapMode::Default ? WrapMode::Once : m;
}

bool Animation::Play() {
    if (!m_clip) return false;
    // Prefers the state named after the default clip, then the first state. With no states the
    // lookup fails and the named overload warns.
    return Play(GetState(m_clip->name()) ? m_clip->name()
                : m_states.empty()       ? std::string()
                                         : m_states[0]->name());
}

bool Animation::Play(const std::string& name) {
    AnimationState* target = GetState(name);
    if (!target) {
        Debug::LogWarning("Animation.Play: '" + (gameObject() ? gameObject()->name() : std::string()) +
                          "' has no clip '" + name + "'");
        return false;
    }
    for (auto& s : m_states)
        if (s.get() != target) {
            s->enabled = false;
            s->weight = 0;
            s->time = 0;
        }
    // A state that is already playing continues from its present time; only a stopped one starts
    // at 0.
    if (!target->enabled) {
        target->time = 0;
        target->m_fresh = true;
    }
    target->enabled = true;
    target->weight = 1;
    // Cancels a fade in progress, which would otherwise go on changing the weight or stop the
    // state.
    target->m_fadeSpeed = 0;
    target->m_stopWhenFaded = false;
    return true;
}

void Animation::CrossFade(const std::string& name, float fadeLength) {
    AnimationState* target = GetState(name);
    if (!target) {
        Play(name);  // the warning
        return;
    }
    // Written as a negation so that NaN also takes the immediate path.
    if (!(fadeLength > 0)) {
        Play(name);
        return;
    }
    for (auto& s : m_states) {
        if (s.get() == target || !s->enabled) continue;
        s->m_fadeTarget = 0;
        // Weight change per second: a fadeLength of 0.25 gives 4, so with dt = 0.1 a full weight
        // goes 1, 0.6, 0.2, 0 while the target rises 0, 0.4, 0.8, 1.
        s->m_fadeSpeed = 1 / fadeLength;
        s->m_stopWhenFaded = true;
    }
    // A target that is already playing keeps its time and fades from its present weight.
    if (!target->enabled) {
        target->enabled = true;
        target->time = 0;
        target->weight = 0;
        target->m_fresh = true;
    }
    target->m_fadeTarget = 1;
    target->m_fadeSpeed = 1 / fadeLength;
    // Undoes the mark of an earlier cross-fade that was fading this state out.
    target->m_stopWhenFaded = false;
}

void Animation::Stop() {
    for (auto& s : m_states) {
        s->enabled = false;
        s->time = 0;
        s->weight = 0;
    }
}

void Animation::Stop(const std::string& name) {
    if (AnimationState* s = GetState(name)) {
        s->enabled = false;
        s->time = 0;
        s->weight = 0;
    }
}

void Animation::Rewind() {
    for (auto& s : m_states) {
        s->time = 0;
        // Read once by the next Update, which passes it to CollectEvents and clears it.
        s->m_fresh = true;
    }
}

void Animation::Rewind(const std::string& name) {
    if (AnimationState* s = GetState(name)) {
        s->time = 0;
        s->m_fresh = true;
    }
}

bool Animation::isPlaying() const {
    return std::any_of(m_states.begin(), m_states.end(), [](auto& s) { return s->enabled; });
}

bool Animation::IsPlaying(const std::string& name) const {
    for (auto& s : m_states)
        if (s->name() == name) return s->enabled;
    return false;
}

void Animation::Write() {
    if (!gameObject()) return;
    AnimationState* only = nullptr;
    int playing = 0;
    for (auto& s : m_states)
        if (s->enabled && s->m_clip && s->weight > 0) {
            only = s.get();
            ++playing;
        }
    // With nothing to play the object keeps its last pose.
    if (playing == 0) return;
    // A single state at full weight needs no blending and bypasses the mixer's frame and layer
    // steps.
    if (playing == 1 && only->weight >= 1) {
        AnimationClip* c = only->m_clip.get();
        if (AnimationMixer::ClipBinding* b = m_mixer.Bind(transform(), c, "Animation"))
            m_mixer.ApplyOne(*b, WrapTime(only->time, c->length(), ModeOf(*only)));
        return;
    }
    m_mixer.BeginFrame();
    m_mixer.BeginLayer();
    for (auto& s : m_states) {
        AnimationClip* c = s->m_clip.get();
        if (!s->enabled || !c || s->weight <= 0) continue;
        AnimationMixer::ClipBinding* b = m_mixer.Bind(transform(), c, "Animation");
        if (b) m_mixer.Add(*b, WrapTime(s->time, c->length(), ModeOf(*s)), s->weight);
    }
    m_mixer.EndLayer(1);
    m_mixer.Apply();
}

// Applies the states as they stand, without advancing time or sending events.
void Animation::Sample() {
    Write();
}

void Animation::Update(float dt) {
    struct Pending {
        AnimationEvent e;
        Ref<AnimationClip> clip;
    };
    // Events are queued and sent last, because their handlers may change or destroy this component
    // while the states are being walked.
    std::vector<Pending> events;
    std::vector<AnimationState*> finished;
    for (auto& sp : m_states) {
        AnimationState& s = *sp;
        AnimationClip* c = s.m_clip.get();
        if (!s.enabled || !c) continue;
        s.m_prevTime = s.time;
        // The time is kept unwrapped, and Write wraps it for the pose. Negative speed stops at 0.
        s.time = std::max(0.0f, s.time + dt * s.speed);
        const float len = c->length();
        const WrapMode mode = ModeOf(s);
        const bool fresh = s.m_fresh;
        s.m_fresh = false;
        // For a non-repeating mode the event range ends at the clip's length. With length 1, a
        // step from 0.95 to 1.05 collects up to 1; the next step, from 1.05 to 1.15, has 1.05 at
        // both ends and covers nothing new.
        m_collect.clear();
        // Events follow the clip's own wrap mode (a once-clip's events fire on the first pass only).
        c->CollectEvents(s.m_prevTime,
                         IsRepeating(mode) || s.time <= len ? s.time : std::max(len, s.m_prevTime), fresh,
                         m_collect);
        // Copies the event and holds a reference to its clip, so neither depends on m_collect,
        // which the next state clears.
        for (const AnimationEvent* e : m_collect) events.push_back({*e, Ref<AnimationClip>(c)});
        if (s.m_fadeSpeed > 0) {
            // Fades run on dt alone, regardless of the state's speed; the clamps below make the
            // weight land exactly on its target.
            float step = s.m_fadeSpeed * std::fabs(dt);
            s.weight = s.weight < s.m_fadeTarget ? std::min(s.m_fadeTarget, s.weight + step)
                                                 : std::max(s.m_fadeTarget, s.weight - step);
            if (s.weight == s.m_fadeTarget) s.m_fadeSpeed = 0;
        }
        if ((mode == WrapMode::Once && s.time >= len) || (s.m_stopWhenFaded && s.weight <= 0))
            finished.push_back(&s);
    }
    // Must precede the reset below: a clip ending in this frame still gives its final pose,
    // whereas a weight of 0 would make Write skip it.
    Write();
    // These raw pointers are used before any event is sent, so no handler can have removed the
    // states.
    for (AnimationState* s : finished) {
        s->enabled = false;
        s->time = 0;
        s->weight = 0;
    }
    Ref<Animation> self(this);
    for (auto& p : events) {
        // A handler may destroy this component or its object; the remaining events are then
        // dropped. `self` is tested first because gameObject() needs a live component.
        if (!self || !gameObject()) break;
        SendAnimationEvent(gameObject(), p.e, p.clip.get());
    }
}

}  // namespace engine
