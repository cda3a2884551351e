/*
 * Starts the bubble pressing on the film found below this module and relays the film's words to
 * the scripts. The film is looked up in Awake, and its bubbles must exist when ReadyCleanBubbles
 * runs, since only those are switched on.
 */
#include "repair/ScreenBubbleModule.h"

#include "engine/assets/ComponentFields.h"
#include "repair/LuaModule.h"

namespace client {

using namespace engine;

ScreenBubbleModule::~ScreenBubbleModule() = default;

void ScreenBubbleModule::Awake() {
    m_glassFilmTrans = transform()->Find("Phone_glassfilm");
    if (Transform* anchor = m_glassFilmTrans.get())
        m_phoneGlassFilm = anchor->gameObject()->GetComponentInChildren<PhoneGlassFilm>(true);
}

void ScreenBubbleModule::ReadyCleanBubbles() {
    PhoneGlassFilm* film = m_phoneGlassFilm.get();
    if (!film) return LogMissing("ReadyCleanBubbles", "object", "PhoneGlassFilm");
    m_step = BUBBLE_STEP;
    film->EnableBubblesClean(true);
    // A second call must not forward every report twice.
    if (m_subscribed) return;
    m_subscribed = true;
    // The reference turns a report that comes after the module is gone into a no-op.
    film->onBubblesUpdate.AddListener([self = Ref<ScreenBubbleModule>(this)](std::string param) {
        if (ScreenBubbleModule* m = self.get()) m->OnBubblesUpdate(param);
    });
}

void ScreenBubbleModule::OnBubblesUpdate(const std::string& param) {
    // Set first, so a script called with "BubbleAllKilled" already sees END_STEP.
    if (param == "BubbleAllKilled") m_step = END_STEP;
    LuaCallBack(param);
}

VORNIX_REGISTER_COMPONENT(ScreenBubbleModule, .Field("m_step", &ScreenBubbleModule::m_step));
VORNIX_LUA_MODULE(ScreenBubbleModule);

}  // namespace client
