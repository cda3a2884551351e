// The repair modules: added with AddComponent, prepared and answered through callback words.
#include "bindings/Bindings.h"
#include "lua/Class.h"
#include "repair/PhoneBatteryModule.h"
#include "repair/PhoneChipModule.h"
#include "repair/PhoneGlassFilm.h"
#include "repair/ScreenBubble.h"
#include "repair/ScreenBubbleModule.h"
#include "repair/ScreenProtectorModule.h"

namespace client::bindings {

using namespace engine;

namespace {

// Both modules' steps have the same names and values.
template <class M>
lua::Class<M, MonoBehaviour>& ModuleCommon(lua::Class<M, MonoBehaviour>& c) {
    return c
        .template Enum<typename M::ModuleStep>("ModuleStep", {{"START_STEP", M::START_STEP},
                                                               {"WAIT_STEP", M::WAIT_STEP},
                                                               {"BACKOFF_STEP", M::BACKOFF_STEP},
                                                               {"PICKUP_STEP", M::PICKUP_STEP},
                                                               {"PICKBACK_STEP", M::PICKBACK_STEP},
                                                               {"PUTIN_STEP", M::PUTIN_STEP},
                                                               {"END_STEP", M::END_STEP}})
        .Method("InitCallBack",
                [](M& m, std::optional<std::function<void(std::string)>> f) {
                    if (f) m.InitCallBack(std::move(*f));
                })
        .Method("PutBackShell", &M::PutBackShell)
        .Field("m_step", &M::m_step);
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
                    [](WordEvent& h, std::function<void(std::string)> fn) { return h.ev().AddListener(std::move(fn)); })
            .Method("RemoveListener", [](WordEvent& h, int id) { return h.ev().RemoveListener(id); })
            .Method("RemoveAllListeners", [](WordEvent& h) { h.ev().RemoveAllListeners(); })
            .Method("GetListenerCount", [](WordEvent& h) { return h.ev().GetListenerCount(); });
    }
};
using BubblesEvent = WordEvent<PhoneGlassFilm, &PhoneGlassFilm::onBubblesUpdate>;
using BubbleEvent = WordEvent<ScreenBubble, &ScreenBubble::onBubbleUpdate>;

template <class M>
lua::Class<M, MonoBehaviour>& CallbackCommon(lua::Class<M, MonoBehaviour>& c) {
    return c
        .Method("InitCallBack",
                [](M& m, std::optional<std::function<void(std::string)>> f) {
                    if (f) m.InitCallBack(std::move(*f));
                })
        .Property("Step", &M::Step)
        .Field("m_step", &M::m_step);
}

}  // namespace

