// The animator: plays the states of a controller on its object and the objects below it.
// Each layer plays one state (two during a cross-fade); transitions are checked every
// update. Animators update after Update and before the tweens, in game time times `speed`.
// Only the properties that the playing clips animate are written.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/anim/AnimationBinding.h"
#include "engine/anim/AnimatorController.h"

namespace engine {

struct AnimatorStateInfo {
    int fullPathHash = 0;
    int shortNameHash = 0;
    int nameHash = 0;          // the full path hash
    float normalizedTime = 0;  // integer part: completed loops
    float length = 0;          // seconds of the clip
    float speed = 1;
    bool loop = false;
    bool IsName(const std::string& name) const {
        int h = AnimatorStringToHash(name);
        return h == fullPathHash || h == shortNameHash;
    }

    template <class M>
    static void Describe(M& m) {
        m.ReadOnlyField("fullPathHash", &AnimatorStateInfo::fullPathHash)
            .ReadOnlyField("shortNameHash", &AnimatorStateInfo::shortNameHash)
            .ReadOnlyField("nameHash", &AnimatorStateInfo::nameHash)
            .ReadOnlyField("normalizedTime", &AnimatorStateInfo::normalizedTime)
            .ReadOnlyField("length", &AnimatorStateInfo::length)
            .ReadOnlyField("speed", &AnimatorStateInfo::speed)
            .ReadOnlyField("loop", &AnimatorStateInfo::loop)
            .Method("IsName", &AnimatorStateInfo::IsName);
    }
};

enum class AnimatorCullingMode { AlwaysAnimate = 0 };

class Animator final : public Behaviour {
public:
    Animator() = default;
    Animator(const Animator& o);
    ~Animator() override;

    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Property("runtimeAnimatorController", &Animator::runtimeAnimatorController,
                   &Animator::SetRuntimeAnimatorController)
            .Field("speed", &Animator::speed)
            .Property("layerCount", &Animator::layerCount)
            .Method("CrossFade",
                    [](Animator& a, const std::string& s, float d, std::optional<int> l,
                       std::optional<float> t) { a.CrossFade(s, d, l.value_or(-1), t.value_or(kKeepTime)); })
            .Method(
                "CrossFadeInFixedTime",
                [](Animator& a, const std::string& s, float d, std::optional<int> l, std::optional<float> t) {
                    a.CrossFadeInFixedTime(s, d, l.value_or(-1), t.value_or(kKeepTime));
                })
            .Method("GetCurrentAnimatorStateInfo", &Animator::GetCurrentAnimatorStateInfo)
            .Method("GetNextAnimatorStateInfo", &Animator::GetNextAnimatorStateInfo)
            .Method("IsInTransition", &Animator::IsInTransition)
            .Method("HasState", &Animator::HasState)
            .Method("GetLayerName", &Animator::GetLayerName)
            .Method("GetLayerWeight", &Animator::GetLayerWeight)
            .Method("SetLayerWeight", &Animator::SetLayerWeight)
            .Method("SetFloat", &Animator::SetFloat)
            .Method("GetFloat", &Animator::GetFloat)
            .Method("SetInteger", &Animator::SetInteger)
            .Method("GetInteger", &Animator::GetInteger)
            .Method("SetBool", &Animator::SetBool)
            .Method("GetBool", &Animator::GetBool)
            .Method("SetTrigger", &Animator::SetTrigger)
            .Method("ResetTrigger", &Animator::ResetTrigger)
            .Method("Rebind", &Animator::Rebind)
            .Method("Update", &Animator::Update)
            .Static("StringToHash", &Animator::StringToHash);
    }

    AnimatorController* runtimeAnimatorController() const { return m_controller.get(); }
    // Sets the controller and starts every layer in its default state.
    void SetRuntimeAnimatorController(AnimatorController* c);

    float speed = 1;
    AnimatorCullingMode cullingMode = AnimatorCullingMode::AlwaysAnimate;  // culling is off

    // Plays a state at once. `layer` -1: the first layer that has it. Without
    // `normalizedTime`, the state that is playing already goes on, another starts at 0.
    // An unknown state logs one warning with its name and changes nothing.
    void Play(const std::string& stateName, int layer = -1, float normalizedTime = kKeepTime);
    void Play(int stateHash, int layer = -1, float normalizedTime = kKeepTime);
    // Fades from the current state into `stateName` over a fraction of the current state's length.
    void CrossFade(const std::string& stateName, float normalizedDuration, int layer = -1,
                   float normalizedTimeOffset = kKeepTime);
    void CrossFadeInFixedTime(const std::string& stateName, float seconds, int layer = -1,
                              float normalizedTimeOffset = kKeepTime);

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;
    bool HasState(int layer, int stateHash) const;
    int layerCount() const { return int(m_layers.size()); }
    std::string GetLayerName(int layer) const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float w);

    // Parameters. An unknown name logs one warning; getters then give the default value.
    void SetFloat(const std::string& name, float v);
    float GetFloat(const std::string& name) const;
    void SetInteger(const std::string& name, int v);
    int GetInteger(const std::string& name) const;
    void SetBool(const std::string& name, bool v);
    bool GetBool(const std::string& name) const;
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);

    // Resolves the clips' bindings again (after objects below changed or curves were
    // edited); the states keep playing.
    void Rebind();
    // Advances by `seconds` (times `speed`) and writes the pose. The frame loop calls it.
    void Update(float seconds);

    static int StringToHash(const std::string& name) { return AnimatorStringToHash(name); }
    static constexpr float kKeepTime = -1e30f;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnCloned(const CloneMap&) override;

private:
    struct Playhead {
        int state = -1;
        float time = 0, prevTime = 0;  // seconds into the state (unwrapped)
        bool fresh = true;             // the next update includes its start time
    };
    struct Layer {
        Playhead cur, next;
        bool fading = false;
        float fadeTime = 0, fadeDuration = 0;
        float weight = 1;
    };
    struct Param {
        float f = 0;
        int i = 0;
        bool b = false;
    };
    void Reset();
    bool Resolve(const std::string& name, int hash, int& layer, int& state, const char* what);
    void StartState(Layer& l, const AnimatorControllerLayer& cl, Playhead& p, int state,
                    float normalizedTime);
    void Advance(const AnimatorControllerLayer& cl, Playhead& p, float dt,
                 std::vector<std::pair<AnimationEvent, Ref<AnimationClip>>>& ev);
    void CheckTransitions(Layer& l, const AnimatorControllerLayer& cl);
    bool ConditionsHold(const AnimatorStateTransition& t) const;
    float StateSpeed(const AnimatorState& s) const;
    void Evaluate(const AnimatorControllerLayer& cl, const Playhead& p, float weight);
    void Blend();
    void DispatchEvents();
    AnimatorStateInfo Info(int layer, const Playhead& p) const;
    const AnimatorControllerParameter* FindParam(const std::string& name, AnimatorControllerParameterType t,
                                                 int& idx) const;

    Ref<AnimatorController> m_controller;
    std::vector<Layer> m_layers;
    std::vector<Param> m_params;
    AnimationMixer m_mixer;
    std::vector<std::pair<AnimationEvent, Ref<AnimationClip>>> m_events;
    std::vector<const AnimationEvent*> m_collect;
    mutable std::vector<std::string> m_warned;
    bool m_registered = false;
};

}  // namespace engine
