// The tutorial highlight: a full-screen mask over the UI with a hole around one element (a
// circle that shrinks onto it, or a rectangle that fits it). Touches inside the hole reach
// the element; elsewhere the mask takes them. The plain variant covers everything and
// reports a tap anywhere.
//
// GuideMask sits on a canvas object and registers itself as Instance. The mask is a copy of
// the built-in template "GuideMode/GuideSystem" (Resources, not the content packages) made
// on first use as a child of the GuideMask object. Its root has a RectTransform, an Image,
// an EventPenetrate (the per-ray-cast filter), a Button and a GuideHole (which gives the
// hole shader each vertex's position in the canvas). The image's material is the one whose
// shader draws the hole ("UI/GuideMask", UIShaders.h); an image without such a material
// gets one made by the GuideMask, kept for later copies.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "engine/core/MonoBehaviour.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace client {

// The mask's ray-cast filter: with a target, casts inside the target's rectangle pass
// through the mask to what lies below.
class EventPenetrate : public engine::UIBehaviour, public engine::ICanvasRaycastFilter {
public:
    template <class M>
    static void Describe(M& m) {
        m.Field("target", &EventPenetrate::target)
            .Method("SetTargetImage", &EventPenetrate::SetTargetImage)
            .Method("IsRaycastLocationValid", &EventPenetrate::IsRaycastLocationValid);
    }

    EventPenetrate() = default;
    EventPenetrate(const EventPenetrate&) = default;
    ~EventPenetrate() override;

    void SetTargetImage(engine::GameObject* tg) { target = engine::Ref<engine::GameObject>(tg); }
    // True: the mask takes the touch. False exactly when sp lies inside target's rectangle.
    bool IsRaycastLocationValid(engine::Vector2 sp, engine::Camera* eventCamera) override;

    engine::Ref<engine::GameObject> target;
};

// Writes each vertex's position in the local space of the nearest canvas above into uv1.
class GuideHole : public engine::BaseMeshEffect {
public:
    GuideHole() = default;
    GuideHole(const GuideHole&) = default;
    ~GuideHole() override;
    void ModifyMesh(engine::VertexHelper& vh) override;
};

class GuideMask : public engine::MonoBehaviour {
public:
    template <class M>
    static void Describe(M& m) {
        using Callback = std::function<void()>;
        m.Field("maskAlpha", &GuideMask::maskAlpha)
            .StaticProperty("Instance", &GuideMask::Instance)
            .Method("ShowGuideMask", [](GuideMask& g, Callback cb) { g.ShowGuideMask(cb); })
            .Method("CreateCircleMaskoffset", &GuideMask::CreateCircleMaskoffset)
            .Method("CreateCircleMaskPos", &GuideMask::CreateCircleMaskPos)
            .Method("CreateCircleMask", &GuideMask::CreateCircleMask)
            .Method("CreateRectangleMask", &GuideMask::CreateRectangleMask)
            .Method("CreateRectangleMaskRect", &GuideMask::CreateRectangleMaskRect)
            .Method("CreateMaskClick",
                    [](GuideMask& g, Callback click, std::optional<Callback> cb, std::optional<bool> black) {
                        g.CreateMaskClick(std::move(click), cb.value_or(Callback{}), black.value_or(false));
                    })
            .Method("SetTargetNil", &GuideMask::SetTargetNil)
            .Method("CloseGuideMask", &GuideMask::CloseGuideMask)
            .Method("GetTargetRad", &GuideMask::GetTargetRad)
            .Property("guide", [](const GuideMask& g) { return g.guide.get(); })
            .Property("ev", [](const GuideMask& g) { return g.ev.get(); })
            .Property("_rectTrans", [](const GuideMask& g) { return g._rectTrans.get(); })
            .ReadOnlyField("ShowTween", &GuideMask::ShowTween)
            .ReadOnlyField("CurRadNum", &GuideMask::CurRadNum)
            .ReadOnlyField("callback", &GuideMask::callback);
    }

    GuideMask() = default;
    GuideMask(const GuideMask& o);
    ~GuideMask() override;

    static GuideMask* Instance();
    static constexpr const char* kTemplate = "GuideMode/GuideSystem";

    // Makes sure the mask exists, then calls callback (not when the template is missing).
    void ShowGuideMask(const std::function<void()>& callback);
    void CreateCircleMaskoffset(engine::GameObject* target, float offset, std::function<void()> callback);
    void CreateCircleMaskPos(engine::GameObject* target, float offset, float x, float y,
                             std::function<void()> callback);
    void CreateCircleMask(engine::Vector3 pos, float rad, engine::GameObject* target);
    void CreateRectangleMask(engine::GameObject* target, std::function<void()> callback);
    void CreateRectangleMaskRect(engine::Vector3 pos1, engine::Vector3 pos2, engine::GameObject* target);
    void CreateMaskClick(std::function<void()> Clickcallback, const std::function<void()>& callback,
                         bool black);
    void SetTargetNil();
    void CloseGuideMask();

    // Canvas positions of a target's geometry (its rectangle's world corners).
    engine::Vector2 GetTargetCenter(engine::RectTransform* rect);
    engine::Vector2 GetTargetCenter(engine::RectTransform* rect, float _x, float _y);
    float GetTargetRad(engine::RectTransform* rect);
    // A world point's (x, y), taken as a screen point, in the canvas rectangle's local space.
    engine::Vector2 WorldToCanvasPos(engine::Vector3 world);

    float maskAlpha = 1;
    engine::Ref<engine::Image> _rawImage;
    engine::Ref<engine::RectTransform> _rectTrans;
    engine::Ref<engine::Material> _materia;
    engine::Ref<engine::Canvas> _canvas;
    engine::Ref<EventPenetrate> ev;
    engine::Ref<engine::GameObject> guide;
    bool ShowTween = false;
    float CurRadNum = 0;
    std::function<void()> Tweencallback;
    bool callback = false;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void SetHole(float maskType, engine::Vector4 origin);
    std::unique_ptr<engine::Material> m_ownMaterial;  // made when the template's image has none
};

}  // namespace client
