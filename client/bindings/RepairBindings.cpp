// The repair modules: added with AddComponent, prepared and answered through callback words.
#include "bindings/Bindings.h"
#include "lua/Class.h"
#include "repair/PhoneChipModule.h"

namespace client::bindings {

using namespace engine;

namespace {

template <class M>
lua::Class<M, MonoBehaviour>& ModuleCommon(lua::Class<M, MonoBehaviour>& c) {
    return c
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
        .Method("ReadyPickUp", &PhoneChipModule::ReadyPickUp)
        .Enum<PhoneChipModule::ModuleStep>("ModuleStep", {{"START_STEP", PhoneChipModule::START_STEP},
                                                           {"WAIT_STEP", PhoneChipModule::WAIT_STEP},
                                                           {"BACKOFF_STEP", PhoneChipModule::BACKOFF_STEP},
                                                           {"PICKUP_STEP", PhoneChipModule::PICKUP_STEP},
                                                           {"PICKBACK_STEP", PhoneChipModule::PICKBACK_STEP},
                                                           {"PUTIN_STEP", PhoneChipModule::PUTIN_STEP},
                                                           {"END_STEP", PhoneChipModule::END_STEP}});
}

}  // namespace client::bindings
