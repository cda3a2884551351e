// The repair modules: added with AddComponent, prepared and answered through callback words.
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

// Both modules' steps have the same names and values.
template <class M>
lua::Class<M, MonoBehaviour>& ModuleCommon(lua::Class<M, MonoBehaviour>& c) {
    // Adds to the caller's own class builder and returns the same reference, so RegisterRepair can
    // chain the module's special methods after it. M must declare all seven step constants, or the
    // template does not compile. Here m_step is bound as a field, while StepModule gives it a
    // getter only.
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
                    // An omitted callback leaves the module as it is: InitCallBack is not called
                    // at all, so a script cannot clear an earlier callback by passing nothing.
                    if (f) m.InitCallBack(std::move(*f));
                })
        .Method("PutBackShell", &M::PutBackShell)
        .Field("m_step", &M::m_step);
}

// The callback and the read-only step of the modules with steps of their own.
template <class M>
lua::Class<M, MonoBehaviour>& StepModule(lua::Class<M, MonoBehaviour>& c) {
    // Leaves the ModuleStep enum to the caller, because these modules do not share one set of step
    // names. The lambda returns m_step by value, so a script gets the step at the moment of
    // reading and must read again to see a change.
    return c
        .Method("InitCallBack",
                [](M& m, std::optional<std::function<void(std::string)>> f) {
                    if (f) m.InitCallBack(std::move(*f));
                })
        .Property("Step", &M::Step)
        .Property("m_step", [](M& m) { return m.m_step; });
}

// The cleaning modules: their own steps, the callback, and the read-only Step and CleanValue.
template <class M>
lua::Class<M, MonoBehaviour>& CleanCommon(lua::Class<M, MonoBehaviour>& c,
                                          std::initializer_list<std::pair<const char*, typename M::ModuleStep>> steps) {
    // StepModule returns the builder it was given, so the enum and CleanValue land on the same
    // class. The steps list only refers to a temporary array in the caller, which is gone once the
    // calling statement ends.
    return StepModule(c).template Enum<typename M::ModuleStep>("ModuleStep", steps).Property("CleanValue", &M::CleanValue);
}

