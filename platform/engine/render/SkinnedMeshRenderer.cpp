#include "engine/render/SkinnedMeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/GameObject.h"

namespace engine {

SkinnedMeshRenderer::SkinnedMeshRenderer(const SkinnedMeshRenderer& o)
    : Renderer(o), m_shared(o.m_shared), m_bones(o.m_bones), m_rootBone(o.m_rootBone) {
    if (o.m_own && o.m_shared.get() == o.m_own.get()) {
        m_own = std::make_unique<Mesh>(*o.m_own);
        m_shared = m_own.get();
    }
}

SkinnedMeshRenderer::~SkinnedMeshRenderer() = default;

void SkinnedMeshRenderer::OnCloned(const CloneMap& map) {
    Renderer::OnCloned(map);
    for (auto& b : m_bones) map.Remap(b);
    map.Remap(m_rootBone);
}

Mesh* SkinnedMeshRenderer::SetOwnMesh(std::unique_ptr<Mesh> m) {
    m_own = std::move(m);
    m_shared = m_own.get();
    return m_own.get();
}

std::vector<Transform*> SkinnedMeshRenderer::bones() const {
    std::vector<Transform*> out;
    out.reserve(m_bones.size());
    for (auto& b : m_bones) out.push_back(b.get());
    return out;
}

void SkinnedMeshRenderer::SetBones(const std::vector<Transform*>& bones) {
    m_bones.assign(bones.begin(), bones.end());
}

void SkinnedMeshRenderer::SkinMatrices(std::vector<Matrix4x4>& out) const {
    const Mesh* mesh = m_shared.get();
    const Matrix4x4& own = transform()->localToWorldMatrix();
    size_t n = mesh ? mesh->bindposes.size() : 0;
    out.resize(n);
    for (size_t i = 0; i < n; ++i) {
        Transform* b = i < m_bones.size() ? m_bones[i].get() : nullptr;
        out[i] = b ? b->localToWorldMatrix() * mesh->bindposes[i] : own;
    }
}

void SkinnedMeshRenderer::Skin(const Mesh& src, const std::vector<Matrix4x4>& matrices, const Matrix4x4& fallback,
                               Vector3* outPos, Vector3* outNrm) {
    const size_t n = src.vertices.size();
    const bool normals = outNrm && src.normals.size() == n;
    const BoneWeight* weights = src.boneWeights.size() == n ? src.boneWeights.data() : nullptr;
    const Matrix4x4* mats = matrices.data();
    const int count = int(matrices.size());
    for (size_t v = 0; v < n; ++v) {
        Vector4 c0, c1, c2, c3;
        if (!weights) {
            c0 = fallback[0], c1 = fallback[1], c2 = fallback[2], c3 = fallback[3];
        } else {
            const BoneWeight& w = weights[v];
            c0 = c1 = c2 = c3 = Vector4(0);
            for (int k = 0; k < 4; ++k) {
                int b = w.boneIndex[k];
                const Matrix4x4& m = unsigned(b) < unsigned(count) ? mats[b] : fallback;
                float f = w.weight[k];
                c0 += m[0] * f, c1 += m[1] * f, c2 += m[2] * f, c3 += m[3] * f;
            }
        }
        const Vector3 p = src.vertices[v];
        outPos[v] = Vector3(c0 * p.x + c1 * p.y + c2 * p.z + c3);
        if (normals) {
            const Vector3 q = src.normals[v];
            Vector3 r = Vector3(c0 * q.x + c1 * q.y + c2 * q.z);
            float l2 = glm::dot(r, r);
            outNrm[v] = l2 > 1e-20f ? r / std::sqrt(l2) : q;
        }
    }
}

void SkinnedMeshRenderer::BakeMesh(Mesh& out) {
    const Mesh* src = m_shared.get();
    if (!src) {
        out.Clear();
        return;
    }
    SkinMatrices(m_matrices);
    out.vertices.resize(src->vertices.size());
    out.normals.resize(src->normals.size() == src->vertices.size() ? src->vertices.size() : 0);
    Transform* root = m_rootBone.get();
    const Matrix4x4& fallback = (root ? root : transform())->localToWorldMatrix();
    Skin(*src, m_matrices, fallback, out.vertices.data(), out.normals.empty() ? nullptr : out.normals.data());
    if (out.uv.size() != src->uv.size() || out.subMeshCount() != src->subMeshCount() || out.colors.size() != src->colors.size()) {
        out.uv = src->uv;
        out.colors = src->colors;
        out.SetSubMeshCount(src->subMeshCount());
        for (int s = 0; s < src->subMeshCount(); ++s) out.SetTriangles(src->GetTriangles(s), s);
    }
    out.RecalculateBounds();
    out.MarkChanged();
}

void SkinnedMeshRenderer::UpdateSkin() {
    // Another source mesh, or a changed one: the layout is copied again.
    const Mesh* src = m_shared.get();
    if (src != m_from || (src && src->version() != m_fromVersion)) {
        m_skinned->Clear();
        m_from = src;
        m_fromVersion = src ? src->version() : 0;
    }
    BakeMesh(*m_skinned);
}

void CombineSkinnedMeshes(const std::vector<SkinnedCombineInstance>& parts, const std::vector<Transform*>& targetBones,
                          const Matrix4x4& meshToWorld, Mesh& out) {
    std::vector<Mesh::CombineInstance> geometry;
    for (auto& p : parts) geometry.push_back({p.mesh, p.subMeshIndex, Matrix4x4(1.0f)});
    out.CombineMeshes(geometry, false, false);

    std::unordered_map<const Transform*, int> index;
    for (size_t i = 0; i < targetBones.size(); ++i)
        if (targetBones[i]) index.emplace(targetBones[i], int(i));
    out.bindposes.assign(targetBones.size(), Matrix4x4(1.0f));
    std::vector<bool> posed(targetBones.size(), false);
    out.boneWeights.clear();
    out.boneWeights.reserve(out.vertices.size());
    for (auto& p : parts) {
        if (!p.mesh) continue;
        const Mesh& m = *p.mesh;
        // Source bone -> target bone (-1: none).
        std::vector<int> to(m.bindposes.size(), -1);
        for (size_t b = 0; b < to.size() && b < p.bones.size(); ++b) {
            auto it = p.bones[b] ? index.find(p.bones[b]) : index.end();
            if (it == index.end()) continue;
            to[b] = it->second;
            if (!posed[size_t(it->second)]) {
                posed[size_t(it->second)] = true;
                out.bindposes[size_t(it->second)] = m.bindposes[b];
            }
        }
        const bool weighted = m.boneWeights.size() == m.vertices.size();
        for (size_t v = 0; v < m.vertices.size(); ++v) {
            BoneWeight w;
            float sum = 0;
            int k = 0;
            if (weighted)
                for (int s = 0; s < 4; ++s) {
                    const BoneWeight& src = m.boneWeights[v];
                    int b = src.boneIndex[s];
                    if (src.weight[s] <= 0 || unsigned(b) >= to.size() || to[size_t(b)] < 0) continue;
                    w.boneIndex[k] = to[size_t(b)];
                    w.weight[k] = src.weight[s];
                    sum += src.weight[s];
                    ++k;
                }
            if (k == 0) {
                w = BoneWeight{};
                w.weight[0] = 1;
            } else {
                for (int s = 0; s < k; ++s) w.weight[s] /= sum;
            }
            out.boneWeights.push_back(w);
        }
    }
    for (size_t i = 0; i < targetBones.size(); ++i)
        if (!posed[i] && targetBones[i]) out.bindposes[i] = glm::inverse(targetBones[i]->localToWorldMatrix()) * meshToWorld;
}

}  // namespace engine
