/*
 * Shows the charging display in two states: StartChongdian turns on the animation and the running
 * percentage, and ChargeOK swaps them for the battery icon and the fixed label. Awake looks the
 * four children up once, and the other methods work from those references. SetValue and
 * SetChongDianTimeScale feed the running state, and both reach the animation through m_chongdian.
 * A child that was not found is logged in Awake and then skipped, so the remaining elements still
 * work.
 */
#include "repair/PhoneChargeCanvas.h"

#include <fmt/format.h>

#include "engine/assets/ComponentFields.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/SkeletonGraphic.h"
#include "tween/Shortcuts.h"

namespace client {

using namespace engine;

namespace {

Transform* Child(Transform* root, const char* name) {
    Transform* t = root->Find(name);
    if (!t) Debug::LogError(fmt::format("PhoneChargeCanvas.Awake: missing child '{}'", name));
    return t;
}

Text* TextOf(Transform* t) {
    return t ? t->gameObject()->GetComponent<Text>() : nullptr;
}

void Show(const Transform* t, bool on) {
    if (t) t->gameObject()->SetActive(on);
}

void GrowIn(Transform* t) {
    if (!t) return;
    // The scale drops to zero first, so a repeated call grows from nothing again instead of from
    // the current size.
    t->SetLocalScale(Vector3(0));
    tween::DOScale(t, Vector3(1), 0.5f);
}

}  // namespace

PhoneChargeCanvas::~PhoneChargeCanvas() = default;

void PhoneChargeCanvas::Awake() {
    m_valueText = TextOf(Child(transform(), "valuetext"));
    m_valueTextup = TextOf(Child(transform(), "valuetext_up"));
    m_chongdian = Child(transform(), "chongdian");
    m_dianchi = Child(transform(), "dianchi");
    // This label's text is fixed here; the running percentage is written by SetValue.
    if (Text* label = m_valueText.get()) label->SetText("100%");
}

void PhoneChargeCanvas::StartChongdian() {
    Show(m_valueTextup ? m_valueTextup->transform() : nullptr, true);
    Show(m_chongdian.get(), true);
    Show(m_valueText ? m_valueText->transform() : nullptr, false);
    Show(m_dianchi.get(), false);
    // The speed is applied directly because SetChongDianTimeScale returns early on an equal value,
    // and m_timeScale is already 1 on a new canvas.
    m_timeScale = 1;
    ApplyChargeAnimationSpeed(1);
}

void PhoneChargeCanvas::SetChongDianTimeScale(float timeScale) {
    // PhoneChargeModule calls this each frame while charging, so an unchanged speed ends here and
    // skips the component lookups.
    if (timeScale == m_timeScale) return;
    m_timeScale = timeScale;
    ApplyChargeAnimationSpeed(timeScale);
}

void PhoneChargeCanvas::ChargeOK() {
    Show(m_valueTextup ? m_valueTextup->transform() : nullptr, false);
    Show(m_chongdian.get(), false);
    Transform* label = m_valueText ? m_valueText->transform() : nullptr;
    Show(label, true);
    Show(m_dianchi.get(), true);
    GrowIn(label);
    GrowIn(m_dianchi.get());
}

Color PhoneChargeCanvas::BandColor(float value) {
    static const Color kRed{0xf0 / 255.0f, 0x30 / 255.0f, 0x2e / 255.0f};
    static const Color kOrange{0xff / 255.0f, 0x8f / 255.0f, 0x29 / 255.0f};
    static const Color kGreen{0x02 / 255.0f, 0xee / 255.0f, 0x04 / 255.0f};
    // The lower bound belongs to the higher band: 19.9 is red, 20 is orange, 79.9 is orange and 80
    // is green.
    return value < 20 ? kRed : value < 80 ? kOrange : kGreen;
}

void PhoneChargeCanvas::SetValue(float value) {
    // The band follows the unrounded value, so 19.96 is still red although the text reads "20.0%".
    m_valueColor = BandColor(value);
    if (Text* text = m_valueTextup.get()) text->SetText(fmt::format("{:.1f}%", value));
    TintChargeAnimation(m_valueColor);
}

// "chongdian" is a skeletal UI animation; a plain animator (older templates) is driven alike.
void PhoneChargeCanvas::ApplyChargeAnimationSpeed(float timeScale) {
    Transform* t = m_chongdian.get();
    if (!t) return;
    if (auto* skeleton = t->gameObject()->GetComponent<SkeletonGraphic>()) skeleton->timeScale = timeScale;
    if (auto* animator = t->gameObject()->GetComponent<Animator>()) animator->speed = timeScale;
}

void PhoneChargeCanvas::TintChargeAnimation(Color color) {
    if (Transform* t = m_chongdian.get())
        if (auto* graphic = t->gameObject()->GetComponent<Graphic>()) graphic->SetColor(color);
}

VORNIX_REGISTER_COMPONENT(PhoneChargeCanvas, .Field("m_valueColor", &PhoneChargeCanvas::m_valueColor));

}  // namespace client
