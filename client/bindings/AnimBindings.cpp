// Animation and effects: Keyframe, AnimationCurve, AnimationEvent, AnimationClip,
// AnimatorController, Animator, AnimatorStateInfo, Animation, AnimationState,
// AnimationEventListener, ParticleSystem (with its modules as value copies) and Light.
#include <optional>
#include <string>
#include <vector>

#include "bindings/Bindings.h"
#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Light.h"
#include "lua/Class.h"

namespace client::bindings {

using namespace engine;

namespace {

// Fills in an argument the script left out: an empty optional yields d. T is deduced from both
// parameters, so the default must have exactly the type inside the optional: Or(t, 0.0f) compiles
// for an optional float, while Or(t, 0) does not. A braced default such as {} takes no part in the
// deduction and becomes an empty T. The result is a copy, also for a list of keys.
template <class T>
T Or(const std::optional<T>& v, T d) {
    return v ? *v : d;
}

// Registers the data side of animation: curves, events and clips. Keyframe, AnimationCurve and
// AnimationEvent are registered without a base class, whereas AnimationClip is an Object.
void BindCurves(lua_State* L) {
    // Clamp is a second script name for Once. Both give the same value, so a script that compares
    // wrap modes cannot tell them apart.
    lua::Enum<WrapMode>(L, "Engine", "WrapMode",
                        {{"Default", WrapMode::Default},
                         {"Once", WrapMode::Once},
                         {"Clamp", WrapMode::Once},
                         {"Loop", WrapMode::Loop},
                         {"PingPong", WrapMode::PingPong},
                         {"ClampForever", WrapMode::ClampForever}});
    // Each constructor argument may be left out and is then 0: Keyframe(1, 2) is a key at time 1
    // with value 2 and both tangents 0.
    lua::Class<Keyframe>(L, "Engine", "Keyframe")
        .Constructor([](std::optional<float> t, std::optional<float> v, std::optional<float> in,
                        std::optional<float> out) {
            return Keyframe(Or(t, 0.0f), Or(v, 0.0f), Or(in, 0.0f), Or(out, 0.0f));
        })
        .Field("time", &Keyframe::time)
        .Field("value", &Keyframe::value)
        .Field("inTangent", &Keyframe::inTangent)
        .Field("outTangent", &Keyframe::outTangent);
    // Without an argument the curve starts with no keys. The getter of keys is a lambda whose
    // deduced return type is a plain vector, so it returns a copy: changing an element of that
    // list leaves the curve as it was until the list is assigned back, which goes through SetKeys.
    // AddKey accepts either a time and a value or a complete Keyframe. length has no setter, as it
    // follows from the curve and is not a setting.
    lua::Class<AnimationCurve>(L, "Engine", "AnimationCurve")
        .Constructor([](std::optional<std::vector<Keyframe>> keys) { return AnimationCurve(Or(keys, {})); })
        .Property(
            "keys", [](AnimationCurve& c) { return c.keys(); },
            [](AnimationCurve& c, std::vector<Keyframe> k) { c.SetKeys(std::move(k)); })
        .Property("length", &AnimationCurve::length)
        .Field("preWrapMode", &AnimationCurve::preWrapMode)
        .Field("postWrapMode", &AnimationCurve::postWrapMode)
        .Method("Evaluate", [](AnimationCurve& c, float t) { return c.Evaluate(t); })
        .Method("AddKey", lua::Overloads([](AnimationCurve& c, float t, float v) { return c.AddKey(t, v); },
                                         [](AnimationCurve& c, const Keyframe& k) { return c.AddKey(k); }))
        .Method("MoveKey", &AnimationCurve::MoveKey)
        .Method("RemoveKey", &AnimationCurve::RemoveKey)
        .Static("Linear", &AnimationCurve::Linear)
        .Static("Constant", &AnimationCurve::Constant)
        .Static("EaseInOut", &AnimationCurve::EaseInOut);
    // An event is created with its defaults and filled in field by field. This is the way to set
    // floatParameter or intParameter, because the short form of AnimationClip's AddEvent takes
    // only a time, a function name and a string.
    lua::Class<AnimationEvent>(L, "Engine", "AnimationEvent")
        .Constructor([] { return AnimationEvent(); })
        .Field("time", &AnimationEvent::time)
        .Field("functionName", &AnimationEvent::functionName)
        .Field("stringParameter", &AnimationEvent::stringParameter)
        .Field("floatParameter", &AnimationEvent::floatParameter)
        .Field("intParameter", &AnimationEvent::intParameter);
    // Clips are made by AnimationClip::Create, with an empty name if the script gives none.
    // Assigning length runs SetLength, while frameRate, wrapMode and legacy are written straight
    // to their fields. events follows the same rule as a curve's keys: the getter returns a copy,
    // so a changed list has to be assigned back to reach the clip.
    lua::Class<AnimationClip, Object>(L, "Engine", "AnimationClip")
        .Constructor(
            [](std::optional<std::string> name) { return AnimationClip::Create(Or(name, std::string())); })
        .Property("length", &AnimationClip::length, &AnimationClip::SetLength)
        .Field("frameRate", &AnimationClip::frameRate)
        .Field("wrapMode", &AnimationClip::wrapMode)
        .Field("legacy", &AnimationClip::legacy)
        .Property("isLooping", &AnimationClip::isLooping)
        .Property(
            "events", [](AnimationClip& c) { return c.events(); },
            [](AnimationClip& c, std::vector<AnimationEvent> e) { c.SetEvents(std::move(e)); })
        // SetCurve(path, typeName or nil, property, curve): a curve without keys removes it.
        .Method("SetCurve",
                [](AnimationClip& c, const std::string& path, std::optional<std::string> type,
                   const std::string& property, const AnimationCurve& curve) {
                    // A nil type is passed on as an empty string. The type sits in the middle of
                    // the arguments, so a script has to write the nil out, as in SetCurve(path,
                    // nil, property, curve).
                    c.SetCurve(path, Or(type, std::string()), property, curve);
                })
        .Method("ClearCurves", &AnimationClip::ClearCurves)
        // AddEvent(evt) or AddEvent(time, functionName[, stringParameter]): the hook for events
        // added at run time; they take effect on the next update of the players.
        .Method("AddEvent", lua::Overloads([](AnimationClip& c, const AnimationEvent& e) { c.AddEvent(e); },
                                           [](AnimationClip& c, float time, const std::string& fn,
                                              std::optional<std::string> s) {
                                               // Starts from a default event, so the float and
                                               // integer parameters keep their default values.
                                               // AddEvent(0.5, "Hit") gives an event at time 0.5
                                               // that names Hit and has an empty string parameter.
                                               AnimationEvent e;
                                               e.time = time;
                                               e.functionName = fn;
                                               e.stringParameter = Or(s, std::string());
                                               c.AddEvent(std::move(e));
                                           }));
}

// Registers the player driven by a controller: the controller with its layers and states, the
// read-only state info, and the Animator that plays the states.
void BindAnimator(lua_State* L) {
    // Scripts know this class as RuntimeAnimatorController, although the C++ type is
    // AnimatorController. No constructor is registered, so a script does not create one itself but
    // can read one from an Animator's runtimeAnimatorController.
    lua::Class<AnimatorController, Object>(L, "Engine", "RuntimeAnimatorController")
        .Property("animationClips", &AnimatorController::animationClips)
        .Property("layerCount", [](AnimatorController& c) { return int(c.layers.size()); })
        .Method("GetStateNames", [](AnimatorController& c, std::optional<int> layer) {
            std::vector<std::string> out;
            // The clamp has to come before the cast: -1 turned into a size_t would be a huge
            // index, whereas here it is read as layer 0. Leaving the argument out also means layer
            // 0.
            size_t l = size_t(std::max(0, Or(layer, 0)));
            // A layer past the end gives an empty list and no error: with 2 layers,
            // GetStateNames(2) fails the test 2 < 2 and nothing is added.
            if (l < c.layers.size())
                for (auto& s : c.layers[l].states) out.push_back(s.name);
            return out;
        });
    // The fields are read only, so a script can inspect a state here but has to steer playback
    // through the Animator.
    lua::Class<AnimatorStateInfo>(L, "Engine", "AnimatorStateInfo")
        .ReadOnlyField("fullPathHash", &AnimatorStateInfo::fullPathHash)
        .ReadOnlyField("shortNameHash", &AnimatorStateInfo::shortNameHash)
        .ReadOnlyField("nameHash", &AnimatorStateInfo::nameHash)
        .ReadOnlyField("normalizedTime", &AnimatorStateInfo::normalizedTime)
        .ReadOnlyField("length", &AnimatorStateInfo::length)
        .ReadOnlyField("speed", &AnimatorStateInfo::speed)
        .ReadOnlyField("loop", &AnimatorStateInfo::loop)
        .Method("IsName", &AnimatorStateInfo::IsName);
    // Play and the two cross fades fill in what the script leaves out: the layer becomes -1 and
    // the time Animator::kKeepTime. Methods bound directly by member pointer get no defaults from
    // this code. Play also accepts a state's integer hash, while the cross fades take only a name.
    // Assigning a controller goes through its setter, but speed is written straight to the field.
    lua::Class<Animator, Behaviour>(L, "Engine", "Animator")
        .Property("runtimeAnimatorController", &Animator::runtimeAnimatorController,
                  &Animator::SetRuntimeAnimatorController)
        .Field("speed", &Animator::speed)
        .Property("layerCount", &Animator::layerCount)
        .Method("Play", lua::Overloads(
                            [](Animator& a, const std::string& s, std::optional<int> l,
                               std::optional<float> t) { a.Play(s, Or(l, -1), Or(t, Animator::kKeepTime)); },
                            [](Animator& a, int hash, std::optional<int> l, std::optional<float> t) {
                                // Repeats the defaults of the name form, so that Play behaves
                                // alike for a name and a hash. Change them in both places
                                // together.
                                a.Play(hash, Or(l, -1), Or(t, Animator::kKeepTime));
                            }))
        .Method("CrossFade",
                [](Animator& a, const std::string& s, float d, std::optional<int> l, std::optional<float> t) {
                    // The fade length d is not optional, unlike the layer and the time after it,
                    // so a script must pass it.
                    a.CrossFade(s, d, Or(l, -1), Or(t, Animator::kKeepTime));
                })
        .Method("CrossFadeInFixedTime",
                [](Animator& a, const std::string& s, float d, std::optional<int> l, std::optional<float> t) {
                    // Takes the same arguments and defaults as CrossFade and differs only in the
                    // engine method it calls.
                    a.CrossFadeInFixedTime(s, d, Or(l, -1), Or(t, Animator::kKeepTime));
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

// Registers the player that works on clips by name, the state it keeps for a clip, and the
// listener for animation events.
void BindAnimation(lua_State* L) {
    // A state's clip and length can be read but not replaced. Playback is adjusted through the
    // other members: time is a plain field, while assigning normalizedTime runs SetNormalizedTime.
    lua::Class<AnimationState, Object>(L, "Engine", "AnimationState")
        .Property("clip", &AnimationState::clip)
        .Property("length", &AnimationState::length)
        .Field("speed", &AnimationState::speed)
        .Field("time", &AnimationState::time)
        .Field("weight", &AnimationState::weight)
        .Field("enabled", &AnimationState::enabled)
        .Field("wrapMode", &AnimationState::wrapMode)
        .Property("normalizedTime", &AnimationState::normalizedTime, &AnimationState::SetNormalizedTime);
    // For Play, Stop and Rewind the optional name picks the engine overload: with a name the call
    // is made for that name, and with nil the overload without arguments runs. Play hands the
    // engine's result back to the script, whereas Stop and Rewind return nothing. CrossFade always
    // needs a name, and its fade length is 0.3 when left out. Assigning clip goes through SetClip,
    // but wrapMode and playAutomatically are written directly.
    lua::Class<Animation, Behaviour>(L, "Engine", "Animation")
        .Property("clip", &Animation::clip, &Animation::SetClip)
        .Field("playAutomatically", &Animation::playAutomatically)
        .Field("wrapMode", &Animation::wrapMode)
        .Property("isPlaying", &Animation::isPlaying)
        .Method("Play", [](Animation& a, std::optional<std::string> n) { return n ? a.Play(*n) : a.Play(); })
        .Method("CrossFade", [](Animation& a, const std::string& n,
                                std::optional<float> f) { a.CrossFade(n, Or(f, 0.3f)); })
        .Method("Stop", [](Animation& a, std::optional<std::string> n) { n ? a.Stop(*n) : a.Stop(); })
        .Method("Rewind", [](Animation& a, std::optional<std::string> n) { n ? a.Rewind(*n) : a.Rewind(); })
        .Method("IsPlaying", &Animation::IsPlaying)
        .Method("GetState", &Animation::GetState)
        .Method("AddClip", &Animation::AddClip)
        .Method("RemoveClip", &Animation::RemoveClip)
        .Method("GetClipCount", &Animation::GetClipCount)
        .Method("Sample", &Animation::Sample);
    // Scripts get just On and Off here, besides what the class takes over from Behaviour.
    lua::Class<AnimationEventListener, Behaviour>(L, "Engine", "AnimationEventListener")
        .Method("On", &AnimationEventListener::On)
        .Method("Off", &AnimationEventListener::Off);
}

// Registers the particle types from the small to the large: enums and value types, then the
// modules, and last the system that holds the modules.
void BindParticles(lua_State* L) {
    lua::Enum<ParticleSystemStopBehavior>(
        L, "Engine", "ParticleSystemStopBehavior",
        {{"StopEmittingAndClear", ParticleSystemStopBehavior::StopEmittingAndClear},
         {"StopEmitting", ParticleSystemStopBehavior::StopEmitting}});
    lua::Enum<ParticleSystemSimulationSpace>(
        L, "Engine", "ParticleSystemSimulationSpace",
        {{"Local", ParticleSystemSimulationSpace::Local}, {"World", ParticleSystemSimulationSpace::World}});
    lua::Enum<ParticleSystemShapeType>(L, "Engine", "ParticleSystemShapeType",
                                       {{"Sphere", ParticleSystemShapeType::Sphere},
                                        {"Cone", ParticleSystemShapeType::Cone},
                                        {"Box", ParticleSystemShapeType::Box},
                                        {"Circle", ParticleSystemShapeType::Circle},
                                        {"Edge", ParticleSystemShapeType::Edge}});
    // One number makes a constant and two make a range. Assigning constant replaces the whole
    // value, so a range from 1 to 3 is gone after c.constant = 2, whereas constantMin and
    // constantMax each change one end and leave the other alone.
    lua::Class<MinMaxCurve>(L, "Engine", "MinMaxCurve")
        .Constructor([](float a, std::optional<float> b) { return b ? MinMaxCurve(a, *b) : MinMaxCurve(a); })
        .Property("constant", &MinMaxCurve::constant, [](MinMaxCurve& c, float v) { c = MinMaxCurve(v); })
        .Field("constantMin", &MinMaxCurve::min)
        .Field("constantMax", &MinMaxCurve::max);
    // Works like MinMaxCurve, with colours. Reading color gives the upper end: with colorMin red
    // and colorMax blue it is blue. Assigning color builds a new gradient from that one colour, so
    // the old colorMin is not kept.
    lua::Class<MinMaxGradient>(L, "Engine", "MinMaxGradient")
        .Constructor(
            [](Color a, std::optional<Color> b) { return b ? MinMaxGradient(a, *b) : MinMaxGradient(a); })
        .Property(
            "color", [](MinMaxGradient& g) { return g.max; },
            [](MinMaxGradient& g, Color c) { g = MinMaxGradient(c); })
        .Field("colorMin", &MinMaxGradient::min)
        .Field("colorMax", &MinMaxGradient::max);
    // Time and count are required, while cycles and interval may be left out.
    lua::Class<ParticleSystemBurst>(L, "Engine", "ParticleSystemBurst")
        .Constructor([](float time, int count, std::optional<int> cycles, std::optional<float> interval) {
            // ParticleSystemBurst(0, 30) gives 30 particles at time 0 with cycleCount 1 and
            // repeatInterval 0.01. The constructor has no argument for probability, which keeps
            // its default until the script sets the field.
            ParticleSystemBurst b;
            b.time = time;
            b.count = count;
            b.cycleCount = Or(cycles, 1);
            b.repeatInterval = Or(interval, 0.01f);
            return b;
        })
        .Field("time", &ParticleSystemBurst::time)
        .Field("count", &ParticleSystemBurst::count)
        .Field("cycleCount", &ParticleSystemBurst::cycleCount)
        .Field("repeatInterval", &ParticleSystemBurst::repeatInterval)
        .Field("probability", &ParticleSystemBurst::probability);
    // No constructor is registered for the modules, so a script starts from the one it reads off a
    // system. maxParticles is the one member here that is adjusted on assignment; the others are
    // stored as given.
    lua::Class<ParticleMainModule>(L, "Engine", "ParticleMainModule")
        .Field("duration", &ParticleMainModule::duration)
        .Field("loop", &ParticleMainModule::loop)
        .Field("startDelay", &ParticleMainModule::startDelay)
        .Field("startLifetime", &ParticleMainModule::startLifetime)
        .Field("startSpeed", &ParticleMainModule::startSpeed)
        .Field("startSize", &ParticleMainModule::startSize)
        .Field("startRotation", &ParticleMainModule::startRotation)
        .Field("startColor", &ParticleMainModule::startColor)
        .Field("gravityModifier", &ParticleMainModule::gravityModifier)
        .Field("simulationSpace", &ParticleMainModule::simulationSpace)
        .Field("simulationSpeed", &ParticleMainModule::simulationSpeed)
        .Property(
            "maxParticles", [](ParticleMainModule& m) { return m.maxParticles; },
            [](ParticleMainModule& m, int v) {
                // A value out of range is moved to the nearest bound and raises no error: -5
                // becomes 0, and a number above the limit becomes the limit. Scripts can read that
                // limit as ParticleSystem.kMaxParticlesLimit.
                m.maxParticles = std::clamp(v, 0, ParticleSystem::kMaxParticlesLimit);
            })
        .Field("playOnAwake", &ParticleMainModule::playOnAwake);
    // ps.emission returns a copy, so ps.emission.enabled = false on its own changes a temporary
    // and not the system. The list of bursts lives inside the module and needs the same path of
    // reading, changing and assigning back.
    lua::Class<ParticleEmissionModule>(L, "Engine", "ParticleEmissionModule")
        .Field("enabled", &ParticleEmissionModule::enabled)
        .Field("rateOverTime", &ParticleEmissionModule::rateOverTime)
        .Field("bursts", &ParticleEmissionModule::bursts);
    // Values are stored as given, and they reach the system when the module is assigned to
    // ps.shape.
    lua::Class<ParticleShapeModule>(L, "Engine", "ParticleShapeModule")
        .Field("enabled", &ParticleShapeModule::enabled)
        .Field("shapeType", &ParticleShapeModule::shapeType)
        .Field("angle", &ParticleShapeModule::angle)
        .Field("radius", &ParticleShapeModule::radius)
        .Field("arc", &ParticleShapeModule::arc)
        .Field("position", &ParticleShapeModule::position)
        .Field("rotation", &ParticleShapeModule::rotation)
        .Field("scale", &ParticleShapeModule::scale)
        .Field("randomDirectionAmount", &ParticleShapeModule::randomDirectionAmount);
    // The fields are read only because GetParticles returns its list by value: a write would
    // change the script's copy and never the live particle. For current values a script has to
    // call GetParticles again.
    lua::Class<Particle>(L, "Engine", "Particle")
        .ReadOnlyField("position", &Particle::position)
        .ReadOnlyField("velocity", &Particle::velocity)
        .ReadOnlyField("remainingLifetime", &Particle::remainingLifetime)
        .ReadOnlyField("startLifetime", &Particle::startLifetime)
        .ReadOnlyField("size", &Particle::size)
        .ReadOnlyField("rotation", &Particle::rotation)
        .ReadOnlyField("color", &Particle::color);
    // The modules are value copies: `local m = ps.main; m.duration = 2; ps.main = m`.
    lua::Class<ParticleSystem, Behaviour>(L, "Engine", "ParticleSystem")
        .Property(
            "main", [](ParticleSystem& p) { return p.main; },
            [](ParticleSystem& p, ParticleMainModule v) { p.main = v; })
        .Property(
            "emission", [](ParticleSystem& p) { return p.emission; },
            [](ParticleSystem& p, ParticleEmissionModule v) { p.emission = v; })
        .Property(
            "shape", [](ParticleSystem& p) { return p.shape; },
            [](ParticleSystem& p, ParticleShapeModule v) { p.shape = v; })
        .Property(
            "randomSeed", [](ParticleSystem& p) { return p.randomSeed; },
            [](ParticleSystem& p, uint32_t v) { p.randomSeed = v; })
        .Property(
            "useAutoRandomSeed", [](ParticleSystem& p) { return p.useAutoRandomSeed; },
            [](ParticleSystem& p, bool v) { p.useAutoRandomSeed = v; })
        .Field("material", &ParticleSystem::material)
        .Property("isPlaying", &ParticleSystem::isPlaying)
        .Property("isEmitting", &ParticleSystem::isEmitting)
        .Property("isPaused", &ParticleSystem::isPaused)
        .Property("isStopped", &ParticleSystem::isStopped)
        .Property("particleCount", &ParticleSystem::particleCount)
        .Property("time", &ParticleSystem::time)
        .Method("Play", [](ParticleSystem& p, std::optional<bool> c) { p.Play(Or(c, true)); })
        .Method("Stop",
                [](ParticleSystem& p, std::optional<bool> c, std::optional<ParticleSystemStopBehavior> b) {
                    // Stop without arguments passes true and StopEmitting, so a script that wants
                    // the particles cleared as well has to ask for StopEmittingAndClear. The
                    // leading flag defaults to true here just as in Play, Pause and Clear.
                    p.Stop(Or(c, true), Or(b, ParticleSystemStopBehavior::StopEmitting));
                })
        .Method("Pause", [](ParticleSystem& p, std::optional<bool> c) { p.Pause(Or(c, true)); })
        .Method("Clear", [](ParticleSystem& p, std::optional<bool> c) { p.Clear(Or(c, true)); })
        .Method("Emit", &ParticleSystem::Emit)
        .Method("Simulate", &ParticleSystem::Simulate)
        .Method("GetParticles", [](ParticleSystem& p) { return p.particles(); })
        .Method("GetParticleWorldPosition", &ParticleSystem::GetParticleWorldPosition)
        .Constant("kMaxParticlesLimit", ParticleSystem::kMaxParticlesLimit);
}

// Registers the light component and the kinds of light it can be.
void BindLight(lua_State* L) {
    lua::Enum<LightType>(
        L, "Engine", "LightType",
        {{"Directional", LightType::Directional}, {"Point", LightType::Point}, {"Spot", LightType::Spot}});
    // The settings are plain fields, so assigning one runs no setter. main belongs to the class
    // and not to an instance: a script reads it as Light.main and cannot assign it, since only a
    // getter is given.
    lua::Class<Light, Behaviour>(L, "Engine", "Light")
        .Field("type", &Light::type)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range)
        .Field("spotAngle", &Light::spotAngle)
        .StaticProperty("main", &Light::main);
}

}  // namespace

// Runs the five groups on one Lua state, and their names all go under Engine. The groups are local
// to this file, so a new one takes effect only once it is called from here.
void RegisterAnim(lua_State* L) {
    BindCurves(L);
    BindAnimator(L);
    BindAnimation(L);
    BindParticles(L);
    BindLight(L);
}

}  // namespace client::bindings
