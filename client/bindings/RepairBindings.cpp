// The repair modules: added with AddComponent, prepared and answered through callback words.
// Each module describes its own members (Describe beside its class); what every module
// shares is bound here, their parts and canvases in RepairPartsBindings.cpp.
#include "bindings/Bindings.h"
#include "lua/Class.h"
#include "repair/BackCleanModule.h"
#include "repair/CrackCodeModule.h"
#include "repair/PhoneBatteryModule.h"
#include "repair/PhoneChargeModule.h"
#include "repair/PhoneChipModule.h"
#include "repair/PhoneCleanModule.h"
#include "repair/PhoneScanModule.h"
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

}  // namespace

void RegisterRepair(lua_State* L) {
    Module<PhoneChipModule>(L, "PhoneChipModule");
    Module<PhoneBatteryModule>(L, "PhoneBatteryModule");
    Module<PhoneCleanModule>(L, "PhoneCleanModule");
    Module<ScreenCleanModule>(L, "ScreenCleanModule");
    Module<BackCleanModule>(L, "BackCleanModule");
    Module<ScreenProtectorModule>(L, "ScreenProtectorModule");
    Module<ScreenBubbleModule>(L, "ScreenBubbleModule");
    Module<CrackCodeModule>(L, "CrackCodeModule");
    Module<PhoneChargeModule>(L, "PhoneChargeModule");
    Module<PhoneScanModule>(L, "PhoneScanModule");
}

}  // namespace client::bindings
