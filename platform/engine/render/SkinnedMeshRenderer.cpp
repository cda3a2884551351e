/*
 * Deforms a mesh on the CPU by blending up to four bone matrices per vertex, and merges several
 * skinned meshes onto one bone list. UpdateSkin drives the work: it clears the output when the
 * source mesh changes, then BakeMesh builds the bone matrices, skins positions, normals and
 * tangents, and copies the parts that don't move. Bone matrices lead to world space, so the baked
 * mesh is in world space too. The source is either shared with others or owned by the renderer,
 * and m_shared points at it in both cases.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "engine/core/GameObject.h"

namespace engine {

// A renderer using its own mesh gives the clone a separate copy, since the clone would otherwise
// point into a mesh the original owns and may destroy. A shared mesh stays shared. The bones are
// still the original's until OnCloned remaps them.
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

// Replaces and destroys the earlier own mesh, so pointers obtained from mesh() before this call go
// stale.
Mesh* SkinnedMeshRenderer::SetOwnMesh(std::unique_ptr<Mesh> m) {
    m_own = std::move(m);
    m_shared = m_own.get();
    return m_own.get();
}

// Copies the shared mesh on first use, so edits through the result don't reach other renderers.
// Later calls return the same copy. With no mesh set, it starts an empty one.
Mesh* SkinnedMeshRenderer::mesh() {
    Mesh* shared = m_shared.get();
    if (m_own && shared == m_own.get()) return shared;
    auto copy = shared ? std::make_unique<Mesh>(*shared) : std::make_unique<Mesh>();
    if (shared) copy->SetName(shared->name() + " Instance");
    return SetOwnMesh(std::move(copy));
}

// Null entries are kept, because a bone's position in the list is what bind poses and bone indices
// refer to.
std::vector<Transform*> SkinnedMeshRenderer::bones() const {
    std::vector<Transform*> out;
    out.reserve(m_bones.size());
    for (auto& b : m_bones) out.push_back(b.get());
    return out;
}

void SkinnedMeshRenderer::SetBones(const std::vector<Transform*>& bones) {
    m_bones.assign(bones.begin(), bones.end());
}

// Produces one matrix per bind pose, whatever the number of bones. Each bind pose takes the mesh
// into its bone's space and the bone then takes it to the world. With three bind poses and two
// bones, the third entry is the renderer's own matrix; a null bone gets the same.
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

namespace {

#if defined(__SSE2__)
// A matrix as four SSE columns (x, y, z, 0): the blend is four multiply-adds per weight.
struct alignas(16) Columns {
    __m128 c[4];
};
Columns ToColumns(const Matrix4x4& m) {
    Columns r;
    for (int i = 0; i < 4; ++i) r.c[i] = _mm_setr_ps(m[i][0], m[i][1], m[i][2], 0.0f);
    return r;
}
// Writes x, y, z of `v` to `out`; `wide` allows a 16-byte store (the next vector follows).
inline void Store(Vector3* out, __m128 v, bool wide) {
    if (wide) {
        _mm_storeu_ps(&out->x, v);
    } else {
        alignas(16) float f[4];
        _mm_store_ps(f, v);
        *out = Vector3(f[0], f[1], f[2]);
    }
}
#endif

}  // namespace

// Both output arrays need room for every source vertex. Weights are used as they are, so they
// should sum to 1: a sum of 0.5 would pull a position halfway to the origin. Without a weight for
// each vertex, the whole mesh follows the fallback matrix. Normals are left unwritten if their
// count differs from the vertices.
void SkinnedMeshRenderer::Skin(const Mesh& src, const std::vector<Matrix4x4>& matrices,
                               const Matrix4x4& fallback, Vector3* outPos, Vector3* outNrm) {
    const size_t n = src.vertices.size();
    const bool normals = outNrm && src.normals.size() == n;
    const BoneWeight* weights = src.boneWeights.size() == n ? src.boneWeights.data() : nullptr;
    const unsigned count = unsigned(matrices.size());
#if defined(__SSE2__)
    // One more entry past the bones: the fallback, for indices out of range.
    thread_local std::vector<Columns> mats;
    mats.resize(count + 1);
    for (unsigned i = 0; i < count; ++i) mats[i] = ToColumns(matrices[i]);
    mats[count] = ToColumns(fallback);
    const Columns* M = mats.data();
    for (size_t v = 0; v < n; ++v) {
        __m128 c0, c1, c2, c3;
        if (!weights) {
            c0 = M[count].c[0], c1 = M[count].c[1], c2 = M[count].c[2], c3 = M[count].c[3];
        } else {
            const BoneWeight& w = weights[v];
            c0 = c1 = c2 = c3 = _mm_setzero_ps();
            for (int k = 0; k < 4; ++k) {
                // As unsigned, an index of -1 becomes a huge number, so a single comparison sends
                // negative and too large indices to the fallback.
                const unsigned b = unsigned(w.boneIndex[k]);
                const Columns& a = M[b < count ? b : count];
                const __m128 f = _mm_set1_ps(w.weight[k]);
                c0 = _mm_add_ps(c0, _mm_mul_ps(a.c[0], f));
                c1 = _mm_add_ps(c1, _mm_mul_ps(a.c[1], f));
                c2 = _mm_add_ps(c2, _mm_mul_ps(a.c[2], f));
                c3 = _mm_add_ps(c3, _mm_mul_ps(a.c[3], f));
            }
        }
        // A wide store spills into the next vector's x, which the next pass overwrites, so
        // vertices must go in ascending order. The last one has no neighbour and is stored
        // narrowly to stay inside the array.
        const bool wide = v + 1 < n;
        const Vector3 p = src.vertices[v];
        __m128 r = _mm_add_ps(_mm_add_ps(_mm_mul_ps(c0, _mm_set1_ps(p.x)), _mm_mul_ps(c1, _mm_set1_ps(p.y))),
                              _mm_add_ps(_mm_mul_ps(c2, _mm_set1_ps(p.z)), c3));
        Store(outPos + v, r, wide);
        if (normals) {
            const Vector3 q = src.normals[v];
            __m128 d =
                _mm_add_ps(_mm_add_ps(_mm_mul_ps(c0, _mm_set1_ps(q.x)), _mm_mul_ps(c1, _mm_set1_ps(q.y))),
                           _mm_mul_ps(c2, _mm_set1_ps(q.z)));
            __m128 sq = _mm_mul_ps(d, d);
            __m128 l2 = _mm_add_ss(_mm_add_ss(sq, _mm_shuffle_ps(sq, sq, 1)), _mm_shuffle_ps(sq, sq, 2));
            float len2 = _mm_cvtss_f32(l2);
            if (len2 > 1e-20f) {
                // One Newton step on the estimate: about 23 bits.
                __m128 e = _mm_rsqrt_ss(l2);
                // For a squared length of 4 and an estimate of 0.49, this gives 0.245 * (3 -
                // 0.9604), about 0.4997, against the exact 0.5.
                e = _mm_mul_ss(_mm_mul_ss(_mm_set_ss(0.5f), e),
                               _mm_sub_ss(_mm_set_ss(3.0f), _mm_mul_ss(_mm_mul_ss(l2, e), e)));
                Store(outNrm + v, _mm_mul_ps(d, _mm_shuffle_ps(e, e, 0)), wide);
            } else {
                // The blended normal has almost no length, as when all weights are 0, and dividing
                // by it would blow up; the source normal is kept.
                outNrm[v] = q;
            }
        }
    }
#else
    for (size_t v = 0; v < n; ++v) {
        Matrix4x4 m(0.0f);
        if (!weights) {
            m = fallback;
        } else {
            for (int k = 0; k < 4; ++k) {
                const unsigned b = unsigned(weights[v].boneIndex[k]);
                m += (b < count ? matrices[b] : fallback) * weights[v].weight[k];
            }
        }
        outPos[v] = Vector3(m * Vector4(src.vertices[v], 1));
        if (normals) {
            Vector3 r = Vector3(m * Vector4(src.normals[v], 0));
            float l2 = glm::dot(r, r);
            outNrm[v] = l2 > 1e-20f ? r / std::sqrt(l2) : src.normals[v];
        }
    }
#endif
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
    // Serves vertices with no weights or with out-of-range indices. An index in range whose bone
    // is null has already received the renderer's own matrix in SkinMatrices.
    const Matrix4x4& fallback = (root ? root : transform())->localToWorldMatrix();
    Skin(*src, m_matrices, fallback, out.vertices.data(), out.normals.empty() ? nullptr : out.normals.data());
    // Tangents turn with their vertex's blended matrix (so normal maps follow the bones); w,
    // the handedness, stays.
    const size_t n = src->vertices.size();
    if (src->tangents.size() == n) {
        out.tangents.resize(n);
        const bool weighted = src->boneWeights.size() == n;
        const size_t count = m_matrices.size();
        for (size_t v = 0; v < n; ++v) {
            glm::mat3 m(0.0f);
            if (!weighted) {
                m = glm::mat3(fallback);
            } else {
                for (int k = 0; k < 4; ++k) {
                    const size_t b = size_t(unsigned(src->boneWeights[v].boneIndex[k]));
                    m += glm::mat3(b < count ? m_matrices[b] : fallback) * src->boneWeights[v].weight[k];
                }
            }
            const Vector4 t = src->tangents[v];
            Vector3 d = m * Vector3(t);
            const float l2 = glm::dot(d, d);
            out.tangents[v] = Vector4(l2 > 1e-20f ? d / std::sqrt(l2) : Vector3(t), t.w);
        }
    } else {
        out.tangents.clear();
    }
    // Texture coordinates, colours and triangles don't move with the bones, so they are copied
    // just when a count differs. Edits that keep the counts rely on UpdateSkin clearing the output
    // first.
    if (out.uv.size() != src->uv.size() || out.subMeshCount() != src->subMeshCount() ||
        out.colors.size() != src->colors.size() || out.uv2.size() != src->uv2.size()) {
        out.uv = src->uv;
        out.uv2 = src->uv2;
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

void CombineSkinnedMeshes(const std::vector<SkinnedCombineInstance>& parts,
                          const std::vector<Transform*>& targetBones, const Matrix4x4& meshToWorld,
                          Mesh& out) {
    std::vector<Mesh::CombineInstance> geometry;
    for (auto& p : parts) geometry.push_back({p.mesh, p.subMeshIndex, Matrix4x4(1.0f)});
    out.CombineMeshes(geometry, false, false);

    std::unordered_map<const Transform*, int> index;
    // If a bone is listed twice, emplace keeps the first index.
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
            // The first part that uses a target bone sets its bind pose, so parts sharing a bone
            // need matching bind poses.
            if (!posed[size_t(it->second)]) {
                posed[size_t(it->second)] = true;
                out.bindposes[size_t(it->second)] = m.bindposes[b];
            }
        }
        const bool weighted = m.boneWeights.size() == m.vertices.size();
        // Adds a weight for every vertex of the part, whichever sub-mesh was asked for, in the
        // order of the parts; the combined vertices must line up with that.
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
                // Dropped influences are shared out again: 0.5, 0.3 and 0.2 without the 0.3 become
                // about 0.714 and 0.286.
                for (int s = 0; s < k; ++s) w.weight[s] /= sum;
            }
            out.boneWeights.push_back(w);
        }
    }
    // Bones no part has posed get a bind pose that cancels their present transform, so that bone
    // times bind pose equals meshToWorld now. Null bones keep the identity.
    for (size_t i = 0; i < targetBones.size(); ++i)
        if (!posed[i] && targetBones[i])
            out.bindposes[i] = glm::inverse(targetBones[i]->localToWorldMatrix()) * meshToWorld;
}

}  // namespace engine
