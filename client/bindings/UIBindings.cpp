// The client's UI toolkit for the scripts: ArabicUtilities (right-to-left and Persian texts on
// labels), TextEffect, CustomScrollRect, EventTriggerListener, the sprite players,
// UIRootScript, UIUtils, SceneFadeInOut and GuideMask.
#include <any>
#include <functional>
#include <optional>
#include <string>

#include "bindings/Bindings.h"
#include "engine/ui/Text.h"
#include "lua/Class.h"
#include "ui/ArabicUtilities.h"
#include "ui/CustomScrollRect.h"
#include "ui/EventTriggerListener.h"
#include "ui/GuideMask.h"
#include "ui/SceneFadeInOut.h"
#include "ui/SpriteAnimation.h"
#include "ui/TextEffect.h"
#include "ui/UIRootScript.h"
#include "ui/UIUtils.h"

namespace client::bindings {

namespace {

using namespace engine;

// A Lua value kept by C++ as "any object": nil is none.
std::any ToAny(const lua::Value& v) {
    if (!v.valid() || v.type() == LUA_TNIL) return {};
    return v;
}
lua::Value FromAny(const std::any& a) {
    const lua::Value* v = std::any_cast<lua::Value>(&a);
    return v ? *v : lua::Value{};
}

// A script callback of the listener: (object, data, event data), pointer events as such.
EventTriggerListener::VoidDelegate WrapListener(std::optional<lua::Function> f) {
    if (!f || !f->valid()) return {};
    return [f = *f](GameObject* go, const std::any& data, BaseEventData& e) {
        if (auto* p = dynamic_cast<PointerEventData*>(&e))
            f.Invoke(go, FromAny(data), p);
        else
            f.Invoke(go, FromAny(data), &e);
    };
}

template <auto Member>
void ListenerCallback(lua::Class<EventTriggerListener, EventTrigger>& c, const char* name) {
    c.Property(
        name, [](const EventTriggerListener& l) { return bool(l.*Member); },
        [](EventTriggerListener& l, std::optional<lua::Function> f) {
            l.*Member = WrapListener(std::move(f));
        });
}

void RegisterToolkit(lua_State* L) {
    lua::Class<TextEffect, UIBehaviour>(L, "Game", "TextEffect").Describe();
    lua::Enum(L, "Game", "GradientType", kGradientTypeNames);

    lua::Class<CustomScrollRect, ScrollRect>(L, "Game", "CustomScrollRect").Describe();

    // The data are any Lua values; the callbacks are set like fields (below).
    lua::Class<EventTriggerListener, EventTrigger> listener(L, "Game", "EventTriggerListener");
    listener
        .Static("Get",
                [](GameObject* go, std::optional<lua::Value> datas) {
                    return EventTriggerListener::Get(go, datas ? ToAny(*datas) : std::any{});
                })
        .Static("SetDatas",
                [](GameObject* go, int kind, std::optional<lua::Value> datas) {
                    return EventTriggerListener::SetDatas(go, kind, datas ? ToAny(*datas) : std::any{});
                })
        .Property(
            "_datas", [](const EventTriggerListener& l) { return FromAny(l._datas); },
            [](EventTriggerListener& l, lua::Value v) { l._datas = ToAny(v); })
        .Describe();
    ListenerCallback<&EventTriggerListener::onClick>(listener, "onClick");
    ListenerCallback<&EventTriggerListener::onDown>(listener, "onDown");
    ListenerCallback<&EventTriggerListener::onEnter>(listener, "onEnter");
    ListenerCallback<&EventTriggerListener::onExit>(listener, "onExit");
    ListenerCallback<&EventTriggerListener::onUp>(listener, "onUp");
    ListenerCallback<&EventTriggerListener::onBeginDrag>(listener, "onBeginDrag");
    ListenerCallback<&EventTriggerListener::onDrag>(listener, "onDrag");
    ListenerCallback<&EventTriggerListener::onEndDrag>(listener, "onEndDrag");
    ListenerCallback<&EventTriggerListener::onScroll>(listener, "onScroll");
    ListenerCallback<&EventTriggerListener::onSelect>(listener, "onSelect");
    ListenerCallback<&EventTriggerListener::onUpdateSelect>(listener, "onUpdateSelect");
    ListenerCallback<&EventTriggerListener::onDeselect>(listener, "onDeselect");
    ListenerCallback<&EventTriggerListener::onSubmit>(listener, "onSubmit");

    // State records are value copies: change one, then assign the player's whole list.
    lua::Class<SpriteAnimationData>(L, "Game", "SpriteAnimationData").Describe();
    lua::Class<SpriteAnimationDataXL>(L, "Game", "SpriteAnimationDataXL").Describe();
    lua::Class<SpriteEffectData>(L, "Game", "SpriteEffectData").Describe();
    lua::Class<UISpriteAnimationManager, MonoBehaviour>(L, "Game", "UISpriteAnimationManager").Describe();
    lua::Class<UISpriteAnimation, MonoBehaviour>(L, "Game", "UISpriteAnimation").Describe();
    lua::Class<UISpriteEffectManager, MonoBehaviour>(L, "Game", "UISpriteEffectManager").Describe();
    // The click callback is no template field.
    lua::Class<SpriteElement, MonoBehaviour>(L, "Game", "SpriteElement")
        .Describe()
        .Field("onMouseClick", &SpriteElement::onMouseClick);

    lua::Class<UIRootScript, MonoBehaviour>(L, "Game", "UIRootScript").Describe();

    lua::Class<UIUtils>(L, "Game", "UIUtils").Describe();

    lua::Class<SceneFadeInOut, MonoBehaviour>(L, "Game", "SceneFadeInOut").Describe();

    lua::Class<EventPenetrate, UIBehaviour>(L, "Game", "EventPenetrate").Describe();
    lua::Class<GuideMask, MonoBehaviour>(L, "Game", "GuideMask")
        .Describe()
        .Method("GetTargetCenter",
                lua::Overloads([](GuideMask& g, RectTransform* r) { return g.GetTargetCenter(r); },
                               [](GuideMask& g, RectTransform* r, float x, float y) {
                                   return g.GetTargetCenter(r, x, y);
                               }))
        // The hole material's "_Origin" and "_MaskType".
        .Property("origin",
                  [](const GuideMask& g) {
                      return g._materia.get() ? g._materia->GetVector("_Origin") : Vector4(0);
                  })
        .Property("maskType", [](const GuideMask& g) {
            return g._materia.get() ? g._materia->GetFloat("_MaskType") : 0.0f;
        });
}

}  // namespace

void RegisterUI(lua_State* L) {
    RegisterToolkit(L);
    lua::Class<ArabicUtilities>(L, "Game", "ArabicUtilities").Describe();
}

}  // namespace client::bindings
