/*
 * Cleans the phone screen in two passes that share one change counter and one m_cleanValue: foam
 * is sprayed on, then wiped off. The scripts start the passes with ReadySparyPainter and
 * ReadyCleanPainter and close with CompletePhoneClean. Each pass begins measuring only when its
 * tool has arrived, because the arrival callback sets the step that kSteps maps to an update
 * method. When a pass is done, the module waits in an OK step for the scripts' next call.
 */
#include "repair/PhoneCleanModule.h"

#include "engine/assets/ComponentFields.h"
#include "repair/LuaModule.h"
#include "stage/InputUtils.h"
#include "stage/SceneObjectFingerMove.h"
#include "tween/Shortcuts.h"

namespace client {

using namespace engine;

PhoneCleanModule::~PhoneCleanModule() = default;

void PhoneCleanModule::Awake() {
    m_phoneScreen = transform()->Find("Phone_screen");
}

void PhoneCleanModule::OnDestroy() {
    DestroyCopy(m_paomoPainter);
    DestroyCopy(m_cleanPainter);
}

void PhoneCleanModule::ReadySparyPainter(const std::string& painterPath) {
    Transform* screen = m_phoneScreen.get();
    if (!screen) return LogMissing("ReadySparyPainter", "child", "Phone_screen");
    // The spray surface is the first child of the screen, so there must be one before GetChild(0).
    if (screen->childCount() == 0)
        return LogMissing("ReadySparyPainter", "child", "Phone_screen/<first child>");
    GameObject* spary = screen->GetChild(0)->gameObject();
    paint::ChangeCounter* counter = CounterOn("ReadySparyPainter", spary);
    Object* tool = counter ? Template("ReadySparyPainter", painterPath) : nullptr;
    if (!tool) return;
    // Members change only after the surface, its counter and the tool template have all been
    // found.
    m_sparyScreen = spary;
    m_cleanChangeCounter = counter;
    GameObject* painter = BringInTool(tool, std::nullopt, 0, [this] {
        m_cleanValue = 0;
        m_step = SPARY_STEP;
    });
    m_paomoPainter = painter;
    m_toggleParticles = painter->GetComponentInChildren<ParticleSystem>(true);
    m_paomoAnimator = painter->GetComponent<Animator>();
}

void PhoneCleanModule::UpdateSparyScreen() {
    ParticleSystem* spray = m_toggleParticles.get();
    // A press on the UI doesn't start the spray, but lifting the finger stops a running one
    // wherever it happens.
    if (InputUtils::OnHeld(0) && !InputUtils::OnUI()) {
        if (spray) spray->Play();
        Play(m_paomoAnimator, "press");
    } else if (InputUtils::OnLift(0) && spray && spray->isPlaying()) {
        spray->Stop();
        Play(m_paomoAnimator, "pine");
    }
    // kSteps also runs this method in SPARYOK_STEP, so the player can go on spraying; the test
    // keeps the finished pass from being measured again.
    if (m_step == SPARY_STEP) MeasureUntilClean(SPARYOK_STEP, "SparyScreenOK");
}

void PhoneCleanModule::ReadyCleanPainter(const std::string& painterPath, const std::string& screenPath) {
    Transform* screen = m_phoneScreen.get();
    if (!screen) return LogMissing("ReadyCleanPainter", "child", "Phone_screen");
    Object* foamTemplate = Template("ReadyCleanPainter", screenPath);
    Object* toolTemplate = foamTemplate ? Template("ReadyCleanPainter", painterPath) : nullptr;
    if (!toolTemplate) return;
    DestroyCopy(m_sparyScreen);
    // kSteps has no method for this step, so neither pass runs while the tools change over.
    m_step = CLEANREAYD_STEP;
    GameObject* foam = Copy(foamTemplate, screen);
    m_paomoScreen = foam;
    // The counter moves from the spray surface, just destroyed, to the foam layer that is now to
    // be wiped.
    m_cleanChangeCounter = CounterOn("ReadyCleanPainter", foam);
    if (GameObject* spray = m_paomoPainter.get()) {
        // The member is emptied before the tool leaves, so OnDestroy and a later call no longer
        // act on the departing tool.
        m_paomoPainter.Reset();
        SendToolAway(spray, -3, nullptr);
    }
    GameObject* wiper = BringInTool(toolTemplate, 0.58f, 0.5f, [this] {
        // The painter is read from the member, which is filled only after BringInTool returns, and
        // it is switched on when the wiper is in place.
        if (paint::ScreenPainter* p = m_cleanScreenPainter.get()) p->SetEnabled(true);
        m_cleanValue = 0;
        m_step = CLEAN_STEP;
    });
    m_cleanPainter = wiper;
    m_cleanScreenPainter = PainterIn(wiper);
}

void PhoneCleanModule::UpdateCleanScreen() {
    MeasureUntilClean(CLEANOK_STEP, "CleanScreenOK");
}

void PhoneCleanModule::CompletePhoneClean(const std::string& cleanScreenPath) {
    Transform* screen = m_phoneScreen.get();
    if (!screen) return LogMissing("CompletePhoneClean", "child", "Phone_screen");
    Object* clean = Template("CompletePhoneClean", cleanScreenPath);
    // The foam is removed only once the clean screen's template is at hand, so a failed lookup
    // leaves the screen as it was.
    if (!clean) return;
    DestroyCopy(m_paomoScreen);
    CopyNamed(clean, screen, "cleanscreen");
    m_step = END_STEP;
    LuaCallBack("CompletePhoneClean");
}

VORNIX_REGISTER_COMPONENT(PhoneCleanModule, .Field("m_step", &PhoneCleanModule::m_step));
VORNIX_LUA_MODULE(PhoneCleanModule);

}  // namespace client
