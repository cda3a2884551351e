/*
 * Turns the curves of animation clips into writes on objects, and hands animation events to
 * components. Bind resolves each curve once, by path and property, to an index into a shared list
 * of channels. A frame then either sums weighted clips into per-channel slots, layer by layer,
 * which Apply blends and writes, or sends a single clip straight through ApplyOne. Both paths
 * advance one tick counter, which tells whether the mixer wrote a property on the tick before and
 * so whether its remembered base value still holds. Curves that fall outside the built-in
 * properties go through a process-wide registry of component floats.
 */
#include "engine/anim/AnimationBinding.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>

#include "engine/core/Debug.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

namespace {

// Keyed by property alone, so several component types can register the same name. Multimap nodes
// do not move on insertion, which lets channels keep the pointer that Find returns. The map is
// allocated once and not destroyed, so it stays usable during static destruction.
std::multimap<std::string, AnimatedFloat>& Floats() {
    static auto* m = new std::multimap<std::string, AnimatedFloat>();
    return *m;
}

void RegisterEngineFloats() {
    static bool done = false;
    if (done) return;
    // Set before the registrations because each one goes through Add, which calls this function
    // again; set afterwards, the calls would recurse without end.
    done = true;
    AnimatedProperties::Register<Light>(
        "Light", "intensity", [](Light& l) { return l.intensity; },
        [](Light& l, float v) { l.intensity = v; });
    AnimatedProperties::Register<Light>(
        "Light", "range", [](Light& l) { return l.range; }, [](Light& l, float v) { l.range = v; });
    AnimatedProperties::Register<Light>(
        "Light", "spotAngle", [](Light& l) { return l.spotAngle; },
        [](Light& l, float v) { l.spotAngle = v; });
    static const char* axes[] = {"color.r", "color.g", "color.b", "color.a"};
    AnimatedProperties::Register<Light>(
        "Light", axes[0], [](Light& l) { return l.color.r; }, [](Light& l, float v) { l.color.r = v; });
    AnimatedProperties::Register<Light>(
        "Light", axes[1], [](Light& l) { return l.color.g; }, [](Light& l, float v) { l.color.g = v; });
    AnimatedProperties::Register<Light>(
        "Light", axes[2], [](Light& l) { return l.color.b; }, [](Light& l, float v) { l.color.b = v; });
    AnimatedProperties::Register<Light>(
        "Light", axes[3], [](Light& l) { return l.color.a; }, [](Light& l, float v) { l.color.a = v; });
}

struct EventHandlers {
    std::map<std::pair<std::string, std::string>, AnimationEventHandler> byType;
    std::set<std::pair<std::string, std::string>> warned;  // (clip, function)
};
EventHandlers& Handlers() {
    static auto* h = new EventHandlers();
    return *h;
}

// Gives colour letters the same indices as vector letters, so 'g' and 'y' are both 1. Vector
// curves accept just 0 to 2, while colours also use 3.
int AxisOf(char c) {
    switch (c) {
        case 'x':
        case 'r':
            return 0;
        case 'y':
        case 'g':
            return 1;
        case 'z':
        case 'b':
            return 2;
        case 'w':
        case 'a':
            return 3;
        default:
            return -1;
    }
}

float& ColorAxis(Color& c, int axis) {
    return axis == 0 ? c.r : axis == 1 ? c.g : axis == 2 ? c.b : c.a;
}

Quaternion EulerToQuaternion(Vector3 deg);

}  // namespace

void AnimatedProperties::Add(const std::string& property, AnimatedFloat f) {
    // The engine's floats go in first. Equal keys keep their insertion order, so for a shared
    // property name Find tries the Light entry before ones added from elsewhere.
    RegisterEngineFloats();
    Floats().emplace(property, std::move(f));
}

// Tries the candidates in registration order and takes the first whose component is on the object.
// A non-empty type must equal either the registered name or the component's own type name.
// `component` is set only on success.
const AnimatedFloat* AnimatedProperties::Find(const std::string& type, const std::string& property,
                                              GameObject& go, Component*& component) {
    RegisterEngineFloats();
    auto [b, e] = Floats().equal_range(property);
    for (auto it = b; it != e; ++it) {
        Component* c = it->second.find(go);
        if (!c) continue;
        if (!type.empty() && type != it->second.typeName && type != c->typeName()) continue;
        component = c;
        return &it->second;
    }
    return nullptr;
}