// The string event of a film or a bubble: event:AddListener(fn) gives an id for
// RemoveListener(id). A handle of a destroyed owner raises a Lua error when used.
template <class Owner, engine::UIEvent<std::string> Owner::*Member>
struct WordEvent {
    // A script may keep the handle longer than the component lives, so the owner is held through a
    // Ref and looked up again at each use.
    Ref<Owner> owner;
    // The methods bound below all reach the event through here, so the check for a destroyed owner
    // sits in one place. The Member template argument picks which event of the owner is meant. The
    // reference returned is for immediate use and should not be stored, since it points into the
    // owner.
    engine::UIEvent<std::string>& ev() const {
        Owner* o = owner.get();
        if (!o) throw lua::ScriptError{"the event's owner has been destroyed"};
        return o->*Member;
    }
    // Each pair of owner and event member makes a separate C++ type, so each alias needs its own
    // Bind call with its own Lua name. Without it, the properties that return these handles would
    // hand scripts a type with no methods registered here.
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

// A write-only key callback (reads give nil).
template <class C>
lua::Class<C, MonoBehaviour>& KeyCallBack(lua::Class<C, MonoBehaviour>& c) {
    // The getter has to return some type, and an empty optional is what turns into nil. In the
    // setter a missing function becomes an empty std::function, so assigning nil does reach the
    // object and replaces the old callback, unlike InitCallBack, which ignores a missing one.
    return c.Property("OnClickCallBack", [](C&) { return std::optional<int>(); },
                      [](C& o, std::optional<std::function<void(int)>> f) { o.SetOnClickCallBack(f ? std::move(*f) : nullptr); });
}

void RegisterLockCode(lua_State* L) {
    // The builder is a named variable because StepModule takes it by non-const reference, which
    // cannot bind to a temporary. The same holds for the other builders that are passed to a
    // helper.
    lua::Class<CrackCodeModule, MonoBehaviour> crack(L, "Game", "CrackCodeModule");
    // The callback and step bindings come first, then the steps that only this module has.
    // ShowWallPaper is bound as a static, so a script calls it on the class and needs no module
    // instance. The m_ properties have getters only: scripts can look at the numbers and the input
    // index but change them only through the methods.
    StepModule(crack)
        .template Enum<CrackCodeModule::ModuleStep>("ModuleStep",
                                                    {{"START_STEP", CrackCodeModule::START_STEP},
                                                     {"READY_STEP", CrackCodeModule::READY_STEP},
                                                     {"SHOWFINGER_STEP", CrackCodeModule::SHOWFINGER_STEP},
                                                     {"INPUTNUMBERS_STEP", CrackCodeModule::INPUTNUMBERS_STEP},
                                                     {"END_STEP", CrackCodeModule::END_STEP}})
        .Method("ReadyCrackCode", &CrackCodeModule::ReadyCrackCode)
        .Method("ReadyShowFingers", &CrackCodeModule::ReadyShowFingers)
        .Method("ReShowFingerPrints", &CrackCodeModule::ReShowFingerPrints)
        .Method("ReadyInputNumbers", &CrackCodeModule::ReadyInputNumbers)
        .Method("CrackCodeEnd", &CrackCodeModule::CrackCodeEnd)
        .Static("ShowWallPaper", &CrackCodeModule::ShowWallPaper)
        .Property("m_numbers", [](CrackCodeModule& m) { return m.m_numbers; })
        .Property("m_inputidx", [](CrackCodeModule& m) { return m.m_inputidx; })
        .Property("m_crackCodeCanvas", [](CrackCodeModule& m) { return m.m_crackCodeCanvas.get(); })
        .Property("m_handuv", [](CrackCodeModule& m) { return m.m_handuv.get(); })
        .Property("m_screenCanvas", [](CrackCodeModule& m) { return m.m_screenCanvas.get(); });

    lua::Class<CrackCodeCanvas, MonoBehaviour> canvas(L, "Game", "CrackCodeCanvas");
    // KeyCallBack returns the canvas builder, so the text and finger methods continue the same
    // class. The canvas and NumberButton share this helper, so OnClickCallBack follows the same
    // rules on both: it takes a function of one integer, and reading it gives nil even when one is
    // set.
    KeyCallBack(canvas)
        .Method("SetNumerText", &CrackCodeCanvas::SetNumerText)
        .Method("GetInputNumbers", &CrackCodeCanvas::GetInputNumbers)
        .Method("ResetNumberTexts", &CrackCodeCanvas::ResetNumberTexts)
        .Method("ShowNumberFingers", &CrackCodeCanvas::ShowNumberFingers)
        .Method("FlashNumberFingers", &CrackCodeCanvas::FlashNumberFingers)
        .Method("HideNumberFingers", &CrackCodeCanvas::HideNumberFingers)
        .Property("canvasGroup", &CrackCodeCanvas::canvasGroup)
        .Property("m_bScrollLine", [](CrackCodeCanvas& c) { return c.m_bScrollLine; })
        .Property("m_lineImageUVRect", [](CrackCodeCanvas& c) { return c.m_lineImageUVRect; });

    lua::Class<NumberButton, MonoBehaviour> key(L, "Game", "NumberButton");
    KeyCallBack(key).Property("m_number", [](NumberButton& b) { return b.m_number; });

    // No shared helper is used here, so the builder can stay a temporary and the whole class is
    // bound in one chain.
    lua::Class<FingerPrint, MonoBehaviour>(L, "Game", "FingerPrint")
        .Method("ShowFinger", &FingerPrint::ShowFinger)
        .Method("ShowFlash", &FingerPrint::ShowFlash)
        .Method("HideFinger", &FingerPrint::HideFinger)
        .Property("m_fingerColor", [](FingerPrint& f) { return f.m_fingerColor; });
}

void RegisterChargeAndScan(lua_State* L) {
    lua::Class<PhoneChargeModule, MonoBehaviour> charge(L, "Game", "PhoneChargeModule");
    // Of the charging values, chargeSpeed is a field that a script may set, while m_chargeValue is
    // only read. The canvas and the charging line are handed out as plain pointers taken from the
    // module's references, so a script should fetch them again instead of counting on an earlier
    // result staying alive.
    StepModule(charge)
        .template Enum<PhoneChargeModule::ModuleStep>("ModuleStep", {{"START_STEP", PhoneChargeModule::START_STEP},
                                                                     {"TAP_STEP", PhoneChargeModule::TAP_STEP},
                                                                     {"END_STEP", PhoneChargeModule::END_STEP}})
        .Method("ReadyPhoneCharge", &PhoneChargeModule::ReadyPhoneCharge)
        .Field("chargeSpeed", &PhoneChargeModule::chargeSpeed)
        .Property("m_chargeValue", [](PhoneChargeModule& m) { return m.m_chargeValue; })
        .Property("m_chargeCanvas", [](PhoneChargeModule& m) { return m.m_chargeCanvas.get(); })
        .Property("m_chargingLine", [](PhoneChargeModule& m) { return m.m_chargingLine.get(); });

    lua::Class<PhoneChargeCanvas, MonoBehaviour>(L, "Game", "PhoneChargeCanvas")
        .Method("StartChongdian", &PhoneChargeCanvas::StartChongdian)
        .Method("SetChongDianTimeScale", &PhoneChargeCanvas::SetChongDianTimeScale)
        .Method("ChargeOK", &PhoneChargeCanvas::ChargeOK)
        .Method("SetValue", &PhoneChargeCanvas::SetValue)
        .Property("chongDianTimeScale", &PhoneChargeCanvas::chongDianTimeScale)
        .Property("m_valueColor", [](PhoneChargeCanvas& c) { return c.m_valueColor; });

    lua::Class<PhoneScanModule, MonoBehaviour> scan(L, "Game", "PhoneScanModule");
    // Every module class carries its own ModuleStep enum. START_STEP and END_STEP appear in each
    // of them, but they are separate C++ constants, so a script should compare a step with the
    // enum of the class it came from.
    StepModule(scan)
        .template Enum<PhoneScanModule::ModuleStep>("ModuleStep", {{"START_STEP", PhoneScanModule::START_STEP},
                                                                   {"SCAN_STEP", PhoneScanModule::SCAN_STEP},
                                                                   {"END_STEP", PhoneScanModule::END_STEP}})
        .Method("ReadyScan", &PhoneScanModule::ReadyScan)
        .Property("m_scanner", [](PhoneScanModule& m) { return m.m_scanner.get(); })
        .Property("m_focuslight", [](PhoneScanModule& m) { return m.m_focuslight.get(); })
        .Property("m_scanline", [](PhoneScanModule& m) { return m.m_scanline.get(); });
}

}  // namespace

