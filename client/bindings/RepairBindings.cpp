// The repair modules: added with AddComponent, prepared and answered through callback words.
#include "bindings/Bindings.h"
#include "lua/Class.h"
#include "repair/PhoneBatteryModule.h"
#include "repair/PhoneChipModule.h"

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
}

}  // namespace client::bindings
