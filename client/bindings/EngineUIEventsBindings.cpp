// The UI layer, second part: the event system and its pointer data, scroll views, input
// modules and ray casters, masks and shadows, layouts and their rebuilds, and the dissolve
// effect.
#include <algorithm>
#include <functional>
#include <optional>

#include "bindings/Bindings.h"
#include "bindings/ControlEvents.h"
#include "engine/render/Camera.h"
#include "engine/ui/UI.h"
#include "lua/Class.h"

namespace client::bindings {

using namespace engine;

namespace {

struct ScrollRectEvent {
    Ref<ScrollRect> owner;
    UIEvent<Vector2>& ev() const { return Alive(owner, "ScrollRectEvent").onValueChanged(); }
};

}  // namespace

void RegisterEngineUIEvents(lua_State* L) {
    BindEvent<ScrollRectEvent, std::function<void(Vector2)>>(L, "ScrollRectEvent");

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

    lua::Class<EventSystem, UIBehaviour>(L, "Engine", "EventSystem").Describe();

    lua::Class<BaseInputModule, UIBehaviour>(L, "Engine", "BaseInputModule");
    lua::Class<StandaloneInputModule, BaseInputModule>(L, "Engine", "StandaloneInputModule").Describe();
    lua::Class<BaseRaycaster, UIBehaviour>(L, "Engine", "BaseRaycaster");
    lua::Class<GraphicRaycaster, BaseRaycaster>(L, "Engine", "GraphicRaycaster").Describe();
    lua::Class<EventTrigger, UIBehaviour>(L, "Engine", "EventTrigger");
    lua::Class<RectMask2D, UIBehaviour>(L, "Engine", "RectMask2D").Describe();
    lua::Class<Mask, UIBehaviour>(L, "Engine", "Mask").Describe();
    lua::Class<Shadow, UIBehaviour>(L, "Engine", "Shadow").Describe();
    lua::Class<Outline, Shadow>(L, "Engine", "Outline");

    lua::Class<LayoutElement, UIBehaviour>(L, "Engine", "LayoutElement").Describe();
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
    lua::Class<ContentSizeFitter, UIBehaviour>(L, "Engine", "ContentSizeFitter").Describe();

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
