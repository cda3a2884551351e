/*
 * Swaps a damaged phone battery for a good one, filling in the touch steps that
 * PartReplacementModule dispatches. The scripts first call ReadyPhoneBattery for the effect
 * templates and ReadyBattery for the good copy, which ReadyPickUp needs. After that, taps lead the
 * way: the damaged battery goes into the box, the good one into the hand, and a tap on the
 * invisible PutInBox lays it into the phone. Tapped objects are told apart by name alone, so the
 * names given here and those compared in the handlers must stay in step.
 */
#include "repair/PhoneBatteryModule.h"

#include "engine/assets/ComponentFields.h"
#include "repair/LuaModule.h"
#include "tween/Shortcuts.h"

namespace client {

using namespace engine;

PhoneBatteryModule::~PhoneBatteryModule() = default;

void PhoneBatteryModule::Awake() {
    // The base call finds the back cover, which BackOff and PutBackShell depend on.
    PartReplacementModule::Awake();
    m_phoneBattery = transform()->Find("Phone_battery");
}

void PhoneBatteryModule::OnDestroy() {
    PartReplacementModule::OnDestroy();
    // The tap box hangs under ToolParent and not under this module, so it has to be destroyed
    // separately.
    DestroyCopy(m_putinBox);
}

void PhoneBatteryModule::ReadyPhoneBattery(bool bBackOff, const std::string& smokePath,
                                           const std::string& powerPath) {
    Object* smoke = Template("ReadyPhoneBattery", smokePath);
    Object* power = smoke ? Template("ReadyPhoneBattery", powerPath) : nullptr;
    if (!power) return;
    m_smokeTemplate = smoke;
    m_powerTemplate = power;
    // Comes last because it may call the script back at once, and by then both templates must be
    // stored.
    WaitForBackOff(bBackOff);
}

void PhoneBatteryModule::ReadyBattery(const std::string& damageTexture) {
    Transform* battery = m_phoneBattery.get();
    if (!battery) return LogMissing("ReadyBattery", "child", "Phone_battery");
    // The collider is added before the copy is made, so the good battery has one too and can be
    // tapped.
    EnsureMeshCollider(battery->gameObject(), false);
    GameObject* good = Copy(battery->gameObject(), ToolParent());
    good->SetName("Good_battery");
    good->SetActive(false);
    m_goodBattery = good;
    // The damage goes on only after the copy was taken, so the good battery keeps the original
    // look.
    SetMainTexture(battery->gameObject(),
                   damageTexture.empty() ? nullptr : LoadTexture("ReadyBattery", damageTexture));
    // The damaged cell is swollen: its template's "Swell" (the puffed pouch) shows; the good
    // copy keeps it hidden.
    if (Transform* swell = battery->Find("Swell")) swell->gameObject()->SetActive(true);
}

void PhoneBatteryModule::BackOff() {
    // The effects appear when the cover has lifted 0.5 s into the show, before it moves away.
    TakeBackOff(Alive([this] { ShowBatterySmoke(); }));
}

void PhoneBatteryModule::ShowBatterySmoke() {
    Transform* battery = m_phoneBattery.get();
    if (!battery) return LogMissing("ShowBatterySmoke", "child", "Phone_battery");
    if (m_smokeTemplate) {
        // As children of the battery the effects travel with it until PickUpShow removes them.
        GameObject* smoke = Copy(m_smokeTemplate.get(), battery);
        smoke->transform()->SetLocalPosition(Vector3(0, 0, -0.1f));
        smoke->transform()->SetLocalEulerAngles(Vector3(240, 0, 0));
        m_smokeEffect = smoke;
    }
    if (m_powerTemplate) {
        GameObject* power = Copy(m_powerTemplate.get(), battery);
        power->transform()->SetLocalPosition(Vector3(0, 0, -0.1f));
        m_powerEffect = power;
    }
}

void PhoneBatteryModule::ReadyPickUp(const std::string& handPath, const std::string& chipboxPath) {
    GameObject* good = m_goodBattery.get();
    if (!good) return LogMissing("ReadyPickUp", "object", "Good_battery");
    GameObject* box = BringInHandAndBox(handPath, chipboxPath);
    if (!box) return;
    // The world pose is dropped on purpose, as the next lines set the pose within the box. As its
    // child, the battery then slides in together with the box.
    good->transform()->SetParent(box->transform(), false);
    good->transform()->SetLocalPosition(Vector3(0, 0.2f, 0));
    good->transform()->SetLocalEulerAngles(Vector3(90, -180, 90));
    good->SetActive(true);
    tween::DOLocalMoveX(box->transform(), 0, 0.5f)->OnComplete(Alive([this] {
        // Taps on the damaged battery count only from here, when the box has arrived.
        m_step = PICKUP_STEP;
        LuaCallBack("ReadyPickUpOK");
    }));
}

void PhoneBatteryModule::UpdatePickUp() {
    if (TappedName() != "Phone_battery") return;
    LuaCallBack("PickUpOK");
    // PickUpShow switches to WAIT_STEP, so a second tap cannot start the show again.
    PickUpShow();
}

void PhoneBatteryModule::AddPutInBox(Vector3 position) {
    m_putinBox = AddTapBox("PutInBox", ToolParent(), position);
}

// Where the damaged battery lies in the box, a little smaller, beside the good one (which waits
// at local (0, 0.2, 0)).
const Vector3 kDamagedSlot{-0.52f, 0.2f, 0};
constexpr float kDamagedScale = 0.85f;

void PhoneBatteryModule::PickUpShow() {
    m_step = WAIT_STEP;
    Transform* battery = m_phoneBattery.get();
    if (!battery || !m_hand) return LogMissing("PickUpShow", "object", battery ? "hand" : "Phone_battery");
    // The place is noted before the hand moves the battery. The tap box put there later serves
    // both as the target to tap and as the spot where the good battery is laid.
    m_batteryPosition = battery->position();
    AddPutInBox(m_batteryPosition);
    // The hand carries the damaged battery over the box and lets it down beside the good one;
    // its smoke and sparks stop there.
    GrabAndLift(
        [this] { return m_phoneBattery.get(); },
        [this] {
            GameObject* box = m_chipbox.get();
            if (!m_hand || !box) return;
            // The slot is given in the box's own space, while the hand moves in world space. For
            // an unrotated, unscaled box at the origin the hand goes to (-0.52, 0.5, 0), which is
            // 0.3 above the slot.
            Vector3 slot = box->transform()->TransformPoint(kDamagedSlot);
            tween::DOMove(m_hand->transform(), slot + Vector3(0, 0.3f, 0), 0.6f)->OnComplete(Alive([this] {
                Play(m_handAnimator, "release");
                Transform* battery = m_phoneBattery.get();
                GameObject* box = m_chipbox.get();
                if (battery && box) {
                    battery->SetParent(box->transform(), true);
                    tween::DOLocalMove(battery, kDamagedSlot, 0.3f);
                    tween::DOLocalRotate(battery, Vector3(90, -180, 90), 0.3f);
                    // The local scale is read after the change of parent, so the factor applies to
                    // the size within the box: 1 becomes 0.85.
                    tween::DOScale(battery, battery->localScale() * kDamagedScale, 0.3f);
                }
                // Outside the check above, so the effects end even if the battery or the box is
                // gone.
                DestroyCopy(m_smokeEffect);
                DestroyCopy(m_powerEffect);
                if (!m_hand) return;
                tween::DOMove(m_hand->transform(), m_handPosition, 0.5f)->OnComplete(Alive([this] {
                    Play(m_handAnimator, "idle1");
                    LuaCallBack("ReadyPickBack");
                    // Set after the callback, so the script still sees WAIT_STEP while handling
                    // "ReadyPickBack".
                    m_step = PICKBACK_STEP;
                }));
            }));
        });
}

void PhoneBatteryModule::UpdatePickBack() {
    if (TappedName() != "Good_battery") return;
    LuaCallBack("PickBackOK");
    PickBackShow();
}

void PhoneBatteryModule::PickBackShow() {
    // Passes a getter and not the object, because PickBackGood looks the battery up again after
    // its moves.
    PickBackGood([this] { return m_goodBattery.get(); }, "Good_battery");
}

void PhoneBatteryModule::UpdatePutIn() {
    if (TappedName() != "PutInBox") return;
    LuaCallBack("PutInOK");
    StartPutInShow();
}

void PhoneBatteryModule::StartPutInShow() {
    MoveHandToPutIn(m_putinBox.get(), "PutInBox");
}

Routine PhoneBatteryModule::PutInShow() {
    // Hands back LayGoodIn's routine directly. The box leaves to x -5 with the damaged battery
    // inside as the good one is laid in, and the step stays at WAIT_STEP, so no tap handler runs
    // afterwards unless the step is set again.
    return LayGoodIn([this] { return m_goodBattery.get(); }, [this] { return m_putinBox.get(); },
                     [this] {
                         if (m_chipbox) tween::DOLocalMoveX(m_chipbox->transform(), -5, 0.5f);
                     },
                     [this] { LuaCallBack("PutInShowOK"); });
}

VORNIX_REGISTER_COMPONENT(PhoneBatteryModule, .Field("m_step", &PhoneBatteryModule::m_step));
VORNIX_LUA_MODULE(PhoneBatteryModule);

}  // namespace client
