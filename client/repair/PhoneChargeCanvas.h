// The charging screen: the charging animation ("chongdian") tinted by the charge band with
// the running percentage ("valuetext_up") while charging, then the full-battery icon
// ("dianchi") and the "100%" label ("valuetext").
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/MonoBehaviour.h"
#include "engine/ui/Text.h"

namespace client {

class PhoneChargeCanvas : public engine::MonoBehaviour {
public:
    // The Lua members.
    template <class M>
    static void Describe(M& m) {
        m.Method("StartChongdian", &PhoneChargeCanvas::StartChongdian)
            .Method("SetChongDianTimeScale", &PhoneChargeCanvas::SetChongDianTimeScale)
            .Method("ChargeOK", &PhoneChargeCanvas::ChargeOK)
            .Method("SetValue", &PhoneChargeCanvas::SetValue)
            .Property("chongDianTimeScale", &PhoneChargeCanvas::chongDianTimeScale)
            .Property("m_valueColor", [](PhoneChargeCanvas& c) { return c.m_valueColor; });
    }

    PhoneChargeCanvas() = default;
    PhoneChargeCanvas(const PhoneChargeCanvas&) = default;
    ~PhoneChargeCanvas() override;

    // The percentage and the animation (at time scale 1) on; the label and the icon off.
    void StartChongdian();
    // The animation's time scale, when it differs.
    void SetChongDianTimeScale(float timeScale);
    float chongDianTimeScale() const { return m_timeScale; }
    // The percentage and the animation off; the label and the icon grow in (0.5 s).
    void ChargeOK();
    // The band colour tints the animation; the percentage shows `value` with one decimal.
    void SetValue(float value);
    // Red below 20, orange below 80, green from 80.
    static engine::Color BandColor(float value);

    engine::Ref<engine::Text> m_valueText;
    engine::Ref<engine::Text> m_valueTextup;
    engine::Color m_valueColor = engine::Color::white();
    engine::Ref<engine::Transform> m_chongdian;
    engine::Ref<engine::Transform> m_dianchi;

protected:
    void Awake() override;

private:
    // The one place that drives the charging animation: its speed and its tint.
    void ApplyChargeAnimationSpeed(float timeScale);
    void TintChargeAnimation(engine::Color color);

    float m_timeScale = 1;
};

}  // namespace client