void RegisterAnimationEventHandler(const std::string& typeName, const std::string& functionName,
                                   AnimationEventHandler handler) {
    Handlers().byType[{typeName, functionName}] = std::move(handler);
}

// Calls every matching receiver rather than stopping at the first, and returns whether at least
// one took the event.
bool SendAnimationEvent(GameObject* target, const AnimationEvent& e, const AnimationClip* clip) {
    if (!target) return false;
    const Ref<GameObject> targetRef(target);
    // A handler may destroy the object or the clip.
    const std::string targetName = target->name(), clipName = clip ? clip->name() : std::string();
    // Handlers may add or remove components, so the loop runs over a copied list. A reference
    // whose component has gone by its turn gives null and is passed over.
    std::vector<Ref<Component>> comps;
    for (auto& c : target->components())
        if (!c->isDestroyPending()) comps.emplace_back(c.get());
    bool taken = false;
    for (auto& ref : comps) {
        Component* c = ref.get();
        if (!c) continue;
        if (auto* l = dynamic_cast<AnimationEventListener*>(c)) {
            if (l->enabled() && l->Receive(e)) taken = true;
            // A listener is served by its own handlers alone: even when it is disabled or does not
            // know the function, the handlers registered by type are not looked up for it.
            continue;
        }
        auto it = Handlers().byType.find({c->typeName(), e.functionName});
        if (it != Handlers().byType.end()) {
            it->second(*c, e);
            taken = true;
        }
    }
    if (!taken && targetRef) {
        // insert reports true just for a new pair, which limits the warning to one per clip name
        // and function name, whatever the target.
        if (Handlers().warned.insert({clipName, e.functionName}).second)
            Debug::LogWarning("AnimationEvent '" + e.functionName + "' of clip '" + clipName +
                              "' has no receiver on '" + targetName + "'");
    }
    return taken;
}

AnimationEventListener::~AnimationEventListener() = default;

void AnimationEventListener::On(const std::string& functionName,
                                std::function<void(const AnimationEvent&)> handler) {
    // Removing first keeps at most one handler per name. An empty handler therefore acts as Off.
    Off(functionName);
    if (handler) m_handlers.emplace_back(functionName, std::move(handler));
}

void AnimationEventListener::Off(const std::string& functionName) {
    std::erase_if(m_handlers, [&](auto& h) { return h.first == functionName; });
}

bool AnimationEventListener::Receive(const AnimationEvent& e) {
    for (auto& [name, fn] : m_handlers)
        if (name == e.functionName) {
            auto keep = fn;  // the handler may replace itself
            keep(e);
            // Returning here matters: the handler may have called On or Off, which changes the
            // vector and would leave this loop's iterator invalid.
            return true;
        }
    return false;
}

// ---------------------------------------------------------------- mixer

void AnimationMixer::Warn(const std::string& owner, const std::string& message) {
    std::string line = owner + " " + message;
    if (std::find(m_warned.begin(), m_warned.end(), line) != m_warned.end()) return;
    m_warned.push_back(line);
    Debug::LogError(line);
}

