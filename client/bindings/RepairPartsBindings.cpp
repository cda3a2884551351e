// The parts and canvases of the repair modules: the screen bubble and the glass film with
// their string events (handles that exist only for Lua), the crack-code canvas and its keys,
// the finger print and the charge canvas.
#include <functional>
#include <optional>
#include <string>

#include "bindings/Bindings.h"
#include "lua/Class.h"
#include "repair/CrackCodeCanvas.h"
#include "repair/PhoneChargeCanvas.h"
#include "repair/PhoneGlassFilm.h"
#include "repair/ScreenBubble.h"

namespace client::bindings {

using namespace engine;

namespace {

// The string event of a film or a bubble: event:AddListener(fn) gives an id for
// RemoveListener(id). A handle of a destroyed owner raises a Lua error when used.
template <class Owner, engine::UIEvent<std::string> Owner::*Member>
struct WordEvent {
    Ref<Owner> owner;
    engine::UIEvent<std::string>& ev() const {
        Owner* o = owner.get();
        if (!o) throw lua::ScriptError{"the event's owner has been destroyed"};
        return o->*Member;
    }
    static void Bind(lua_State* L, const char* name) {
        lua::Class<WordEvent>(L, "Game", name)
            .Method("AddListener",
                    [](WordEvent& h, std::function<void(std::string)> fn) {
                        return h.ev().AddListener(std::move(fn));
                    })
            .Method("RemoveListener", [](WordEvent& h, int id) { return h.ev().RemoveListener(id); })
            .Method("RemoveAllListeners", [](WordEvent& h) { h.ev().RemoveAllListeners(); })
            .Method("GetListenerCount", [](WordEvent& h) { return h.ev().GetListenerCount(); });
    }
};
using BubblesEvent = WordEvent<PhoneGlassFilm, &PhoneGlassFilm::onBubblesUpdate>;
using BubbleEvent = WordEvent<ScreenBubble, &ScreenBubble::onBubbleUpdate>;

// A write-only key callback (reads give nil).
template <class C>
void KeyCallBack(lua::Class<C, MonoBehaviour>& c) {
    c.Property(
        "OnClickCallBack", [](C&) { return std::optional<int>(); },
        [](C& o, std::optional<std::function<void(int)>> f) {
            o.SetOnClickCallBack(f ? std::move(*f) : nullptr);
        });
}

}  // namespace

void RegisterRepairParts(lua_State* L) {
    BubblesEvent::Bind(L, "BubblesUpdate");
    BubbleEvent::Bind(L, "BubbleUpdate");
    lua::Class<ScreenBubble, MonoBehaviour>(L, "Game", "ScreenBubble")
        .Describe()
        .Property("onBubbleUpdate", [](ScreenBubble& b) { return BubbleEvent{Ref<ScreenBubble>(&b)}; });
    lua::Class<PhoneGlassFilm, MonoBehaviour>(L, "Game", "PhoneGlassFilm")
        .Describe()
        .Property("onBubblesUpdate", [](PhoneGlassFilm& f) { return BubblesEvent{Ref<PhoneGlassFilm>(&f)}; });
    lua::Class<CrackCodeCanvas, MonoBehaviour> canvas(L, "Game", "CrackCodeCanvas");
    KeyCallBack(canvas);
    canvas.Describe();
    lua::Class<NumberButton, MonoBehaviour> key(L, "Game", "NumberButton");
    KeyCallBack(key);
    key.Describe();
    lua::Class<FingerPrint, MonoBehaviour>(L, "Game", "FingerPrint").Describe();
    lua::Class<PhoneChargeCanvas, MonoBehaviour>(L, "Game", "PhoneChargeCanvas").Describe();
}

}  // namespace client::bindings
