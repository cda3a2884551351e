// Skinned meshes: a mesh whose vertices follow bones (transforms) by up to four weights each.
// The renderer skins on the CPU into a world-space mesh of its own (skinnedMesh(); normals
// too), each frame it is drawn or when asked (UpdateSkin, BakeMesh); its bounds follow. A
// vertex's world position is sum_i w_i * bones[b_i].localToWorld * bindposes[b_i] * v. A
// missing bone (destroyed, or an index past the bones) and a mesh without weights follow
// the renderer's own object.
#pragma once

#include <memory>
#include <vector>

#include "engine/render/MeshRenderer.h"

namespace engine {

class SkinnedMeshRenderer : public Renderer {
public:
    template <class M>
    static void Describe(M& m) {
        m.Property("bones", &SkinnedMeshRenderer::bones, &SkinnedMeshRenderer::SetBones)
            .Property("rootBone", &SkinnedMeshRenderer::rootBone, &SkinnedMeshRenderer::SetRootBone)
            .Field("sortingOrder", &SkinnedMeshRenderer::sortingOrder)
            .Property(
                "vertexCount",
                [](SkinnedMeshRenderer& r) { return r.sharedMesh() ? r.sharedMesh()->vertexCount() : 0; })
            .Property(
                "subMeshCount",
                [](SkinnedMeshRenderer& r) { return r.sharedMesh() ? r.sharedMesh()->subMeshCount() : 0; })
            .Property("materialCount", [](SkinnedMeshRenderer& r) { return int(r.sharedMaterials().size()); })
            .Method("UpdateSkin", &SkinnedMeshRenderer::UpdateSkin)
            // The world position of vertex i of the last skinning (UpdateSkin); (0, 0, 0) past the end.
            .Method("GetSkinnedVertex", [](SkinnedMeshRenderer& r, int i) {
                const auto& v = r.skinnedMesh().vertices;
                return i >= 0 && size_t(i) < v.size() ? v[size_t(i)] : Vector3(0);
            });
    }

    SkinnedMeshRenderer() = default;
    SkinnedMeshRenderer(const SkinnedMeshRenderer& o);
    ~SkinnedMeshRenderer() override;

    // The mesh as given (an asset, shared with other objects).
    Mesh* sharedMesh() const { return m_shared.get(); }
    void SetSharedMesh(Mesh* m) { m_shared = m; }
    // A mesh this renderer owns (a combined one, say); it becomes the shared mesh.
    Mesh* SetOwnMesh(std::unique_ptr<Mesh> m);
    // This renderer's own copy of the shared mesh, made on first use (changing it changes no
    // other object); it becomes the shared mesh too.
    Mesh* mesh();
    std::vector<Transform*> bones() const;
    void SetBones(const std::vector<Transform*>& bones);
    Transform* rootBone() const { return m_rootBone.get(); }
    void SetRootBone(Transform* t) { m_rootBone = t; }

    // Skins the shared mesh into skinnedMesh() now.
    void UpdateSkin();
    // The skinned mesh in world space (empty before the first UpdateSkin).
    const Mesh& skinnedMesh() const { return *m_skinned; }
    // The current pose into `out`, in world space.
    void BakeMesh(Mesh& out);
    Bounds bounds() const override { return m_skinned->bounds(); }

    // One skinning matrix per bone (bone world x bind pose); `fallback` for missing bones.
    void SkinMatrices(std::vector<Matrix4x4>& out) const;
    // The skinning loop: positions (and normals when both are given) of `src` through the
    // matrices into `outPos` / `outNrm` (one per vertex). Vertices with a bone index past
    // the matrices take `fallback`.
    static void Skin(const Mesh& src, const std::vector<Matrix4x4>& matrices, const Matrix4x4& fallback,
                     Vector3* outPos, Vector3* outNrm);

protected:
    void OnCloned(const CloneMap& map) override;

private:
    Ref<Mesh> m_shared;
    std::unique_ptr<Mesh> m_own;
    std::vector<Ref<Transform>> m_bones;
    Ref<Transform> m_rootBone;
    std::unique_ptr<Mesh> m_skinned = std::make_unique<Mesh>();
    std::vector<Matrix4x4> m_matrices;  // scratch
    const Mesh* m_from = nullptr;       // what m_skinned's layout was copied from (never dereferenced)
    uint32_t m_fromVersion = 0;
};

// One piece of a skinned combine: a sub-mesh of a mesh, and for each of the mesh's bones
// the transform it is bound to in the result (null: none; its weights go to the others).
struct SkinnedCombineInstance {
    const Mesh* mesh = nullptr;
    int subMeshIndex = 0;
    std::vector<Transform*> bones;
};

// Combines the pieces into `out`, one sub-mesh each, vertices as they are (no transforms),
// with the bone weights re-indexed into `targetBones`. A weight on a bone that is not in the
// targets is dropped and the vertex's other weights are scaled back to a sum of 1 (a vertex
// left with none follows target bone 0). Each target bone's bind pose comes from the first
// piece that binds it, else it is the bone's current inverse placement times `meshToWorld`.
void CombineSkinnedMeshes(const std::vector<SkinnedCombineInstance>& parts,
                          const std::vector<Transform*>& targetBones, const Matrix4x4& meshToWorld,
                          Mesh& out);

}  // namespace engine