// Resolves one curve to a channel index, or -1 after reporting why it cannot be bound. Curves that
// reach the same property share an index, and this is what lets different clips blend on it.
int AnimationMixer::ChannelFor(Transform* root, const CurveBinding& c, const std::string& owner) {
    const std::string where = "curve '" + (c.path.empty() ? std::string() : c.path + ":") + c.property + "'";
    Transform* t = c.path.empty() ? root : root->Find(c.path);
    if (!t) {
        Warn(owner, where + ": no object at path '" + c.path + "'");
        return -1;
    }
    Channel ch;
    const std::string& p = c.property;
    // Matches prefix, dot and one axis letter. For "localPosition.y" the prefix has 13 characters,
    // the size is 15, p[13] is the dot and p[14] gives axis 1. On success it fills `ch` and finds
    // or creates the group that holds the three axes of that vector.
    auto vectorAxis = [&](const char* prefix, int what) -> bool {
        size_t n = std::char_traits<char>::length(prefix);
        if (p.size() != n + 2 || p.compare(0, n, prefix) != 0 || p[n] != '.') return false;
        int axis = AxisOf(p[n + 1]);
        if (axis < 0 || axis > 2) return false;
        ch.kind = Kind::Vector;
        ch.axis = axis;
        auto g = std::find_if(m_groups.begin(), m_groups.end(),
                              [&](const Group& x) { return x.transform == t && x.what == what; });
        if (g == m_groups.end()) {
            m_groups.push_back({t->id(), t, what, {-1, -1, -1}});
            g = m_groups.end() - 1;
        }
        ch.group = int(g - m_groups.begin());
        ch.id = t->id();
        ch.object = t;
        return true;
    };
    if ((c.type.empty() || c.type == "Transform") &&
        (vectorAxis("localPosition", 0) || vectorAxis("localEulerAngles", 1) ||
         vectorAxis("localScale", 2))) {
    } else if (c.type.empty() && (p == "active" || p == "m_IsActive")) {
        ch.kind = Kind::Active;
        ch.object = t->gameObject();
        ch.id = ch.object->id();
    } else if (p.rfind("material.", 0) == 0 && p.size() > 9) {
        Renderer* r = t->gameObject()->GetComponent<Renderer>();
        if (!r) {
            Warn(owner, where + ": '" + t->name() + "' has no renderer");
            return -1;
        }
        std::string rest = p.substr(9);
        // "_Color.r" has its last dot at 6 and size 8, so 6 + 2 == 8 and it becomes axis 0 of the
        // colour "_Color". A name without such a one-letter ending, like "_Cutoff", is a plain
        // float.
        size_t dot = rest.rfind('.');
        if (dot != std::string::npos && dot + 2 == rest.size() && AxisOf(rest.back()) >= 0) {
            ch.kind = Kind::MaterialColor;
            ch.axis = AxisOf(rest.back());
            ch.name = rest.substr(0, dot);
        } else {
            ch.kind = Kind::MaterialFloat;
            ch.name = rest;
        }
        ch.object = r;
        ch.id = r->id();
    } else {
        Component* comp = nullptr;
        const AnimatedFloat* f = AnimatedProperties::Find(c.type, p, *t->gameObject(), comp);
        if (!f) {
            Warn(owner, where + ": '" + t->name() + "' has no animatable property '" + p + "'" +
                            (c.type.empty() ? std::string() : " on " + c.type));
            return -1;
        }
        ch.kind = Kind::Custom;
        ch.custom = f;
        ch.object = comp;
        ch.id = comp->id();
    }
    for (size_t i = 0; i < m_channels.size(); ++i) {
        const Channel& o = m_channels[i];
        if (o.id == ch.id && o.kind == ch.kind && o.axis == ch.axis && o.group == ch.group &&
            o.name == ch.name && o.custom == ch.custom)
            return int(i);
    }
    m_channels.push_back(std::move(ch));
    const int index = int(m_channels.size()) - 1;
    if (m_channels.back().group >= 0)
        m_groups[size_t(m_channels.back().group)].channel[m_channels.back().axis] = index;
    // Slots run parallel to channels: m_slots[i] belongs to m_channels[i], so the two must grow
    // and be cleared together.
    m_slots.emplace_back();
    return index;
}

