/*
 * Supplies the shared moves of a part replacement, built from tweens whose completions start the
 * next move. Update picks a handler by m_step, and WAIT_STEP has none, so a method that starts a
 * show sets that step to shut out taps while things move. The step that listens for the next tap
 * is set once a show has finished. BringInHandAndBox has to run before the grabbing and laying
 * methods, which work on the m_hand it creates. Objects can vanish between two moves, so
 * completions look them up again through Refs or getter functions and stop when one is gone.
 */
#include "repair/PartReplacementModule.h"

#include "engine/physics/Collider.h"
#include "stage/InputUtils.h"
#include "stage/RayCastObject.h"
#include "tween/Shortcuts.h"

namespace client {

using namespace engine;

// TappedName recognises the box by this name, so it must match the string the step handler
// compares with.
GameObject* PartReplacementModule::AddTapBox(const std::string& name, Transform* parent, Vector3 at) {
    GameObject* box = GameObject::Create(name, parent);
    box->transform()->SetPosition(at);
    box->AddComponent<BoxCollider>()->SetSize(Vector3(0.2f));
    return box;
}

void PartReplacementModule::EnsureMeshCollider(GameObject* go, bool convex) {
    auto* c = go->GetComponent<MeshCollider>();
    // An existing collider is reused, so repeated calls do not stack them. Passing false for
    // convex leaves the current setting alone.
    if (!c) c = go->AddComponent<MeshCollider>();
    if (convex) c->SetConvex(true);
}

// Must be called frame after frame, because the press and the lift are seen in different calls and
// `last` carries the start between them. A press at y 300 needs a lift above 400; exactly 400 is
// not enough, and sideways movement is ignored.
bool PartReplacementModule::SwipedUp(Vector2& last) {
    if (InputUtils::OnPress(0)) {
        last = InputUtils::GetTouchPosition(0);
        return false;
    }
    return InputUtils::OnLift(0) && InputUtils::GetTouchPosition(0).y - last.y > 100.0f;
}

std::string PartReplacementModule::TappedName() {
    // The ray is cast only in the frame of the press; in other frames the empty name matches no
    // part.
    if (!InputUtils::OnPress(0)) return {};
    GameObject* hit = RayCastObject::RaycastMouse();
    return hit ? hit->name() : std::string();
}

void PartReplacementModule::LiftCoverOff(Transform* cover, std::function<void()> lifted,
                                         std::function<void()> done) {
    tween::DOLocalMoveZ(cover, -0.4f, 0.5f)->OnComplete([c = Ref<Transform>(cover), lifted, done] {
        if (lifted) lifted();
        // `lifted` has already run even if the cover is gone by now, but `done` then does not.
        if (!c) return;
        tween::DOLocalMoveY(c.get(), 5.0f, 1.0f)->OnComplete(done);
    });
}

// Reverses LiftCoverOff: first down along y, still lifted off the phone, then in along z. The x of
// `to` is not used.
void PartReplacementModule::PutCoverBack(Transform* cover, Vector3 to, std::function<void()> done) {
    tween::DOLocalMoveY(cover, to.y, 1.0f)->OnComplete([c = Ref<Transform>(cover), z = to.z, done] {
        if (c) tween::DOLocalMoveZ(c.get(), z, 0.5f)->OnComplete(done);
    });
}

GameObject* PartReplacementModule::BringInHand(const Object* handTemplate, Vector3 outPosition,
                                               Vector3 restPosition, Ref<Animator>& animator) {
    GameObject* hand = Copy(handTemplate, ToolParent());
    hand->transform()->SetLocalPosition(outPosition);
    // The hand is still on its way when this returns; nothing waits for the move.
    tween::DOMove(hand->transform(), restPosition, 0.5f);
    animator = hand->GetComponentInChildren<Animator>();
    return hand;
}

void PartReplacementModule::PutBackShell(Vector3 backLocalPosition) {
    Transform* back = m_phoneBack.get();
    if (!back) return LogMissing("PutBackShell", "child", "Phone_back");
    PutCoverBack(back, backLocalPosition, Alive([this] { LuaCallBack("PutBackShellOK"); }));
}

// A subclass with its own Awake has to call this one, or the cover is never found and the back
// steps only log.
void PartReplacementModule::Awake() {
    m_phoneBack = transform()->Find("Phone_back");
}

void PartReplacementModule::OnDestroy() {
    DestroyCopy(m_hand);
    DestroyCopy(m_chipbox);
}

void PartReplacementModule::WaitForBackOff(bool coverOff) {
    if (coverOff) {
        m_step = WAIT_STEP;
        LuaCallBack("ReadyPickUp");
    } else {
        m_step = BACKOFF_STEP;
    }
}

void PartReplacementModule::UpdateBackOff() {
    if (SwipedUp(m_lastTouchPosition)) BackOff();
}

void PartReplacementModule::TakeBackOff(std::function<void()> lifted) {
    Transform* back = m_phoneBack.get();
    if (!back) return LogMissing("BackOff", "child", "Phone_back");
    LuaCallBack("BackOffShow");
    // Leaving BACKOFF_STEP keeps a second swipe from starting another lift while the cover moves.
    m_step = WAIT_STEP;
    LiftCoverOff(back, std::move(lifted), Alive([this] { LuaCallBack("BackOffOK"); }));
}

// The first `part()` and m_hand are used unchecked, so the caller has to make sure both exist.
// `lifted` runs after 0.5 + 0.42 + 0.3 = 1.22 s.
void PartReplacementModule::GrabAndLift(std::function<Transform*()> part, std::function<void()> lifted) {
    tween::DOMove(m_hand->transform(), part()->position() + Vector3(0, 0.1f, 0), 0.5f)
        ->OnComplete(Alive([this, part, lifted] {
            Transform* p = part();
            Transform* hand = m_hand ? m_hand->transform() : nullptr;
            if (!p || !hand) return;
            Play(m_handAnimator, "grab");
            // Keeping the world pose stops the part from jumping when it changes parent; the
            // tweens then draw it into the hand.
            p->SetParent(hand, true);
            tween::DOLocalMove(p, Vector3(0), 0.42f);
            tween::DOLocalRotate(p, m_grabAngle, 0.42f)->OnComplete(Alive([this, lifted] {
                if (!m_hand) return;
                tween::DOLocalMoveY(m_hand->transform(), 0.8f, 0.3f)->OnComplete(Alive(lifted));
            }));
        }));
}

void PartReplacementModule::PickBackGood(std::function<GameObject*()> good, const std::string& goodName) {
    m_step = WAIT_STEP;
    GameObject* g = good();
    // The log names the good part if it is missing, and the hand only when the part is there.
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
                // Turn and lift start together; the completion hangs on the lift, the longer of
                // the two.
                tween::DOLocalMoveY(m_hand->transform(), 0.8f, 0.3f)->OnComplete(Alive([this] {
                    // The step comes before the callback, so taps on the part's place already
                    // count when the script hears of it.
                    m_step = PUTIN_STEP;
                    LuaCallBack("ReadyPutIn");
                }));
            }));
        }));
}

