// Skeletal 2D animation on a canvas (the UI variant of SkeletonAnimation): a graphic whose
// mesh is the posed skeleton, in canvas units times `meshScale` around the rectangle's
// pivot, textured by the skeleton's atlas page and coloured by the graphic's colour (the
// skeleton's own tint, Skeleton::color, multiplies too). Each frame it advances its
// animation state by the game time times `timeScale` and rebuilds its mesh.
#pragma once

#include <string>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/ui/Graphic.h"

namespace engine {

class SkeletonGraphic final : public Graphic {
public:
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Property("skeletonDataAsset", &SkeletonGraphic::skeletonDataAsset,
                   &SkeletonGraphic::SetSkeletonDataAsset)
            .Field("initialSkinName", &SkeletonGraphic::initialSkinName)
            .Field("startingAnimation", &SkeletonGraphic::startingAnimation)
            .Field("startingLoop", &SkeletonGraphic::startingLoop)
            .Field("timeScale", &SkeletonGraphic::timeScale)
            .Field("meshScale", &SkeletonGraphic::meshScale)
            .Property("AnimationState", [](SkeletonGraphic& g) { return g.player().sharedState(); })
            .Property("Skeleton", [](SkeletonGraphic& g) { return g.player().sharedSkeleton(); })
            .Property("valid", &SkeletonGraphic::valid)
            .Method("Step", &SkeletonGraphic::Step);
    }

    SkeletonGraphic() = default;
    SkeletonGraphic(const SkeletonGraphic& o);
    ~SkeletonGraphic() override;

    SkeletonData* skeletonDataAsset() const { return m_data.get(); }
    // Sets the data and (once awake) builds the skeleton and starts `startingAnimation`.
    void SetSkeletonDataAsset(SkeletonData* d);
    std::string initialSkinName;
    std::string startingAnimation;  // started on track 0 when the skeleton is built
    bool startingLoop = true;
    float timeScale = 1;
    float meshScale = 1;  // canvas units per skeleton unit

    Skeleton* skeleton() const { return m_player.skeleton(); }
    SkeletonAnimationState* AnimationState() const { return m_player.state(); }
    const SkeletonPlayer& player() const { return m_player; }
    bool valid() const { return m_player.valid(); }
    // Advances by `seconds` (times timeScale), poses and marks the mesh for a rebuild.
    void Step(float seconds);
    Texture* mainTexture() const override;

protected:
    void Awake() override;
    void Update() override;
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    void Initialize();
    Ref<SkeletonData> m_data;
    SkeletonPlayer m_player;
    std::vector<SkeletonVertex> m_vertices;
    std::vector<uint32_t> m_indices;
    bool m_awake = false;
};

}  // namespace engine
