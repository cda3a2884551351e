// Meshes: vertices with normals, texture coordinates and colours, and one triangle list
// per sub-mesh (one material each). Loaded from Wavefront OBJ text (see FromObj).
// Tangents and a second uv set come with imported models.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

struct Bounds {
    Vector3 center{0};
    Vector3 extents{0};
    Bounds() = default;
    Bounds(Vector3 c, Vector3 size) : center(c), extents(size * 0.5f) {}
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    Vector3 size() const { return extents * 2.0f; }
    void SetMinMax(Vector3 mn, Vector3 mx) {
        center = (mn + mx) * 0.5f;
        extents = (mx - mn) * 0.5f;
    }
    void Encapsulate(Vector3 p) { SetMinMax(glm::min(min(), p), glm::max(max(), p)); }
    void Encapsulate(const Bounds& b) {
        Encapsulate(b.min());
        Encapsulate(b.max());
    }
    bool Contains(Vector3 p) const {
        Vector3 a = min(), b = max();
        return p.x >= a.x && p.y >= a.y && p.z >= a.z && p.x <= b.x && p.y <= b.y && p.z <= b.z;
    }
    bool operator==(const Bounds&) const = default;
};

// Up to four bones per vertex (indices into the skinned renderer's bones and the mesh's bind
// poses) with their weights; unused slots have weight 0.
struct BoneWeight {
    int boneIndex[4] = {0, 0, 0, 0};
    float weight[4] = {0, 0, 0, 0};
    bool operator==(const BoneWeight&) const = default;
};

class Mesh final : public Object {
public:
    explicit Mesh(std::string name = {}) : Object(std::move(name)) {}
    Mesh(const Mesh&) = default;

    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;   // empty or one per vertex
    std::vector<Vector2> uv;        // empty or one per vertex
    std::vector<Vector4> tangents;  // empty or one per vertex; w = handedness (+1/-1)
    std::vector<Vector2> uv2;       // empty or one per vertex: the second texture coordinate set
    std::vector<Color> colors;      // empty or one per vertex
    // Skinning: empty or one per vertex, and one bind pose (the inverse of the bone's
    // placement at bind time, times the mesh's) per bone.
    std::vector<BoneWeight> boneWeights;
    std::vector<Matrix4x4> bindposes;

    int subMeshCount() const { return int(m_subMeshes.size()); }
    void SetSubMeshCount(int n) { m_subMeshes.resize(size_t(std::max(n, 0))); }
    // Triangle indices of one sub-mesh (three per triangle); empty for a bad index.
    const std::vector<int>& GetTriangles(int subMesh) const;
    void SetTriangles(std::vector<int> triangles, int subMesh);
    // All triangles of all sub-meshes.
    std::vector<int> triangles() const;
    void SetTriangles(std::vector<int> triangles) { m_subMeshes.assign(1, std::move(triangles)); }

    const Bounds& bounds() const { return m_bounds; }
    void RecalculateBounds();
    void RecalculateNormals();  // area-weighted face normals summed per vertex
    // Tangents from the triangles' texture coordinates (uv) and the normals: per-triangle
    // directions of +u summed per vertex, made perpendicular to the normal (Gram-Schmidt);
    // w is -1 where the direction of +v is opposite to cross(normal, tangent). Cleared when
    // the mesh has no uv or no normals.
    void RecalculateTangents();
    void Clear();
    int vertexCount() const { return int(vertices.size()); }
    uint32_t version() const { return m_version; }
    void MarkChanged() { ++m_version; }

    // Parses OBJ text: "v x y z", "vt u v", "vn x y z", "f a/b/c ..." (faces with three
    // or more corners are fanned into triangles; negative indices count from the end),
    // "usemtl" and "g" start a new sub-mesh; other lines are ignored. Every distinct
    // corner becomes one vertex. Normals are computed when the file has none.
    static std::unique_ptr<Mesh> FromObj(std::string_view text, std::string* error = nullptr);

    struct CombineInstance {
        const Mesh* mesh = nullptr;
        int subMeshIndex = 0;
        Matrix4x4 transform{1.0f};
    };
    // Replaces this mesh with the given meshes. With mergeSubMeshes one sub-mesh holds
    // everything, else each instance becomes its own sub-mesh. Bone weights are not
    // combined (SkinnedMeshRenderer.h combines skinned meshes).
    void CombineMeshes(const std::vector<CombineInstance>& parts, bool mergeSubMeshes = true,
                       bool useMatrices = true);

private:
    std::vector<std::vector<int>> m_subMeshes;
    Bounds m_bounds;
    uint32_t m_version = 1;
};

}  // namespace engine
