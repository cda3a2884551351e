/*
 * Takes the module from the dirt layer to the brush, the scrubbing and the brush's exit, sending a
 * callback word at each stage reached. ReadyCleanBack, ReadyBackPainter and CompleteBackClean have
 * to be called in that order, because each needs an object the one before stored. While scrubbing,
 * UpdateBack measures first and paints second, so a stroke can only show in a later measurement.
 */
#include "repair/BackCleanModule.h"

#include "audio/VibrationController.h"
#include "engine/assets/ComponentFields.h"
#include "engine/physics/Physics.h"
#include "repair/LuaModule.h"
#include "stage/InputUtils.h"

namespace client {

using namespace engine;

BackCleanModule::~BackCleanModule() = default;

void BackCleanModule::Awake() {
    // A missing child is not reported here but by ReadyCleanBack, which then leaves the step
    // unchanged.
    m_phoneBack = transform()->Find("Phone_back");
}

void BackCleanModule::ReadyCleanBack(const std::string& dirtycubePath) {
    Transform* back = m_phoneBack.get();
    if (!back) return LogMissing("ReadyCleanBack", "child", "Phone_back");
    Object* dirt = Template("ReadyCleanBack", dirtycubePath);
    if (!dirt) return;
    m_step = BACKREADY_STEP;
    m_dirtyCube = Copy(dirt, back);
    LuaCallBack("CleanBackReady");
}

void BackCleanModule::ReadyBackPainter(const std::string& backPainterPath) {
    paint::ChangeCounter* counter = CounterOn("ReadyBackPainter", m_dirtyCube.get());
    // The counter is looked up on the dirt copy, so without it no brush template is loaded and the
    // stored counter stays as it was.
    Object* brushTemplate = counter ? Template("ReadyBackPainter", backPainterPath) : nullptr;
    if (!brushTemplate) return;
    m_cleanChangeCounter = counter;
    // The step changes only on arrival; until then BACKREADY_STEP has no update function, so
    // nothing is measured or painted during the slide.
    m_backPainter = BringInTool(brushTemplate, 0.58f, 0, [this] {
        m_cleanValue = kNotMeasured;
        GameObject* brush = m_backPainter.get();
        m_backPainterDecal = brush ? brush->GetComponentInChildren<paint::DecalPainter>(true) : nullptr;
        m_fenParticle = brush ? brush->GetComponentInChildren<ParticleSystem>(true) : nullptr;
        m_step = BACK_STEP;
    });
}

void BackCleanModule::UpdateBack() {
    UpdateCleanBack();
    UpdateBackPainter();
}

// Progress is a measurement below every one before. The first one after the brush arrived
// only sets the level: it raises no dust and no pulse.
void BackCleanModule::UpdateCleanBack() {
    bool progress = false;
    // From 100, a first 0.90 only sets the level, a following 0.88 is progress, and 0.88 again is
    // not.
    if (std::optional<float> f = MeasureFraction(); f && *f < m_cleanValue) {
        progress = m_cleanValue != kNotMeasured;
        m_cleanValue = *f;
        // The step check lets CleanBackOK go out once per brush arrival, while scrubbing and dust
        // carry on in BACKOK_STEP.
        if (*f < kCleanEnough && m_step == BACK_STEP) {
            m_step = BACKOK_STEP;
            LuaCallBack("CleanBackOK");
        }
    }
    ParticleSystem* dust = m_fenParticle.get();
    if (!dust) return;
    // A single frame without progress stops the dust, and the pulse comes only when it starts
    // again, not on each frame of progress.
    if (dust->isPlaying() && !progress) {
        dust->Stop();
    } else if (progress && !dust->isPlaying()) {
        dust->Play();
        VibrationController::Instance()->HapticHeavyImpact();
    }
}

// Paints only while the finger is down and moved since the last frame.
void BackCleanModule::UpdateBackPainter() {
    paint::DecalPainter* decal = m_backPainterDecal.get();
    if (!decal || !InputUtils::OnHeld(0) || InputUtils::GetTouchDeltaPosition(0) == Vector2(0, 0)) return;
    RaycastHit hit;
    // The ray starts one unit above the decal painter, so a surface slightly higher than the brush
    // is still hit.
    if (Physics::Raycast(decal->transform()->position() + Vector3(0, 1, 0), Vector3(0, -1, 0), hit))
        decal->Paint(hit.point, -hit.normal, 0);
}

void BackCleanModule::CompleteBackClean() {
    GameObject* brush = m_backPainter.get();
    if (!brush) return LogMissing("CompleteBackClean", "object", "brush");
    m_step = END_STEP;
    DestroyCopy(m_dirtyCube);
    // The local pointer keeps the brush for the exit slide; with the reference cleared, a second
    // call logs the missing brush instead of sending it away again.
    m_backPainter.Reset();
    SendToolAway(brush, -3, [this] { LuaCallBack("CompleteBackClean"); });
}

VORNIX_REGISTER_COMPONENT(BackCleanModule, .Field("m_step", &BackCleanModule::m_step));
VORNIX_LUA_MODULE(BackCleanModule);

}  // namespace client
