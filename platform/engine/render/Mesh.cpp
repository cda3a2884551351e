/*
 * Builds and edits triangle meshes kept as parallel per-vertex arrays plus one index list per
 * submesh. FromObj parses OBJ text into a new mesh, CombineMeshes replaces a mesh's contents with
 * several joined parts, and the Recalculate methods derive bounds, normals and tangents from the
 * arrays. Tangents are built from normals and uv, so those two must be up to date first. Edits to
 * an existing mesh raise m_version, except RecalculateBounds, which changes the bounds alone.
 */
#include "engine/render/Mesh.h"

#include <charconv>
#include <map>
#include <tuple>

namespace engine {

const std::vector<int>& Mesh::GetTriangles(int subMesh) const {
    // Static because a reference is returned: an out-of-range submesh yields this list, which
    // outlives the call.
    static const std::vector<int> empty;
    return subMesh >= 0 && subMesh < subMeshCount() ? m_subMeshes[size_t(subMesh)] : empty;
}

void Mesh::SetTriangles(std::vector<int> triangles, int subMesh) {
    if (subMesh < 0) return;
    // Grows the list before the write: index 2 on a mesh with one submesh asks for three.
    if (subMesh >= subMeshCount()) SetSubMeshCount(subMesh + 1);
    m_subMeshes[size_t(subMesh)] = std::move(triangles);
    ++m_version;
}

std::vector<int> Mesh::triangles() const {
    std::vector<int> all;
    for (auto& s : m_subMeshes) all.insert(all.end(), s.begin(), s.end());
    return all;
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        m_bounds = Bounds();
        return;
    }
    Vector3 mn = vertices[0], mx = vertices[0];
    for (auto& v : vertices) mn = glm::min(mn, v), mx = glm::max(mx, v);
    m_bounds.SetMinMax(mn, mx);
}

void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vector3(0));
    for (auto& sub : m_subMeshes)
        for (size_t i = 0; i + 2 < sub.size(); i += 3) {
            int a = sub[i], b = sub[i + 1], c = sub[i + 2];
            // Triangles with a bad index are skipped. Negatives are ruled out first, so the cast
            // to size_t cannot wrap.
            if (a < 0 || b < 0 || c < 0 || size_t(std::max({a, b, c})) >= vertices.size()) continue;
            // Clockwise triangles seen from the front (the engine's winding): (b - a) x (c - a) points back.
            Vector3 n = glm::cross(vertices[size_t(c)] - vertices[size_t(a)],
                                   vertices[size_t(b)] - vertices[size_t(a)]);
            // The cross product is left unnormalised. Its length is twice the triangle's area, so
            // larger triangles weigh more in a shared vertex's normal.
            normals[size_t(a)] += n, normals[size_t(b)] += n, normals[size_t(c)] += n;
        }
    for (auto& n : normals) {
        float l = glm::length(n);
        // Vertices that no valid triangle uses, or whose sums cancel out, point up instead of
        // being divided by nearly zero.
        n = l > 1e-12f ? n / l : Vector3(0, 1, 0);
    }
    ++m_version;
}

void Mesh::RecalculateTangents() {
    const size_t n = vertices.size();
    tangents.clear();
    // Without a uv and a normal for every vertex the tangents stay empty, and the version still
    // rises because old ones were cleared.
    if (n == 0 || uv.size() != n || normals.size() != n) {
        ++m_version;
        return;
    }
    std::vector<Vector3> du(n, Vector3(0)), dv(n, Vector3(0));  // summed directions of +u and +v
    for (auto& sub : m_subMeshes)
        for (size_t i = 0; i + 2 < sub.size(); i += 3) {
            int a = sub[i], b = sub[i + 1], c = sub[i + 2];
            if (a < 0 || b < 0 || c < 0 || size_t(std::max({a, b, c})) >= n) continue;
            const Vector3 e1 = vertices[size_t(b)] - vertices[size_t(a)],
                          e2 = vertices[size_t(c)] - vertices[size_t(a)];
            const Vector2 t1 = uv[size_t(b)] - uv[size_t(a)], t2 = uv[size_t(c)] - uv[size_t(a)];
            const float det = t1.x * t2.y - t2.x * t1.y;
            // The triangle has no area in uv space, so it gives no direction and 1 / det would
            // blow up.
            if (std::abs(det) < 1e-12f) continue;
            const float r = 1.0f / det;
            // Solves e1 = s * t1.x + t * t1.y and e2 = s * t2.x + t * t2.y. With t1 = (2, 0) and
            // t2 = (0, 1), det is 2, s is e1 / 2 and t is e2.
            const Vector3 s = (e1 * t2.y - e2 * t1.y) * r, t = (e2 * t1.x - e1 * t2.x) * r;
            for (int k : {a, b, c}) du[size_t(k)] += s, dv[size_t(k)] += t;
        }
    tangents.resize(n);
    for (size_t v = 0; v < n; ++v) {
        const Vector3 nrm = normals[v];
        // Removes the part along the normal, leaving a tangent in the surface plane. This relies
        // on normals of unit length.
        Vector3 t = du[v] - nrm * glm::dot(nrm, du[v]);
        float l = glm::length(t);
        if (l < 1e-12f) {  // no usable uv here: any direction across the normal
            // The axis must not be near parallel to the normal or the cross product vanishes: a
            // normal of (1, 0, 0) takes the y axis and gives (0, 0, -1).
            t = glm::cross(std::abs(nrm.x) < 0.9f ? Vector3(1, 0, 0) : Vector3(0, 1, 0), nrm);
            l = glm::length(t);
        }
        t = l > 1e-12f ? t / l : Vector3(1, 0, 0);
        // w holds the handedness: -1 where the uv is mirrored, so cross(normal, tangent) * w
        // points towards +v.
        const float w = glm::dot(glm::cross(nrm, t), dv[v]) < 0 ? -1.0f : 1.0f;
        tangents[v] = Vector4(t, w);
    }
    ++m_version;
}

