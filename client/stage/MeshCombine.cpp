/*
 * Merges the pieces below an object into one mesh drawn with one atlas material. Combine runs the
 * subclass's Merge at most once. Both versions gather the child pieces, pack their textures
 * through PackAtlas, remap each piece by its index in the packed list and put the result on the
 * object itself. The skinned version also builds a bone list, while the static one places pieces
 * by their matrices.
 */
#include "stage/MeshCombine.h"

#include <set>

#include "engine/assets/ComponentFields.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "lua/BindClass.h"

namespace client {

using namespace engine;

SkinMeshCombine::~SkinMeshCombine() = default;
StaticMeshCombine::~StaticMeshCombine() = default;

VORNIX_REGISTER_COMPONENT(SkinMeshCombine);
VORNIX_REGISTER_COMPONENT(StaticMeshCombine, .Describe<StaticMeshCombine>());
VORNIX_LUA_CLASS("stage", SkinMeshCombine, MonoBehaviour);
VORNIX_LUA_CLASS("stage", StaticMeshCombine, MonoBehaviour);

namespace {
// Every transform on `t` and below, the object first, depth first.
void Collect(Transform* t, std::vector<Transform*>& out) {
    // Inactive objects are included, since nothing is filtered here.
    out.push_back(t);
    for (Transform* c : t->children()) Collect(c, out);
}
}  // namespace

void MeshCombiner::Combine() {
    if (m_done) return;
    // Set before the work, so a merge that gives up is not tried again and a nested call returns
    // at once.
    m_done = true;
    Merge();
}

bool MeshCombiner::PackAtlas(const std::vector<Renderer*>& renderers, const std::string& what) {
    // The member owns the atlas texture and material. The combined renderer is given a bare
    // pointer to the material, so the atlas must last as long as that renderer draws with it.
    m_atlas = PackRendererTextures(renderers, gameObject()->name(), what);
    return m_atlas != nullptr;
}

void SkinMeshCombine::Merge() {
    std::vector<SkinnedMeshRenderer*> renderers;
    // Renderers on the object itself are skipped, because that is where the merged one goes.
    for (auto* r : gameObject()->GetComponentsInChildren<SkinnedMeshRenderer>())
        if (r->gameObject() != gameObject() && r->sharedMesh()) renderers.push_back(r);
    if (renderers.empty()) return;
    std::vector<Transform*> all;
    Collect(transform(), all);
    // Packing comes before the component is added, so a failure leaves the object unchanged.
    if (!PackAtlas(std::vector<Renderer*>(renderers.begin(), renderers.end()), "SkinMeshCombine")) return;

    // Pieces are told from bones by name: children Body (a piece), Hips and Spine give the bones
    // Hips and Spine. A bone must therefore not share its name with a piece.
    std::set<std::string> pieceNames;
    for (auto* r : renderers) pieceNames.insert(r->gameObject()->name());
    std::vector<Transform*> bones;
    for (Transform* t : all)
        if (t != transform() && !pieceNames.count(t->gameObject()->name())) bones.push_back(t);

    // Declared outside the loop because the parts hold bare mesh pointers that are read only when
    // everything is combined.
    std::vector<std::unique_ptr<Mesh>> copies;
    std::vector<SkinnedCombineInstance> parts;
    // The index is the one the renderers were packed under, which is how a piece finds its own
    // rectangles.
    for (size_t i = 0; i < renderers.size(); ++i)
        AddRemappedPiece(*renderers[i]->sharedMesh(), i, renderers[i]->gameObject(), copies,
                         [&](Mesh* m, int s) {
                             parts.push_back({m, s, renderers[i]->bones()});
                         });
    auto mesh = std::make_unique<Mesh>(gameObject()->name() + " combined");
    CombineSkinnedMeshes(parts, bones, transform()->localToWorldMatrix(), *mesh);
    auto* target = gameObject()->AddComponent<SkinnedMeshRenderer>();
    target->SetSharedMaterial(m_atlas->material.get());
    target->SetOwnMesh(std::move(mesh));
    target->SetBones(bones);
}

void StaticMeshCombine::Merge() {
    std::vector<MeshFilter*> filters;
    std::vector<Renderer*> renderers;
    for (auto* f : gameObject()->GetComponentsInChildren<MeshFilter>())
        if (f->gameObject() != gameObject()) filters.push_back(f);
    for (auto* r : gameObject()->GetComponentsInChildren<MeshRenderer>())
        if (r->gameObject() != gameObject()) renderers.push_back(r);
    if (filters.empty()) return;
    // The two lists come from separate searches and are paired by position, so each child piece
    // needs both a filter and a renderer; entry i of both is taken as the same piece.
    if (filters.size() != renderers.size()) {
        Debug::LogError("StaticMeshCombine on '" + gameObject()->name() + "': " +
                        std::to_string(filters.size()) + " meshes but " + std::to_string(renderers.size()) +
                        " renderers; each piece needs one of each, nothing is combined");
        return;
    }
    auto* renderer = GetComponent<MeshRenderer>();
    // Components already on the object are reused, and only a missing one is added.
    if (!renderer) renderer = gameObject()->AddComponent<MeshRenderer>();
    renderer->shadowCastingMode = shadowCastingMode;
    renderer->receiveShadows = receiveShadows;
    auto* filter = GetComponent<MeshFilter>();
    if (!filter) filter = gameObject()->AddComponent<MeshFilter>();
    // Failure returns before a material or a mesh is assigned.
    if (!PackAtlas(renderers, "StaticMeshCombine")) return;
    renderer->SetSharedMaterial(m_atlas->material.get());

    std::vector<std::unique_ptr<Mesh>> copies;
    std::vector<Mesh::CombineInstance> parts;
    for (size_t i = 0; i < filters.size(); ++i) {
        Mesh* src = filters[i]->sharedMesh();
        // A filter without a mesh is skipped but keeps its index, so the pieces after it still
        // match their rectangles in the atlas.
        if (!src) continue;
        AddRemappedPiece(*src, i, filters[i]->gameObject(), copies, [&](Mesh* m, int s) {
            parts.push_back({m, s, filters[i]->transform()->localToWorldMatrix()});
        });
    }
    Mesh* out = filter->mesh();
    out->SetName(gameObject()->name() + " combined");
    out->CombineMeshes(parts, true, true);
}

}  // namespace client
