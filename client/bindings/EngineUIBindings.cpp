// The UI layer: rectangles and their utilities, canvases, canvas groups, graphics (images,
// raw images, texts), controls (buttons, toggles, sliders, scroll views), the event
// system and its pointer data, layout rebuilds and the dissolve effect.
//
// Control events are reached through small handles: button.onClick:AddListener(fn)
// returns an id for RemoveListener(id); RemoveAllListeners() drops them all. A handle of
// a destroyed control raises a Lua error when used.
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

template <class C>
C& Alive(const Ref<C>& r, const char* what) {
    C* c = r.get();
    if (!c) throw lua::ScriptError{std::string(what) + ": the control has been destroyed"};
    return *c;
}

struct ButtonClickedEvent {
    Ref<Button> owner;
    UIEvent<>& ev() const { return Alive(owner, "ButtonClickedEvent").onClick(); }
};
struct ToggleEvent {
    Ref<Toggle> owner;
    UIEvent<bool>& ev() const { return Alive(owner, "ToggleEvent").onValueChanged(); }
};
struct SliderEvent {
    Ref<Slider> owner;
    UIEvent<float>& ev() const { return Alive(owner, "SliderEvent").onValueChanged(); }
};
struct ScrollRectEvent {
    Ref<ScrollRect> owner;
    UIEvent<Vector2>& ev() const { return Alive(owner, "ScrollRectEvent").onValueChanged(); }
};