void Mesh::Clear() {
    vertices.clear(), normals.clear(), uv.clear(), colors.clear(), boneWeights.clear(), bindposes.clear();
    tangents.clear(), uv2.clear();
    m_subMeshes.clear();
    m_bounds = Bounds();
    // Raised rather than reset, so a cleared mesh does not repeat an earlier version number.
    ++m_version;
}

namespace {
bool ParseFloat(std::string_view s, float& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole word must be consumed: "1.5x" parses up to the x and is refused.
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
bool ParseInt(std::string_view s, int& out) {
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
// The words are views into the line, valid only while its text lives. Runs of blanks give no empty
// words.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> w;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
        if (j > i) w.push_back(line.substr(i, j - i));
        i = j;
    }
    return w;
}
}  // namespace

std::unique_ptr<Mesh> Mesh::FromObj(std::string_view text, std::string* error) {
    std::vector<Vector3> pos, nrm;
    std::vector<Vector2> tex;
    auto mesh = std::make_unique<Mesh>();
    // Maps each position/uv/normal triple to its vertex. Corners 1/1/1 and 1/2/1 share a position
    // but become two vertices; a repeated triple reuses the first.
    std::map<std::tuple<int, int, int>, int> corners;
    std::vector<std::vector<int>> subs(1);
    bool anyNormal = false;
    int lineNo = 0;
    auto fail = [&](const std::string& why) -> std::unique_ptr<Mesh> {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
        return nullptr;
    };
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Stepping past the size ends the loop after a last line that has no newline.
        start = end == std::string_view::npos ? text.size() + 1 : end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto w = Words(line);
        if (w.empty() || w[0].front() == '#') continue;
        if (w[0] == "v" || w[0] == "vn") {
            if (w.size() < 4) return fail("needs three numbers");
            Vector3 v;
            if (!ParseFloat(w[1], v.x) || !ParseFloat(w[2], v.y) || !ParseFloat(w[3], v.z))
                return fail("bad number");
            (w[0] == "v" ? pos : nrm).push_back(v);
        } else if (w[0] == "vt") {
            if (w.size() < 3) return fail("needs two numbers");
            Vector2 t;
            if (!ParseFloat(w[1], t.x) || !ParseFloat(w[2], t.y)) return fail("bad number");
            tex.push_back(t);
        } else if (w[0] == "usemtl" || w[0] == "g") {
            // A new submesh starts only once the current one has faces, so a "g" followed by
            // "usemtl" opens just one.
            if (!subs.back().empty()) subs.emplace_back();
        } else if (w[0] == "f") {
            if (w.size() < 4) return fail("a face needs three corners");
            std::vector<int> face;
            for (size_t k = 1; k < w.size(); ++k) {
                // OBJ indices start at 1, so 0 can mean absent: "5//2" gives 5, 0, 2.
                int idx[3] = {0, 0, 0};
                std::string_view c = w[k];
                for (int part = 0; part < 3; ++part) {
                    size_t slash = c.find('/');
                    std::string_view f = c.substr(0, slash);
                    if (!f.empty() && !ParseInt(f, idx[part])) return fail("bad face index");
                    if (slash == std::string_view::npos) break;
                    c = c.substr(slash + 1);
                }
                // Negative indices count back from the latest entry read so far: with 8 positions,
                // -1 becomes 8.
                auto resolve = [](int i, size_t n) { return i < 0 ? int(n) + i + 1 : i; };
                idx[0] = resolve(idx[0], pos.size());
                idx[1] = idx[1] ? resolve(idx[1], tex.size()) : 0;
                idx[2] = idx[2] ? resolve(idx[2], nrm.size()) : 0;
                // A position is required, whereas 0 passes for uv and normal.
                if (idx[0] < 1 || size_t(idx[0]) > pos.size() || idx[1] < 0 || size_t(idx[1]) > tex.size() ||
                    idx[2] < 0 || size_t(idx[2]) > nrm.size())
                    return fail("face index out of range");
                auto key = std::make_tuple(idx[0], idx[1], idx[2]);
                auto it = corners.find(key);
                if (it == corners.end()) {
                    int v = int(mesh->vertices.size());
                    mesh->vertices.push_back(pos[size_t(idx[0] - 1)]);
                    mesh->uv.push_back(idx[1] ? tex[size_t(idx[1] - 1)] : Vector2(0));
                    mesh->normals.push_back(idx[2] ? nrm[size_t(idx[2] - 1)] : Vector3(0));
                    anyNormal = anyNormal || idx[2] != 0;
                    it = corners.emplace(key, v).first;
                }
                face.push_back(it->second);
            }
            // Splits the polygon into a fan around its first corner, keeping the winding: corners
            // 0 1 2 3 give 0 1 2 and 0 2 3.
            for (size_t k = 1; k + 1 < face.size(); ++k) {
                subs.back().push_back(face[0]);
                subs.back().push_back(face[k]);
                subs.back().push_back(face[k + 1]);
            }
        }
    }
    // Drops the empty submesh a trailing "g" or "usemtl" leaves, but keeps at least one.
    if (subs.size() > 1 && subs.back().empty()) subs.pop_back();
    mesh->m_subMeshes = std::move(subs);
    if (!anyNormal) mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

