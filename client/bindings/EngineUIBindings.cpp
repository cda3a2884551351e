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

// Serves both corner methods; the flag selects world or local coordinates.
std::vector<Vector3> Corners(RectTransform& rt, bool world) {
    // The engine call fills a caller-supplied array of four points. They are copied into a vector
    // in the same order, because the local array ends with this function and the binding needs a
    // value to return.
    Vector3 c[4];
    world ? rt.GetWorldCorners(c) : rt.GetLocalCorners(c);
    return {c[0], c[1], c[2], c[3]};
}

}  // namespace

void RegisterEngineUI(lua_State* L) {
    lua::Class<RectTransform, Transform>(L, "Engine", "RectTransform")
        .Describe()
        .Method("GetWorldCorners", [](RectTransform& rt) { return Corners(rt, true); })
        .Method("GetLocalCorners", [](RectTransform& rt) { return Corners(rt, false); });

    // Out-parameters of the engine's API become extra results: ok, localPoint = ...
    lua::Class<RectTransformUtility>(L, "Engine", "RectTransformUtility")
        .Describe()
        .Static("ScreenPointToLocalPointInRectangle",
                [](RectTransform& rt, Vector2 sp, Camera* cam) {
                    Vector2 local;
                    bool ok = RectTransformUtility::ScreenPointToLocalPointInRectangle(&rt, sp, cam, local);
                    return std::make_tuple(ok, local);
                })
        .Static("ScreenPointToWorldPointInRectangle", [](RectTransform& rt, Vector2 sp, Camera* cam) {
            Vector3 world;
            bool ok = RectTransformUtility::ScreenPointToWorldPointInRectangle(&rt, sp, cam, world);
            return std::make_tuple(ok, world);
        });

    lua::Class<UIBehaviour, MonoBehaviour>(L, "Engine", "UIBehaviour").Describe();

    lua::Class<Canvas, UIBehaviour>(L, "Engine", "Canvas").Describe();
    lua::Enum(L, "Engine", "RenderMode", kRenderModeNames);

    lua::Class<CanvasScaler, UIBehaviour>(L, "Engine", "CanvasScaler").Describe();

    lua::Class<CanvasGroup, UIBehaviour>(L, "Engine", "CanvasGroup").Describe();

    lua::Class<Graphic, UIBehaviour>(L, "Engine", "Graphic").Describe();

    lua::Class<Image, Graphic>(L, "Engine", "Image").Describe();

    lua::Class<RawImage, Graphic>(L, "Engine", "RawImage").Describe();
    lua::Class<SkeletonGraphic, Graphic>(L, "Engine", "SkeletonGraphic").Describe();

    lua::Class<Text, Graphic>(L, "Engine", "Text").Describe();
    lua::Enum(L, "Engine", "TextAnchor", kTextAnchorNames);
    lua::Enum(L, "Engine", "HorizontalWrapMode", kHorizontalWrapModeNames);
    lua::Enum(L, "Engine", "VerticalWrapMode", kVerticalWrapModeNames);
    lua::Enum(L, "Engine", "FontStyle", kFontStyleNames);
}

}  // namespace client::bindings