// The returned pointer stays good while other clips are bound, since each binding has its own
// allocation. It ends with Rebind, or when a later Bind of a new clip drops the bindings of
// destroyed clips.
AnimationMixer::ClipBinding* AnimationMixer::Bind(Transform* root, const AnimationClip* clip,
                                                  const char* ownerKind) {
    if (!clip || !root) return nullptr;
    if (!m_bindings.empty()) {  // the usual case: one clip, bound already
        ClipBinding* first = m_bindings.front().get();
        if (first->id == clip->id() && first->version == clip->version()) return first;
    }
    ClipBinding* b = nullptr;
    for (auto& x : m_bindings)
        if (x->id == clip->id()) b = x.get();
    if (b && b->version == clip->version()) return b;
    const std::string owner = std::string(ownerKind) + " of '" + root->gameObject()->name() + "'";
    if (!b) {
        std::erase_if(m_bindings, [](auto& x) { return ResolveObject(x->id) == nullptr; });
        m_bindings.push_back(std::make_unique<ClipBinding>());
        b = m_bindings.back().get();
    }
    b->clip = clip;
    b->id = clip->id();
    b->version = clip->version();
    b->channelOf.clear();
    // An edited clip reuses its binding, and its curves may have other segments now, so the
    // remembered segments start over.
    b->hints.assign(clip->curves().size(), 0);
    const std::string where = owner + ": clip '" + clip->name() + "'";
    for (auto& c : clip->curves()) b->channelOf.push_back(ChannelFor(root, c, where));
    b->vectors.clear();
    b->others.clear();
    for (size_t i = 0; i < b->channelOf.size(); ++i) {
        const int ch = b->channelOf[i];
        if (ch < 0) continue;
        const Channel& c = m_channels[size_t(ch)];
        if (c.group < 0) {
            b->others.push_back({int(i), ch, 0});
            continue;
        }
        auto v =
            std::find_if(b->vectors.begin(), b->vectors.end(), [&](auto& x) { return x.group == c.group; });
        if (v == b->vectors.end()) {
            ClipBinding::VectorPlan plan;
            plan.group = c.group;
            b->vectors.push_back(plan);
            v = b->vectors.end() - 1;
        }
        // If two curves of a clip drive the same axis, the later one replaces the earlier in this
        // plan, whereas Add sums both into the channel.
        v->curve[c.axis] = int(i);
        v->full = v->curve[0] >= 0 && v->curve[1] >= 0 && v->curve[2] >= 0;
    }
    // The plans of one transform side by side, in the order the transforms first appear, so
    // that ApplyOne writes each transform once.
    std::vector<const Transform*> order;
    for (auto& v : b->vectors)
        if (const Transform* t = m_groups[size_t(v.group)].transform;
            std::find(order.begin(), order.end(), t) == order.end())
            order.push_back(t);
    // Plans for A position, B position, A scale rank 0, 1, 0 and sort to A position, A scale, B
    // position. The stable sort keeps the order within each transform.
    auto rank = [&](const ClipBinding::VectorPlan& v) {
        return std::find(order.begin(), order.end(), m_groups[size_t(v.group)].transform) - order.begin();
    };
    std::stable_sort(b->vectors.begin(), b->vectors.end(),
                     [&](const auto& x, const auto& y) { return rank(x) < rank(y); });
    return b;
}

// Everything goes together because bindings hold channel indices and channels hold group indices.
// Binding pointers obtained earlier become invalid, and curves that still fail to bind are
// reported again.
void AnimationMixer::Rebind() {
    m_bindings.clear();
    m_channels.clear();
    m_groups.clear();
    m_slots.clear();
    m_warned.clear();
}

void AnimationMixer::BeginFrame() {
    // Only the sums are reset. `base` and `written` must survive from frame to frame for Base to
    // work.
    for (Slot& x : m_slots) x.acc = x.cov = 0;
}

void AnimationMixer::BeginLayer() {
    for (Slot& x : m_slots) x.layerAcc = x.layerCov = 0;
}

void AnimationMixer::Add(ClipBinding& b, float clipTime, float weight) {
    if (weight <= 0) return;
    const auto& curves = b.clip->curves();
    // The clip's curve count may differ from what it was at binding time, so the loop stays within
    // both lists.
    const size_t n = std::min(curves.size(), b.channelOf.size());
    for (size_t i = 0; i < n; ++i) {
        const int ch = b.channelOf[i];
        if (ch < 0) continue;
        Slot& x = m_slots[size_t(ch)];
        // Value 10 at weight 0.25 and value 20 at weight 0.75 leave a sum of 17.5 with coverage 1.
        x.layerAcc += weight * curves[i].curve.Evaluate(clipTime, b.hints[i]);
        x.layerCov += weight;
    }
}