// Binds the chip and battery modules first, then the cleaning modules, the bubbles and the films,
// and ends with the two helper functions above. All of them add to the same Lua state, and a new
// repair module has to be bound from here or from one of those helpers to be visible to scripts.
void RegisterRepair(lua_State* L) {
    lua::Class<PhoneChipModule, MonoBehaviour> chip(L, "Game", "PhoneChipModule");
    // The chip and battery modules go through ModuleCommon because they have the same seven steps;
    // only their Ready methods differ.
    ModuleCommon(chip)
        .Method("ReadyPhoneChips", &PhoneChipModule::ReadyPhoneChips)
        .Method("ReadyPickUp", &PhoneChipModule::ReadyPickUp);

    lua::Class<PhoneBatteryModule, MonoBehaviour> battery(L, "Game", "PhoneBatteryModule");
    ModuleCommon(battery)
        .Method("ReadyPhoneBattery", &PhoneBatteryModule::ReadyPhoneBattery)
        .Method("ReadyBattery", &PhoneBatteryModule::ReadyBattery)
        .Method("ReadyPickUp", &PhoneBatteryModule::ReadyPickUp);


    using Phone = PhoneCleanModule;
    lua::Class<Phone, MonoBehaviour> phone(L, "Game", "PhoneCleanModule");
    // The text on the left is the name a script looks up and the constant on the right supplies
    // its value. Changing the spelling of the text breaks the scripts that use it, even though the
    // C++ side still compiles.
    CleanCommon(phone, {{"START_STEP", Phone::START_STEP},
                        {"SPARY_STEP", Phone::SPARY_STEP},
                        {"SPARYOK_STEP", Phone::SPARYOK_STEP},
                        {"CLEANREAYD_STEP", Phone::CLEANREAYD_STEP},
                        {"CLEAN_STEP", Phone::CLEAN_STEP},
                        {"CLEANOK_STEP", Phone::CLEANOK_STEP},
                        {"END_STEP", Phone::END_STEP}})
        .Method("ReadySparyPainter", &Phone::ReadySparyPainter)
        .Method("ReadyCleanPainter", &Phone::ReadyCleanPainter)
        .Method("CompletePhoneClean", &Phone::CompletePhoneClean);

    using Screen = ScreenCleanModule;
    lua::Class<Screen, MonoBehaviour> screen(L, "Game", "ScreenCleanModule");
    // The three cleaning modules differ only in their step list and in the methods chained after
    // it; the callback, Step, m_step and CleanValue come from CleanCommon.
    CleanCommon(screen, {{"START_STEP", Screen::START_STEP}, {"CLEAN_STEP", Screen::CLEAN_STEP},
                         {"END_STEP", Screen::END_STEP}})
        .Method("ReadyCleanPainter", &Screen::ReadyCleanPainter)
        .Method("ScreenCleanEnd", &Screen::ScreenCleanEnd);

    using Back = BackCleanModule;
    lua::Class<Back, MonoBehaviour> back(L, "Game", "BackCleanModule");
    // This list has five steps where the phone's has seven, which is why the list is an argument
    // of CleanCommon and not fixed inside it.
    CleanCommon(back, {{"START_STEP", Back::START_STEP},
                       {"BACKREADY_STEP", Back::BACKREADY_STEP},
                       {"BACK_STEP", Back::BACK_STEP},
                       {"BACKOK_STEP", Back::BACKOK_STEP},
                       {"END_STEP", Back::END_STEP}})
        .Method("ReadyCleanBack", &Back::ReadyCleanBack)
        .Method("ReadyBackPainter", &Back::ReadyBackPainter)
        .Method("CompleteBackClean", &Back::CompleteBackClean);

    // Registers the two handle types that onBubblesUpdate and onBubbleUpdate return below. The
    // names differ by one letter: BubblesUpdate belongs to the film and BubbleUpdate to a single
    // bubble.
    BubblesEvent::Bind(L, "BubblesUpdate");
    BubbleEvent::Bind(L, "BubbleUpdate");

    // Each read of onBubbleUpdate makes a new handle, but the listeners live in the bubble's own
    // event. An id obtained through one handle can therefore be removed through another, as long
    // as the bubble exists. The sprites themselves are not exposed, only their number.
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

    // The event follows the same scheme as on ScreenBubble. m_bubbleAmount and bubbleCount are
    // separate values: the second is the current size of the bubble list, and it is the upper
    // limit for GetBubble.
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
            // Scripts count from 1 while the vector counts from 0. With three bubbles, 1 gives
            // element 0 and 3 gives element 2, while 0 and 4 give null. Testing i >= 1 first
            // matters, because a negative number cast to size_t would become huge, and 0 would
            // pass the size test and then index element -1.
            return i >= 1 && size_t(i) <= f.m_screenBubbles.size() ? f.m_screenBubbles[size_t(i - 1)].get() : nullptr;
        })
        .Property("m_uiDissolve", [](PhoneGlassFilm& f) { return f.m_uiDissolve.get(); });

    lua::Class<ScreenProtectorModule, MonoBehaviour> protector(L, "Game", "ScreenProtectorModule");
    // The glass film, outline image and outline canvas have getters only, so a script can work on
    // these objects but cannot put others in their place.
    StepModule(protector)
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
    // This module has an m_phoneGlassFilm of its own, separate from the protector module's member
    // of that name, so setting one does not by itself set the other.
    StepModule(bubbles)
        .template Enum<ScreenBubbleModule::ModuleStep>("ModuleStep", {{"START_STEP", ScreenBubbleModule::START_STEP},
                                                                      {"BUBBLE_STEP", ScreenBubbleModule::BUBBLE_STEP},
                                                                      {"END_STEP", ScreenBubbleModule::END_STEP}})
        .Method("ReadyCleanBubbles", &ScreenBubbleModule::ReadyCleanBubbles)
        .Property("m_phoneGlassFilm", [](ScreenBubbleModule& m) { return m.m_phoneGlassFilm.get(); });

    RegisterLockCode(L);
    RegisterChargeAndScan(L);
}

}  // namespace client::bindings
