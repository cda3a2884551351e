// Animator controllers: parameters and layers of named states, each playing a clip at a
// speed, with transitions between states (conditions on parameters, exit time, duration).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace engine {

// The CRC-32 of a name: state and parameter hashes (Animator::StringToHash).
int AnimatorStringToHash(std::string_view name);

enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

struct AnimatorControllerParameter {
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
    int nameHash = 0;
};

enum class AnimatorConditionMode { If = 1, IfNot = 2, Greater = 3, Less = 4, Equals = 6, NotEqual = 7 };

struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    std::string parameter;
    float threshold = 0;
};

struct AnimatorStateTransition {
    int from = -1;  // state index in the layer; -1: from any state
    int to = 0;
    bool hasExitTime = false;
    float exitTime = 1;                // normalized time of the source state
    float duration = 0;                // seconds of cross-fade
    float offset = 0;                  // normalized start time of the destination
    bool canTransitionToSelf = false;  // any-state transitions only
    std::vector<AnimatorCondition> conditions;
};

struct AnimatorState {
    std::string name;
    int nameHash = 0;      // hash of the name
    int fullPathHash = 0;  // hash of "<layer name>.<name>"
    Ref<AnimationClip> clip;
    float speed = 1;
    std::string speedParameter;  // a float parameter multiplying the speed ("" for none)
};

struct AnimatorControllerLayer {
    std::string name;
    float defaultWeight = 1;
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorStateTransition> transitions;
    int FindState(std::string_view nameOrFullPath) const;
    int FindStateByHash(int hash) const;
};

class AnimatorController final : public Object {
public:
    explicit AnimatorController(std::string name = {}) : Object(std::move(name)) {}

    // GetStateNames([layer]) is bound beside.
    template <class M>
    static void Describe(M& m) {
        m.Property("animationClips", &AnimatorController::animationClips)
            .Property("layerCount", [](AnimatorController& c) { return int(c.layers.size()); });
    }

    std::vector<AnimatorControllerParameter> parameters;
    std::vector<AnimatorControllerLayer> layers;

    // Every clip the states play, each once, in state order.
    std::vector<AnimationClip*> animationClips() const;
    // Keeps a clip alive with the controller (clips written inline in its document).
    AnimationClip* AdoptClip(std::unique_ptr<AnimationClip> clip);
    int FindParameter(std::string_view name) const;

    // Builds a controller from its JSON document (docs/content.md). `clipRef` resolves
    // {"asset": path} clips; problems are reported through `error(field, message)` and the
    // part skipped (a state without its clip plays nothing).
    using ClipResolver = std::function<AnimationClip*(const std::string& assetPath)>;
    static std::unique_ptr<AnimatorController> FromJson(const nlohmann::ordered_json& j, std::string name,
                                                        const ClipResolver& clipRef,
                                                        const AnimationClip::ErrorFn& error);

private:
    std::vector<std::unique_ptr<AnimationClip>> m_ownClips;
};

}  // namespace engine
