/*
 * Plays animations by name on a skeletal UI graphic held through one reference, which Awake fills
 * when it is unset and cloning remaps.
 */
#include "stage/SkeletonUIAnimator.h"

#include "engine/assets/ComponentFields.h"
#include "lua/BindClass.h"

namespace client {

using namespace engine;

SkeletonUIAnimator::~SkeletonUIAnimator() = default;

VORNIX_REGISTER_COMPONENT(SkeletonUIAnimator, .Describe<SkeletonUIAnimator>());
VORNIX_LUA_CLASS("stage", SkeletonUIAnimator, MonoBehaviour);

void SkeletonUIAnimator::Awake() {
    if (!sgp) sgp = GetComponent<SkeletonGraphic>();
}

void SkeletonUIAnimator::OnCloned(const CloneMap& map) {
    MonoBehaviour::OnCloned(map);
    // The copied reference still names the source's graphic until it is remapped.
    map.Remap(sgp);
}

void SkeletonUIAnimator::PlayAnim(const std::string& animName, bool loop) {
    SkeletonGraphic* g = sgp.get();
    if (!g || !g->AnimationState()) return;
    g->AnimationState()->SetAnimation(0, animName, loop);
}

}  // namespace client
