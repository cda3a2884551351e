// Plays named animations on a skeletal UI animation (`sgp`; when a template does not set it,
// the one on its own object, taken when the component is created).
#pragma once

#include <string>

#include "engine/core/MonoBehaviour.h"
#include "engine/ui/SkeletonGraphic.h"

namespace client {

class SkeletonUIAnimator : public engine::MonoBehaviour {
public:
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Field("sgp", &SkeletonUIAnimator::sgp).Method("PlayAnim", &SkeletonUIAnimator::PlayAnim);
    }

    SkeletonUIAnimator() = default;
    SkeletonUIAnimator(const SkeletonUIAnimator&) = default;
    ~SkeletonUIAnimator() override;

    engine::Ref<engine::SkeletonGraphic> sgp;
    // Sets `animName` on track 0, looping or not (nothing without `sgp`).
    void PlayAnim(const std::string& animName, bool loop);

protected:
    void Awake() override;
    void OnCloned(const engine::CloneMap& map) override;
};

}  // namespace client
