// The UI layer, first part: rectangles and their utilities, canvases, canvas groups and
// graphics (images, raw images, texts); EngineUIControlsBindings.cpp binds the controls and
// EngineUIEventsBindings.cpp the rest.
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "bindings/Bindings.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/ui/SkeletonGraphic.h"
#include "engine/ui/UI.h"
#include "lua/Class.h"

namespace client::bindings {

using namespace engine;

namespace {

std::vector<Vector3> Corners(RectTransform& rt, bool world) {
    Vector3 c[4];
    world ? rt.GetWorldCorners(c) : rt.GetLocalCorners(c);
    return {c[0], c[1], c[2], c[3]};
}

}  // namespace

void RegisterEngineUI(lua_State* L) {
    lua::Class<RectTransform, Transform>(L, "Engine", "RectTransform")
        .Describe()
        .Property("rect", &RectTransform::rect)
        .Method("GetWorldCorners", [](RectTransform& rt) { return Corners(rt, true); })
        .Method("GetLocalCorners", [](RectTransform& rt) { return Corners(rt, false); })
        .Method("SetSizeWithCurrentAnchors",
                [](RectTransform& rt, int axis, float size) {
                    rt.SetSizeWithCurrentAnchors(RectTransform::Axis(axis & 1), size);
                })
        .Method("SetInsetAndSizeFromParentEdge",
                [](RectTransform& rt, int edge, float inset, float size) {
                    rt.SetInsetAndSizeFromParentEdge(RectTransform::Edge(std::clamp(edge, 0, 3)), inset,
                                                     size);
                })
        .Enum("Axis", RectTransform::kAxisNames)
        .Enum("Edge", RectTransform::kEdgeNames);

    // Out-parameters of the engine's API become extra results: ok, localPoint = ...
    lua::Class<RectTransformUtility>(L, "Engine", "RectTransformUtility")
        .Static("ScreenPointToLocalPointInRectangle",
                [](RectTransform& rt, Vector2 sp, Camera* cam) {
                    Vector2 local;
                    bool ok = RectTransformUtility::ScreenPointToLocalPointInRectangle(&rt, sp, cam, local);
                    return std::make_tuple(ok, local);
                })
        .Static("ScreenPointToWorldPointInRectangle",
                [](RectTransform& rt, Vector2 sp, Camera* cam) {
                    Vector3 world;
                    bool ok = RectTransformUtility::ScreenPointToWorldPointInRectangle(&rt, sp, cam, world);
                    return std::make_tuple(ok, world);
                })
        .Static("RectangleContainsScreenPoint",
                [](RectTransform& rt, Vector2 sp, std::optional<Camera*> cam) {
                    return RectTransformUtility::RectangleContainsScreenPoint(&rt, sp, cam.value_or(nullptr));
                })
        .Static("WorldToScreenPoint",
                [](Camera* cam, Vector3 w) { return RectTransformUtility::WorldToScreenPoint(cam, w); });

    lua::Class<UIBehaviour, MonoBehaviour>(L, "Engine", "UIBehaviour")
        .Property("rectTransform", &UIBehaviour::rectTransform)
        .Method("IsActive", &UIBehaviour::IsActive);

    lua::Class<Canvas, UIBehaviour>(L, "Engine", "Canvas").Describe();
    lua::Enum(L, "Engine", "RenderMode", kRenderModeNames);

    lua::Class<CanvasScaler, UIBehaviour>(L, "Engine", "CanvasScaler").Describe();

    lua::Class<CanvasGroup, UIBehaviour>(L, "Engine", "CanvasGroup").Describe();

    lua::Class<Graphic, UIBehaviour>(L, "Engine", "Graphic").Describe();

    lua::Class<Image, Graphic>(L, "Engine", "Image").Describe();

    lua::Class<RawImage, Graphic>(L, "Engine", "RawImage").Describe();
    lua::Class<SkeletonGraphic, Graphic>(L, "Engine", "SkeletonGraphic")
        .Describe()
        .Property("AnimationState", [](SkeletonGraphic& g) { return g.player().sharedState(); })
        .Property("Skeleton", [](SkeletonGraphic& g) { return g.player().sharedSkeleton(); })
        .Property("valid", &SkeletonGraphic::valid)
        .Method("Step", &SkeletonGraphic::Step);

    lua::Class<Text, Graphic>(L, "Engine", "Text")
        .Describe()
        .Property("preferredWidth", [](Text& t) { return t.preferredWidth(); })
        .Property("preferredHeight", [](Text& t) { return t.preferredHeight(); });
    lua::Enum(L, "Engine", "TextAnchor", kTextAnchorNames);
    lua::Enum(L, "Engine", "HorizontalWrapMode", kHorizontalWrapModeNames);
    lua::Enum(L, "Engine", "VerticalWrapMode", kVerticalWrapModeNames);
    lua::Enum(L, "Engine", "FontStyle", kFontStyleNames);
}

}  // namespace client::bindings
