/*
 * Builds shadows and outlines by editing a graphic's finished mesh. `ModifyMesh` notes the
 * incoming vertex and index counts, `AddCopy` appends shifted, recoloured duplicates, and
 * `Reorder` then moves the duplicates to the front. The counts must be read before the first
 * append, because they mark where the original ends. The setters ignore unchanged values and
 * otherwise ask the graphic to rebuild its vertices.
 */
#include "engine/ui/Shadow.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/VertexHelper.h"

namespace engine {

namespace {
constexpr float kMaxDistance = 600.0f;

// Moves the original mesh behind the copies: the copies are drawn first.
void Reorder(VertexHelper& vh, int originalVerts, size_t originalIndices) {
    auto& verts = vh.vertices();
    std::vector<UIVertex> out;
    out.reserve(verts.size());
    out.insert(out.end(), verts.begin() + originalVerts, verts.end());
    out.insert(out.end(), verts.begin(), verts.begin() + originalVerts);
    std::vector<uint32_t> indices(vh.indices().begin(), vh.indices().end());
    // Indices must follow their moved vertices. For an outlined quad, 4 of 20 vertices are
    // original and `copies` is 16: copy index 4 becomes 0, original index 0 becomes 16.
    const uint32_t copies = uint32_t(verts.size()) - uint32_t(originalVerts);
    std::vector<uint32_t> reordered;
    reordered.reserve(indices.size());
    for (size_t i = originalIndices; i < indices.size(); ++i)
        reordered.push_back(indices[i] - uint32_t(originalVerts));
    for (size_t i = 0; i < originalIndices; ++i) reordered.push_back(indices[i] + copies);
    // `verts` refers into `vh`, so everything needed has to be in `out` and `reordered` before
    // this clear.
    vh.Clear();
    for (const UIVertex& v : out) vh.AddVert(v);
    for (size_t i = 0; i + 2 < reordered.size(); i += 3)
        vh.AddTriangle(int(reordered[i]), int(reordered[i + 1]), int(reordered[i + 2]));
}
}  // namespace

Shadow::~Shadow() = default;
Outline::~Outline() = default;

void Shadow::Changed() {
    if (Graphic* g = graphic()) g->SetVerticesDirty();
}

void Shadow::SetEffectColor(Color c) {
    if (c == m_effectColor) return;
    m_effectColor = c;
    Changed();
}

void Shadow::SetEffectDistance(Vector2 d) {
    // Cleaned before the comparison, so setting 900 twice compares 600 with 600 and causes one
    // rebuild. NaN and infinity become 0.
    for (int a = 0; a < 2; ++a)
        d[a] = std::isfinite(d[a]) ? std::clamp(d[a], -kMaxDistance, kMaxDistance) : 0.0f;
    if (d == m_effectDistance) return;
    m_effectDistance = d;
    Changed();
}

void Shadow::SetUseGraphicAlpha(bool v) {
    if (v == m_useGraphicAlpha) return;
    m_useGraphicAlpha = v;
    Changed();
}

void Shadow::AddCopy(VertexHelper& vh, int count, size_t indexCount, float x, float y) const {
    Color32 c = ToColor32(m_effectColor);
    const int base = vh.currentVertCount();
    for (int i = 0; i < count; ++i) {
        UIVertex v;
        // `i` stays below `count`, so this reads the original vertices even after earlier copies
        // were appended.
        vh.PopulateUIVertex(v, i);
        v.position.x += x;
        v.position.y += y;
        Color32 own = v.color;
        v.color = c;
        // Adding 127 rounds to nearest instead of down: alphas 128 and 128 give 16511 / 255 = 64.
        if (m_useGraphicAlpha) v.color.a = uint8_t((unsigned(c.a) * unsigned(own.a) + 127u) / 255u);
        vh.AddVert(v);
    }
    const auto& idx = vh.indices();
    // Bounded by `indexCount`, not the live size, which grows with each triangle added here.
    for (size_t i = 0; i + 2 < indexCount; i += 3)
        vh.AddTriangle(base + int(idx[i]), base + int(idx[i + 1]), base + int(idx[i + 2]));
}

void Shadow::ModifyMesh(VertexHelper& vh) {
    if (!isActiveAndEnabled()) return;
    const int n = vh.currentVertCount();
    const size_t k = size_t(vh.currentIndexCount());
    if (n == 0) return;
    AddCopy(vh, n, k, m_effectDistance.x, m_effectDistance.y);
    Reorder(vh, n, k);
}

void Outline::ModifyMesh(VertexHelper& vh) {
    if (!isActiveAndEnabled()) return;
    const int n = vh.currentVertCount();
    const size_t k = size_t(vh.currentIndexCount());
    if (n == 0) return;
    Vector2 d = effectDistance();
    AddCopy(vh, n, k, d.x, d.y);
    // With `d` at (1, -1) the copies land on the four diagonals. If one component is 0 they
    // coincide in pairs, and a translucent colour looks denser there.
    AddCopy(vh, n, k, d.x, -d.y);
    AddCopy(vh, n, k, -d.x, d.y);
    AddCopy(vh, n, k, -d.x, -d.y);
    // Runs once, after the last copy: reordering earlier would put a copy where `AddCopy` expects
    // the original vertices.
    Reorder(vh, n, k);
}

}  // namespace engine
