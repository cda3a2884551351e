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

    lua::Class<BaseEventData>(L, "Engine", "BaseEventData").Describe();
    lua::Class<PointerEventData, BaseEventData>(L, "Engine", "PointerEventData").Describe();

    // The positions and the velocity are for scripts only; the change event is a handle.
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
        .Property("onValueChanged", [](ScrollRect& s) { return ScrollRectEvent{Ref<ScrollRect>(&s)}; });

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
    lua::Class<HorizontalLayoutGroup, UIBehaviour>(L, "Engine", "HorizontalLayoutGroup").Describe();
    lua::Class<VerticalLayoutGroup, UIBehaviour>(L, "Engine", "VerticalLayoutGroup").Describe();
    // Scripts give the constraint as an integer; templates by name.
    lua::Class<GridLayoutGroup, UIBehaviour>(L, "Engine", "GridLayoutGroup")
        .Describe()
        .Property(
            "constraint", [](GridLayoutGroup& g) { return int(g.constraint); },
            [](GridLayoutGroup& g, int v) {
                g.constraint = GridLayoutGroup::Constraint(std::clamp(v, 0, 2));
            });
    lua::Class<ContentSizeFitter, UIBehaviour>(L, "Engine", "ContentSizeFitter").Describe();

    lua::Class<LayoutRebuilder>(L, "Engine", "LayoutRebuilder").Describe();
    lua::Class<LayoutUtility>(L, "Engine", "LayoutUtility").Describe();
    lua::Class<UIDissolve, UIBehaviour>(L, "Engine", "UIDissolve").Describe();
}

}  // namespace client::bindings
