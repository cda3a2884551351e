/*
 * Turns a JSON description into a controller with its parameters, layers, states, clips and
 * transitions, and answers look-ups in it by name and by hash. FromJson reads the parameters
 * first, then for each layer the states, the default state and the transitions, because the later
 * parts are resolved against the earlier ones. A bad entry is reported through the error callback
 * with its path in the JSON, then skipped or left at its default, and loading goes on where it
 * can. Clips written inline become the controller's own through AdoptClip, while clips given by
 * path come from the caller's resolver.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>

namespace engine {

// Standard reflected CRC-32 over the bytes of the name, returned as a signed int, so about half of
// the hashes are negative: "123456789" gives 0xCBF43926, which is -873187034. The hash is
// case-sensitive.
int AnimatorStringToHash(std::string_view name) {
    // Built once, on the first call. Entry i is the remainder after shifting the byte i through
    // eight steps, which lets the loop below take a whole byte at a time.
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char ch : name) crc = table[(crc ^ ch) & 0xFFu] ^ (crc >> 8);
    return int(crc ^ 0xFFFFFFFFu);
}

// Accepts the short name or "layer.state". In a layer "Base Layer", the text "Base Layer.Run" has
// 14 characters = 10 + 1 + 3, so it matches the state "Run". The length is compared first, which
// keeps n[name.size()] inside the text. Returns the index of the first match, or -1.
int AnimatorControllerLayer::FindState(std::string_view n) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n ||
            (n.size() == name.size() + 1 + states[i].name.size() && n.substr(0, name.size()) == name &&
             n[name.size()] == '.' && n.substr(name.size() + 1) == states[i].name))
            return int(i);
    return -1;
}

// Takes either hash of a state, so the hashes of "Run" and of "Base Layer.Run" lead to the same
// index. Only hashes are compared, never the names behind them. Returns -1 when no state matches.
int AnimatorControllerLayer::FindStateByHash(int hash) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].nameHash == hash || states[i].fullPathHash == hash) return int(i);
    return -1;
}

// Lists each clip once, in the order of first use over all layers. States without a clip add
// nothing, so the result can be shorter than the number of states.
std::vector<AnimationClip*> AnimatorController::animationClips() const {
    std::vector<AnimationClip*> out;
    for (auto& l : layers)
        for (auto& s : l.states)
            if (AnimationClip* c = s.clip.get(); c && std::find(out.begin(), out.end(), c) == out.end())
                out.push_back(c);
    return out;
}

// Takes ownership and returns a plain pointer for a state to refer to. The clip itself stays at
// its address when m_ownClips grows, because only the owning pointers move.
AnimationClip* AnimatorController::AdoptClip(std::unique_ptr<AnimationClip> clip) {
    m_ownClips.push_back(std::move(clip));
    return m_ownClips.back().get();
}

int AnimatorController::FindParameter(std::string_view n) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == n) return int(i);
    return -1;
}

namespace {

using Json = nlohmann::ordered_json;

// Reads an optional number. A missing key counts as success and leaves `out` alone, so the default
// set by the caller's struct stays. A wrong value is reported and leaves `out` alone too, which is
// why callers can ignore the result.
bool ReadNumber(const Json& j, const char* key, float& out, bool allowNegative, const std::string& field,
                const AnimationClip::ErrorFn& error) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    // The type test must come first, since get<float>() throws on a value such as a string.
    if (!it->is_number() || !std::isfinite(it->get<float>()) || (!allowNegative && it->get<float>() < 0)) {
        error(field + "." + key, allowNegative ? "must be a number" : "must be a number of at least 0");
        return false;
    }
    out = it->get<float>();
    return true;
}

bool ParseParameterType(const std::string& s, AnimatorControllerParameterType& t) {
    if (s == "Float")
        t = AnimatorControllerParameterType::Float;
    else if (s == "Int")
        t = AnimatorControllerParameterType::Int;
    else if (s == "Bool")
        t = AnimatorControllerParameterType::Bool;
    else if (s == "Trigger")
        t = AnimatorControllerParameterType::Trigger;
    else
        return false;
    return true;
}

bool ParseConditionMode(const std::string& s, AnimatorConditionMode& m) {
    static const std::pair<const char*, AnimatorConditionMode> names[] = {
        {"If", AnimatorConditionMode::If},           {"IfNot", AnimatorConditionMode::IfNot},
        {"Greater", AnimatorConditionMode::Greater}, {"Less", AnimatorConditionMode::Less},
        {"Equals", AnimatorConditionMode::Equals},   {"NotEqual", AnimatorConditionMode::NotEqual}};
    for (auto& [n, v] : names)
        if (s == n) {
            m = v;
            return true;
        }
    return false;
}

}  // namespace

// Never returns null: after errors the caller still gets a controller holding the parts that could
// be read. `error` receives a path such as "layers[0].states[2].clip" and a message. An empty path
// means the document as a whole.
std::unique_ptr<AnimatorController> AnimatorController::FromJson(const Json& j, std::string name,
                                                                 const ClipResolver& clipRef,
                                                                 const AnimationClip::ErrorFn& error) {
    auto ctl = std::make_unique<AnimatorController>(std::move(name));
    if (!j.is_object()) {
        error("", "a controller must be a JSON object");
        return ctl;
    }
    if (auto it = j.find("parameters"); it != j.end()) {
        if (!it->is_array())
            error("parameters", "must be a list");
        else
            for (size_t i = 0; i < it->size(); ++i) {
                const Json& p = (*it)[i];
                const std::string field = "parameters[" + std::to_string(i) + "]";
                AnimatorControllerParameter par;
                // The order of the tests matters: reading a missing key of a const JSON object
                // with [] is undefined, so contains() guards each access. The last test also fills
                // in par.type.
                if (!p.is_object() || !p.contains("name") || !p["name"].is_string() || !p.contains("type") ||
                    !p["type"].is_string() || !ParseParameterType(p["type"].get<std::string>(), par.type)) {
                    error(field, "needs \"name\" and \"type\" (Float, Int, Bool or Trigger)");
                    continue;
                }
                par.name = p["name"].get<std::string>();
                par.nameHash = AnimatorStringToHash(par.name);
                // The kind of the JSON value, not the declared type, picks the fields: a boolean
                // sets only defaultBool, a number sets both the float and the int. So 2.7 gives
                // 2.7 and 2. A bad default is reported, but the parameter is kept.
                if (auto d = p.find("default"); d != p.end()) {
                    if (d->is_boolean())
                        par.defaultBool = d->get<bool>();
                    else if (d->is_number() && std::isfinite(d->get<float>())) {
                        par.defaultFloat = d->get<float>();
                        // An integer is read directly rather than through the float, which would
                        // round large values: 16777217 would become 16777216.
                        par.defaultInt = d->is_number_integer() ? d->get<int>() : int(par.defaultFloat);
                    } else
                        error(field + ".default", "must be a number or a boolean");
                }
                ctl->parameters.push_back(std::move(par));
            }
    }
    auto it = j.find("layers");
    if (it == j.end() || !it->is_array()) {
        error("layers", "must be a list of layers");
        return ctl;
    }
    for (size_t li = 0; li < it->size(); ++li) {
        const Json& lj = (*it)[li];
        const std::string lf = "layers[" + std::to_string(li) + "]";
        if (!lj.is_object()) {
            error(lf, "must be an object");
            continue;
        }
        AnimatorControllerLayer layer;
        // The name must be set before the states are read, because FindState and the full path
        // hashes use it. The fallback counts JSON positions, so an unnamed second entry is "Layer
        // 1" even if the first was skipped.
        layer.name = lj.value("name", li == 0 ? std::string("Base Layer") : "Layer " + std::to_string(li));
        ReadNumber(lj, "weight", layer.defaultWeight, false, lf, error);
        // ReadNumber has already refused negative values, so the weight ends up between 0 and 1
        // when one is given: 2.5 becomes 1.
        layer.defaultWeight = std::min(layer.defaultWeight, 1.0f);
        if (auto sj = lj.find("states"); sj != lj.end() && sj->is_array()) {
            for (size_t si = 0; si < sj->size(); ++si) {
                const Json& s = (*sj)[si];
                const std::string sf = lf + ".states[" + std::to_string(si) + "]";
                if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
                    error(sf, "needs a \"name\"");
                    continue;
                }
                AnimatorState st;
                st.name = s["name"].get<std::string>();
                // Names must be unique in a layer, since transitions and the default state refer
                // to states by name. The full form counts as well: after "Run", a state called
                // "Base Layer.Run" in "Base Layer" is refused.
                if (layer.FindState(st.name) >= 0) {
                    error(sf + ".name", "the state '" + st.name + "' exists already");
                    continue;
                }
                st.nameHash = AnimatorStringToHash(st.name);
                st.fullPathHash = AnimatorStringToHash(layer.name + "." + st.name);
                ReadNumber(s, "speed", st.speed, true, sf, error);
                st.speedParameter = s.value("speedParameter", std::string());
                // A missing or null clip is allowed and gives a state without one.
                if (auto c = s.find("clip"); c != s.end() && !c->is_null()) {
                    // Only an object whose sole key is "asset" is a reference. With any further
                    // key it is read as an inline clip.
                    if (c->is_object() && c->size() == 1 && c->contains("asset") &&
                        (*c)["asset"].is_string()) {
                        std::string path = (*c)["asset"].get<std::string>();
                        st.clip = clipRef ? clipRef(path) : nullptr;
                        // The state is kept without its clip, so transitions that name it still
                        // resolve.
                        if (!st.clip) error(sf + ".clip", "the clip '" + path + "' is not loaded");
                    } else if (c->is_object()) {
                        auto clip = AnimationClip::FromJson(
                            *c, st.name, [&](const std::string& f, const std::string& m) {
                                // Puts the state's path in front of the clip's own field. An empty
                                // field means the clip as a whole and adds no trailing dot.
                                error(sf + ".clip" + (f.empty() ? "" : "." + f), m);
                            });
                        st.clip = ctl->AdoptClip(std::move(clip));
                    } else {
                        error(sf + ".clip", "must be {\"asset\": path} or a clip object");
                    }
                }
                layer.states.push_back(std::move(st));
            }
        } else {
            error(lf + ".states", "must be a list");
        }
        if (auto d = lj.find("defaultState"); d != lj.end()) {
            // Anything but a string takes the same path as an unknown name: an error, and
            // layer.defaultState keeps its initial value.
            int idx = d->is_string() ? layer.FindState(d->get<std::string>()) : -1;
            if (idx < 0)
                error(lf + ".defaultState", "names no state of the layer");
            else
                layer.defaultState = idx;
        }
        if (auto tj = lj.find("transitions"); tj != lj.end()) {
            if (!tj->is_array())
                error(lf + ".transitions", "must be a list");
            else
                for (size_t ti = 0; ti < tj->size(); ++ti) {
                    const Json& t = (*tj)[ti];
                    const std::string tf = lf + ".transitions[" + std::to_string(ti) + "]";
                    if (!t.is_object() || !t.contains("from") || !t["from"].is_string() ||
                        !t.contains("to") || !t["to"].is_string()) {
                        error(tf, "needs \"from\" (a state or \"Any\") and \"to\"");
                        continue;
                    }
                    AnimatorStateTransition tr;
                    std::string from = t["from"].get<std::string>(), to = t["to"].get<std::string>();
                    // -1 stands for "Any" here, but FindState also returns -1 for an unknown name.
                    // The check below therefore looks at the text again to tell the two apart.
                    // Both indices are positions in layer.states, which differ from JSON positions
                    // once a state has been skipped.
                    tr.from = from == "Any" ? -1 : layer.FindState(from);
                    tr.to = layer.FindState(to);
                    if ((from != "Any" && tr.from < 0) || tr.to < 0) {
                        error(tf, "names a state that does not exist ('" + (tr.to < 0 ? to : from) + "')");
                        continue;
                    }
                    if (auto h = t.find("hasExitTime"); h != t.end() && h->is_boolean())
                        tr.hasExitTime = h->get<bool>();
                    // Giving an exit time implies using it, unless "hasExitTime" is present:
                    // {"exitTime": 0.9} turns it on, {"exitTime": 0.9, "hasExitTime": false}
                    // leaves it off.
                    if (t.contains("exitTime") && !t.contains("hasExitTime")) tr.hasExitTime = true;
                    ReadNumber(t, "exitTime", tr.exitTime, false, tf, error);
                    ReadNumber(t, "duration", tr.duration, false, tf, error);
                    ReadNumber(t, "offset", tr.offset, false, tf, error);
                    tr.canTransitionToSelf = t.value("canTransitionToSelf", false);
                    bool ok = true;
                    if (auto cj = t.find("conditions"); cj != t.end() && cj->is_array()) {
                        for (size_t ci = 0; ci < cj->size(); ++ci) {
                            const Json& c = (*cj)[ci];
                            AnimatorCondition cond;
                            if (!c.is_object() || !c.contains("parameter") || !c["parameter"].is_string() ||
                                !c.contains("mode") || !c["mode"].is_string() ||
                                !ParseConditionMode(c["mode"].get<std::string>(), cond.mode) ||
                                ctl->FindParameter(c["parameter"].get<std::string>()) < 0) {
                                error(tf + ".conditions[" + std::to_string(ci) + "]",
                                      "needs a \"parameter\" of the controller and a \"mode\" (If, IfNot, "
                                      "Greater, Less, "
                                      "Equals, NotEqual)");
                                // One bad condition drops the whole transition. Keeping the rest
                                // would leave a transition with fewer requirements than the data
                                // asks for.
                                ok = false;
                                break;
                            }
                            cond.parameter = c["parameter"].get<std::string>();
                            if (c.contains("threshold") && c["threshold"].is_number())
                                cond.threshold = c["threshold"].get<float>();
                            tr.conditions.push_back(std::move(cond));
                        }
                    }
                    if (!ok) continue;
                    // Without an exit time or a condition, nothing would say when the transition
                    // is due.
                    if (!tr.hasExitTime && tr.conditions.empty()) {
                        error(tf, "needs conditions or an exit time");
                        continue;
                    }
                    layer.transitions.push_back(std::move(tr));
                }
        }
        // A layer is added even when its states were missing or all refused, so code that uses
        // layers must cope with an empty state list.
        ctl->layers.push_back(std::move(layer));
    }
    return ctl;
}

}  // namespace engine
