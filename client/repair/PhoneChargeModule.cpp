/*
 * Runs the charging step from the cable's arrival to its departure. ReadyPhoneCharge starts the
 * cable's tween, whose completion builds the canvas, picks the starting value and sets TAP_STEP.
 * From then on Update advances m_chargeValue through UpdateCharge and passes it to the canvas,
 * until 100 leads to ChargeOK. m_step is the gate: Update does nothing in START_STEP and END_STEP.
 */
#include "repair/PhoneChargeModule.h"

#include <algorithm>

#include "audio/VibrationController.h"
#include "engine/assets/ComponentFields.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "repair/LuaModule.h"
#include "stage/InputUtils.h"
#include "tween/Shortcuts.h"

namespace client {

using namespace engine;

PhoneChargeModule::~PhoneChargeModule() = default;

void PhoneChargeModule::Awake() {
    m_phoneScreen = transform()->Find("Phone_screen");
}

void PhoneChargeModule::OnDestroy() {
    DestroyCopy(m_chargingLine);
    // The reference is to the component, so its game object is destroyed to take the whole screen
    // copy away.
    if (PhoneChargeCanvas* canvas = m_chargeCanvas.get()) Destroy(canvas->gameObject());
    m_chargeCanvas.Reset();
}

void PhoneChargeModule::ReadyPhoneCharge(const std::string& canvasPath, const std::string& linePath,
                                         float offsetLineY) {
    // Leaving TAP_STEP keeps Update from charging a previous canvas while the new cable is rising.
    m_step = START_STEP;
    if (!m_phoneScreen) return LogMissing("ReadyPhoneCharge", "child", "Phone_screen");
    // Both templates are looked up before the old cable is destroyed, so a failed lookup leaves it
    // in place.
    Object* lineTemplate = Template("ReadyPhoneCharge", linePath);
    Object* canvasTemplate = lineTemplate ? Template("ReadyPhoneCharge", canvasPath) : nullptr;
    if (!canvasTemplate) return;
    DestroyCopy(m_chargingLine);
    GameObject* line = Copy(lineTemplate, transform());
    m_chargingLine = line;
    line->transform()->SetLocalPosition(Vector3(0, -5, 0));
    tween::DOLocalMoveY(line->transform(), offsetLineY, 0.5f)
        ->OnComplete(Alive([this, canvasTemplate = Ref<Object>(canvasTemplate), canvasPath] {
            // Half a second has passed since the call, so the screen and the template are checked
            // again before use.
            Transform* screen = m_phoneScreen.get();
            if (!screen) return LogMissing("ReadyPhoneCharge", "child", "Phone_screen");
            if (!canvasTemplate) return LogMissing("ReadyPhoneCharge", "template", canvasPath);
            if (PhoneChargeCanvas* old = m_chargeCanvas.get()) Destroy(old->gameObject());
            auto* canvas = Copy(canvasTemplate.get(), screen)->AddComponent<PhoneChargeCanvas>();
            m_chargeCanvas = canvas;
            m_chargeValue = float(Random::Range(0, 19));
            canvas->StartChongdian();
            canvas->SetValue(m_chargeValue);
            // The step is set before the callback, so a script reading it on "ReadyCharge" already
            // sees TAP_STEP.
            m_step = TAP_STEP;
            LuaCallBack("ReadyCharge");
        }));
}

void PhoneChargeModule::Update() {
    if (m_step == TAP_STEP) UpdateCharge();
}

void PhoneChargeModule::UpdateCharge() {
    PhoneChargeCanvas* canvas = m_chargeCanvas.get();
    if (!canvas) return;
    if (m_chargeValue < 100) {
        float speed = 1;
        if (InputUtils::OnHeld(0)) {
            speed = chargeSpeed;
            SetChargeAnimationSpeed(5);
            VibrationController::Instance()->HapticLightImpact();
        } else {
            SetChargeAnimationSpeed(1);
        }
        // Scaling by frame time makes the rate independent of the frame rate. From 18, holding at
        // the default speed of 40 takes (100 - 18) / 40 = 2.05 s; without a touch it takes 82 s.
        m_chargeValue += speed * Time::deltaTime();
    }
    // A frame can overshoot, for example 99.8 + 0.7 = 100.5, and the display must end on exactly
    // 100.
    m_chargeValue = std::min(m_chargeValue, 100.0f);
    canvas->SetValue(m_chargeValue);
    if (m_chargeValue >= 100) {
        SetChargeAnimationSpeed(1);
        ChargeOK();
    }
}

void PhoneChargeModule::SetChargeAnimationSpeed(float timeScale) {
    if (PhoneChargeCanvas* canvas = m_chargeCanvas.get()) canvas->SetChongDianTimeScale(timeScale);
}

void PhoneChargeModule::ChargeOK() {
    // Leaving TAP_STEP first stops Update from coming back here on the next frame, so one charge
    // finishes once.
    m_step = END_STEP;
    if (PhoneChargeCanvas* canvas = m_chargeCanvas.get()) canvas->ChargeOK();
    GameObject* line = m_chargingLine.get();
    if (!line) return LogMissing("ChargeOK", "object", "charging cable");
    // The scripts get "ChargeOK" when the cable has gone down, half a second after the full
    // battery starts to appear.
    tween::DOLocalMoveY(line->transform(), -5, 0.5f)->OnComplete(Alive([this] { LuaCallBack("ChargeOK"); }));
}

VORNIX_REGISTER_COMPONENT(PhoneChargeModule, .Field("chargeSpeed", &PhoneChargeModule::chargeSpeed)
                                                 .Field("m_step", &PhoneChargeModule::m_step));
VORNIX_LUA_MODULE(PhoneChargeModule);

}  // namespace client
