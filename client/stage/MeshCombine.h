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

#include "engine/core/MonoBehaviour.h"
#include "engine/render/MeshRenderer.h"
#include "stage/CombineAtlas.h"

namespace client {

class SkinMeshCombine : public engine::MonoBehaviour {
public:
    SkinMeshCombine() = default;
    SkinMeshCombine(const SkinMeshCombine& o) : MonoBehaviour(o) {}
    ~SkinMeshCombine() override;
    // Runs the merge now (Start does it once).
    void Combine();

protected:
    void Start() override { Combine(); }

private:
    std::unique_ptr<CombineAtlas> m_atlas;
    bool m_done = false;
};

class StaticMeshCombine : public engine::MonoBehaviour {
public:
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Field("shadowCastingMode", &StaticMeshCombine::shadowCastingMode)
            .Field("receiveShadows", &StaticMeshCombine::receiveShadows);
    }

    StaticMeshCombine() = default;
    StaticMeshCombine(const StaticMeshCombine& o)
        : MonoBehaviour(o), shadowCastingMode(o.shadowCastingMode), receiveShadows(o.receiveShadows) {}
    ~StaticMeshCombine() override;

    engine::ShadowCastingMode shadowCastingMode = engine::ShadowCastingMode::Off;
    bool receiveShadows = false;
    void Combine();

protected:
    void Start() override { Combine(); }

private:
    std::unique_ptr<CombineAtlas> m_atlas;
    bool m_done = false;
};

}  // namespace client
