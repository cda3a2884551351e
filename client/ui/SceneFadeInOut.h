// A full-screen transition on a camera, driven by one radius: closing shrinks it until it is
// below minRaduis (the picture goes black from the edges in), opening grows it back to 1.5.
// The camera's picture is drawn over through `ma` (shader "MyShader/BlackScreen", float
// "_Radius", which starts at 1.5: open).
#pragma once

#include <memory>

#include "engine/draw/ImageEffect.h"
#include "engine/render/Material.h"

namespace client {

class SceneFadeInOut : public engine::ImageEffect {
public:
    template <class M>
    static void Describe(M& m) {
        m.Field("minRaduis", &SceneFadeInOut::minRaduis)
            .Field("changeTime", &SceneFadeInOut::changeTime)
            .Field("raduis", &SceneFadeInOut::raduis)
            .StaticProperty("Instance", &SceneFadeInOut::Instance)
            .Method("StartCloseEffect", &SceneFadeInOut::StartCloseEffect)
            .Method("StartOpenEffect", &SceneFadeInOut::StartOpenEffect)
            .Field("count", &SceneFadeInOut::count)
            .Field("changeSpeed", &SceneFadeInOut::changeSpeed)
            .ReadOnlyField("m_bClose", &SceneFadeInOut::m_bClose)
            .ReadOnlyField("m_bOpen", &SceneFadeInOut::m_bOpen)
            // The material's "_Radius".
            .Property(
                "radius", [](SceneFadeInOut& f) { return f.ma ? f.ma->GetFloat("_Radius") : 0.0f; },
                [](SceneFadeInOut& f, float r) {
                    if (f.ma) f.ma->SetFloat("_Radius", r);
                });
    }

    SceneFadeInOut() = default;
    SceneFadeInOut(const SceneFadeInOut& o);
    ~SceneFadeInOut() override;

    // The latest created instance.
    static SceneFadeInOut* Instance();
    void StartCloseEffect();
    void StartOpenEffect();

    engine::Material* effectMaterial() const override { return ma.get(); }
    // Open wide enough that the circle's soft edge lies past every corner.
    bool showsNothing() const override;

    float minRaduis = -0.3f;
    float changeTime = 1;
    float count = 0;
    float changeSpeed = 1;
    float raduis = 1.5f;
    std::unique_ptr<engine::Material> ma;
    bool m_bClose = false;
    bool m_bOpen = false;

protected:
    void Awake() override;
    void Update() override;
};

}  // namespace client
