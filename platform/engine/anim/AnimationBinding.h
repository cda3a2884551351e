// How clips reach the objects they animate: the registry of animatable component floats,
// the mixer that binds a clip's curves below a root object and blends weighted clips into
// the properties, and the delivery of animation events.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/GameObject.h"

namespace engine {

// A float of a component that clips may animate, registered by the component's library:
//   AnimatedProperties::Register<Graphic>("Graphic", "color.a", [](Graphic& g) { return g.color().a; },
//                                          [](Graphic& g, float v) { auto c = g.color(); c.a = v;
//                                          g.SetColor(c); });
struct AnimatedFloat {
    std::string typeName;  // matched against a curve's "type" (empty type: any registered owner)
    std::function<Component*(GameObject&)> find;
    std::function<float(Component&)> get;
    std::function<void(Component&, float)> set;
};

class AnimatedProperties {
public:
    template <class T>
    static void Register(const std::string& typeName, const std::string& property, float (*get)(T&),
                         void (*set)(T&, float)) {
        Add(property, {typeName, [](GameObject& go) -> Component* { return go.GetComponent<T>(); },
                       [get](Component& c) { return get(static_cast<T&>(c)); },
                       [set](Component& c, float v) { set(static_cast<T&>(c), v); }});
    }
    static void Add(const std::string& property, AnimatedFloat f);
    // The registered float for (type, property) on `go`, and the component that has it.
    static const AnimatedFloat* Find(const std::string& type, const std::string& property, GameObject& go,
                                     Component*& component);
};

// Delivery of animation events. An event calls, on every component of the animated object,
// the handler registered for the component's type and the event's function name, and the
// handlers of AnimationEventListener components (a hook for scripts).
using AnimationEventHandler = std::function<void(Component&, const AnimationEvent&)>;
void RegisterAnimationEventHandler(const std::string& typeName, const std::string& functionName,
                                   AnimationEventHandler handler);
// Delivers `e` to the components of `target`; false when none took it (one warning per
// clip and function name).
bool SendAnimationEvent(GameObject* target, const AnimationEvent& e, const AnimationClip* clip);

// Function names mapped to handlers, for events that scripts receive.
class AnimationEventListener final : public Behaviour {
public:
    AnimationEventListener() = default;
    AnimationEventListener(const AnimationEventListener&) = default;
    ~AnimationEventListener() override;

    // The members object templates and Lua share (engine/assets/ComponentRegistry.h): none;
    // handlers are functions, added from code (On, Off).
    template <class M>
    static void Describe(M& m) {
        m.Method("On", &AnimationEventListener::On).Method("Off", &AnimationEventListener::Off);
    }
    void On(const std::string& functionName, std::function<void(const AnimationEvent&)> handler);
    void Off(const std::string& functionName);
    bool Receive(const AnimationEvent& e);

private:
    std::vector<std::pair<std::string, std::function<void(const AnimationEvent&)>>> m_handlers;
};

// Binds clips below a root and blends them into the animated properties. Properties that the
// clips being mixed do not animate are never written (tweens and scripts keep them).
class AnimationMixer {
public:
    struct ClipBinding {
        const AnimationClip* clip = nullptr;
        ObjectId id;  // the clip's (a pointer may be reused by another clip)
        uint64_t version = 0;
        std::vector<int> channelOf;  // per curve: channel index, -1 when unbound
        std::vector<int> hints;      // per curve: last segment
        // The same, for writing one clip alone (ApplyOne): per transform vector, the curve of
        // each axis; the other curves with their channels.
        struct VectorPlan {
            int group = 0;
            int curve[3] = {-1, -1, -1};
            int hint[3] = {0, 0, 0};
            bool full = false;  // every axis animated: the current value is not read
        };
        struct OtherPlan {
            int curve = 0, channel = 0, hint = 0;
        };
        std::vector<VectorPlan> vectors;
        std::vector<OtherPlan> others;
    };

    // The binding of `clip` below `root`, made on first use and when the clip changes.
    // Curves whose path or property does not exist are reported once, as one error line
    // "<owner> of '<object>': clip '<clip>' curve '<path>:<property>': ...", and skipped.
    ClipBinding* Bind(Transform* root, const AnimationClip* clip, const char* owner);
    // Forgets every binding (the next Bind resolves again).
    void Rebind();

    // One frame: BeginFrame; per layer BeginLayer, Add(...)s, EndLayer(weight); Apply.
    void BeginFrame();
    void BeginLayer();
    // `clipTime` is already wrapped into the clip.
    void Add(ClipBinding& b, float clipTime, float weight);
    void EndLayer(float weight);
    void Apply();
    // Writes one clip at full weight, without blending (one layer, one state: the usual case).
    void ApplyOne(ClipBinding& b, float clipTime);
    size_t channelCount() const { return m_channels.size(); }

private:
    enum class Kind : uint8_t { Vector, Active, MaterialColor, MaterialFloat, Custom };
    struct Channel {
        ObjectId id;  // the game object or component written (transform channels: in their group)
        Object* object = nullptr;
        Kind kind = Kind::Vector;
        int axis = 0;
        int group = -1;
        std::string name;  // material property
        const AnimatedFloat* custom = nullptr;
    };
    // The position, rotation or scale of one transform: written once per frame.
    struct Group {
        ObjectId id;
        Transform* transform = nullptr;
        int what = 0;  // 0 position, 1 Euler angles, 2 scale
        int channel[3] = {-1, -1, -1};
        // The base its partly covered axes blend with: the value from before the animator
        // took the vector over (read again when it was not written the tick before).
        uint32_t written = ~0u;
        Vector3 base{0};
    };
    int ChannelFor(Transform* t, const CurveBinding& c, const std::string& owner);
    void Warn(const std::string& owner, const std::string& message);
    // The vectors of one transform that this frame writes, set together in one write.
    struct TransformWrite {
        Transform* transform = nullptr;
        Vector3 value[3];
        bool set[3] = {false, false, false};
        // Stages `v` as vector `what` of `t`; a staged other transform is written first.
        void Put(Transform* t, int what, Vector3 v);
        void Flush();
    };
    static Vector3 GroupValue(const Transform* t, int what);
    void ApplyChannel(size_t i);
    float Base(size_t channel, float current);

    std::vector<Channel> m_channels;
    std::vector<Group> m_groups;
    // Per channel: the weighted sum and coverage of this frame and of the layer being added, and
    // the base a partly covered channel (a fade, a layer below full weight) blends with: the
    // property's own value from before the animator took it over (read again whenever the
    // animator left it alone the tick before), so that it does not drift toward the layer.
    struct Slot {
        float acc = 0, cov = 0, layerAcc = 0, layerCov = 0, base = 0;
        uint32_t written = ~0u;  // the tick that last wrote the channel
    };
    std::vector<Slot> m_slots;
    uint32_t m_tick = 0;
    std::vector<std::unique_ptr<ClipBinding>> m_bindings;
    std::vector<std::string> m_warned;
};

}  // namespace engine
