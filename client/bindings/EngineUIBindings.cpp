// The UI layer, first part: rectangles and their utilities, canvases, canvas groups,
// graphics (images, raw images, texts) and controls (buttons, toggles, sliders);
// EngineUIEventsBindings.cpp binds the rest.
//
// Control events are reached through small handles: button.onClick:AddListener(fn)
// returns an id for RemoveListener(id); RemoveAllListeners() drops them all. A handle of
// a destroyed control raises a Lua error when used.
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "bindings/Bindings.h"
#include "bindings/ControlEvents.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/ui/SkeletonGraphic.h"
#include "engine/ui/UI.h"
#include "lua/Class.h"

namespace client::bindings {

using namespace engine;

namespace {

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

std::vector<Vector3> Corners(RectTransform& rt, bool world) {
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

    BindEvent<ButtonClickedEvent, std::function<void()>>(L, "ButtonClickedEvent");
    BindEvent<ToggleEvent, std::function<void(bool)>>(L, "ToggleEvent");
    BindEvent<SliderEvent, std::function<void(float)>>(L, "SliderEvent");

    lua::Class<Selectable, UIBehaviour>(L, "Engine", "Selectable").Describe();

    lua::Class<Button, Selectable>(L, "Engine", "Button").Describe().Property("onClick", [](Button& b) {
        return ButtonClickedEvent{Ref<Button>(&b)};
    });

    // isOn and value notify their listeners here; templates set them without notifying.
    lua::Class<Toggle, Selectable>(L, "Engine", "Toggle")
        .Describe()
        .Property("isOn", &Toggle::isOn, &Toggle::SetIsOn)
        .Property("onValueChanged", [](Toggle& t) { return ToggleEvent{Ref<Toggle>(&t)}; });

    lua::Class<ToggleGroup, UIBehaviour>(L, "Engine", "ToggleGroup").Describe();

    lua::Class<Slider, Selectable>(L, "Engine", "Slider")
        .Describe()
        .Property("value", &Slider::value, &Slider::SetValue)
        .Property("normalizedValue", &Slider::normalizedValue, &Slider::SetNormalizedValue)
        .Property("onValueChanged", [](Slider& s) { return SliderEvent{Ref<Slider>(&s)}; });
}

}  // namespace client::bindings
