#include "repair/PhoneBatteryModule.h"

#include "engine/assets/ComponentRegistry.h"
#include "tween/Shortcuts.h"

namespace client {

using namespace engine;

PhoneBatteryModule::~PhoneBatteryModule() = default;

void PhoneBatteryModule::Awake() {
    m_phoneBack = transform()->Find("Phone_back");
    m_phoneBattery = transform()->Find("Phone_battery");
}

void PhoneBatteryModule::Update() { RunStep(this, kHandlers); }

void PhoneBatteryModule::OnDestroy() {
    DestroyCopy(m_hand);
    DestroyCopy(m_chipbox);
    DestroyCopy(m_putinBox);
}

void PhoneBatteryModule::ReadyPhoneBattery(bool bBackOff, const std::string& smokePath, const std::string& powerPath) {
    Object* smoke = Template("ReadyPhoneBattery", smokePath);
    Object* power = smoke ? Template("ReadyPhoneBattery", powerPath) : nullptr;
    if (!power) return;
    m_smokeTemplate = smoke;
    m_powerTemplate = power;
    if (bBackOff) {
        m_step = WAIT_STEP;
        LuaCallBack("ReadyPickUp");
    } else {
        m_step = BACKOFF_STEP;
    }
}

void PhoneBatteryModule::ReadyBattery(const std::string& damageTexture) {
    Transform* battery = m_phoneBattery.get();
    if (!battery) return LogMissing("ReadyBattery", "child", "Phone_battery");
    EnsureMeshCollider(battery->gameObject(), false);
    GameObject* good = Copy(battery->gameObject(), ToolParent());
    good->SetName("Good_battery");
    good->SetActive(false);
    m_goodBattery = good;
    SetMainTexture(battery->gameObject(), damageTexture.empty() ? nullptr : LoadTexture("ReadyBattery", damageTexture));
}

void PhoneBatteryModule::UpdateBackOff() {
    if (SwipedUp(m_lastTouchPosition)) BackOff();
}

void PhoneBatteryModule::BackOff() {
    Transform* back = m_phoneBack.get();
    if (!back) return LogMissing("BackOff", "child", "Phone_back");
    LuaCallBack("BackOffShow");
    m_step = WAIT_STEP;
    LiftCoverOff(back, Alive([this] { ShowBatterySmoke(); }), Alive([this] { LuaCallBack("BackOffOK"); }));
}

void PhoneBatteryModule::ShowBatterySmoke() {
    Transform* battery = m_phoneBattery.get();
    if (!battery) return LogMissing("ShowBatterySmoke", "child", "Phone_battery");
    if (m_smokeTemplate) {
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
    Object* handTemplate = Template("ReadyPickUp", handPath);
    Object* boxTemplate = handTemplate ? Template("ReadyPickUp", chipboxPath) : nullptr;
    if (!boxTemplate) return;
    m_hand = BringInHand(handTemplate, m_handOutPosition, m_handPosition, m_handAnimator);
    GameObject* box = Copy(boxTemplate, ToolParent());
    m_chipbox = box;
    box->transform()->SetLocalPosition(Vector3(-5, 0, 3.2f));
    good->transform()->SetParent(box->transform(), false);
    good->transform()->SetLocalPosition(Vector3(0, 0.2f, 0));
    good->transform()->SetLocalEulerAngles(Vector3(90, -180, 90));
    good->SetActive(true);
    tween::DOLocalMoveX(box->transform(), 0, 0.5f)->OnComplete(Alive([this] {
        m_step = PICKUP_STEP;
        LuaCallBack("ReadyPickUpOK");
    }));
}

void PhoneBatteryModule::UpdatePickUp() {
    if (TappedName() != "Phone_battery") return;
    LuaCallBack("PickUpOK");
    PickUpShow();
}

void PhoneBatteryModule::AddPutInBox(Vector3 position) {
    m_putinBox = AddTapBox("PutInBox", ToolParent(), position);
}

void PhoneBatteryModule::PickUpShow() {
    m_step = WAIT_STEP;
    Transform* battery = m_phoneBattery.get();
    if (!battery || !m_hand) return LogMissing("PickUpShow", "object", battery ? "hand" : "Phone_battery");
    m_batteryPosition = battery->position();
    AddPutInBox(m_batteryPosition);
    tween::DOMove(m_hand->transform(), m_batteryPosition + Vector3(0, 0.1f, 0), 0.5f)->OnComplete(Alive([this] {
        Transform* battery = m_phoneBattery.get();
        if (!battery || !m_hand) return;
        Play(m_handAnimator, "grab");
        battery->SetParent(m_hand->transform(), true);
        tween::DOLocalMove(battery, Vector3(0), 0.42f);
        tween::DOLocalRotate(battery, m_grabAngle, 0.42f)->OnComplete(Alive([this] {
            if (!m_hand) return;
            tween::DOLocalMoveY(m_hand->transform(), 0.8f, 0.3f)->OnComplete(Alive([this] {
                if (!m_hand) return;
                tween::DOLocalMoveX(m_hand->transform(), m_handOutPosition.x, 0.5f)->OnComplete(Alive([this] {
                    if (Transform* battery = m_phoneBattery.get()) Destroy(battery->gameObject());
                    Play(m_handAnimator, "idle1");
                    if (!m_hand) return;
                    tween::DOMove(m_hand->transform(), m_handPosition, 0.5f)->OnComplete(Alive([this] {
                        LuaCallBack("ReadyPickBack");
                        m_step = PICKBACK_STEP;
                    }));
                }));
            }));
        }));
    }));
}

void PhoneBatteryModule::UpdatePickBack() {
    if (TappedName() != "Good_battery") return;
    LuaCallBack("PickBackOK");
    PickBackShow();
}

void PhoneBatteryModule::PickBackShow() {
    m_step = WAIT_STEP;
    GameObject* good = m_goodBattery.get();
    if (!good || !m_hand) return LogMissing("PickBackShow", "object", good ? "hand" : "Good_battery");
    tween::DOMove(m_hand->transform(), good->transform()->position() + Vector3(0, 0.1f, 0), 0.5f)
        ->OnComplete(Alive([this] {
            GameObject* good = m_goodBattery.get();
            if (!good || !m_hand) return;
            good->transform()->SetParent(m_hand->transform(), true);
            Play(m_handAnimator, "grab");
            tween::DOLocalMove(good->transform(), Vector3(0), 0.4f)->OnComplete(Alive([this] {
                GameObject* good = m_goodBattery.get();
                if (!good || !m_hand) return;
                tween::DOLocalRotate(good->transform(), m_grabAngle, 0.24f);
                tween::DOLocalMoveY(m_hand->transform(), 0.8f, 0.3f)->OnComplete(Alive([this] {
                    m_step = PUTIN_STEP;
                    LuaCallBack("ReadyPutIn");
                }));
            }));
        }));
}

void PhoneBatteryModule::UpdatePutIn() {
    if (TappedName() != "PutInBox") return;
    LuaCallBack("PutInOK");
    StartPutInShow();
}

void PhoneBatteryModule::StartPutInShow() {
    m_step = WAIT_STEP;
    GameObject* box = m_putinBox.get();
    if (!box || !m_hand) return LogMissing("StartPutInShow", "object", box ? "hand" : "PutInBox");
    Vector3 at = box->transform()->position();
    tween::DOMove(m_hand->transform(), Vector3(at.x, 0.8f, at.z), 0.5f)->OnComplete(Alive([this] {
        StartCoroutine(PutInShow(), "PutInShow");
    }));
}

Routine PhoneBatteryModule::PutInShow() {
    Play(m_handAnimator, "release");
    co_await Seconds{0.4f};
    GameObject* good = m_goodBattery.get();
    if (!good || !m_hand) co_return;
    good->transform()->SetParent(transform(), true);
    tween::DOLocalMoveX(m_hand->transform(), m_handOutPosition.x, 0.5f);
    co_await Seconds{0.1f};
    good = m_goodBattery.get();
    GameObject* box = m_putinBox.get();
    if (!good || !box) co_return;
    if (m_chipbox) tween::DOLocalMoveX(m_chipbox->transform(), -5, 0.5f);
    tween::DOLocalRotate(good->transform(), Vector3(0), 0.24f);
    tween::DOMove(good->transform(), box->transform()->position(), 0.4f)->OnComplete(Alive([this] {
        if (!m_hand) return;
        tween::DOLocalMoveY(m_hand->transform(), 0.8f, 0.3f)->OnComplete(Alive([this] { LuaCallBack("PutInShowOK"); }));
    }));
}

void PhoneBatteryModule::PutBackShell(Vector3 backLocalPosition) {
    Transform* back = m_phoneBack.get();
    if (!back) return LogMissing("PutBackShell", "child", "Phone_back");
    PutCoverBack(back, backLocalPosition, Alive([this] { LuaCallBack("PutBackShellOK"); }));
}

VORNIX_REGISTER_COMPONENT(PhoneBatteryModule, .Field("m_step", &PhoneBatteryModule::m_step));

}  // namespace client
