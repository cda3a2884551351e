/*
 * Ties a film's canvases, dissolve effect and bubbles together for the scripts. Awake looks up the
 * parts as references that are tested before use. CreateBubble adds each bubble to a list and a
 * live count and listens to its reports; OnScreenBubbleUpdate lowers the count and passes the word
 * on. EnableBubblesClean reaches only bubbles that already exist.
 */
#include "repair/PhoneGlassFilm.h"

#include "engine/assets/ComponentFields.h"
#include "engine/assets/Prefab.h"
#include "repair/RepairModule.h"

namespace client {

using namespace engine;

PhoneGlassFilm::~PhoneGlassFilm() = default;

void PhoneGlassFilm::Awake() {
    m_screenCanvas = transform()->Find("Canvas");
    m_uiDissolve = GetComponentInChildren<UIDissolve>(true);
    if (UIDissolve* d = m_uiDissolve.get()) d->SetEnabled(false);
    m_bubbleCanvas = transform()->Find("BubbleCanvas");
}

void PhoneGlassFilm::OnDestroy() {
    if (Transform* t = m_screenCanvas.get()) Destroy(t->gameObject());
    if (Transform* t = m_bubbleCanvas.get()) Destroy(t->gameObject());
}

void PhoneGlassFilm::EnableFingerMove(bool bEnable) {
    auto* follow = GetComponent<SceneObjectFingerMove>();
    if (!follow) follow = gameObject()->AddComponent<SceneObjectFingerMove>();
    m_fingerMove = follow;
    follow->SetEnabled(bEnable);
}

void PhoneGlassFilm::ActiveScreenCanvas(bool bActive) {
    if (Transform* t = m_screenCanvas.get()) t->gameObject()->SetActive(bActive);
}

void PhoneGlassFilm::ActiveBubbleCanvas(bool bActive) {
    if (Transform* t = m_bubbleCanvas.get()) t->gameObject()->SetActive(bActive);
}

void PhoneGlassFilm::PlayDissolve() {
    UIDissolve* d = m_uiDissolve.get();
    if (!d) return;
    d->SetEnabled(true);
    d->Play(true);
}

void PhoneGlassFilm::EnableBubblesClean(bool bEnable) {
    for (auto& b : m_screenBubbles)
        if (ScreenBubble* bubble = b.get()) bubble->bCleanEnable = bEnable;
}

// A missing piece is logged and ends the call before the count or the list changes.
void PhoneGlassFilm::CreateBubble(const std::string& bubblePath) {
    Transform* mask = m_bubbleCanvas ? m_bubbleCanvas->Find("MaskImage") : nullptr;
    if (!mask) return LogMissingPart("PhoneGlassFilm", "CreateBubble", "child", "BubbleCanvas/MaskImage");
    Object* tmpl = LoadTemplate(bubblePath);
    if (!tmpl) return LogMissingPart("PhoneGlassFilm", "CreateBubble", "template", bubblePath);
    GameObject* copy = InstantiateObject(tmpl, transform(), false);
    copy->transform()->SetParent(mask, false);
    ScreenBubble* bubble = copy->GetComponent<ScreenBubble>();
    if (!bubble) {
        Destroy(copy);
        return LogMissingPart("PhoneGlassFilm", "CreateBubble", "component", "ScreenBubble");
    }
    // The listener holds a reference, so a report that comes after the film is gone does nothing.
    bubble->onBubbleUpdate.AddListener([film = Ref<PhoneGlassFilm>(this)](std::string param) {
        if (PhoneGlassFilm* f = film.get()) f->OnScreenBubbleUpdate(param);
    });
    ++m_bubbleAmount;
    // Killed bubbles stay in this list, so the indices used by GetBubble keep their meaning while
    // m_bubbleAmount falls.
    m_screenBubbles.emplace_back(bubble);
}

// With two bubbles, the first kill takes the count from 2 to 1; the second takes it to 0 and sends
// "BubbleKilled", then "BubbleAllKilled". The test against 0 keeps the unsigned count from
// wrapping.
void PhoneGlassFilm::OnScreenBubbleUpdate(const std::string& param) {
    if (param == "BubbleKilled" && m_bubbleAmount > 0) --m_bubbleAmount;
    onBubblesUpdate.Invoke(param);
    if (m_bubbleAmount == 0) onBubblesUpdate.Invoke("BubbleAllKilled");
}

VORNIX_REGISTER_COMPONENT(PhoneGlassFilm);

}  // namespace client
