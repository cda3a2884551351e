// The UI controls: selectables, buttons, toggles, toggle groups and sliders.
//
// Control events are reached through small handles: button.onClick:AddListener(fn)
// returns an id for RemoveListener(id); RemoveAllListeners() drops them all. A handle of
// a destroyed control raises a Lua error when used.
#include <functional>

#include "bindings/Bindings.h"
#include "bindings/ControlEvents.h"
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

}  // namespace

void RegisterEngineUIControls(lua_State* L) {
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
