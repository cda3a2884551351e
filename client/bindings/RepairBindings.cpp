// The repair modules: added with AddComponent, prepared and answered through callback words.
// Each module describes its own members (Describe beside its class); what every module
// shares, and the handles that exist only for Lua, are bound here.
#include "bindings/Bindings.h"
#include "lua/Class.h"
#include "repair/BackCleanModule.h"
#include "repair/CrackCodeCanvas.h"
#include "repair/CrackCodeModule.h"
#include "repair/PhoneBatteryModule.h"
#include "repair/PhoneChargeModule.h"
#include "repair/PhoneChipModule.h"
#include "repair/PhoneCleanModule.h"
#include "repair/PhoneGlassFilm.h"
#include "repair/PhoneScanModule.h"
#include "repair/ScreenBubble.h"
#include "repair/ScreenBubbleModule.h"
#include "repair/ScreenCleanModule.h"
#include "repair/ScreenProtectorModule.h"

namespace client::bindings {

using namespace engine;

namespace {

// The part replacements keep `m_step` as a field; the other modules show it read-only,
// also as `Step`, and the cleanings their `CleanValue`.
template <class M>
constexpr bool kStepIsField = std::is_same_v<M, PhoneChipModule> || std::is_same_v<M, PhoneBatteryModule>;
template <class M>
constexpr bool kCleaning = std::is_base_of_v<CleanModule, M>;

// A module: the callback (nil keeps the stored one), its step, its own members.
template <class M>
void Module(lua_State* L, const char* name) {
    lua::Class<M, MonoBehaviour> c(L, "Game", name);
    c.Method("InitCallBack", [](M& m, std::optional<std::function<void(std::string)>> f) {
        if (f) m.InitCallBack(std::move(*f));
    });
    if constexpr (kStepIsField<M>) {
        c.Field("m_step", &M::m_step).Method("PutBackShell", &M::PutBackShell);
    } else {
        c.Property("Step", &M::Step).Property("m_step", &M::Step);
    }
    if constexpr (kCleaning<M>) c.Property("CleanValue", &M::CleanValue);
    c.Describe();
}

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

void RegisterRepair(lua_State* L) {
    Module<PhoneChipModule>(L, "PhoneChipModule");
    Module<PhoneBatteryModule>(L, "PhoneBatteryModule");
    Module<PhoneCleanModule>(L, "PhoneCleanModule");
    Module<ScreenCleanModule>(L, "ScreenCleanModule");
    Module<BackCleanModule>(L, "BackCleanModule");

    BubblesEvent::Bind(L, "BubblesUpdate");
    BubbleEvent::Bind(L, "BubbleUpdate");
    lua::Class<ScreenBubble, MonoBehaviour>(L, "Game", "ScreenBubble")
        .Describe()
        .Property("onBubbleUpdate", [](ScreenBubble& b) { return BubbleEvent{Ref<ScreenBubble>(&b)}; });
    lua::Class<PhoneGlassFilm, MonoBehaviour>(L, "Game", "PhoneGlassFilm")
        .Describe()
        .Property("onBubblesUpdate", [](PhoneGlassFilm& f) { return BubblesEvent{Ref<PhoneGlassFilm>(&f)}; });

    Module<ScreenProtectorModule>(L, "ScreenProtectorModule");
    Module<ScreenBubbleModule>(L, "ScreenBubbleModule");
    Module<CrackCodeModule>(L, "CrackCodeModule");

    lua::Class<CrackCodeCanvas, MonoBehaviour> canvas(L, "Game", "CrackCodeCanvas");
    KeyCallBack(canvas);
    canvas.Describe();
    lua::Class<NumberButton, MonoBehaviour> key(L, "Game", "NumberButton");
    KeyCallBack(key);
    key.Describe();
    lua::Class<FingerPrint, MonoBehaviour>(L, "Game", "FingerPrint").Describe();

    Module<PhoneChargeModule>(L, "PhoneChargeModule");
    lua::Class<PhoneChargeCanvas, MonoBehaviour>(L, "Game", "PhoneChargeCanvas").Describe();
    Module<PhoneScanModule>(L, "PhoneScanModule");
}

}  // namespace client::bindings
