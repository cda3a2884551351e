/*
 * Moves and animates a character. Both walk requests end in WalkTo, which accepts one only while
 * `state` is 0, sets it to 1 and starts a tween; the tween's completion sets it back and tells the
 * scripts. Each frame the sorting order follows the character's height, and disabling or
 * destroying the component kills the tweens on its transform.
 */
#include "stage/NpcAnimator.h"

#include <random>

#include "engine/assets/ComponentFields.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "tween/Shortcuts.h"
#include "tween/Tween.h"

namespace client {

using namespace engine;

namespace {
// A uniform draw from [lo, hi], both ends included.
float Uniform(float lo, float hi) {
    static std::mt19937 gen{std::random_device{}()};
    // A float holds whole numbers up to 2^24 exactly, so u can reach both 0 and 1; a draw of 2^23
    // gives 0.5, which for lo 2 and hi 6 returns 4.
    constexpr uint32_t kSteps = 1u << 24;
    float u = float(std::uniform_int_distribution<uint32_t>(0, kSteps)(gen)) / float(kSteps);
    return lo + (hi - lo) * u;
}
}  // namespace

NpcAnimator::~NpcAnimator() = default;

VORNIX_REGISTER_COMPONENT(NpcAnimator, .Describe<NpcAnimator>());

void NpcAnimator::Start() {
    if (!skeletonAnimation) skeletonAnimation = GetComponent<SkeletonAnimation>();
    if (!meshRenderer) meshRenderer = GetComponent<MeshRenderer>();
}

void NpcAnimator::PlayAnim(const std::string& animName, bool loop) {
    SkeletonAnimation* sa = skeletonAnimation.get();
    if (!sa || !sa->AnimationState()) return;
    sa->AnimationState()->SetAnimation(0, animName, loop);
}

void NpcAnimator::Move(float toX, float toY) {
    WalkTo(Vector3(toX, toY, movePos.z), false);
}

void NpcAnimator::RandomMove(float minX, float maxX, float minY, float maxY) {
    if (state != 0) return;
    WalkTo(Vector3(Uniform(minX, maxX), Uniform(minY, maxY), movePos.z), true);
}

void NpcAnimator::WalkTo(Vector3 target, bool linear) {
    if (state != 0) return;
    movePos = target;
    // Distance over speed gives the time: 6 units at speed 2 take 3 seconds.
    float d = glm::length(transform()->localPosition() - movePos);
    state = 1;
    // A speed of zero or less would never arrive: the walk then takes no time.
    float duration = moveSpeed > 0 ? d / moveSpeed : 0.0f;
    auto t = tween::DOLocalMove(transform(), movePos, duration);
    if (linear) t->SetEase(tween::Ease::Linear);
    // The tween's callback may run after the character is gone, so it holds a Ref and checks it
    // instead of using `this`.
    Ref<NpcAnimator> self(this);
    t->OnComplete([self] {
        NpcAnimator* n = self.get();
        if (!n) return;
        // Idle again before the call, so a script can start the next walk from inside MoveStop.
        n->state = 0;
        if (n->npcCallBack) n->npcCallBack("MoveStop");
    });
}

void NpcAnimator::OnCloned(const CloneMap& map) {
    MonoBehaviour::OnCloned(map);
    map.Remap(skeletonAnimation);
    map.Remap(meshRenderer);
}

void NpcAnimator::LateUpdate() {
    UpdateOrderInLayer();
}

void NpcAnimator::UpdateOrderInLayer() {
    MeshRenderer* r = meshRenderer.get();
    if (!r) return;
    int order = int(transform()->position().y * -100.0f);
    if (r->sortingOrder != order) r->sortingOrder = order;
}

void NpcAnimator::OnDisable() {
    tween::Kill(transform(), false);
}

void NpcAnimator::OnDestroy() {
    tween::Kill(transform(), false);
}

void NpcAnimator::OnMouseUpAsButton() {
    Debug::Log("OnNpcTapped");
    if (npcCallBack) npcCallBack("OnNpcTapped");
}

}  // namespace client
