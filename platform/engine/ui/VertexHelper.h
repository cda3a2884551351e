// The mesh under construction during a graphic's rebuild. Graphics fill it in
// OnPopulateMesh; mesh modifiers (IMeshModifier) rewrite it afterwards.
#pragma once

#include <vector>

#include "engine/ui/UIVertex.h"

namespace engine {

class VertexHelper {
public:
    VertexHelper() = default;

    int currentVertCount() const { return int(m_vertices.size()); }
    int currentIndexCount() const { return int(m_indices.size()); }

    void Clear() {
        m_vertices.clear();
        m_indices.clear();
    }
    // Copies vertex i into `v`; out-of-range indices leave `v` unchanged.
    void PopulateUIVertex(UIVertex& v, int i) const {
        if (i >= 0 && i < int(m_vertices.size())) v = m_vertices[size_t(i)];
    }
    void SetUIVertex(const UIVertex& v, int i) {
        if (i >= 0 && i < int(m_vertices.size())) m_vertices[size_t(i)] = v;
    }

    void AddVert(const UIVertex& v) { m_vertices.push_back(v); }
    void AddVert(Vector3 position, Color32 color, Vector2 uv0) {
        UIVertex v;
        v.position = position;
        v.color = color;
        v.uv0 = uv0;
        m_vertices.push_back(v);
    }
    void AddTriangle(int a, int b, int c) {
        m_indices.push_back(uint32_t(a));
        m_indices.push_back(uint32_t(b));
        m_indices.push_back(uint32_t(c));
    }
    // Four vertices and the triangles (0, 1, 2), (2, 3, 0).
    void AddUIVertexQuad(const UIVertex (&quad)[4]) {
        int start = currentVertCount();
        for (const UIVertex& v : quad) m_vertices.push_back(v);
        AddTriangle(start, start + 1, start + 2);
        AddTriangle(start + 2, start + 3, start);
    }
    // Replaces the content with a triangle list given as three vertices per triangle.
    void AddUIVertexTriangleStream(const std::vector<UIVertex>& verts) {
        Clear();
        m_vertices = verts;
        for (size_t i = 0; i + 2 < verts.size(); i += 3) AddTriangle(int(i), int(i + 1), int(i + 2));
    }
    // The triangles as a stream of three vertices each.
    void GetUIVertexStream(std::vector<UIVertex>& out) const {
        out.clear();
        out.reserve(m_indices.size());
        for (uint32_t i : m_indices)
            if (i < m_vertices.size()) out.push_back(m_vertices[i]);
    }

    const std::vector<UIVertex>& vertices() const { return m_vertices; }
    std::vector<UIVertex>& vertices() { return m_vertices; }
    const std::vector<uint32_t>& indices() const { return m_indices; }

    // Moves the content into a mesh (indices that point past the vertices are dropped).
    void FillMesh(UIMesh& mesh) const {
        mesh.vertices = m_vertices;
        mesh.indices.clear();
        mesh.indices.reserve(m_indices.size());
        for (size_t i = 0; i + 2 < m_indices.size(); i += 3) {
            uint32_t a = m_indices[i], b = m_indices[i + 1], c = m_indices[i + 2];
            if (a < m_vertices.size() && b < m_vertices.size() && c < m_vertices.size()) {
                mesh.indices.push_back(a);
                mesh.indices.push_back(b);
                mesh.indices.push_back(c);
            }
        }
    }

private:
    std::vector<UIVertex> m_vertices;
    std::vector<uint32_t> m_indices;
};

}  // namespace engine
