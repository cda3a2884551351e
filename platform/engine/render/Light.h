// Lights: type, colour and intensity. The first enabled light is the scene's main light.
// The first enabled directional light whose shadows are not None casts the scene's shadow
// (a filtered shadow map; Hard and Soft draw alike), darkening its direct light by
// shadowStrength.
#pragma once

#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class LightType { Directional, Point, Spot };
inline constexpr std::pair<const char*, LightType> kLightTypeNames[] = {
    {"Directional", LightType::Directional}, {"Point", LightType::Point}, {"Spot", LightType::Spot}};

enum class LightShadows { None, Hard, Soft };
inline constexpr std::pair<const char*, LightShadows> kLightShadowsNames[] = {
    {"None", LightShadows::None}, {"Hard", LightShadows::Hard}, {"Soft", LightShadows::Soft}};

class Light : public Behaviour {
public:
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h). The
    // light's type is "lightType" on both sides ("type" names the component in templates);
    // Lua keeps "type" too.
    template <class M>
    static void Describe(M& m) {
        m.Field("lightType", &Light::type)
            .Field("color", &Light::color)
            .Field("intensity", &Light::intensity)
            .Field("range", &Light::range)
            .Field("spotAngle", &Light::spotAngle)
            .Field("shadows", &Light::shadows)
            .Field("shadowStrength", &Light::shadowStrength)
            .StaticProperty("main", &Light::main);
    }

    LightType type = LightType::Directional;
    Color color = Color::white();
    float intensity = 1.0f;
    float range = 10.0f;
    float spotAngle = 30.0f;
    LightShadows shadows = LightShadows::Soft;
    float shadowStrength = 1.0f;

    float GetIntensity() const { return intensity; }
    void SetIntensity(float v) { intensity = v; }
    // The first enabled light on an active object, or null.
    static Light* main();

    Light() = default;
    Light(const Light&) = default;
    ~Light() override;

protected:
    void OnActiveEnabled(bool on, bool objectDeactivated) override;  // registers (RenderRegistry.h)
};

}  // namespace engine
