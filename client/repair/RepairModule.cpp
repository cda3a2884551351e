/*
 * Holds the building blocks from which repair modules put together their animations. Touch helpers
 * decide when a step begins, template helpers load and copy what it needs, and the hand sequences
 * run as chains of tweens whose last link changes the step or reports a word. The sequences share
 * m_hand, m_handAnimator and m_step, and BringInHandAndBox has to fill the hand before the others
 * can move it. Parts are often passed as functions, so that each link looks them up afresh instead
 * of keeping a pointer across frames.
 */
#include "repair/RepairModule.h"

#include <fmt/format.h>

#include "assets/AssetBundleManager.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Debug.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "stage/InputUtils.h"
#include "stage/RayCastObject.h"
#include "tween/Shortcuts.h"

namespace client {

using namespace engine;

void RepairModule::InitCallBack(Callback callback) {
    if (callback) m_callback = std::move(callback);
}

void RepairModule::LuaCallBack(const std::string& param) {
    if (m_callback) m_callback(param);
}

void RepairModule::LogMissing(std::string_view operation, std::string_view what, std::string_view name) const {
    Debug::LogError(fmt::format("{}.{}: missing {} '{}'", m_moduleName, operation, what, name));
}

Transform* RepairModule::Child(std::string_view operation, std::string_view path) const {
    Transform* t = transform()->Find(path);
    if (!t) LogMissing(operation, "child", path);
    return t;
}

Object* RepairModule::Template(std::string_view operation, const std::string& path) const {
    Object* t = AssetBundleManager::Instance()->LoadAsset(path);
    // Either kind of object can be copied. A failed load gives null, which fails both casts and so
    // takes the same error path as an asset of the wrong type.
    if (!dynamic_cast<Prefab*>(t) && !dynamic_cast<GameObject*>(t)) {
        LogMissing(operation, "template", path);
        return nullptr;
    }
    return t;
}

GameObject* RepairModule::Copy(const Object* original, Transform* parent) {
    return InstantiateObject(original, parent, false);
}

Texture* RepairModule::LoadTexture(std::string_view operation, const std::string& path) const {
    auto* tex = AssetBundleManager::Instance()->LoadAsset<Texture>(path);
    if (!tex) LogMissing(operation, "texture", path);
    return tex;
}

Transform* RepairModule::ToolParent() const { return transform()->parent(); }

// Takes the Ref by reference so that the caller's own member is emptied; a second call then does
// nothing.
void RepairModule::DestroyCopy(Ref<GameObject>& copy) {
    if (GameObject* go = copy.get()) Destroy(go);
    copy.Reset();
}

GameObject* RepairModule::AddTapBox(const std::string& name, Transform* parent, Vector3 at) {
    GameObject* box = GameObject::Create(name, parent);
    box->transform()->SetPosition(at);
    box->AddComponent<BoxCollider>()->SetSize(Vector3(0.2f));
    return box;
}

void RepairModule::EnsureMeshCollider(GameObject* go, bool convex) {
    auto* c = go->GetComponent<MeshCollider>();
    if (!c) c = go->AddComponent<MeshCollider>();
    // With `convex` false an existing collider keeps its setting; it is not switched back to
    // non-convex.
    if (convex) c->SetConvex(true);
}

void RepairModule::SetMainTexture(GameObject* go, Texture* texture) {
    if (auto* r = go->GetComponent<MeshRenderer>())
        if (Material* m = r->material()) m->SetMainTexture(texture);
}

// Press and lift come in different frames, so `last` must live in the caller between calls. A
// press at y 300 and a lift at 401 make a swipe; a lift at exactly 400 does not.
bool RepairModule::SwipedUp(Vector2& last) {
    if (InputUtils::OnPress(0)) {
        last = InputUtils::GetTouchPosition(0);
        return false;
    }
    return InputUtils::OnLift(0) && InputUtils::GetTouchPosition(0).y - last.y > 100.0f;
}

std::string RepairModule::TappedName() {
    if (!InputUtils::OnPress(0)) return {};
    GameObject* hit = RayCastObject::RaycastMouse();
    return hit ? hit->name() : std::string();
}

void RepairModule::LiftCoverOff(Transform* cover, std::function<void()> lifted, std::function<void()> done) {
    tween::DOLocalMoveZ(cover, -0.4f, 0.5f)->OnComplete([c = Ref<Transform>(cover), lifted, done] {
        if (lifted) lifted();
        // Checked after `lifted`, which may itself have removed the cover. Without a cover the
        // second move is skipped and `done` never runs.
        if (!c) return;
        tween::DOLocalMoveY(c.get(), 5.0f, 1.0f)->OnComplete(done);
    });
}

void RepairModule::PutCoverBack(Transform* cover, Vector3 to, std::function<void()> done) {
    // Runs the path of LiftCoverOff backwards: height first, then depth, so the cover comes down
    // in front of the phone before it closes.
    tween::DOLocalMoveY(cover, to.y, 1.0f)->OnComplete([c = Ref<Transform>(cover), z = to.z, done] {
        if (c) tween::DOLocalMoveZ(c.get(), z, 0.5f)->OnComplete(done);
    });
}

GameObject* RepairModule::BringInHand(const Object* handTemplate, Vector3 outPosition, Vector3 restPosition,
                                      Ref<Animator>& animator) {
    GameObject* hand = Copy(handTemplate, ToolParent());
    // The start is local to the module's parent, while the tween below ends at a world position.
    // The hand has to be placed first, because the tween sets out from where it stands.
    hand->transform()->SetLocalPosition(outPosition);
    tween::DOMove(hand->transform(), restPosition, 0.5f);
    animator = hand->GetComponentInChildren<Animator>();
    return hand;
}

void RepairModule::Play(const Ref<Animator>& animator, const char* state) {
    if (Animator* a = animator.get()) a->Play(state);
}

void RepairModule::PutBackShell(Vector3 backLocalPosition) {
    Transform* back = m_phoneBack.get();
    if (!back) return LogMissing("PutBackShell", "child", "Phone_back");
    PutCoverBack(back, backLocalPosition, Alive([this] { LuaCallBack("PutBackShellOK"); }));
}

void RepairModule::UpdateBackOff() {
    if (SwipedUp(m_lastTouchPosition)) BackOff();
}

void RepairModule::TakeBackOff(std::function<void()> lifted) {
    Transform* back = m_phoneBack.get();
    if (!back) return LogMissing("BackOff", "child", "Phone_back");
    LuaCallBack("BackOffShow");
    // The wait step has no handler, so further swipes are ignored while the cover moves. It is set
    // after "BackOffShow", so it replaces any step the callback chose. Nothing here leaves the
    // wait step again.
    m_step = WAIT_STEP;
    LiftCoverOff(back, std::move(lifted), Alive([this] { LuaCallBack("BackOffOK"); }));
}

void RepairModule::GrabAndLift(std::function<Transform*()> part, std::function<void()> lifted) {
    // Both the hand and the part are read here without a check, so call this only while both
    // exist. Later links check them again, and if one is gone the chain ends without running
    // `lifted`.
    tween::DOMove(m_hand->transform(), part()->position() + Vector3(0, 0.1f, 0), 0.5f)
        ->OnComplete(Alive([this, part, lifted] {
            Transform* p = part();
            Transform* hand = m_hand ? m_hand->transform() : nullptr;
            if (!p || !hand) return;
            Play(m_handAnimator, "grab");
            // Keeping the world position lets the part glide into the hand from where it lies
            // instead of jumping there.
            p->SetParent(hand, true);
            tween::DOLocalMove(p, Vector3(0), 0.42f);
            tween::DOLocalRotate(p, m_grabAngle, 0.42f)->OnComplete(Alive([this, lifted] {
                if (!m_hand) return;
                tween::DOLocalMoveY(m_hand->transform(), 0.8f, 0.3f)->OnComplete(Alive(lifted));
            }));
        }));
}

void RepairModule::PickBackGood(std::function<GameObject*()> good, const std::string& goodName) {
    // Set before the check, so a missing hand or part leaves the module in the wait step.
    // Otherwise "ReadyPutIn" follows after 0.5 + 0.4 + 0.3 = 1.2 s.
    m_step = WAIT_STEP;
    GameObject* g = good();
    if (!g || !m_hand) return LogMissing("PickBackShow", "object", g ? "hand" : goodName);
    tween::DOMove(m_hand->transform(), g->transform()->position() + Vector3(0, 0.1f, 0), 0.5f)
        ->OnComplete(Alive([this, good] {
            GameObject* g = good();
            if (!g || !m_hand) return;
            g->transform()->SetParent(m_hand->transform(), true);
            Play(m_handAnimator, "grab");
            tween::DOLocalMove(g->transform(), Vector3(0), 0.4f)->OnComplete(Alive([this, good] {
                GameObject* g = good();
                if (!g || !m_hand) return;
                tween::DOLocalRotate(g->transform(), m_grabAngle, 0.24f);
                tween::DOLocalMoveY(m_hand->transform(), 0.8f, 0.3f)->OnComplete(Alive([this] {
                    // The step changes before the word is sent, so a callback that sets another
                    // step has the last say.
                    m_step = PUTIN_STEP;
                    LuaCallBack("ReadyPutIn");
                }));
            }));
        }));
}

void RepairModule::MoveHandToPutIn(GameObject* box, const std::string& boxName) {
    m_step = WAIT_STEP;
    if (!box || !m_hand) return LogMissing("StartPutInShow", "object", box ? "hand" : boxName);
    Vector3 at = box->transform()->position();
    // Only x and z come from the box; the height is fixed. A box at (2, 0.1, 3) sends the hand to
    // (2, 0.8, 3).
    tween::DOMove(m_hand->transform(), Vector3(at.x, 0.8f, at.z), 0.5f)->OnComplete(Alive([this] {
        StartCoroutine(PutInShow(), "PutInShow");
    }));
}

GameObject* RepairModule::BringInHandAndBox(const std::string& handPath, const std::string& boxPath) {
    Object* handTemplate = Template("ReadyPickUp", handPath);
    Object* boxTemplate = handTemplate ? Template("ReadyPickUp", boxPath) : nullptr;
    // Tested before anything is copied, so a failed load leaves no lone hand in the scene.
    if (!boxTemplate) return nullptr;
    m_hand = BringInHand(handTemplate, m_handOutPosition, m_handPosition, m_handAnimator);
    GameObject* box = Copy(boxTemplate, ToolParent());
    m_chipbox = box;
    box->transform()->SetLocalPosition(Vector3(-5, 0, 3.2f));
    return box;
}

// The default ends at once; a module with something to lay in overrides it, and MoveHandToPutIn
// then starts that version.
Routine RepairModule::PutInShow() { co_return; }

Routine RepairModule::LayGoodIn(std::function<GameObject*()> good, std::function<GameObject*()> box,
                                std::function<void()> beforeLay, std::function<void()> laid) {
    Play(m_handAnimator, "release");
    co_await Seconds{0.4f};
    GameObject* g = good();
    if (!g || !m_hand) co_return;
    // Takes the good out of the hand before the hand moves away, or it would be carried along.
    g->transform()->SetParent(transform(), true);
    tween::DOLocalMoveX(m_hand->transform(), m_handOutPosition.x, 0.5f);
    co_await Seconds{0.1f};
    // Looked up again, since the object may have been destroyed during the wait.
    g = good();
    GameObject* b = box();
    if (!g || !b) co_return;
    if (beforeLay) beforeLay();
    tween::DOLocalRotate(g->transform(), Vector3(0), 0.24f);
    tween::DOMove(g->transform(), b->transform()->position(), 0.4f)->OnComplete(Alive([this, laid] {
        if (!m_hand) return;
        tween::DOLocalMoveY(m_hand->transform(), 0.8f, 0.3f)->OnComplete(Alive(laid));
    }));
}

}  // namespace client