void PartReplacementModule::MoveHandToPutIn(GameObject* box, const std::string& boxName) {
    m_step = WAIT_STEP;
    if (!box || !m_hand) return LogMissing("StartPutInShow", "object", box ? "hand" : boxName);
    Vector3 at = box->transform()->position();
    // Only x and z come from the box, while the height is fixed: a box at (0.3, 0.1, 1.2) sends
    // the hand to (0.3, 0.8, 1.2).
    tween::DOMove(m_hand->transform(), Vector3(at.x, 0.8f, at.z), 0.5f)->OnComplete(Alive([this] {
        StartCoroutine(PutInShow(), "PutInShow");
    }));
}

GameObject* PartReplacementModule::BringInHandAndBox(const std::string& handPath,
                                                     const std::string& boxPath) {
    Object* handTemplate = Template("ReadyPickUp", handPath);
    Object* boxTemplate = handTemplate ? Template("ReadyPickUp", boxPath) : nullptr;
    // Nothing has been created up to here, so a template that fails to load leaves no lone hand
    // behind.
    if (!boxTemplate) return nullptr;
    m_hand = BringInHand(handTemplate, m_handOutPosition, m_handPosition, m_handAnimator);
    GameObject* box = Copy(boxTemplate, ToolParent());
    m_chipbox = box;
    // The box starts out at x -5; sliding it into view is left to the caller.
    box->transform()->SetLocalPosition(Vector3(-5, 0, 3.2f));
    return box;
}

// The default ends at once; a subclass overrides it to lay its part in.
Routine PartReplacementModule::PutInShow() {
    co_return;
}

// The functions are taken by value because the coroutine goes on after its caller has returned,
// when references to the caller's lambdas would dangle. `laid` runs about 0.4 + 0.1 + 0.4 + 0.3 =
// 1.2 s after the start.
Routine PartReplacementModule::LayGoodIn(std::function<GameObject*()> good, std::function<GameObject*()> box,
                                         std::function<void()> beforeLay, std::function<void()> laid) {
    Play(m_handAnimator, "release");
    co_await Seconds{0.4f};
    GameObject* g = good();
    if (!g || !m_hand) co_return;
    // Moved under the module in its world pose, the part stays where it is while the hand leaves.
    g->transform()->SetParent(transform(), true);
    tween::DOLocalMoveX(m_hand->transform(), m_handOutPosition.x, 0.5f);
    co_await Seconds{0.1f};
    g = good();
    GameObject* b = box();
    if (!g || !b) co_return;
    // Runs only once both the part and its place are known to exist, so its side effects do not
    // start for a lay that is given up.
    if (beforeLay) beforeLay();
    tween::DOLocalRotate(g->transform(), Vector3(0), 0.24f);
    tween::DOMove(g->transform(), b->transform()->position(), 0.4f)->OnComplete(Alive([this, laid] {
        if (!m_hand) return;
        tween::DOLocalMoveY(m_hand->transform(), 0.8f, 0.3f)->OnComplete(Alive(laid));
    }));
}

}  // namespace client
