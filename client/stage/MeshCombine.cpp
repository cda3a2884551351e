#include "stage/MeshCombine.h"

#include <set>

#include "engine/assets/ComponentFields.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace client {

using namespace engine;

SkinMeshCombine::~SkinMeshCombine() = default;
StaticMeshCombine::~StaticMeshCombine() = default;

VORNIX_REGISTER_COMPONENT(SkinMeshCombine);
VORNIX_REGISTER_COMPONENT(StaticMeshCombine, .Describe<StaticMeshCombine>());

namespace {
// Every transform on `t` and below, the object first, depth first.
void Collect(Transform* t, std::vector<Transform*>& out) {
    out.push_back(t);
    for (Transform* c : t->children()) Collect(c, out);
}
}  // namespace

void SkinMeshCombine::Combine() {
    if (m_done) return;
    m_done = true;
    std::vector<SkinnedMeshRenderer*> renderers;
    for (auto* r : gameObject()->GetComponentsInChildren<SkinnedMeshRenderer>())
        if (r->gameObject() != gameObject() && r->sharedMesh()) renderers.push_back(r);
    if (renderers.empty()) return;
    std::vector<Transform*> all;
    Collect(transform(), all);
    m_atlas = PackRendererTextures(std::vector<Renderer*>(renderers.begin(), renderers.end()), gameObject()->name(),
                                   "SkinMeshCombine");
    if (!m_atlas) return;

    std::set<std::string> pieceNames;
    for (auto* r : renderers) pieceNames.insert(r->gameObject()->name());
    std::vector<Transform*> bones;
    for (Transform* t : all)
        if (t != transform() && !pieceNames.count(t->gameObject()->name())) bones.push_back(t);

    std::vector<std::unique_ptr<Mesh>> copies;
    std::vector<SkinnedCombineInstance> parts;
    for (size_t i = 0; i < renderers.size(); ++i) {
        copies.push_back(std::make_unique<Mesh>(*renderers[i]->sharedMesh()));
        RemapUV(*copies.back(), m_atlas->rects[i]);
        for (int s = 0; s < copies.back()->subMeshCount(); ++s)
            parts.push_back({copies.back().get(), s, renderers[i]->bones()});
        renderers[i]->gameObject()->SetActive(false);
    }
    auto mesh = std::make_unique<Mesh>(gameObject()->name() + " combined");
    CombineSkinnedMeshes(parts, bones, transform()->localToWorldMatrix(), *mesh);
    auto* target = gameObject()->AddComponent<SkinnedMeshRenderer>();
    target->SetSharedMaterial(m_atlas->material.get());
    target->SetOwnMesh(std::move(mesh));
    target->SetBones(bones);
}

void StaticMeshCombine::Combine() {
    if (m_done) return;
    m_done = true;
    std::vector<MeshFilter*> filters;
    std::vector<Renderer*> renderers;
    for (auto* f : gameObject()->GetComponentsInChildren<MeshFilter>())
        if (f->gameObject() != gameObject()) filters.push_back(f);
    for (auto* r : gameObject()->GetComponentsInChildren<MeshRenderer>())
        if (r->gameObject() != gameObject()) renderers.push_back(r);
    if (filters.empty()) return;
    if (filters.size() != renderers.size()) {
        Debug::LogError("StaticMeshCombine on '" + gameObject()->name() + "': " + std::to_string(filters.size()) +
                        " meshes but " + std::to_string(renderers.size()) +
                        " renderers; each piece needs one of each, nothing is combined");
        return;
    }
    auto* renderer = GetComponent<MeshRenderer>();
    if (!renderer) renderer = gameObject()->AddComponent<MeshRenderer>();
    renderer->shadowCastingMode = shadowCastingMode;
    renderer->receiveShadows = receiveShadows;
    auto* filter = GetComponent<MeshFilter>();
    if (!filter) filter = gameObject()->AddComponent<MeshFilter>();
    m_atlas = PackRendererTextures(renderers, gameObject()->name(), "StaticMeshCombine");
    if (!m_atlas) return;
    renderer->SetSharedMaterial(m_atlas->material.get());

    std::vector<std::unique_ptr<Mesh>> copies;
    std::vector<Mesh::CombineInstance> parts;
    for (size_t i = 0; i < filters.size(); ++i) {
        Mesh* src = filters[i]->sharedMesh();
        if (!src) continue;
        copies.push_back(std::make_unique<Mesh>(*src));
        RemapUV(*copies.back(), m_atlas->rects[i]);
        for (int s = 0; s < copies.back()->subMeshCount(); ++s)
            parts.push_back({copies.back().get(), s, filters[i]->transform()->localToWorldMatrix()});
        filters[i]->gameObject()->SetActive(false);
    }
    Mesh* out = filter->mesh();
    out->SetName(gameObject()->name() + " combined");
    out->CombineMeshes(parts, true, true);
}

}  // namespace client
