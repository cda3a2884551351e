/*
 * Gathers the mesh renderers under a root, groups their sub-meshes by material and merges each
 * group into one mesh in the root's space. Combine first notes which index range of which group
 * each sub-mesh will take, then builds the meshes in group order, so a group's number is also its
 * index in batch->meshes. The renderers receive their parts last, and these parts keep the shared
 * batch alive.
 */
#include "engine/render/StaticBatching.h"

#include <functional>

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

StaticBatch::StaticBatch() = default;
StaticBatch::~StaticBatch() = default;

namespace {

// Whole triangles whose indices all name vertices of the mesh.
bool WholeTriangles(const Mesh& m) {
    for (int s = 0; s < m.subMeshCount(); ++s) {
        const auto& tris = m.GetTriangles(s);
        if (tris.size() % 3) return false;
        for (int i : tris)
            if (i < 0 || i >= m.vertexCount()) return false;
    }
    return true;
}

void Collect(GameObject* go, std::vector<MeshRenderer*>& out) {
    // An inactive object ends the walk here, as nothing below it can be active in the hierarchy.
    if (!go->activeInHierarchy()) return;
    if (auto* r = go->GetComponent<MeshRenderer>(); r && r->enabled() && !r->staticBatch()) out.push_back(r);
    // Parents come before their children; this order becomes the order of the pieces inside each
    // combined mesh.
    for (Transform* c : go->transform()->children()) Collect(c->gameObject(), out);
}

}  // namespace

int StaticBatchingUtility::Combine(GameObject* root) {
    if (!root) return 0;
    std::vector<MeshRenderer*> found;
    Collect(root, found);
    const Matrix4x4 toRoot = glm::inverse(root->transform()->localToWorldMatrix());
    auto batch = std::make_shared<StaticBatch>();
    batch->root = root->transform();
    struct Group {
        const Material* material;
        std::vector<Mesh::CombineInstance> parts;
        uint32_t indices = 0;
    };
    std::vector<Group> groups;
    std::vector<std::pair<MeshRenderer*, std::shared_ptr<StaticBatchPart>>> pieces;
    for (MeshRenderer* r : found) {
        auto* filter = r->GetComponent<MeshFilter>();
        const Mesh* mesh = filter ? filter->sharedMesh() : nullptr;
        if (!mesh || mesh->vertices.empty() || mesh->subMeshCount() == 0 || !WholeTriangles(*mesh)) continue;
        size_t materials = r->sharedMaterialCount();
        bool all = materials > 0;
        // Sub-meshes beyond the material list use its last entry: with 2 materials, sub-meshes 0,
        // 1, 2 take 0, 1, 1. Testing `all` first keeps materials - 1 from wrapping when there are
        // none.
        for (size_t s = 0; all && s < size_t(mesh->subMeshCount()); ++s)
            all = r->sharedMaterialAt(std::min(s, materials - 1)) != nullptr;
        if (!all) continue;
        auto part = std::make_shared<StaticBatchPart>();
        part->batch = batch;
        part->mesh = mesh->id();
        part->meshVersion = mesh->version();
        part->toRoot = toRoot * r->transform()->localToWorldMatrix();
        for (int s = 0; s < mesh->subMeshCount(); ++s) {
            const Material* mat = r->sharedMaterialAt(std::min(size_t(s), materials - 1));
            size_t g = 0;
            while (g < groups.size() && groups[g].material != mat) ++g;
            if (g == groups.size()) groups.push_back({mat, {}, 0});
            uint32_t count = uint32_t(mesh->GetTriangles(s).size());
            // The range starts where the group ends so far: pieces of 36 and 12 indices get first
            // 0 and 36, and the next one 48. This must stay in step with the order of
            // groups[g].parts.
            part->subMeshes.push_back({uint32_t(g), groups[g].indices, count, mat});
            groups[g].parts.push_back({mesh, s, part->toRoot});
            groups[g].indices += count;
        }
        pieces.emplace_back(r, std::move(part));
    }
    if (pieces.empty()) return 0;
    for (Group& g : groups) {
        auto mesh = std::make_unique<Mesh>("Combined Mesh (root: " + root->name() + ")");
        mesh->CombineMeshes(g.parts, true, true);
        batch->meshes.push_back(std::move(mesh));
    }
    for (auto& [r, part] : pieces) r->m_batch = std::move(part);
    return int(pieces.size());
}

}  // namespace engine
