// The two mesh combiners, acting once on their first frame.
//
// SkinMeshCombine merges the skinned meshes below its object into one skinned mesh on its
// object, with their main textures packed into one atlas (CombineAtlas.h): one sub-mesh per
// source sub-mesh, the bones every transform below it (in hierarchy order) except itself and
// the pieces' own objects; the pieces' objects are switched off.
//
// StaticMeshCombine merges the static meshes below its object, in world space, into one mesh
// with one material (the atlas) on its object; the pieces' objects are switched off.
//
// The source meshes are left as they are: the texture coordinates are remapped in copies.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/MonoBehaviour.h"
#include "engine/render/MeshRenderer.h"
#include "stage/CombineAtlas.h"

namespace client {

// What both combiners share: the merge runs once, on the first frame or at the first call,
// and the atlas it made stays with the combiner.
class MeshCombiner : public engine::MonoBehaviour {
public:
    // Runs the merge now (Start does it once); later calls do nothing.
    void Combine();
    // The atlas of the merge (null before it, or when it packed nothing), and the rectangle
    // (normalised) of material `material` of piece `piece` in it (empty when there is none).
    engine::Texture2D* atlas() const { return m_atlas ? m_atlas->texture.get() : nullptr; }
    engine::Rect AtlasRect(int piece, int material) const {
        if (!m_atlas || piece < 0 || size_t(piece) >= m_atlas->rects.size()) return {};
        const auto& r = m_atlas->rects[size_t(piece)];
        return material >= 0 && size_t(material) < r.size() ? r[size_t(material)] : engine::Rect{};
    }

protected:
    MeshCombiner() = default;
    MeshCombiner(const MeshCombiner& o) : MonoBehaviour(o) {}
    void Start() override { Combine(); }
    virtual void Merge() = 0;
    // The pieces' textures packed into `m_atlas` (false after its error line when they do not
    // pack); `what` names the combiner in that line.
    bool PackAtlas(const std::vector<engine::Renderer*>& renderers, const std::string& what);
    // A copy of `source` with its texture coordinates in piece `index`'s rectangle of the atlas,
    // kept in `copies`; each of its sub-meshes is given to `addPart`; the piece `go` is switched off.
    template <class AddPart>
    void AddRemappedPiece(const engine::Mesh& source, size_t index, engine::GameObject* go,
                          std::vector<std::unique_ptr<engine::Mesh>>& copies, AddPart addPart) {
        copies.push_back(std::make_unique<engine::Mesh>(source));
        engine::Mesh* copy = copies.back().get();
        RemapUV(*copy, m_atlas->rects[index]);
        for (int s = 0; s < copy->subMeshCount(); ++s) addPart(copy, s);
        go->SetActive(false);
    }

    std::unique_ptr<CombineAtlas> m_atlas;

private:
    bool m_done = false;
};

class SkinMeshCombine : public MeshCombiner {
public:
    template <class M>
    static void Describe(M& m) {
        m.Method("Combine", &SkinMeshCombine::Combine)
            .Property("atlas", &SkinMeshCombine::atlas)
            .Method("GetAtlasRect", &SkinMeshCombine::AtlasRect);
    }

    SkinMeshCombine() = default;
    SkinMeshCombine(const SkinMeshCombine&) = default;
    ~SkinMeshCombine() override;

protected:
    void Merge() override;
};

class StaticMeshCombine : public MeshCombiner {
public:
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Field("shadowCastingMode", &StaticMeshCombine::shadowCastingMode)
            .Field("receiveShadows", &StaticMeshCombine::receiveShadows)
            .Method("Combine", &StaticMeshCombine::Combine);
    }

    StaticMeshCombine() = default;
    StaticMeshCombine(const StaticMeshCombine&) = default;
    ~StaticMeshCombine() override;

    engine::ShadowCastingMode shadowCastingMode = engine::ShadowCastingMode::Off;
    bool receiveShadows = false;

protected:
    void Merge() override;
};

}  // namespace client
