/*
 * Marks the render registry changed when a mesh filter or renderer is switched on or off or
 * destroyed, and hands out meshes and materials as shared assets or private copies. A private copy
 * is made on first request and takes the shared one's place, so later shared reads return it too.
 * Bounds come from the filter's current shared mesh and follow such a swap.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/StaticBatching.h"

namespace engine {

MeshFilter::~MeshFilter() {
    RenderRegistry::Changed();
}

void MeshFilter::OnActiveEnabled(bool on, bool objectDeactivated) {
    RenderRegistry::Changed();
    Component::OnActiveEnabled(on, objectDeactivated);
}

Mesh* MeshFilter::mesh() {
    Mesh* shared = m_shared.get();
    // The copy is reused only while it is still the current mesh; after SetSharedMesh with another
    // one, a new copy is made.
    if (m_own && shared == m_own.get()) return shared;
    m_own = shared ? std::make_unique<Mesh>(*shared) : std::make_unique<Mesh>();
    if (shared) m_own->SetName(shared->name() + " Instance");
    m_shared = m_own.get();
    return m_own.get();
}

Renderer::~Renderer() {
    RenderRegistry::Changed();
}

void Renderer::OnActiveEnabled(bool on, bool objectDeactivated) {
    RenderRegistry::Changed();
    Behaviour::OnActiveEnabled(on, objectDeactivated);
}

std::vector<Material*> Renderer::sharedMaterials() const {
    std::vector<Material*> out;
    for (auto& m : m_shared) out.push_back(m.get());
    return out;
}

void Renderer::SetSharedMaterials(const std::vector<Material*>& materials) {
    m_shared.clear();
    for (Material* m : materials) m_shared.emplace_back(m);
}

void Renderer::SetSharedMaterial(Material* m) {
    if (m_shared.empty())
        m_shared.emplace_back(m);
    else
        m_shared[0] = m;
}

std::vector<Material*> Renderer::materials() {
    std::vector<Material*> out;
    for (size_t i = 0; i < m_shared.size(); ++i) {
        Material* cur = m_shared[i].get();
        bool own = false;
        // Ownership is judged by pointer, so one material set in two slots ends up as two separate
        // copies.
        for (auto& o : m_own) own = own || o.get() == cur;
        if (!own && cur) {
            auto copy = std::make_unique<Material>(*cur);
            copy->SetName(cur->name() + " (Instance)");
            m_shared[i] = copy.get();
            cur = copy.get();
            m_own.push_back(std::move(copy));
        }
        out.push_back(cur);
    }
    return out;
}

Material* Renderer::material() {
    if (m_shared.empty()) return nullptr;
    // This makes every slot private, not just the first.
    return materials()[0];
}

MeshRenderer::~MeshRenderer() = default;

Bounds MeshRenderer::bounds() const {
    auto* mf = GetComponent<MeshFilter>();
    Mesh* m = mf ? mf->sharedMesh() : nullptr;
    if (!m || m->vertices.empty()) return Bounds(transform()->position(), Vector3(0));
    const Matrix4x4& w = transform()->localToWorldMatrix();
    // Starts at the first vertex because a default box would include the world origin: x values 5
    // and 7 must give 5 to 7, not 0 to 7.
    Bounds b(Vector3(w * Vector4(m->vertices[0], 1)), Vector3(0));
    for (auto& v : m->vertices) b.Encapsulate(Vector3(w * Vector4(v, 1)));
    return b;
}

}  // namespace engine
