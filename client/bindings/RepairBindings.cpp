// The repair modules: added with AddComponent, prepared and answered through callback words.
#include "bindings/Bindings.h"
#include "lua/Class.h"
#include "repair/BackCleanModule.h"
#include "repair/PhoneBatteryModule.h"
#include "repair/PhoneChipModule.h"
#include "repair/PhoneCleanModule.h"
#include "repair/ScreenCleanModule.h"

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

// The cleaning modules: their own steps, the callback, and the read-only Step and CleanValue.
template <class M>
lua::Class<M, MonoBehaviour>& CleanCommon(lua::Class<M, MonoBehaviour>& c,
                                          std::initializer_list<std::pair<const char*, typename M::ModuleStep>> steps) {
    return c.template Enum<typename M::ModuleStep>("ModuleStep", steps)
        .Method("InitCallBack",
                [](M& m, std::optional<std::function<void(std::string)>> f) {
                    if (f) m.InitCallBack(std::move(*f));
                })
        .Property("Step", &M::Step)
        .Property("CleanValue", &M::CleanValue);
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

    using Phone = PhoneCleanModule;
    lua::Class<Phone, MonoBehaviour> phone(L, "Game", "PhoneCleanModule");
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
    CleanCommon(screen, {{"START_STEP", Screen::START_STEP}, {"CLEAN_STEP", Screen::CLEAN_STEP},
                         {"END_STEP", Screen::END_STEP}})
        .Method("ReadyCleanPainter", &Screen::ReadyCleanPainter)
        .Method("ScreenCleanEnd", &Screen::ScreenCleanEnd);

    using Back = BackCleanModule;
    lua::Class<Back, MonoBehaviour> back(L, "Game", "BackCleanModule");
    CleanCommon(back, {{"START_STEP", Back::START_STEP},
                       {"BACKREADY_STEP", Back::BACKREADY_STEP},
                       {"BACK_STEP", Back::BACK_STEP},
                       {"BACKOK_STEP", Back::BACKOK_STEP},
                       {"END_STEP", Back::END_STEP}})
        .Method("ReadyCleanBack", &Back::ReadyCleanBack)
        .Method("ReadyBackPainter", &Back::ReadyBackPainter)
        .Method("CompleteBackClean", &Back::CompleteBackClean);
}

}  // namespace client::bindings