// Lays the finished layer over those below. The layer's value is its weighted mean, and coverage
// under 1 lowers its influence. With 10 at full coverage below, a layer of value 20 and weight
// 0.25 gives 10 * 0.75 + 20 * 0.25 = 12.5. `acc` stays multiplied by its coverage, so the writers
// add just the missing share of the base.
void AnimationMixer::EndLayer(float weight) {
    weight = std::clamp(weight, 0.0f, 1.0f);
    for (Slot& x : m_slots) {
        const float c = x.layerCov;
        if (c <= 0) continue;
        const float k = weight * std::min(c, 1.0f);
        const float value = x.layerAcc / c;
        x.acc = x.acc * (1 - k) + value * k;
        x.cov = x.cov * (1 - k) + k;
    }
}

Vector3 AnimationMixer::GroupValue(const Transform* t, int what) {
    return what == 0 ? t->localPosition() : what == 1 ? t->localEulerAngles() : t->localScale();
}

namespace {
// The rotation of Euler angles in degrees (Z, then X, then Y, as math::Euler), in closed form:
// of unit length (to rounding), so written without normalizing.
Quaternion EulerToQuaternion(Vector3 deg) {
    // Half angles, as quaternions need: (0, 90, 0) degrees gives w and y of about 0.7071, with x
    // and z at 0.
    const Vector3 h = deg * (0.5f * math::Deg2Rad);
    const float cx = std::cos(h.x), sx = std::sin(h.x), cy = std::cos(h.y), sy = std::sin(h.y),
                cz = std::cos(h.z), sz = std::sin(h.z);
    return Quaternion(cy * cx * cz + sy * sx * sz, cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz,
                      cy * cx * sz - sy * sx * cz);
}
}  // namespace

void AnimationMixer::TransformWrite::Put(Transform* t, int what, Vector3 v) {
    if (t != transform) {
        Flush();
        transform = t;
    }
    value[what] = v;
    set[what] = true;
}

// Does nothing when no transform is staged, as on the first Put. Callers must flush after their
// loop, or the last transform's values are lost.
void AnimationMixer::TransformWrite::Flush() {
    if (!transform) return;
    const Quaternion q = set[1] ? EulerToQuaternion(value[1]) : Quaternion(1, 0, 0, 0);
    transform->SetLocalPositionRotationScale(set[0] ? &value[0] : nullptr, set[1] ? &q : nullptr,
                                             set[2] ? &value[2] : nullptr);
    transform = nullptr;
    set[0] = set[1] = set[2] = false;
}

float AnimationMixer::Base(size_t i, float current) {
    Slot& x = m_slots[i];
    // Written at tick 7 and now at 8, the base is kept; last written at 5, it is read afresh. The
    // initial ~0u wraps to 0, which does not match the first tick, 1, so the first use reads the
    // current value.
    if (x.written + 1 != m_tick) x.base = current;
    x.written = m_tick;
    return x.base;
}

void AnimationMixer::ApplyOne(ClipBinding& b, float clipTime) {
    ++m_tick;
    const auto& curves = b.clip->curves();
    TransformWrite write;          // the plans of one transform are side by side (Bind)
    const Group* alive = nullptr;  // the group whose transform was last found alive
    for (auto& plan : b.vectors) {
        Group& g = m_groups[size_t(plan.group)];
        if (!alive || g.transform != alive->transform || !(g.id == alive->id)) {
            // The id tells whether the transform still exists before its pointer is used. Since
            // plans of one transform are adjacent, one lookup serves them all.
            if (ResolveObject(g.id) != g.transform) continue;
            alive = &g;
        }
        const bool gap = g.written + 1 != m_tick;
        g.written = m_tick;
        Vector3 v = plan.full && !gap ? Vector3(0) : GroupValue(g.transform, g.what);
        // Nothing is blended here, but the base is still recorded, so that a fade starting on the
        // next tick finds the value from before the animation.
        if (gap) g.base = v;
        for (int a = 0; a < 3; ++a)
            if (const int c = plan.curve[a]; c >= 0)
                v[a] = curves[size_t(c)].curve.Evaluate(clipTime, plan.hint[a]);
        write.Put(g.transform, g.what, v);
    }
    write.Flush();
    for (auto& o : b.others) {
        // Presents the value as fully covered, so ApplyChannel can be shared with the blended
        // path.
        m_slots[size_t(o.channel)].acc = curves[size_t(o.curve)].curve.Evaluate(clipTime, o.hint);
        m_slots[size_t(o.channel)].cov = 1;
        ApplyChannel(size_t(o.channel));
    }
}

