// Renderers: the materials an object is drawn with. MeshRenderer draws the MeshFilter's
// mesh, one material per sub-mesh.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

enum class ShadowCastingMode { Off = 0, On = 1, TwoSided = 2, ShadowsOnly = 3 };
inline constexpr std::pair<const char*, ShadowCastingMode> kShadowCastingModeNames[] = {
    {"Off", ShadowCastingMode::Off},
    {"On", ShadowCastingMode::On},
    {"TwoSided", ShadowCastingMode::TwoSided},
    {"ShadowsOnly", ShadowCastingMode::ShadowsOnly}};

class Renderer : public Behaviour {
public:
    Renderer() = default;
    Renderer(const Renderer& o) : Behaviour(o), m_shared(o.m_shared) {}
    ~Renderer() override;

    // The materials as given (assets, shared with other objects).
    std::vector<Material*> sharedMaterials() const;
    void SetSharedMaterials(const std::vector<Material*>& materials);
    Material* sharedMaterial() const { return m_shared.empty() ? nullptr : m_shared[0].get(); }
    size_t sharedMaterialCount() const { return m_shared.size(); }
    Material* sharedMaterialAt(size_t i) const { return i < m_shared.size() ? m_shared[i].get() : nullptr; }
    void SetSharedMaterial(Material* m);
    // This renderer's own copies of its materials, made on first use (changing them
    // changes no other object); they replace the shared ones.
    std::vector<Material*> materials();
    Material* material();
    void SetMaterial(Material* m) { SetSharedMaterial(m); }

    int sortingOrder = 0;
    // Whether the renderer casts into the shadow map (ShadowsOnly: casts, is not drawn) and
    // whether lit materials on it receive the shadow.
    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
    bool receiveShadows = true;
    // World-space bounds of what is drawn.
    virtual Bounds bounds() const { return {}; }

protected:
    void OnActiveEnabled(bool on, bool objectDeactivated) override;  // registers (RenderRegistry.h)

private:
    std::vector<Ref<Material>> m_shared;
    std::vector<std::unique_ptr<Material>> m_own;
};

struct StaticBatchPart;

class MeshRenderer : public Renderer {
public:
    MeshRenderer() = default;
    MeshRenderer(const MeshRenderer& o) : Renderer(o) {}  // a copy is in no batch
    ~MeshRenderer() override;
    Bounds bounds() const override;
    // The static batch this renderer was combined into (engine/render/StaticBatching.h), or null.
    const StaticBatchPart* staticBatch() const { return m_batch.get(); }

private:
    friend class StaticBatchingUtility;
    std::shared_ptr<const StaticBatchPart> m_batch;
};

}  // namespace engine