void Mesh::CombineMeshes(const std::vector<CombineInstance>& parts, bool mergeSubMeshes, bool useMatrices) {
    // Built aside and moved in at the end, so this mesh may itself be one of the parts.
    Mesh out;
    bool withUv = false, withColors = false, withTangents = false, withUv2 = false;
    // An optional array is written if any part has it. Parts lacking it get defaults below, which
    // keeps every written array as long as the vertices.
    for (auto& p : parts)
        if (p.mesh) {
            withUv = withUv || !p.mesh->uv.empty(), withColors = withColors || !p.mesh->colors.empty();
            withTangents = withTangents || !p.mesh->tangents.empty(),
            withUv2 = withUv2 || !p.mesh->uv2.empty();
        }
    for (auto& p : parts) {
        if (!p.mesh) continue;
        const Mesh& m = *p.mesh;
        // Offset for this part's indices: after a part of 24 vertices, index 3 becomes 27.
        int base = int(out.vertices.size());
        Matrix4x4 mat = useMatrices ? p.transform : Matrix4x4(1.0f);
        // The inverse transpose keeps normals perpendicular under uneven scale: scaling x by 2
        // turns (1, 1, 0) into (0.5, 1, 0) before normalising.
        glm::mat3 nmat = glm::transpose(glm::inverse(glm::mat3(mat)));
        for (size_t i = 0; i < m.vertices.size(); ++i) {
            out.vertices.push_back(Vector3(mat * Vector4(m.vertices[i], 1)));
            Vector3 n = i < m.normals.size() ? m.normals[i] : Vector3(0, 1, 0);
            float l = glm::length(nmat * n);
            out.normals.push_back(l > 0 ? nmat * n / l : n);
            if (withUv) out.uv.push_back(i < m.uv.size() ? m.uv[i] : Vector2(0));
            if (withColors) out.colors.push_back(i < m.colors.size() ? m.colors[i] : Color::white());
            if (withUv2) out.uv2.push_back(i < m.uv2.size() ? m.uv2[i] : Vector2(0));
            if (withTangents) {
                Vector4 t = i < m.tangents.size() ? m.tangents[i] : Vector4(1, 0, 0, 1);
                // Tangents lie along the surface, so they take the plain matrix, unlike normals.
                Vector3 d = glm::mat3(mat) * Vector3(t);
                float tl = glm::length(d);
                out.tangents.push_back(Vector4(tl > 0 ? d / tl : Vector3(t), t.w < 0 ? -1.0f : 1.0f));
            }
        }
        // Copied because the indices are shifted next. Only the chosen submesh is taken, although
        // all the part's vertices were added.
        std::vector<int> tris = m.GetTriangles(p.subMeshIndex);
        for (int& t : tris) t += base;
        if (mergeSubMeshes) {
            if (out.m_subMeshes.empty()) out.m_subMeshes.emplace_back();
            out.m_subMeshes[0].insert(out.m_subMeshes[0].end(), tris.begin(), tris.end());
        } else {
            out.m_subMeshes.push_back(std::move(tris));
        }
    }
    vertices = std::move(out.vertices);
    normals = std::move(out.normals);
    uv = std::move(out.uv);
    colors = std::move(out.colors);
    tangents = std::move(out.tangents);
    uv2 = std::move(out.uv2);
    // Skinning data described the old vertices and is not combined, so it is dropped.
    boneWeights.clear();
    bindposes.clear();
    m_subMeshes = std::move(out.m_subMeshes);
    RecalculateBounds();
    ++m_version;
}

}  // namespace engine
