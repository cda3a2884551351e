// The client's UI toolkit for the scripts: ArabicUtilities (right-to-left and Persian texts on
// labels), TextEffect, CustomScrollRect, EventTriggerListener, UIRootScript, UIUtils,
// SceneFadeInOut and GuideMask; UISpritesBindings.cpp binds the sprite players.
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

    lua::Class<EventTriggerListener, EventTrigger> listener(L, "Game", "EventTriggerListener");
    listener
        .Static("Get",
                [](GameObject* go, std::optional<lua::Value> datas) {
                    return EventTriggerListener::Get(go, datas ? ToAny(*datas) : std::any{});
                })
        .Static("SetScroll", &EventTriggerListener::SetScroll)
        .Static("AddScroll", &EventTriggerListener::AddScroll)
        .Static("SetDatas",
                [](GameObject* go, int kind, std::optional<lua::Value> datas) {
                    return EventTriggerListener::SetDatas(go, kind, datas ? ToAny(*datas) : std::any{});
                })
        .Static("ClearScroll", &EventTriggerListener::ClearScroll)
        .Property(
            "_datas", [](const EventTriggerListener& l) { return FromAny(l._datas); },
            [](EventTriggerListener& l, lua::Value v) { l._datas = ToAny(v); })
        .Method("OnPointerClick", [](EventTriggerListener& l, PointerEventData& e) { l.OnPointerClick(e); })
        .Method("OnPointerDown", [](EventTriggerListener& l, PointerEventData& e) { l.OnPointerDown(e); })
        .Method("OnPointerEnter", [](EventTriggerListener& l, PointerEventData& e) { l.OnPointerEnter(e); })
        .Method("OnPointerExit", [](EventTriggerListener& l, PointerEventData& e) { l.OnPointerExit(e); })
        .Method("OnPointerUp", [](EventTriggerListener& l, PointerEventData& e) { l.OnPointerUp(e); })
        .Method("OnBeginDrag", [](EventTriggerListener& l, PointerEventData& e) { l.OnBeginDrag(e); })
        .Method("OnDrag", [](EventTriggerListener& l, PointerEventData& e) { l.OnDrag(e); })
        .Method("OnEndDrag", [](EventTriggerListener& l, PointerEventData& e) { l.OnEndDrag(e); })
        .Method("OnScroll", [](EventTriggerListener& l, PointerEventData& e) { l.OnScroll(e); })
        .Method("OnSelect", [](EventTriggerListener& l, BaseEventData& e) { l.OnSelect(e); })
        .Method("OnUpdateSelected", [](EventTriggerListener& l, BaseEventData& e) { l.OnUpdateSelected(e); })
        .Method("OnDeselect", [](EventTriggerListener& l, BaseEventData& e) { l.OnDeselect(e); })
        .Method("OnSubmit", [](EventTriggerListener& l, BaseEventData& e) { l.OnSubmit(e); })
        .Constant("TYPE_CLICK_DATA", EventTriggerListener::TYPE_CLICK_DATA)
        .Constant("TYPE_DOWN_DATA", EventTriggerListener::TYPE_DOWN_DATA)
        .Constant("TYPE_ENTER_DATA", EventTriggerListener::TYPE_ENTER_DATA)
        .Constant("TYPE_EXIT_DATA", EventTriggerListener::TYPE_EXIT_DATA)
        .Constant("TYPE_UP_DATA", EventTriggerListener::TYPE_UP_DATA)
        .Constant("TYPE_BEGIN_DRAG_DATA", EventTriggerListener::TYPE_BEGIN_DRAG_DATA)
        .Constant("TYPE_DRAG_DATA", EventTriggerListener::TYPE_DRAG_DATA)
        .Constant("TYPE_END_DRAG_DATA", EventTriggerListener::TYPE_END_DRAG_DATA)
        .Constant("TYPE_SCROLL_DATA", EventTriggerListener::TYPE_SCROLL_DATA)
        .Constant("TYPE_SELECT_DATA", EventTriggerListener::TYPE_SELECT_DATA)
        .Constant("TYPE_UPDATE_SELECT_DATA", EventTriggerListener::TYPE_UPDATE_SELECT_DATA)
        .Constant("TYPE_DESELECT_DATA", EventTriggerListener::TYPE_DESELECT_DATA)
        .Constant("TYPE_SUBMIT_DATA", EventTriggerListener::TYPE_SUBMIT_DATA);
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

    lua::Class<UIRootScript, MonoBehaviour>(L, "Game", "UIRootScript").Describe();

    lua::Class<UIUtils>(L, "Game", "UIUtils")
        .StaticField("tempVector2", &UIUtils::tempVector2)
        .Static("ForceRebuildLayout", &UIUtils::ForceRebuildLayout)
        .Static("SetWidth", &UIUtils::SetWidth)
        .Static("PlayAnimation", &UIUtils::PlayAnimation)
        .Static("PlaySkeletonUIAnimation", &UIUtils::PlaySkeletonUIAnimation)
        .Static("World2UI", &UIUtils::World2UI)
        .Static("UIPos2UIPos", &UIUtils::UIPos2UIPos)
        .Static("Screen2UIPos", &UIUtils::Screen2UIPos)
        .Static("SetLookAtConstraint", &UIUtils::SetLookAtConstraint);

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
    using engine::Text;

    lua::Class<ArabicUtilities>(L, "Game", "ArabicUtilities")
        .Static("IsNullOrEmpty", [](std::optional<std::string> s) { return !s || s->empty(); })
        .Static("HasRtl", [](const std::string& s) { return ArabicUtilities::HasRtl(s); })
        .Static("IsRtl", [](std::optional<std::string> s) { return s && ArabicUtilities::IsRtl(*s); })
        .Static("CleanForPersian",
                [](std::optional<std::string> s) -> std::optional<std::string> {
                    if (!s) return std::nullopt;
                    return ArabicUtilities::CleanForPersian(*s);
                })
        .Static("Persian",
                [](std::optional<std::string> s) -> std::optional<std::string> {
                    if (!s) return std::nullopt;
                    return ArabicUtilities::Persian(*s);
                })
        .Static("GetPersianText", [](const std::string& s) { return ArabicUtilities::GetPersianText(s); })
        .Static("FitAlignment",
                [](Text* label, bool rtl) { return ArabicUtilities::FitAlignment(label, rtl); })
        .Static("SetText",
                [](Text* label, const std::string& text, bool autoRtl, bool forcePersian) {
                    return ArabicUtilities::SetText(label, text, autoRtl, forcePersian);
                })
        .Static("SetTextAndWrap",
                [](Text* label, const std::string& text, bool autoRtl, bool forcePersian) {
                    return ArabicUtilities::SetTextAndWrap(label, text, autoRtl, forcePersian);
                })
        .Static(
            "SetArabicText",
            [](Text* label, const std::string& text) { return ArabicUtilities::SetArabicText(label, text); })
        .Static(
            "GetTextAndWrap",
            [](Text* label, const std::string& text) { return ArabicUtilities::GetTextAndWrap(label, text); })
        .Static("GetArabicText", [](Text* label, const std::string& text) {
            return ArabicUtilities::GetArabicText(label, text);
        });
}

}  // namespace client::bindings
