// Skeletal 2D animation on scene objects. SkeletonPlayer holds what both variants share: the
// data, the posed skeleton and its animation state. SkeletonAnimation is the world variant:
// each frame it advances its state by the game time times `timeScale` (in Update), poses the
// skeleton, and writes it (in LateUpdate) into its own mesh, which the MeshFilter on its
// object holds and the MeshRenderer draws (its sorting order orders it among transparent
// objects). Skeleton units become local units times `meshScale`. The UI variant is
// SkeletonGraphic (engine/ui).
#pragma once

#include <memory>
#include <string>

#include "engine/anim/Skeleton.h"
#include "engine/core/MonoBehaviour.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class SkeletonPlayer {
public:
    SkeletonPlayer() = default;
    SkeletonPlayer(const SkeletonPlayer&) {}  // copies start unposed; the owner initialises them

    // Builds the skeleton and the state for `data` (none: both go), sets the skin (when not
    // empty) and starts `animation` on track 0 (when not empty). `owner` names the object in
    // warnings.
    void Initialize(SkeletonData* data, const std::string& skin, const std::string& animation, bool loop,
                    const std::string& owner);
    // Advances the state by `seconds` and poses the skeleton.
    void Step(float seconds);
    bool valid() const { return m_skeleton && m_state && m_data; }
    SkeletonData* data() const { return m_data.get(); }
    Skeleton* skeleton() const { return valid() ? m_skeleton.get() : nullptr; }
    SkeletonAnimationState* state() const { return valid() ? m_state.get() : nullptr; }
    // The same, shared (the scripts hold them so); none while there is no skeleton.
    std::shared_ptr<Skeleton> sharedSkeleton() const { return valid() ? m_skeleton : nullptr; }
    std::shared_ptr<SkeletonAnimationState> sharedState() const { return valid() ? m_state : nullptr; }

private:
    Ref<SkeletonData> m_data;
    std::shared_ptr<Skeleton> m_skeleton;
    std::shared_ptr<SkeletonAnimationState> m_state;
};

class SkeletonAnimation final : public MonoBehaviour {
public:
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Property("skeletonDataAsset", &SkeletonAnimation::skeletonDataAsset,
                   &SkeletonAnimation::SetSkeletonDataAsset)
            .Field("initialSkinName", &SkeletonAnimation::initialSkinName)
            .Field("AnimationName", &SkeletonAnimation::animationName)
            .Field("loop", &SkeletonAnimation::loop)
            .Field("timeScale", &SkeletonAnimation::timeScale)
            .Field("meshScale", &SkeletonAnimation::meshScale)
            .Property("AnimationState", [](SkeletonAnimation& a) { return a.player().sharedState(); })
            .Property("Skeleton", [](SkeletonAnimation& a) { return a.player().sharedSkeleton(); })
            .Property("valid", &SkeletonAnimation::valid)
            .Method("Step", &SkeletonAnimation::Step)
            .Method("UpdateMesh", &SkeletonAnimation::UpdateMesh);
    }

    SkeletonAnimation() = default;
    SkeletonAnimation(const SkeletonAnimation& o);
    ~SkeletonAnimation() override;

    SkeletonData* skeletonDataAsset() const { return m_data.get(); }
    // Sets the data and (once awake) builds the skeleton and starts `animationName`.
    void SetSkeletonDataAsset(SkeletonData* d);
    std::string initialSkinName;
    std::string animationName;  // started on track 0 when the skeleton is built
    bool loop = true;
    float timeScale = 1;
    float meshScale = 0.01f;  // local units per skeleton unit

    Skeleton* skeleton() const { return m_player.skeleton(); }
    SkeletonAnimationState* AnimationState() const { return m_player.state(); }
    const SkeletonPlayer& player() const { return m_player; }
    bool valid() const { return m_player.valid(); }
    // Advances by `seconds` and poses (what Update does with the frame's time).
    void Step(float seconds) { m_player.Step(seconds * timeScale); }
    // Writes the pose into the mesh now (LateUpdate does it each frame).
    void UpdateMesh();
    Mesh* mesh() const { return m_mesh.get(); }

protected:
    void Awake() override;
    void Update() override;
    void LateUpdate() override;

private:
    void Initialize();
    Ref<SkeletonData> m_data;
    SkeletonPlayer m_player;
    std::unique_ptr<Mesh> m_mesh;
    std::unique_ptr<Material> m_material;
    std::vector<SkeletonVertex> m_vertices;
    std::vector<uint32_t> m_indices;
    bool m_awake = false;
};

}  // namespace engine