void RegisterRepair(lua_State* L) {
    lua::Class<PhoneChipModule, MonoBehaviour> chip(L, "Game", "PhoneChipModule");
    ModuleCommon(chip)
        .Method("ReadyPhoneChips", &PhoneChipModule::ReadyPhoneChips)
        .Method("ReadyPickUp", &PhoneChipModule::ReadyPickUp);

    lua::Class<PhoneBatteryModule, MonoBehaviour> battery(L, "Game", "PhoneBatteryModule");
    ModuleCommon(battery)
        .Method("ReadyPhoneBattery", &PhoneBatteryModule::ReadyPhoneBattery)
        .Method("ReadyBattery", &PhoneBatteryModule::ReadyBattery)
        .Method("ReadyPickUp", &PhoneBatteryModule::ReadyPickUp);

    BubblesEvent::Bind(L, "BubblesUpdate");
    BubbleEvent::Bind(L, "BubbleUpdate");

    lua::Class<ScreenBubble, MonoBehaviour>(L, "Game", "ScreenBubble")
        .Method("EnableClean", &ScreenBubble::EnableClean)
        .Property("onBubbleUpdate", [](ScreenBubble& b) { return BubbleEvent{Ref<ScreenBubble>(&b)}; })
        .Field("outSize", &ScreenBubble::outSize)
        .Field("bConnectOutLine", &ScreenBubble::bConnectOutLine)
        .Field("bCleanEnable", &ScreenBubble::bCleanEnable)
        .Field("randomScale", &ScreenBubble::randomScale)
        .Field("curType", &ScreenBubble::curType)
        .Property("spriteCount", [](ScreenBubble& b) { return int(b.bubbleSprites.size()); })
        .Property("uiDissolve", [](ScreenBubble& b) { return b.uiDissolve.get(); });

    lua::Class<PhoneGlassFilm, MonoBehaviour>(L, "Game", "PhoneGlassFilm")
        .Property("onBubblesUpdate", [](PhoneGlassFilm& f) { return BubblesEvent{Ref<PhoneGlassFilm>(&f)}; })
        .Method("EnableFingerMove", &PhoneGlassFilm::EnableFingerMove)
        .Method("ActiveScreenCanvas", &PhoneGlassFilm::ActiveScreenCanvas)
        .Method("ActiveBubbleCanvas", &PhoneGlassFilm::ActiveBubbleCanvas)
        .Method("PlayDissolve", &PhoneGlassFilm::PlayDissolve)
        .Method("EnableBubblesClean", &PhoneGlassFilm::EnableBubblesClean)
        .Method("CreateBubble", &PhoneGlassFilm::CreateBubble)
        .Property("m_bubbleAmount", [](PhoneGlassFilm& f) { return int(f.m_bubbleAmount); })
        .Property("bubbleCount", [](PhoneGlassFilm& f) { return int(f.m_screenBubbles.size()); })
        .Method("GetBubble", [](PhoneGlassFilm& f, int i) -> ScreenBubble* {
            return i >= 1 && size_t(i) <= f.m_screenBubbles.size() ? f.m_screenBubbles[size_t(i - 1)].get() : nullptr;
        })
        .Property("m_uiDissolve", [](PhoneGlassFilm& f) { return f.m_uiDissolve.get(); });

    lua::Class<ScreenProtectorModule, MonoBehaviour> protector(L, "Game", "ScreenProtectorModule");
    CallbackCommon(protector)
        .template Enum<ScreenProtectorModule::ModuleStep>("ModuleStep",
                                                          {{"START_STEP", ScreenProtectorModule::START_STEP},
                                                           {"PUTIN_STEP", ScreenProtectorModule::PUTIN_STEP},
                                                           {"PUTINOK_STEP", ScreenProtectorModule::PUTINOK_STEP},
                                                           {"END_STEP", ScreenProtectorModule::END_STEP}})
        .Method("ReadyGlassFilm", &ScreenProtectorModule::ReadyGlassFilm)
        .Method("PutDownGlassFilm", &ScreenProtectorModule::PutDownGlassFilm)
        .Property("m_phoneGlassFilm", [](ScreenProtectorModule& m) { return m.m_phoneGlassFilm.get(); })
        .Property("m_outlineImage", [](ScreenProtectorModule& m) { return m.m_outlineImage.get(); })
        .Property("m_outlineCanvas", [](ScreenProtectorModule& m) { return m.m_outlineCanvas.get(); });

    lua::Class<ScreenBubbleModule, MonoBehaviour> bubbles(L, "Game", "ScreenBubbleModule");
    CallbackCommon(bubbles)
        .template Enum<ScreenBubbleModule::ModuleStep>("ModuleStep", {{"START_STEP", ScreenBubbleModule::START_STEP},
                                                                      {"BUBBLE_STEP", ScreenBubbleModule::BUBBLE_STEP},
                                                                      {"END_STEP", ScreenBubbleModule::END_STEP}})
        .Method("ReadyCleanBubbles", &ScreenBubbleModule::ReadyCleanBubbles)
        .Property("m_phoneGlassFilm", [](ScreenBubbleModule& m) { return m.m_phoneGlassFilm.get(); });
}

}  // namespace client::bindings