template <class H, class Fn>
void BindEvent(lua_State* L, const char* name) {
    lua::Class<H>(L, "Engine", name)
        .Method("AddListener", [](H& h, Fn fn) { return h.ev().AddListener(std::move(fn)); })
        .Method("RemoveListener", [](H& h, int id) { return h.ev().RemoveListener(id); })
        .Method("RemoveAllListeners", [](H& h) { h.ev().RemoveAllListeners(); })
        .Method("GetListenerCount", [](H& h) { return h.ev().GetListenerCount(); });
}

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

    lua::Class<Canvas, UIBehaviour>(L, "Engine", "Canvas")
        .Describe();
    lua::Enum(L, "Engine", "RenderMode", kRenderModeNames);

    lua::Class<CanvasScaler, UIBehaviour>(L, "Engine", "CanvasScaler").Describe();

    lua::Class<CanvasGroup, UIBehaviour>(L, "Engine", "CanvasGroup").Describe();

    lua::Class<Graphic, UIBehaviour>(L, "Engine", "Graphic")
        .Describe();

    lua::Class<Image, Graphic>(L, "Engine", "Image")
        .Describe();

    lua::Class<RawImage, Graphic>(L, "Engine", "RawImage")
        .Describe();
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

    BindEvent<ButtonClickedEvent, std::function<void()>>(L, "ButtonClickedEvent");
    BindEvent<ToggleEvent, std::function<void(bool)>>(L, "ToggleEvent");
    BindEvent<SliderEvent, std::function<void(float)>>(L, "SliderEvent");
    BindEvent<ScrollRectEvent, std::function<void(Vector2)>>(L, "ScrollRectEvent");

    lua::Class<Selectable, UIBehaviour>(L, "Engine", "Selectable")
        .Describe();

    lua::Class<Button, Selectable>(L, "Engine", "Button")
        .Property("onClick", [](Button& b) { return ButtonClickedEvent{Ref<Button>(&b)}; })
        .Method("Press", &Button::Press);

    lua::Class<Toggle, Selectable>(L, "Engine", "Toggle")
        .Describe()
        .Property("isOn", &Toggle::isOn, &Toggle::SetIsOn)
        .Property("onValueChanged", [](Toggle& t) { return ToggleEvent{Ref<Toggle>(&t)}; });

    lua::Class<ToggleGroup, UIBehaviour>(L, "Engine", "ToggleGroup")
        .Describe();

    lua::Class<Slider, Selectable>(L, "Engine", "Slider")
        .Describe()
        .Property("value", &Slider::value, &Slider::SetValue)
        .Property("normalizedValue", &Slider::normalizedValue, &Slider::SetNormalizedValue)
        .Property("onValueChanged", [](Slider& s) { return SliderEvent{Ref<Slider>(&s)}; });

    lua::Class<BaseEventData>(L, "Engine", "BaseEventData")
        .Property("used", &BaseEventData::used)
        .Property("selectedObject", &BaseEventData::selectedObject, &BaseEventData::SetSelectedObject)
        .Method("Use", &BaseEventData::Use);
    lua::Class<PointerEventData, BaseEventData>(L, "Engine", "PointerEventData")
        .Field("pointerId", &PointerEventData::pointerId)
        .Field("position", &PointerEventData::position)
        .Field("delta", &PointerEventData::delta)
        .Field("pressPosition", &PointerEventData::pressPosition)
        .Field("scrollDelta", &PointerEventData::scrollDelta)
        .Field("clickCount", &PointerEventData::clickCount)
        .Field("clickTime", &PointerEventData::clickTime)
        .Field("dragging", &PointerEventData::dragging)
        .Field("eligibleForClick", &PointerEventData::eligibleForClick)
        .Field("useDragThreshold", &PointerEventData::useDragThreshold)
        .Property("button", [](PointerEventData& e) { return int(e.button); })
        .Property("pointerEnter", &PointerEventData::pointerEnter)
        .Property("pointerPress", &PointerEventData::pointerPress)
        .Property("rawPointerPress", &PointerEventData::rawPointerPress)
        .Property("pointerDrag", &PointerEventData::pointerDrag)
        .Property("pressEventCamera", &PointerEventData::pressEventCamera)
        .Property("enterEventCamera", &PointerEventData::enterEventCamera)
        .Property("pointerCurrentRaycastObject",
                  [](PointerEventData& e) { return e.pointerCurrentRaycast.gameObject(); })
        .Method("IsPointerMoving", &PointerEventData::IsPointerMoving)
        .Method("IsScrolling", &PointerEventData::IsScrolling);

    lua::Class<ScrollRect, UIBehaviour>(L, "Engine", "ScrollRect")
        .Describe()
        .Property("velocity", &ScrollRect::velocity, &ScrollRect::SetVelocity)
        .Property(
            "normalizedPosition", [](ScrollRect& s) { return s.normalizedPosition(); },
            [](ScrollRect& s, Vector2 v) { s.SetNormalizedPosition(v); })
        .Property(
            "horizontalNormalizedPosition", [](ScrollRect& s) { return s.horizontalNormalizedPosition(); },
            [](ScrollRect& s, float v) { s.SetHorizontalNormalizedPosition(v); })
        .Property(
            "verticalNormalizedPosition", [](ScrollRect& s) { return s.verticalNormalizedPosition(); },
            [](ScrollRect& s, float v) { s.SetVerticalNormalizedPosition(v); })
        .Property("onValueChanged", [](ScrollRect& s) { return ScrollRectEvent{Ref<ScrollRect>(&s)}; })
        .Method("StopMovement", &ScrollRect::StopMovement)
        .Method("OnBeginDrag", [](ScrollRect& s, PointerEventData& e) { s.OnBeginDrag(e); })
        .Method("OnDrag", [](ScrollRect& s, PointerEventData& e) { s.OnDrag(e); })
        .Method("OnEndDrag", [](ScrollRect& s, PointerEventData& e) { s.OnEndDrag(e); })
        .Method("OnScroll", [](ScrollRect& s, PointerEventData& e) { s.OnScroll(e); })
        .Enum("MovementType", ScrollRect::kMovementTypeNames);

    lua::Class<EventSystem, UIBehaviour>(L, "Engine", "EventSystem")
        .Describe();

    lua::Class<BaseInputModule, UIBehaviour>(L, "Engine", "BaseInputModule");
    lua::Class<StandaloneInputModule, BaseInputModule>(L, "Engine", "StandaloneInputModule").Describe();
    lua::Class<BaseRaycaster, UIBehaviour>(L, "Engine", "BaseRaycaster");
    lua::Class<GraphicRaycaster, BaseRaycaster>(L, "Engine", "GraphicRaycaster").Describe();
    lua::Class<EventTrigger, UIBehaviour>(L, "Engine", "EventTrigger");
    lua::Class<RectMask2D, UIBehaviour>(L, "Engine", "RectMask2D").Describe();
    lua::Class<Mask, UIBehaviour>(L, "Engine", "Mask").Describe();
    lua::Class<Shadow, UIBehaviour>(L, "Engine", "Shadow").Describe();
    lua::Class<Outline, Shadow>(L, "Engine", "Outline");

    lua::Class<LayoutElement, UIBehaviour>(L, "Engine", "LayoutElement")
        .Describe();
    lua::Class<HorizontalLayoutGroup, UIBehaviour>(L, "Engine", "HorizontalLayoutGroup")
        .Describe()
        .Method("SetDirty", &HorizontalLayoutGroup::SetDirty);
    lua::Class<VerticalLayoutGroup, UIBehaviour>(L, "Engine", "VerticalLayoutGroup")
        .Describe()
        .Method("SetDirty", &VerticalLayoutGroup::SetDirty);
    lua::Class<GridLayoutGroup, UIBehaviour>(L, "Engine", "GridLayoutGroup")
        .Describe()
        .Property(
            "constraint", [](GridLayoutGroup& g) { return int(g.constraint); },
            [](GridLayoutGroup& g, int v) {
                g.constraint = GridLayoutGroup::Constraint(std::clamp(v, 0, 2));
            })
        .Method("SetDirty", &GridLayoutGroup::SetDirty);
    lua::Class<ContentSizeFitter, UIBehaviour>(L, "Engine", "ContentSizeFitter")
        .Describe();

    lua::Class<LayoutRebuilder>(L, "Engine", "LayoutRebuilder")
        .Static("ForceRebuildLayoutImmediate",
                [](RectTransform& rt) { LayoutRebuilder::ForceRebuildLayoutImmediate(&rt); })
        .Static("MarkLayoutForRebuild",
                [](RectTransform& rt) { LayoutRebuilder::MarkLayoutForRebuild(&rt); });
    lua::Class<LayoutUtility>(L, "Engine", "LayoutUtility")
        .Static("GetPreferredWidth", [](RectTransform& rt) { return LayoutUtility::GetPreferredWidth(&rt); })
        .Static("GetPreferredHeight",
                [](RectTransform& rt) { return LayoutUtility::GetPreferredHeight(&rt); });

    lua::Class<UIDissolve, UIBehaviour>(L, "Engine", "UIDissolve")
        .Describe()
        .Property("isPlaying", &UIDissolve::isPlaying)
        .Method("Play", [](UIDissolve& d, std::optional<bool> reset) { d.Play(reset.value_or(true)); })
        .Method("Stop", [](UIDissolve& d, std::optional<bool> reset) { d.Stop(reset.value_or(false)); });
}

}  // namespace client::bindings
