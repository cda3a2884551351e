// The legacy animation component: clips by name, each with a state (speed, time, wrap
// mode, weight). Play stops the others; CrossFade fades the others out. With
// `playAutomatically` the default clip plays when the component is first enabled.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/AnimationBinding.h"

namespace engine {

// A clip's state in one Animation component (an engine object, so scripts hold it safely).
class AnimationState final : public Object {
public:
    explicit AnimationState(std::string name) : Object(std::move(name)) {}
    AnimationState(const AnimationState&) = default;

    template <class M>
    static void Describe(M& m) {
        m.Property("clip", &AnimationState::clip)
            .Property("length", &AnimationState::length)
            .Field("speed", &AnimationState::speed)
            .Field("time", &AnimationState::time)
            .Field("weight", &AnimationState::weight)
            .Field("enabled", &AnimationState::enabled)
            .Field("wrapMode", &AnimationState::wrapMode)
            .Property("normalizedTime", &AnimationState::normalizedTime, &AnimationState::SetNormalizedTime);
    }

    AnimationClip* clip() const { return m_clip.get(); }
    float length() const { return m_clip ? m_clip->length() : 0.0f; }
    float speed = 1;
    float time = 0;  // seconds (unwrapped)
    float weight = 0;
    bool enabled = false;
    WrapMode wrapMode = WrapMode::Default;  // Default: the clip's, else the component's
    float normalizedTime() const { return length() > 0 ? time / length() : 0.0f; }
    void SetNormalizedTime(float t) { time = t * length(); }

private:
    friend class Animation;
    Ref<AnimationClip> m_clip;
    float m_prevTime = 0, m_fadeTarget = 1, m_fadeSpeed = 0;
    bool m_fresh = true;
    bool m_stopWhenFaded = false;
};

class Animation final : public Behaviour {
public:
    Animation() = default;
    Animation(const Animation& o);
    ~Animation() override;

    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Property("clip", &Animation::clip, &Animation::SetClip)
            .Field("playAutomatically", &Animation::playAutomatically)
            .Field("wrapMode", &Animation::wrapMode)
            .Property("isPlaying", &Animation::isPlaying)
            .Method("Play",
                    [](Animation& a, std::optional<std::string> n) { return n ? a.Play(*n) : a.Play(); })
            .Method("CrossFade", [](Animation& a, const std::string& n,
                                    std::optional<float> f) { a.CrossFade(n, f.value_or(0.3f)); })
            .Method("Stop", [](Animation& a, std::optional<std::string> n) { n ? a.Stop(*n) : a.Stop(); })
            .Method("Rewind",
                    [](Animation& a, std::optional<std::string> n) { n ? a.Rewind(*n) : a.Rewind(); })
            .Method("IsPlaying", &Animation::IsPlaying)
            .Method("GetState", &Animation::GetState)
            .Method("AddClip", &Animation::AddClip)
            .Method("RemoveClip", &Animation::RemoveClip)
            .Method("GetClipCount", &Animation::GetClipCount)
            .Method("Sample", &Animation::Sample);
    }

    // The default clip (played by Play() and automatically); added to the clips too.
    AnimationClip* clip() const { return m_clip.get(); }
    void SetClip(AnimationClip* c);
    bool playAutomatically = true;
    WrapMode wrapMode = WrapMode::Default;

    void AddClip(AnimationClip* clip, const std::string& name);
    void RemoveClip(const std::string& name);
    int GetClipCount() const { return int(m_states.size()); }
    // Sets the clips (the template field "clips"); each is named after the clip.
    void SetClips(const std::vector<AnimationClip*>& clips);

    // Plays the clip from its start (or goes on when it plays already); false (and one
    // warning) for an unknown name.
    bool Play();
    bool Play(const std::string& name);
    void CrossFade(const std::string& name, float fadeLength = 0.3f);
    void Stop();
    void Stop(const std::string& name);
    void Rewind();
    void Rewind(const std::string& name);
    bool isPlaying() const;
    bool IsPlaying(const std::string& name) const;
    // The state of a clip by name (this[name]), null when there is none.
    AnimationState* GetState(const std::string& name);
    AnimationState* operator[](const std::string& name) { return GetState(name); }
    // Writes the pose of the playing states without advancing them.
    void Sample();

    // Advances by `seconds` and writes the pose. The frame loop calls it.
    void Update(float seconds);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnCloned(const CloneMap&) override;

private:
    WrapMode ModeOf(const AnimationState& s) const;
    void Write();
    std::vector<std::unique_ptr<AnimationState>> m_states;
    Ref<AnimationClip> m_clip;
    AnimationMixer m_mixer;
    std::vector<const AnimationEvent*> m_collect;
    bool m_registered = false;
    bool m_autoPlayed = false;
};

}  // namespace engine