void AnimationMixer::Apply() {
    // Summed weights can end slightly under 1 through rounding; from this threshold on, the base
    // is left out.
    constexpr float kFull = 0.9999f;
    ++m_tick;
    TransformWrite write;
    for (Group& g : m_groups) {
        float cov[3];
        bool any = false, full = true;
        for (int a = 0; a < 3; ++a) {
            cov[a] = g.channel[a] >= 0 ? m_slots[size_t(g.channel[a])].cov : 0;
            any = any || cov[a] > 0;
            full = full && cov[a] >= kFull;
        }
        if (!any || ResolveObject(g.id) != g.transform) continue;
        const bool gap = g.written + 1 != m_tick;
        g.written = m_tick;
        Vector3 v = full && !gap ? Vector3(0) : GroupValue(g.transform, g.what);
        if (gap) g.base = v;
        for (int a = 0; a < 3; ++a) {
            if (cov[a] <= 0) continue;
            const float acc = m_slots[size_t(g.channel[a])].acc;
            // With acc 5, coverage 0.5 and base 2 the result is 5 + 0.5 * 2 = 6, halfway between
            // the clip's 10 and the base. Axes without coverage keep the current value read above.
            v[a] = cov[a] >= kFull ? acc : acc + (1 - cov[a]) * g.base[a];
        }
        write.Put(g.transform, g.what, v);
    }
    write.Flush();
    for (size_t i = 0; i < m_channels.size(); ++i)
        if (m_channels[i].kind != Kind::Vector && m_slots[i].cov > 0) ApplyChannel(i);
}

// Writes a non-transform channel from its accumulated value and coverage.
void AnimationMixer::ApplyChannel(size_t i) {
    const Channel& ch = m_channels[i];
    if (ResolveObject(ch.id) != ch.object) return;
    auto mix = [&](float current) {
        // Base is called even at full coverage, because it also marks the tick; skipping it would
        // make a following fade take the animated value as its base.
        const float c = m_slots[i].cov, acc = m_slots[i].acc, base = Base(i, current);
        return c >= 0.9999f ? acc : acc + (1 - c) * base;
    };
    switch (ch.kind) {
        case Kind::Active: {
            auto* go = static_cast<GameObject*>(ch.object);
            // The blend is cut at one half: a clip value of 1 at coverage 0.3 gives 0.3 over an
            // inactive base, which stays off, and 0.3 + 0.7 = 1 over an active one.
            bool on = mix(go->activeSelf() ? 1.0f : 0.0f) >= 0.5f;
            if (on != go->activeSelf()) go->SetActive(on);
            break;
        }
        case Kind::MaterialColor: {
            Material* m = static_cast<Renderer*>(ch.object)->material();
            if (!m) break;
            Color c = m->GetColor(ch.name);
            // Each colour component is its own channel, so the colour is read again and one
            // component replaced, keeping what the other channels have just written.
            ColorAxis(c, ch.axis) = mix(ColorAxis(c, ch.axis));
            m->SetColor(ch.name, c);
            break;
        }
        case Kind::MaterialFloat: {
            Material* m = static_cast<Renderer*>(ch.object)->material();
            if (m) m->SetFloat(ch.name, mix(m->GetFloat(ch.name)));
            break;
        }
        case Kind::Custom: {
            auto* c = static_cast<Component*>(ch.object);
            ch.custom->set(*c, mix(ch.custom->get(*c)));
            break;
        }
        default:
            break;
    }
}

}  // namespace engine
