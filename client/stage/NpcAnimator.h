// A non-player character drawn by a skeletal animation (world variant): walks in local x, y
// to a given or a random point at `moveSpeed` (a tween of its local position), plays named
// animations on track 0, draws in front of characters higher on the screen (sorting order
// = world y x -100, truncated) and tells the scripts "OnNpcTapped" (its collider tapped) and
// "MoveStop" (a walk arrived) through `npcCallBack`.
#pragma once

#include <functional>
#include <string>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/MonoBehaviour.h"
#include "engine/physics/MouseEvents.h"
#include "engine/render/MeshRenderer.h"

namespace client {

class NpcAnimator : public engine::MonoBehaviour, public engine::IMouseEventHandler {
public:
    using Callback = std::function<void(std::string)>;

    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Field("skeletonAnimation", &NpcAnimator::skeletonAnimation)
            .Field("meshRenderer", &NpcAnimator::meshRenderer)
            .Field("moveSpeed", &NpcAnimator::moveSpeed)
            .Field("state", &NpcAnimator::state)
            .Field("movePos", &NpcAnimator::movePos)
            .Method("PlayAnim", &NpcAnimator::PlayAnim)
            .Method("Move", &NpcAnimator::Move)
            .Method("RandomMove", &NpcAnimator::RandomMove)
            .Method("UpdateOrderInLayer", &NpcAnimator::UpdateOrderInLayer);
    }

    NpcAnimator() = default;
    NpcAnimator(const NpcAnimator&) = default;
    ~NpcAnimator() override;

    engine::Ref<engine::SkeletonAnimation> skeletonAnimation;  // its own, taken on the first frame
    engine::Ref<engine::MeshRenderer> meshRenderer;            // its own, taken on the first frame
    float moveSpeed = 1;                                       // local units per second
    int state = 0;                                             // 0 idle, 1 walking
    Callback npcCallBack;
    engine::Vector3 movePos{0, 0, 0};

    // Sets `animName` on track 0, looping or not (nothing without a skeletal animation).
    void PlayAnim(const std::string& animName, bool loop);
    // Walks to (toX, toY, movePos.z) in local coordinates; ignored while walking.
    void Move(float toX, float toY);
    // Walks (linearly) to a random point of the rectangle, both ends included.
    void RandomMove(float minX, float maxX, float minY, float maxY);
    void UpdateOrderInLayer();

protected:
    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnMouseUpAsButton() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    void WalkTo(engine::Vector3 target, bool linear);
};

}  // namespace client
